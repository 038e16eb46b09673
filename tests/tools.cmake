# tests: the command-line tools (modplay, capture, shape, assets) and their shared unit: each tool's
# table of command-line cases, run against the real programs, and the pieces of each.
morlavex_test(test_tools
    ${CMAKE_CURRENT_SOURCE_DIR}/tools/test_cli.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/tools/test_modplay.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/tools/test_capture.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/tools/test_shape_tool.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/tools/test_assets_tool.cpp)
target_link_libraries(test_tools PRIVATE morlavex_capture morlavex_test_kit)
target_compile_definitions(test_tools PRIVATE MORLAVEX_SHAPE_DATA="${CMAKE_CURRENT_SOURCE_DIR}/data/shapes")
add_dependencies(test_tools morlavex-modplay morlavex-capture morlavex-shape morlavex-assets)

# The capture's files when a run is cut short: a full disk (a small tmpfs in a user namespace),
# Ctrl-C, a folder of earlier frames; and audio against video at several frame rates.
find_package(Python3 COMPONENTS Interpreter)
if(Python3_Interpreter_FOUND)
    add_test(NAME capture_files
             COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/tools/capture_files.py $<TARGET_FILE:morlavex-capture>)
    set_tests_properties(capture_files PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300)
endif()

# The video as players see it: BT.709 colours and their tags, the title, the chapters and the
# captions track (needs ffmpeg).
if(Python3_Interpreter_FOUND)
    add_test(NAME capture_video
             COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/tools/capture_video.py $<TARGET_FILE:morlavex-capture>)
    set_tests_properties(capture_video PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300)
endif()
