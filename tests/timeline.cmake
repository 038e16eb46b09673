# tests: timeline
