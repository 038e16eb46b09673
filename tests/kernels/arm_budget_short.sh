#!/usr/bin/env bash
# A short run of the ARM frame budget, so that the cross-compiled benchmarks keep building and
# running and their frames stay those of the host build: frames two seconds apart over the whole
# demo and 50 buffers of sound.
# Usage: arm_budget_short.sh HOST_ASSETS_DIR ARM_BUILD_DIR
# With the instruction counter (its folder in MORLAVEX_ICOUNT_DIR) it prints the
# budget table through scripts/arm-budget.sh and fails when a frame is above 3,000,000 estimated
# cycles (MORLAVEX_ARM_CYCLE_BUDGET sets another ceiling) or the sound above budget
# (MORLAVEX_ARM_ENFORCE=0 reports only). Without the counter it builds both programs and runs them
# under qemu-arm. Exits 77 (skipped) when the cross compiler or qemu-arm is missing.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
assets=$1
out=$2
for tool in arm-linux-gnueabi-g++ qemu-arm; do
    if ! command -v "$tool" >/dev/null; then
        echo "$tool not installed: ARM budget run skipped"
        exit 77
    fi
done
icount=${MORLAVEX_ICOUNT_DIR:-}
if [ -n "$icount" ] && [ -x "$icount/count.sh" ]; then
    MORLAVEX_ARM_CYCLE_BUDGET=${MORLAVEX_ARM_CYCLE_BUDGET:-3000000} \
        MORLAVEX_ARM_ENFORCE=${MORLAVEX_ARM_ENFORCE:-1} MORLAVEX_HOST_ASSETS=$assets MORLAVEX_ARM_BUILD=$out \
        "$root/scripts/arm-budget.sh" 2000 2999 50
    exit
fi
echo "no instruction counter (MORLAVEX_ICOUNT_DIR): building and running without counting"
mkdir -p "$out"
cmake -S "$root/bench/arm" -B "$out" -DCMAKE_TOOLCHAIN_FILE="$root/bench/arm/toolchain-armel.cmake" \
    -DMORLAVEX_HOST_ASSETS="$assets" >/dev/null
cmake --build "$out" -j 2 >/dev/null
frames=$(qemu-arm -cpu arm926 "$out/frame_budget" 2000 2999 | wc -l)
buffers=$(qemu-arm -cpu arm926 "$out/audio_budget" 50 | wc -l)
echo "$frames frames, $buffers buffers"
[ "$frames" -gt 100 ] && [ "$buffers" -eq 50 ]
