# tests: scenes (captions, film grain, texture band, the lookup-map scenes, panorama, gallery, glow,
# image sequence, film loop, dust)
morlavex_test(test_scenes
    ${CMAKE_CURRENT_SOURCE_DIR}/scenes/test_captions.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/scenes/test_film_grain.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/scenes/test_texture_band.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/scenes/test_lookup_scenes.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/scenes/test_glow.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/scenes/test_dust.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/scenes/test_sprites.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/scenes/test_film_loop.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/scenes/test_panorama.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/scenes/test_gallery.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/scenes/test_scene_frames.cpp)
