# benchmarks: render3d
