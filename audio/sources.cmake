list(APPEND MORLAVEX_ENGINE_SOURCES
    audio/audio_mode.cpp
    audio/output_gain.cpp)
