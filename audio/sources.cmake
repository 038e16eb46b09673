list(APPEND MORLAVEX_ENGINE_SOURCES
    audio/mixer.cpp
    audio/drivers.cpp
    audio/audio_mode.cpp
    audio/output_gain.cpp)
