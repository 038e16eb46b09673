# tests: fuzz
# Each fuzz target is one LLVMFuzzerTestOneInput in tests/fuzz/. The normal build links every target
# with a small replay program and runs it on the target's seed corpus and on every input that once
# crashed (tests/fuzz/regressions/<target>), so that crashes found stay fixed. A separate clang
# build with -DMORLAVEX_FUZZ=ON (made by scripts/fuzz.sh in build-fuzz/) links them with libFuzzer,
# AddressSanitizer and UndefinedBehaviorSanitizer instead.
option(MORLAVEX_FUZZ "Build the libFuzzer targets (clang only); the replay tests are left out" OFF)

set(fuzz_dir ${CMAKE_CURRENT_SOURCE_DIR}/fuzz)
# target|seed corpus directories (relative to tests/fuzz/corpus)
set(fuzz_targets
    "module|module"
    "modplay|module"
    "shape_record|shape_record"
    "cgm|cgm"
    "shape_tool|shape_record,cgm")

if(MORLAVEX_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message(FATAL_ERROR "MORLAVEX_FUZZ needs clang (configure with CC=clang CXX=clang++)")
    endif()
    set(fuzz_sanitizers -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
    # The engine gets the coverage instrumentation; anything linking it gets the sanitizer runtimes.
    foreach(library morlavex_engine morlavex_tool_common morlavex_modplay morlavex_shape_tool)
        target_compile_options(${library} PRIVATE -fsanitize=fuzzer-no-link ${fuzz_sanitizers})
    endforeach()
    target_link_options(morlavex_engine INTERFACE -fsanitize=address,undefined)
    add_custom_target(fuzz_targets)
endif()

if(NOT MORLAVEX_FUZZ)
    # Inputs whose cost grows far faster than their size, which small fuzz inputs never reach.
    morlavex_test(test_fuzz_hostile ${fuzz_dir}/test_hostile.cpp)
endif()
if(NOT MORLAVEX_FUZZ AND MORLAVEX_SANITIZE STREQUAL "")
    # The smoke run: builds the libFuzzer targets in build-fuzz/ and runs each for 20 seconds
    # from its seeds; fails on any crash, hang or oversized allocation.
    add_test(NAME fuzz_smoke COMMAND ${PROJECT_SOURCE_DIR}/scripts/fuzz.sh 20)
    set_tests_properties(fuzz_smoke PROPERTIES LABELS fuzz TIMEOUT 2400)
endif()

foreach(entry ${fuzz_targets})
    string(REPLACE "|" ";" parts "${entry}")
    list(GET parts 0 name)
    list(GET parts 1 corpora)
    string(REPLACE "," ";" corpora "${corpora}")
    set(sources ${fuzz_dir}/fuzz_${name}.cpp ${fuzz_dir}/input_file.cpp)
    set(libraries morlavex_engine)
    # The tools' targets run the tool's own program, from its library.
    if(name STREQUAL "modplay")
        list(APPEND libraries morlavex_modplay)
    elseif(name STREQUAL "shape_tool")
        list(APPEND libraries morlavex_shape_tool)
    endif()
    if(MORLAVEX_FUZZ)
        add_executable(fuzz_${name} ${sources})
        target_link_libraries(fuzz_${name} PRIVATE ${libraries})
        target_compile_options(fuzz_${name} PRIVATE -fsanitize=fuzzer ${fuzz_sanitizers})
        target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer ${fuzz_sanitizers})
        set_target_properties(fuzz_${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
        add_dependencies(fuzz_targets fuzz_${name})
    else()
        add_executable(fuzz_replay_${name} ${sources} ${fuzz_dir}/replay_main.cpp)
        target_link_libraries(fuzz_replay_${name} PRIVATE ${libraries})
        set(inputs)
        foreach(corpus ${corpora})
            list(APPEND inputs ${fuzz_dir}/corpus/${corpus})
        endforeach()
        list(APPEND inputs ${fuzz_dir}/regressions/${name})
        add_test(NAME fuzz_replay_${name} COMMAND fuzz_replay_${name} ${inputs})
        set_tests_properties(fuzz_replay_${name} PROPERTIES LABELS fuzz
                             ENVIRONMENT "SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy")
    endif()
endforeach()
