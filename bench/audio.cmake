# benchmarks: audio
