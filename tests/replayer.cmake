# tests: replayer
