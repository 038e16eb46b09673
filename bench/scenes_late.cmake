# benchmarks: later scenes
morlavex_bench(bench_scenes_late ${CMAKE_CURRENT_SOURCE_DIR}/scenes_late_kernels.cpp)
