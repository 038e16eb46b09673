# The real programs end to end (Python scripts in e2e/, which exit with 77 to be counted as
# skipped when what they need is missing).

find_package(Python3 COMPONENTS Interpreter)
if(Python3_Interpreter_FOUND)
    set(e2e_dir ${CMAKE_CURRENT_SOURCE_DIR}/e2e)
    set(capture_exe $<TARGET_FILE:morlavex-capture>)
    set(demo_exe $<TARGET_FILE:morlavex>)
    add_test(NAME e2e_capture_outputs COMMAND ${Python3_EXECUTABLE} ${e2e_dir}/capture_outputs.py ${capture_exe})
    add_test(NAME e2e_whole_demo COMMAND ${Python3_EXECUTABLE} ${e2e_dir}/whole_demo.py ${capture_exe})
    add_test(NAME e2e_determinism COMMAND ${Python3_EXECUTABLE} ${e2e_dir}/determinism.py ${capture_exe})
    add_test(NAME e2e_audio_matches COMMAND ${Python3_EXECUTABLE} ${e2e_dir}/audio_matches.py ${demo_exe} ${capture_exe})
    add_test(NAME e2e_window COMMAND ${Python3_EXECUTABLE} ${e2e_dir}/window.py ${demo_exe} ${capture_exe})
    add_test(NAME e2e_long_run COMMAND ${Python3_EXECUTABLE} ${e2e_dir}/long_run.py ${demo_exe} ${capture_exe})
    set_tests_properties(e2e_long_run PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 400 LABELS "e2e;long")
    set_tests_properties(e2e_capture_outputs e2e_whole_demo e2e_determinism e2e_audio_matches e2e_window
        PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 900 LABELS e2e)
    # The window test measures how fast Escape is answered: nothing else runs beside it.
    set_tests_properties(e2e_window PROPERTIES RUN_SERIAL TRUE)
else()
    message(WARNING "python3 not found: the end-to-end tests are not registered")
endif()
