#!/usr/bin/env bash
# The cycle estimate of every frame of morlavex.gpe with its 565 conversion, and of the sound rendered in
# its time counted apart: the test build in steps of 20 ms under qemu-arm with the ARM920T model of
# ../shared/tools/arm-icount. Prints the median and worst frame, and the worst frames' positions.
#   scripts/gp2x-budget.sh [FRAMES]     (default 10700: the whole demo); after scripts/build-gp2x.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
frames=${1:-10700}
gpe=${MORLAVEX_GP2X_BUILD:-$root/build/gp2x}/morlavex_test.gpe
icount=${MORLAVEX_ICOUNT_DIR:-$root/../shared/tools/arm-icount}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
mkdir "$out/dev"
python3 - "$out/dev" <<'PY'
import os, sys
d = sys.argv[1]
open(os.path.join(d, "fb0"), "wb").write(bytes(320 * 240 * 2))
regs = bytearray(65536)
for r in (0x1184, 0x1186, 0x1198):
    regs[r:r + 2] = b"\xff\xff"
open(os.path.join(d, "mem"), "wb").write(regs)
open(os.path.join(d, "dsp"), "wb").close()
PY
OUT=$out "$icount/build.sh" >/dev/null
ICOUNT_PLUGIN=$out/libicount.so ICOUNT_MODEL=arm920t ICOUNT_LOG=$out/icount.log \
    "$icount/count.sh" "$gpe" --devices "$out/dev" --step "$frames" --marks 1 > "$out/frames.txt"
python3 - "$out/frames.txt" "$out/icount.log" <<'PY'
import re, statistics, sys
marks = [l.strip() for l in open(sys.argv[1]) if l.strip()]
rows = [l for l in open(sys.argv[2]) if l.startswith("frame ")]
def field(l, name):
    return int(re.search(name + r"=(\d+)", l).group(1))
# Each mark ends a row of the counter: a frame (its position) or a buffer of sound ("sound"). Rows up
# to the first frame's mark hold the start-up and are left out.
first = next(i for i, m in enumerate(marks) if m != "sound")
frames, sound = [], []
for m, l in zip(marks[first + 1:], rows[first + 1:]):
    if m == "sound":
        sound.append(field(l, "cycles"))
    else:
        frames.append((int(m), field(l, "cycles"), field(l, "insns"), l))
worst = sorted(frames, key=lambda f: -f[1])[:5]
print(f"frames: {len(frames)} (the frame and its 565 conversion); cycles median "
      f"{statistics.median(c for _, c, _, _ in frames):,.0f}, worst {worst[0][1]:,} "
      f"({worst[0][1] / 3e6:.1%} of 3.0 M) at position {worst[0][0]}")
for p, c, i, l in worst:
    print(f"  position {p}: {c:,} cycles, {i:,} instructions  [{l.strip()}]")
if sound:
    # 200 MHz for the frames' 20 ms each: the sound's share of the processor.
    share = sum(sound) / (len(frames) * 0.020 * 200e6)
    print(f"sound: {len(sound)} buffers of 2048 samples; cycles mean {statistics.mean(sound):,.0f}, "
          f"worst {max(sound):,}; {share:.2%} of 200 MHz (limit 5 %)")
tail = [l for l in open(sys.argv[2]) if "v5only" in l]
print(tail[-1].strip() if tail else "")
PY
