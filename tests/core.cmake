# tests: core (platform, controls, session, keys, timeline, palette schedule, start-up, offline run,
# flash analysis and the reduced-flash mode, also through seeks)
morlavex_test(test_core
    ${CMAKE_CURRENT_SOURCE_DIR}/core/test_platform.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/core/test_controls.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/core/test_args.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/core/test_options.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/core/test_timeline.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/core/test_palette_schedule.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/core/test_engine.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/core/test_offline.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/core/test_seek.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/core/test_session.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/core/test_flash.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/core/test_flash_demo.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/core/test_reduced_seek.cpp)
target_link_libraries(test_core PRIVATE morlavex_host)
