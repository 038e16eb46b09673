#!/usr/bin/env bash
# The handheld's frame budget: instructions and estimated ARM920T cycles per frame on 32-bit ARM, per
# scene window, each frame presented into a 320x240 screen, and the sound's share of the CPU,
# counted under qemu-arm with the arm-icount plugin and its cycle model.
# Usage: scripts/arm-budget.sh [STEP_MS] [LAST_POSITION] [AUDIO_BUFFERS]
#   STEP_MS: milliseconds between measured frames (default 20, every frame at 50 fps); LAST_POSITION: the last music
#   position drawn (default 2999); AUDIO_BUFFERS: 2048-sample buffers of sound (default 4600, the
#   whole song). Exits 1 when a frame is above 3,000,000 estimated cycles (MORLAVEX_ARM_CYCLE_BUDGET
#   sets another ceiling), the sound's busiest
#   second above 5 per cent of 200 MHz, or the engine's own code holds an instruction the ARMv4T
#   lacks, unless MORLAVEX_ARM_ENFORCE=0 (report only); and always when a frame of the ARM build
#   differs from the host build's (the ARM-only code paths, such as the multiple stores, are
#   checked that way). ICOUNT_ARGS passes other model settings.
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
host_build=$(cd "$assets/../.." && pwd)
mkdir -p "$out"
cmake -S "$root/bench/arm" -B "$out" -DCMAKE_TOOLCHAIN_FILE="$root/bench/arm/toolchain-armel.cmake" \
    -DMORLAVEX_HOST_ASSETS="$assets" >/dev/null
cmake --build "$out" -j 2 >/dev/null
OUT=$out "$icount/build.sh" >/dev/null
export ICOUNT_PLUGIN=$out/libicount.so ICOUNT_MODEL=arm920t
ICOUNT_LOG=$out/icount.log "$icount/count.sh" "$out/frame_budget" "$step" "$last" > "$out/frames.txt" &
frames_pid=$!
ICOUNT_LOG=$out/icount-audio.log "$icount/count.sh" "$out/audio_budget" "$buffers" > "$out/audio.txt"
wait "$frames_pid"

# The same frames from the ARM build and from the host build, byte for byte (checksums of every
# presented screen; without the counter, so quickly).
if [ ! -x "$host_build/bench/bench_frame_budget" ]; then
    echo "no $host_build/bench/bench_frame_budget: build the host benchmarks to compare frames" >&2
    exit 1
fi
qemu-arm -cpu arm926 "$out/frame_budget" "$step" "$last" hash > "$out/frames-arm.sha"
"$host_build/bench/bench_frame_budget" "$step" "$last" hash > "$out/frames-host.sha"
if ! cmp -s "$out/frames-arm.sha" "$out/frames-host.sha"; then
    echo "the ARM build's frames differ from the host build's; first difference (window position checksum):"
    diff "$out/frames-host.sha" "$out/frames-arm.sha" | head -4
    exit 1
fi
echo "$(wc -l < "$out/frames-arm.sha") frames of the ARM build identical to the host build's"

# The engine's own code must hold no ARMv5TE-only instruction (the C library's routines, built for
# ARMv5TE by Debian, may): every object file compiled here, disassembled.
v5_pattern='\s(ldrd|strd|clz|blx|pld|smul[bt][bt]|smulw[bt]|smla[bt][bt]|smlaw[bt]|smlal[bt][bt]|qd?add|qd?sub|ldc2|stc2|mcr2|mrc2|cdp2|bkpt)\b'
objects=$(find "$out/CMakeFiles/frame_budget.dir" "$out/CMakeFiles/audio_budget.dir" -name '*.o')
# shellcheck disable=SC2086
v5_engine=$(arm-linux-gnueabi-objdump -d --no-show-raw-insn $objects | grep -cE "$v5_pattern" || true)

# Marker 1 closes start-up; marker k+1 closes frame (or buffer) k.
MORLAVEX_ARM_CYCLE_BUDGET=${MORLAVEX_ARM_CYCLE_BUDGET:-3000000} \
MORLAVEX_ARM_ENFORCE=${MORLAVEX_ARM_ENFORCE:-1} python3 - "$out/frames.txt" "$out/icount.log" "$out/audio.txt" \
    "$out/icount-audio.log" "$v5_engine" <<'PY'
import os, re, sys, statistics, collections

frame_cycles = 4_000_000          # one frame at 50 fps on a 200 MHz core
cycle_budget = int(os.environ["MORLAVEX_ARM_CYCLE_BUDGET"])  # what a frame may take, presentation included
sound_budget = 0.05 * 200e6       # the sound's cycles per second

def counts(log, n):
    out = []
    for l in open(log):
        if l.startswith('frame insns='):
            out.append({k: int(v) for k, v in (kv.split('=', 1) for kv in l.split()[1:])})
    return out[1:1 + n]

def v5only(log):
    m = [re.search(r'\bv5only=(\d+)', l) for l in open(log) if l.startswith('model arm920t: cycles=')]
    return int(m[-1].group(1)) if m and m[-1] else None

frames = [l.split() for l in open(sys.argv[1]) if l.strip()]
fr = counts(sys.argv[2], len(frames))
by = collections.OrderedDict()
for (window, pos), f in zip(frames, fr):
    by.setdefault(window, []).append(f)
print(f"{'scene window':28} {'frames':>6} {'insns median':>12} {'insns max':>10} {'cycles median':>13} "
      f"{'cycles max':>10} {'of 4.0M':>7}  worst frame: core / dfill / wbuf / rest")
worst = None
for w, fs in by.items():
    ins = [f['insns'] for f in fs]
    cyc = [f['cycles'] for f in fs]
    wf = max(fs, key=lambda f: f['cycles'])
    rest = wf['cycles'] - wf['core'] - wf['dfill'] - wf['wbuf']
    print(f"{w:28} {len(fs):6d} {int(statistics.median(ins)):12,d} {max(ins):10,d} {int(statistics.median(cyc)):13,d} "
          f"{wf['cycles']:10,d} {100 * wf['cycles'] / frame_cycles:6.1f}%  "
          f"{wf['core']:,d} / {wf['dfill']:,d} / {wf['wbuf']:,d} / {rest:,d}")
    if worst is None or wf['cycles'] > worst[1]['cycles']:
        worst = (w, wf)
if worst:
    w, wf = worst
    print(f"worst frame: {wf['cycles']:,d} estimated cycles ({w}, {wf['insns']:,d} instructions, "
          f"{wf['muls']:,d} multiplies: {wf['cycles'] - 2 * wf['muls']:,d} to {wf['cycles'] + wf['muls']:,d} "
          f"for m = 1 to 4); budget {cycle_budget:,d}")

# Sound: buffers of 2048 samples at 44100 Hz; the busiest second is the busiest run of 22 buffers.
buffers = [l for l in open(sys.argv[3]) if l.strip()]
b = counts(sys.argv[4], len(buffers))
per_buffer_s = 2048 / 44100
def rates(key):
    v = [f[key] for f in b]
    mean = sum(v) / (len(v) * per_buffer_s)
    run = min(22, len(v))
    peak = max(sum(v[i:i + run]) for i in range(len(v) - run + 1)) / (run * per_buffer_s)
    return mean, peak
if b:
    for key, what in (('insns', 'instructions'), ('cycles', 'estimated cycles')):
        mean, peak = rates(key)
        print(f"audio, mode 2: {len(b)} buffers, {mean:,.0f} {what} per second on average "
              f"({100 * mean / 200e6:.2f}% of 200 MHz), busiest second {peak:,.0f} ({100 * peak / 200e6:.2f}%)")
v5_engine = int(sys.argv[5])
print(f"ARMv5TE-only instructions: {v5_engine} in the engine's own code; executed in the whole frame run "
      f"(C library included): {v5only(sys.argv[2])}")
if not frames or not b:
    sys.exit("no frames or no sound buffers were counted")
within = worst[1]['cycles'] <= cycle_budget and rates('cycles')[1] < sound_budget and v5_engine == 0
if not within:
    print("above budget")
sys.exit(0 if within or os.environ["MORLAVEX_ARM_ENFORCE"] == "0" else 1)
PY
