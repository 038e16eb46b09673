list(APPEND MORLAVEX_ENGINE_SOURCES
    render3d/matrix.cpp
    render3d/mesh.cpp
    render3d/mesh_rows.cpp)
