list(APPEND MORLAVEX_ENGINE_SOURCES
    core/args.cpp
    core/controls.cpp
    core/demo.cpp
    core/engine.cpp
    core/frame.cpp
    core/loop.cpp
    core/options.cpp
    core/offline.cpp
    core/palette_schedule.cpp
    core/platform.cpp
    core/png_writer.cpp
    core/sdl_host.cpp
    core/timeline.cpp
    core/video.cpp)
