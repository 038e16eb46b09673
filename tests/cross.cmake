# Other processors: the demo cross-built for 64-bit and 32-bit ARM (scripts/cross-build.sh, into
# build/cross/ARCH) and run under qemu-user. Labelled cross, and left out of the sanitizer run:
# the emulated runs take minutes, and no sanitizer reaches into them.
#  - cross_capture_ARCH: the whole demo at 10 fps, every frame, audio.wav and frames.tsv the same
#    bytes as the x86-64 capture's (scripts/processors.sh prints the table);
#  - cross_package_ARCH: the release kit's Debian package for that machine, lintian-clean; the
#    arm64 one unpacked and its demo started under qemu-aarch64 and Xvfb, its first frame the
#    capture's.
set(cross_out ${CMAKE_BINARY_DIR}/cross)
find_package(Python3 COMPONENTS Interpreter)
foreach(arch aarch64 armhf)
    add_test(NAME cross_capture_${arch} COMMAND ${CMAKE_COMMAND} -E env
        MORLAVEX_BUILD_DIR=${CMAKE_BINARY_DIR} MORLAVEX_CROSS_DIR=${cross_out}/${arch}
        ${CMAKE_CURRENT_SOURCE_DIR}/cross/run_if_cross.sh ${arch} ${PROJECT_SOURCE_DIR}/scripts/processors.sh ${arch})
    add_test(NAME cross_package_${arch} COMMAND ${CMAKE_COMMAND} -E env
        MORLAVEX_BUILD_DIR=${CMAKE_BINARY_DIR} MORLAVEX_CROSS_DIR=${cross_out}/${arch}
        ${CMAKE_CURRENT_SOURCE_DIR}/cross/run_if_cross.sh ${arch}
        ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/cross/arm_package.py ${PROJECT_SOURCE_DIR} ${arch}
        $<TARGET_FILE:morlavex-capture>)
    # The package's build goes on in the capture's build folder: one after the other.
    set_tests_properties(cross_capture_${arch} PROPERTIES FIXTURES_SETUP cross_${arch})
    set_tests_properties(cross_package_${arch} PROPERTIES FIXTURES_REQUIRED cross_${arch})
    set_tests_properties(cross_capture_${arch} cross_package_${arch} PROPERTIES
        LABELS cross TIMEOUT 1800 SKIP_RETURN_CODE 77)
endforeach()
