# Seeking with the compiled-in snapshots.
morlavex_bench(bench_seek ${CMAKE_CURRENT_SOURCE_DIR}/seek.cpp)
target_link_libraries(bench_seek PRIVATE morlavex_host)
