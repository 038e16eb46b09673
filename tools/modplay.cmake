# morlavex-modplay: plays or renders MOD files through the demo's music engine.
morlavex_tool(morlavex-modplay ${CMAKE_CURRENT_SOURCE_DIR}/modplay.cpp)
set_target_properties(morlavex-modplay PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
