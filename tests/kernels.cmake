# tests: the fast pixel loops against their plain formulas, and the ARM frame-budget run
morlavex_test(test_kernels
    ${CMAKE_CURRENT_SOURCE_DIR}/kernels/test_pixel_kernels.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/kernels/test_glow_stamps.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/kernels/test_mesh_render.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/kernels/test_mesh_rows.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/kernels/test_shape_triangles.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/kernels/test_panorama_mask.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/kernels/test_palette_blend.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/kernels/test_frame_passes.cpp)

# The cross-compiled ARM benchmarks, built and run on a short sequence (skipped without the
# cross compiler and qemu-user). Needs the generated assets, and the host build of the frame
# program (bench_frame_budget) whose frames the ARM build's must equal.
if(MORLAVEX_BENCH)
    add_test(NAME arm_budget_short
        COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/kernels/arm_budget_short.sh ${CMAKE_BINARY_DIR}/assets/gen
                ${CMAKE_BINARY_DIR}/arm-budget)
    set_tests_properties(arm_budget_short PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 1800 LABELS arm)
endif()
