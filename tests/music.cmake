# tests: music (the module's form, the score reader, the rendered song, and libopenmpt as a peer)
pkg_check_modules(OPENMPT REQUIRED IMPORTED_TARGET libopenmpt)
morlavex_test(test_music
    ${CMAKE_CURRENT_SOURCE_DIR}/music/module_view.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/music/song_render.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/music/test_module_form.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/music/test_score.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/music/test_song.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/music/test_peer.cpp
    ${PROJECT_SOURCE_DIR}/assets/gen/music/score.cpp)
target_include_directories(test_music PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(test_music PRIVATE PkgConfig::OPENMPT)
