# tests: base (arithmetic, bytes, the random sequence, the cue)
morlavex_test(test_base
    ${CMAKE_CURRENT_SOURCE_DIR}/base/test_reciprocal.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/base/test_random.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/base/test_bytes.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/base/test_cue.cpp)
