list(APPEND MORLAVEX_ENGINE_SOURCES
    replayer/replayer.cpp)
