#!/usr/bin/env bash
# Instructions per frame on 32-bit ARM, per scene window, and the sound's instructions per second,
# counted under qemu-arm.
# Usage: scripts/arm-budget.sh [STEP_MS] [LAST_POSITION] [AUDIO_BUFFERS]
#   STEP_MS: milliseconds between measured frames (default 20, every frame at 50 fps); LAST_POSITION: the last music
#   position drawn (default 2999); AUDIO_BUFFERS: 2048-sample buffers of sound (default 4600, the
#   whole song). Exits 1 when a frame is above 1,500,000 instructions or the sound above 10 per cent
#   of 200 MHz, unless MORLAVEX_ARM_ENFORCE=0 (report only).
# Needs the host build (for the generated assets): run ./test.sh or scripts/setup.sh first; another
# host build's assets can be named with MORLAVEX_HOST_ASSETS.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
step=${1:-20}
last=${2:-2999}
buffers=${3:-4600}
icount=${MORLAVEX_ICOUNT_DIR:-$root/../shared/tools/arm-icount}
assets=${MORLAVEX_HOST_ASSETS:-$root/build/assets/gen}
out=${MORLAVEX_ARM_BUILD:-$root/build-arm}
mkdir -p "$out"
cmake -S "$root/bench/arm" -B "$out" -DCMAKE_TOOLCHAIN_FILE="$root/bench/arm/toolchain-armel.cmake" \
    -DMORLAVEX_HOST_ASSETS="$assets" >/dev/null
cmake --build "$out" -j 2 >/dev/null
OUT=$out "$icount/build.sh" >/dev/null
export ICOUNT_PLUGIN=$out/libicount.so
ICOUNT_LOG=$out/icount.log "$icount/count.sh" "$out/frame_budget" "$step" "$last" > "$out/frames.txt"
ICOUNT_LOG=$out/icount-audio.log "$icount/count.sh" "$out/audio_budget" "$buffers" > "$out/audio.txt"
# Marker 1 closes start-up; marker k+1 closes frame (or buffer) k.
MORLAVEX_ARM_ENFORCE=${MORLAVEX_ARM_ENFORCE:-1} python3 - "$out/frames.txt" "$out/icount.log" "$out/audio.txt" "$out/icount-audio.log" <<'PY'
import os, sys, statistics, collections
def counts(log, n):
    c = [int(l.split()[1].split('=')[1]) for l in open(log) if l.startswith('frame insns=')]
    return c[1:1 + n]
frames = [l.split() for l in open(sys.argv[1]) if l.strip()]
by = collections.OrderedDict()
for (window, pos), n in zip(frames, counts(sys.argv[2], len(frames))):
    by.setdefault(window, []).append(n)
print(f"{'scene window':28} {'frames':>6} {'median':>12} {'max':>12}")
worst = 0
for w, ns in by.items():
    print(f"{w:28} {len(ns):6d} {int(statistics.median(ns)):12,d} {max(ns):12,d}")
    worst = max(worst, max(ns))
print(f"worst frame: {worst:,d} instructions (budget 1,500,000)")
# Sound: buffers of 2048 samples at 44100 Hz; the worst second is the busiest run of 22 buffers.
buffers = [l for l in open(sys.argv[3]) if l.strip()]
b = counts(sys.argv[4], len(buffers))
per_buffer_s = 2048 / 44100
mean = sum(b) / (len(b) * per_buffer_s) if b else 0
run = min(22, len(b))
peak = max(sum(b[i:i + run]) for i in range(len(b) - run + 1)) / (run * per_buffer_s) if b else 0
print(f"audio, mode 2: {len(b)} buffers, {mean:,.0f} instructions per second on average "
      f"({100 * mean / 200e6:.2f}% of 200 MHz), busiest second {peak:,.0f} ({100 * peak / 200e6:.2f}%)")
if not frames or not b:
    sys.exit("no frames or no sound buffers were counted")
within = worst <= 1500000 and peak <= 0.1 * 200e6
if not within:
    print("above budget")
sys.exit(0 if within or os.environ["MORLAVEX_ARM_ENFORCE"] == "0" else 1)
PY
