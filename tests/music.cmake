# tests: music (the module's form, the score reader, the rendered song, libopenmpt and libxmp as peers)
morlavex_test(test_music
    ${CMAKE_CURRENT_SOURCE_DIR}/music/module_view.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/music/song_render.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/music/test_module_form.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/music/test_score.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/music/test_song.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/music/test_peer.cpp
    ${PROJECT_SOURCE_DIR}/assets/gen/music/score.cpp)
target_include_directories(test_music PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(test_music PRIVATE PkgConfig::OPENMPT PkgConfig::XMP)

# The generator refuses a score with a mistake, naming the file and line, and fails (so the build fails).
add_test(NAME MusicGenerator.RejectsABadScoreWithItsLine
    COMMAND gen_music ${CMAKE_CURRENT_BINARY_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/music/bad_score.txt)
set_tests_properties(MusicGenerator.RejectsABadScoreWithItsLine PROPERTIES
    PASS_REGULAR_EXPRESSION "bad_score.txt:8: effect B is not allowed")
add_test(NAME MusicGenerator.FailsOnABadScore
    COMMAND gen_music ${CMAKE_CURRENT_BINARY_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/music/bad_score.txt)
set_tests_properties(MusicGenerator.FailsOnABadScore PROPERTIES WILL_FAIL TRUE)
# Two runs give the same bytes.
add_test(NAME MusicGenerator.IsDeterministic
    COMMAND ${CMAKE_COMMAND} -DGENERATOR=$<TARGET_FILE:gen_music> -DSCRATCH=${CMAKE_CURRENT_BINARY_DIR}/music_again
            -DSCORE=${PROJECT_SOURCE_DIR}/assets/gen/music/score.txt -DBUILT=${MORLAVEX_ASSET_OUT}/module_data.bin
            -P ${CMAKE_CURRENT_SOURCE_DIR}/music/regenerate.cmake)
