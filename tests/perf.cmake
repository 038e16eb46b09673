# tests: the fast pixel loops against their plain formulas, and the ARM frame-budget run
morlavex_test(test_perf
    ${CMAKE_CURRENT_SOURCE_DIR}/perf/test_pixel_kernels.cpp)
