#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer + UndefinedBehaviorSanitizer) in
# build-fuzz/ and runs each for a given time on its seed corpus and regression files.
#   scripts/fuzz.sh                 every target for 20 seconds
#   scripts/fuzz.sh 300             every target for 5 minutes
#   scripts/fuzz.sh 60 cgm module   the named targets only
# Targets: module, modplay, shape_record, cgm, shape_tool. New inputs that reach new code go to
# build-fuzz/corpus/<target>/ (kept between runs; the seeds in tests/fuzz/corpus are only read).
# A crash, hang (over 10 s for one input), or an allocation over 256 MB stops the target, leaves
# the input in build-fuzz/artifacts/<target>/ and makes the script exit 1 after all targets ran.
# Replay an input with: build-fuzz/fuzz/fuzz_<target> FILE
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-20}
shift || true
all_targets=(module modplay shape_record cgm shape_tool)
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=("${all_targets[@]}")
case "$seconds" in
'' | *[!0-9]*) echo "usage: scripts/fuzz.sh [SECONDS] [TARGET...]" >&2; exit 2 ;;
esac

build=${MORLAVEX_FUZZ_BUILD_DIR:-$root/build-fuzz}
jobs=${MORLAVEX_FUZZ_JOBS:-2}
if [ ! -f "$build/CMakeCache.txt" ]; then
    CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DMORLAVEX_FUZZ=ON -DMORLAVEX_BENCH=OFF >/dev/null
fi
build_targets=()
for t in "${targets[@]}"; do build_targets+=("fuzz_$t"); done
cmake --build "$build" -j "$jobs" --target "${build_targets[@]}"

# Seed corpora of each target (directories under tests/fuzz/corpus) and the longest input tried.
corpora_of() {
    case "$1" in
    module | modplay) echo module ;;
    shape_tool) echo "shape_record cgm" ;;
    *) echo "$1" ;;
    esac
}
max_len_of() {
    case "$1" in
    module | modplay) echo 16384 ;;
    *) echo 4096 ;;
    esac
}

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
failed=()
for t in "${targets[@]}"; do
    work="$build/corpus/$t"
    artifacts="$build/artifacts/$t"
    mkdir -p "$work" "$artifacts"
    dirs=("$work")
    for c in $(corpora_of "$t"); do dirs+=("$root/tests/fuzz/corpus/$c"); done
    dirs+=("$root/tests/fuzz/regressions/$t")
    echo "fuzz: $t for ${seconds}s"
    # -close_fd_mask=1 keeps the tools' listings off the terminal; reports still reach stderr.
    if ! "$build/fuzz/fuzz_$t" -max_total_time="$seconds" -max_len="$(max_len_of "$t")" \
        -timeout=10 -malloc_limit_mb=256 -rss_limit_mb=2048 -close_fd_mask=1 -print_final_stats=1 \
        -artifact_prefix="$artifacts/" "${dirs[@]}" 2>"$build/fuzz-$t.log"; then
        failed+=("$t")
        tail -n 60 "$build/fuzz-$t.log" >&2
    else
        grep -E "^(#[0-9]+.*DONE|stat::number_of_executed_units)" "$build/fuzz-$t.log" | tail -n 2 || true
    fi
done
if [ ${#failed[@]} -gt 0 ]; then
    echo "fuzz: failed: ${failed[*]} (inputs in $build/artifacts/)" >&2
    exit 1
fi
echo "fuzz: no crash in ${targets[*]}"
