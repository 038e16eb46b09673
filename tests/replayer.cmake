# tests: replayer (loader, periods, tick engine, effects, and the comparisons with libxmp and libopenmpt)
morlavex_test(test_replayer
    ${CMAKE_CURRENT_SOURCE_DIR}/replayer/test_loader.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/replayer/test_tick.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/replayer/test_effects.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/replayer/test_peer.cpp)
target_link_libraries(test_replayer PRIVATE morlavex_test_kit)
