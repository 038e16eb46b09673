# benchmarks: audio (the mixer per sample, a whole song against libxmp)
pkg_check_modules(BENCH_XMP REQUIRED IMPORTED_TARGET libxmp)
morlavex_bench(bench_audio ${CMAKE_CURRENT_SOURCE_DIR}/audio_mixer.cpp)
target_link_libraries(bench_audio PRIVATE PkgConfig::BENCH_XMP)
