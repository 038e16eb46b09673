list(APPEND MORLAVEX_ENGINE_SOURCES
    replayer/period_table.cpp
    replayer/loader.cpp
    replayer/replayer.cpp
    replayer/sound_driver.cpp)
