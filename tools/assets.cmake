# morlavex-assets: lists, exports and previews the compiled-in assets.
morlavex_tool(morlavex-assets ${PROJECT_SOURCE_DIR}/tools/assets_main.cpp)
# Beside the demo, as build/morlavex-assets.
set_target_properties(morlavex-assets PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
