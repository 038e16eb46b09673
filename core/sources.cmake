list(APPEND MORLAVEX_ENGINE_SOURCES
    core/args.cpp
    core/controls.cpp
    core/engine.cpp
    core/flash_analysis.cpp
    core/flash_guard.cpp
    core/frame.cpp
    core/loop.cpp
    core/options.cpp
    core/offline.cpp
    core/palette_schedule.cpp
    core/platform.cpp
    core/run_state.cpp
    core/seek.cpp
    core/timeline.cpp
    core/video.cpp)
