# benchmarks: later scenes
