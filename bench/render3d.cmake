# benchmarks: render3d and vector shapes
morlavex_bench(bench_render3d ${CMAKE_CURRENT_SOURCE_DIR}/render3d_bench.cpp)
