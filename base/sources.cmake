list(APPEND MORLAVEX_ENGINE_SOURCES
    base/lz.cpp
    base/random.cpp
    base/trig.cpp)
