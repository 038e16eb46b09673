# tests: scenes
