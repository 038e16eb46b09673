list(APPEND MORLAVEX_ENGINE_SOURCES
    base/random.cpp)
