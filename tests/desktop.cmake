# tests: desktop (the SDL sound output's mode selection and clocks, the window's scale)
morlavex_test(test_desktop
    ${CMAKE_CURRENT_SOURCE_DIR}/desktop/test_sdl_audio.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/desktop/test_window.cpp)
target_link_libraries(test_desktop PRIVATE morlavex_desktop)

# SIGTERM and SIGINT end the real program with 143 and 130, as they end the tools.
add_test(NAME demo_ends_on_signals COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/desktop/signals.sh $<TARGET_FILE:morlavex>)
