# tests: audio
