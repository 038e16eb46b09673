# morlavex-modplay: plays or renders MOD files through the demo's music engine. The program but its
# main is a library, which the fuzz target runs in-process.
add_library(morlavex_modplay STATIC ${CMAKE_CURRENT_SOURCE_DIR}/modplay.cpp)
target_link_libraries(morlavex_modplay PUBLIC morlavex_tool_common)
morlavex_tool(morlavex-modplay ${CMAKE_CURRENT_SOURCE_DIR}/modplay_main.cpp)
target_link_libraries(morlavex-modplay PRIVATE morlavex_modplay)
set_target_properties(morlavex-modplay PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
