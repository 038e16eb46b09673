# tests: timeline, palette schedule, captions, film grain, texture band, lookup-map scenes
morlavex_test(test_timeline
    ${CMAKE_CURRENT_SOURCE_DIR}/timeline/test_timeline.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/timeline/test_palette_schedule.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/timeline/test_captions.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/timeline/test_film_grain.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/timeline/test_texture_band.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/timeline/test_lookup_scenes.cpp)
