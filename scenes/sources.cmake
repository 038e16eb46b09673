list(APPEND MORLAVEX_ENGINE_SOURCES
    scenes/captions.cpp
    scenes/dust.cpp
    scenes/film_grain.cpp
    scenes/film_loop.cpp
    scenes/gallery.cpp
    scenes/glow.cpp
    scenes/image_sequence.cpp
    scenes/latches.cpp
    scenes/lookup_scene.cpp
    scenes/panorama.cpp
    scenes/shape_trails.cpp
    scenes/texture_band.cpp
    scenes/two_layer_scene.cpp)
