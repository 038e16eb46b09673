# The demo program end to end: its command line, seeking, pausing (Python scripts in demo/, which
# run it under Xvfb with SDL's disk audio driver and compare with the capture tool's output).
find_package(Python3 COMPONENTS Interpreter)
if(Python3_Interpreter_FOUND)
    set(demo_dir ${CMAKE_CURRENT_SOURCE_DIR}/demo)
    add_test(NAME demo_command_line
        COMMAND ${Python3_EXECUTABLE} ${demo_dir}/command_line.py $<TARGET_FILE:morlavex> ${PROJECT_VERSION})
    add_test(NAME demo_seek
        COMMAND ${Python3_EXECUTABLE} ${demo_dir}/seek.py $<TARGET_FILE:morlavex> $<TARGET_FILE:morlavex-capture>)
    add_test(NAME demo_pause
        COMMAND ${Python3_EXECUTABLE} ${demo_dir}/pause.py $<TARGET_FILE:morlavex> $<TARGET_FILE:morlavex-capture>)
    add_test(NAME demo_fullscreen COMMAND ${Python3_EXECUTABLE} ${demo_dir}/fullscreen.py $<TARGET_FILE:morlavex>)
    set_tests_properties(demo_command_line demo_seek demo_pause demo_fullscreen PROPERTIES TIMEOUT 600 LABELS e2e)
    # Timing matters to the keys they press: nothing else runs beside them.
    set_tests_properties(demo_seek demo_pause demo_fullscreen PROPERTIES RUN_SERIAL TRUE)
endif()
