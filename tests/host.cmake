# tests: the host library (the SDL sound output's mode selection and clocks, the PNG writer, the
# palette-to-pixels scaler)
morlavex_test(test_host
    ${CMAKE_CURRENT_SOURCE_DIR}/host/test_sdl_audio.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/host/test_png_writer.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/host/test_pixels.cpp)
target_link_libraries(test_host PRIVATE morlavex_host morlavex_test_kit)
