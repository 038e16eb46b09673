# tests: audio (mixer, output gain, drivers, mode selection, the callback's tick clock)
morlavex_test(test_audio
    ${CMAKE_CURRENT_SOURCE_DIR}/audio/test_mixer.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/audio/test_output_gain.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/audio/test_callback.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/audio/test_schedule.cpp)
