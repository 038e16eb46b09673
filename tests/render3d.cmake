# tests: render3d
morlavex_test(test_render3d
    ${CMAKE_CURRENT_SOURCE_DIR}/render3d/test_matrix.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/render3d/test_mesh.cpp)
