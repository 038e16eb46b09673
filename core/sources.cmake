list(APPEND MORLAVEX_ENGINE_SOURCES
    core/args.cpp
    core/controls.cpp
    core/engine.cpp
    core/frame.cpp
    core/loop.cpp
    core/options.cpp
    core/output_clock.cpp
    core/offline.cpp
    core/palette_schedule.cpp
    core/platform.cpp
    core/run_state.cpp
    core/seek.cpp
    core/session.cpp
    core/target.cpp
    core/keys.cpp
    core/timeline.cpp
    core/video.cpp)
