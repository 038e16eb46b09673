# tests: scenes
morlavex_test(test_scenes
    ${CMAKE_CURRENT_SOURCE_DIR}/scenes/test_glow.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/scenes/test_dust.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/scenes/test_sprites.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/scenes/test_film_loop.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/scenes/test_panorama.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/scenes/test_gallery.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/scenes/test_scene_frames.cpp)
