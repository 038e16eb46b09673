list(APPEND MORLAVEX_ENGINE_SOURCES
    shapes/shape_anim.cpp)
