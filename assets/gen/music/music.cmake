# The music module: instruments synthesised in code, the score read from tracker text.
set(_music ${CMAKE_CURRENT_LIST_DIR})
morlavex_asset_family(TARGET gen_music
    SOURCES ${_music}/gen_music.cpp ${_music}/score.cpp ${_music}/synth.cpp ${_music}/instruments.cpp
            ${_music}/module_writer.cpp
    ASSETS module_data
    INPUTS ${_music}/score.txt
    ARGS ${_music}/score.txt)
