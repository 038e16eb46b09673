# morlavex-capture: the demo recorded frame-exactly (PNG frames, WAV, frames.tsv, video via ffmpeg).
# The tool's units but its main, for the tool and its tests: the command line, ffmpeg and the
# programs it starts, timed text, the flash report and the run.
add_library(morlavex_capture STATIC
    ${PROJECT_SOURCE_DIR}/tools/capture_args.cpp
    ${PROJECT_SOURCE_DIR}/tools/ffmpeg.cpp
    ${PROJECT_SOURCE_DIR}/tools/process.cpp
    ${PROJECT_SOURCE_DIR}/tools/timed_text.cpp
    ${PROJECT_SOURCE_DIR}/tools/flash_report.cpp
    ${PROJECT_SOURCE_DIR}/tools/capture.cpp)
target_link_libraries(morlavex_capture PUBLIC morlavex_tool_common)
morlavex_tool(morlavex-capture ${PROJECT_SOURCE_DIR}/tools/capture_main.cpp)
# Beside the demo, as build/morlavex-capture.
set_target_properties(morlavex-capture PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
target_link_libraries(morlavex-capture PRIVATE morlavex_capture)
