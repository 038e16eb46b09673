# tests: music
