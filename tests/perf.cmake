# tests: the fast pixel loops against their plain formulas, and the ARM frame-budget run
morlavex_test(test_perf
    ${CMAKE_CURRENT_SOURCE_DIR}/perf/test_pixel_kernels.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/perf/test_glow_stamps.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/perf/test_mesh_render.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/perf/test_shape_triangles.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/perf/test_panorama_mask.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/perf/test_palette_blend.cpp)

# The cross-compiled ARM benchmarks, built and run on a short sequence (skipped without the
# cross compiler and qemu-user). Needs the generated assets, so it waits for them.
add_test(NAME arm_budget_short
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/perf/arm_budget_short.sh ${CMAKE_BINARY_DIR}/assets/gen
            ${CMAKE_BINARY_DIR}/arm-budget)
set_tests_properties(arm_budget_short PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 1800 LABELS arm)
