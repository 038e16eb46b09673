# benchmarks: the flash analysis and the reduced-flash stage, per frame
morlavex_bench(bench_flash ${CMAKE_CURRENT_SOURCE_DIR}/flash.cpp)
