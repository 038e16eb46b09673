# morlavex-shape: checks a shape record or a clear-text CGM drawing, and draws it to a PNG.
morlavex_tool(morlavex-shape ${PROJECT_SOURCE_DIR}/tools/shape_tool.cpp ${PROJECT_SOURCE_DIR}/tools/shape_check.cpp)
# Beside the demo, as build/morlavex-shape.
set_target_properties(morlavex-shape PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
