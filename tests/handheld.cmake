# tests: morlavex.gpe, the program for the GP2X's stock firmware, cross-built and run under
# qemu-arm with its devices replaced by files (label gp2x; skipped without the armel compiler,
# qemu-user or GCC's sources). Needs the host build's assets, positions and capture tool.
add_test(NAME gp2x_build
    COMMAND ${CMAKE_SOURCE_DIR}/scripts/build-gp2x.sh ${CMAKE_BINARY_DIR} ${CMAKE_BINARY_DIR}/gp2x)
set_tests_properties(gp2x_build PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 1800 LABELS gp2x
    FIXTURES_SETUP gp2x_program)
# The static checks: static ELF, no interpreter, old-ABI system calls only, ARMv4T code only.
add_test(NAME gp2x_static
    COMMAND python3 ${CMAKE_CURRENT_SOURCE_DIR}/handheld/gp2x_check.py static ${CMAKE_BINARY_DIR}/gp2x/morlavex.gpe)
set_tests_properties(gp2x_static PROPERTIES LABELS gp2x FIXTURES_REQUIRED gp2x_program)
# The emulated run: the first minute in steps against the capture, then live runs.
add_test(NAME gp2x_emulated
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/handheld/gp2x_emulated.sh ${CMAKE_BINARY_DIR})
set_tests_properties(gp2x_emulated PROPERTIES LABELS gp2x FIXTURES_REQUIRED gp2x_program TIMEOUT 1800
    SKIP_RETURN_CODE 77)
# The cycle budget around the dearest frames (the whole demo: scripts/gp2x-budget.sh, a report).
add_test(NAME gp2x_budget_short
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/handheld/gp2x_budget_short.sh ${CMAKE_BINARY_DIR})
set_tests_properties(gp2x_budget_short PROPERTIES LABELS gp2x FIXTURES_REQUIRED gp2x_program TIMEOUT 600
    SKIP_RETURN_CODE 77)

# The program's portable parts on the host: the runtime's maths and division, the 565 screen.
morlavex_test(test_handheld
    ${CMAKE_CURRENT_SOURCE_DIR}/handheld/test_handheld.cpp
    ${CMAKE_SOURCE_DIR}/handheld/runtime/maths.cpp
    ${CMAKE_SOURCE_DIR}/handheld/runtime/divide.c
    ${CMAKE_SOURCE_DIR}/handheld/screen565.cpp)
