# morlavex-shape: checks a shape record or a clear-text CGM drawing, and draws it to a PNG. The
# program but its main is a library, which the fuzz target runs in-process.
add_library(morlavex_shape_tool STATIC ${PROJECT_SOURCE_DIR}/tools/shape_tool.cpp ${PROJECT_SOURCE_DIR}/tools/shape_check.cpp)
target_link_libraries(morlavex_shape_tool PUBLIC morlavex_tool_common)
morlavex_tool(morlavex-shape ${PROJECT_SOURCE_DIR}/tools/shape_main.cpp)
target_link_libraries(morlavex-shape PRIVATE morlavex_shape_tool)
# Beside the demo, as build/morlavex-shape.
set_target_properties(morlavex-shape PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
