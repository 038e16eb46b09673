morlavex_test(test_core
    ${CMAKE_CURRENT_SOURCE_DIR}/core/test_platform.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/core/test_controls.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/core/test_loop.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/core/test_options.cpp)

add_test(NAME demo_quits_on_sigterm
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/core/sigterm_smoke.sh $<TARGET_FILE:morlavex>)
