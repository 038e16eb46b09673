# tests: base (arithmetic, bytes, the random sequence, the cue, sine and cosine)
morlavex_test(test_base
    ${CMAKE_CURRENT_SOURCE_DIR}/base/test_reciprocal.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/base/test_random.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/base/test_bytes.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/base/test_cue.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/base/test_trig.cpp)
# MPFR, the correctly rounded reference for sine and cosine.
pkg_check_modules(MPFR REQUIRED IMPORTED_TARGET mpfr)
target_link_libraries(test_base PRIVATE PkgConfig::MPFR)
