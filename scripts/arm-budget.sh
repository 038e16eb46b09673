#!/usr/bin/env bash
# Instructions per frame on 32-bit ARM, per scene window, counted under qemu-arm.
# Usage: scripts/arm-budget.sh [STEP_MS] [LAST_POSITION]
# Needs the host build (for the generated assets): run ./test.sh or scripts/setup.sh first.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
step=${1:-250}
last=${2:-2999}
icount=${MORLAVEX_ICOUNT_DIR:-$root/../shared/tools/arm-icount}
out=$root/build-arm
mkdir -p "$out"
if [ ! -f "$out/CMakeCache.txt" ]; then
    cmake -S "$root/bench/arm" -B "$out" -DCMAKE_TOOLCHAIN_FILE="$root/bench/arm/toolchain-armel.cmake" \
        -DMORLAVEX_HOST_ASSETS="$root/build/assets/gen" >/dev/null
fi
cmake --build "$out" -j 2 >/dev/null
OUT=$out "$icount/build.sh" >/dev/null
ICOUNT_PLUGIN=$out/libicount.so ICOUNT_LOG=$out/icount.log "$icount/count.sh" "$out/frame_budget" "$step" "$last" > "$out/frames.txt"
# Marker 1 closes start-up; marker k+1 closes frame k.
python3 - "$out/frames.txt" "$out/icount.log" <<'PY'
import sys, statistics, collections
frames = [l.split() for l in open(sys.argv[1]) if l.strip()]
counts = [int(l.split()[1].split('=')[1]) for l in open(sys.argv[2]) if l.startswith('frame insns=')]
counts = counts[1:1 + len(frames)]
by = collections.OrderedDict()
for (window, pos), n in zip(frames, counts):
    by.setdefault(window, []).append(n)
print(f"{'scene window':28} {'frames':>6} {'median':>12} {'max':>12}")
worst = 0
for w, ns in by.items():
    print(f"{w:28} {len(ns):6d} {int(statistics.median(ns)):12,d} {max(ns):12,d}")
    worst = max(worst, max(ns))
print(f"worst frame: {worst:,d} instructions")
PY
