# tests: shapes
morlavex_test(test_shapes
    ${CMAKE_CURRENT_SOURCE_DIR}/shapes/test_shape_load.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/shapes/test_raster.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/shapes/test_shape_anim.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/shapes/test_cgm.cpp)
