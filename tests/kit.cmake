# The test kit (tests/kit/): fixtures that tests and benchmarks share. Headers built in code (MOD
# images, meshes, shape records), and this library: the tools' program runner and the replayer's
# per-tick traces (with libxmp's and libopenmpt's on the same module) and call recorder.
pkg_check_modules(XMP REQUIRED IMPORTED_TARGET libxmp)
pkg_check_modules(OPENMPT REQUIRED IMPORTED_TARGET libopenmpt)
add_library(morlavex_test_kit STATIC
    ${CMAKE_CURRENT_SOURCE_DIR}/kit/tool_run.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/kit/trace.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/kit/recorder.cpp)
target_link_libraries(morlavex_test_kit PUBLIC morlavex_engine GTest::gtest PkgConfig::XMP PkgConfig::OPENMPT)
target_compile_definitions(morlavex_test_kit PRIVATE MORLAVEX_BINARY_DIR="${CMAKE_BINARY_DIR}")
