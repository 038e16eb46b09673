# tests: render3d
