list(APPEND MORLAVEX_ENGINE_SOURCES
    shapes/shape.cpp
    shapes/raster.cpp
    shapes/shape_anim.cpp
    shapes/cgm.cpp)
