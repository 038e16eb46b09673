# tests: desktop (the window's scale and keys, the on-screen display's letters)
morlavex_test(test_desktop
    ${CMAKE_CURRENT_SOURCE_DIR}/desktop/test_window.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/desktop/test_osd.cpp)
target_link_libraries(test_desktop PRIVATE morlavex_desktop)

# SIGTERM and SIGINT end the real program with 143 and 130, as they end the tools.
add_test(NAME demo_ends_on_signals COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/desktop/signals.sh $<TARGET_FILE:morlavex>)

# The window's keys and on-screen display under Xvfb (a Python script, like the demo's other
# end-to-end tests).
find_package(Python3 COMPONENTS Interpreter)
if(Python3_Interpreter_FOUND)
    add_test(NAME demo_keys_display COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/desktop/keys_display.py
             $<TARGET_FILE:morlavex> $<TARGET_FILE:morlavex-capture>)
    set_tests_properties(demo_keys_display PROPERTIES TIMEOUT 600 LABELS e2e RUN_SERIAL TRUE)
endif()

# The photosensitivity notice, the choice and its memory, under Xvfb.
if(Python3_Interpreter_FOUND)
    add_test(NAME demo_notice COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/desktop/notice.py
             $<TARGET_FILE:morlavex> $<TARGET_FILE:morlavex-capture>)
    set_tests_properties(demo_notice PROPERTIES TIMEOUT 300 LABELS e2e RUN_SERIAL TRUE)
endif()
