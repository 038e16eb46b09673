# morlavex-assets: lists, exports and previews the compiled-in assets.
morlavex_tool(morlavex-assets ${PROJECT_SOURCE_DIR}/tools/assets_main.cpp)
# The contact sheet is labelled in the captions' typeface.
find_package(Freetype REQUIRED)
target_link_libraries(morlavex-assets PRIVATE Freetype::Freetype)
target_compile_definitions(morlavex-assets PRIVATE MORLAVEX_LABEL_FONT="${MORLAVEX_FONT_REGULAR}")
# Beside the demo, as build/morlavex-assets.
set_target_properties(morlavex-assets PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
