# benchmarks: scenes (one per scene window, through the whole frame pipeline)
morlavex_bench(bench_scenes ${CMAKE_CURRENT_SOURCE_DIR}/scenes_windows.cpp)
