# benchmarks: scenes
