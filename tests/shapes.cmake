# tests: shapes
