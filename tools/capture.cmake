# morlavex-capture: the demo recorded frame-exactly (PNG frames, WAV, frames.tsv, video via ffmpeg).
morlavex_tool(morlavex-capture
    ${PROJECT_SOURCE_DIR}/tools/capture_main.cpp
    ${PROJECT_SOURCE_DIR}/tools/capture.cpp
    ${PROJECT_SOURCE_DIR}/tools/flash_report.cpp)
# Beside the demo, as build/morlavex-capture.
set_target_properties(morlavex-capture PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
target_link_libraries(morlavex-capture PRIVATE morlavex_snapshot_data)
