#!/usr/bin/env bash
# The cycle estimate of every frame of morlavex.gpe with its 565 conversion, and of the sound rendered in
# its time counted apart: the test build in steps of 20 ms under qemu-arm with the ARM920T model of
# ../shared/tools/arm-icount. Prints the median and worst frame, and the worst frames' positions.
#   scripts/gp2x-budget.sh [FRAMES]     (default 10700: the whole demo); after scripts/build-gp2x.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
frames=${1:-10700}
budget=${MORLAVEX_GP2X_CYCLE_BUDGET:-4000000}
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
[ -n "${MORLAVEX_GP2X_BUDGET_KEEP:-}" ] && cp "$out/frames.txt" "$out/icount.log" "$MORLAVEX_GP2X_BUDGET_KEEP/"
python3 - "$out/frames.txt" "$out/icount.log" "$budget" <<'PY'
import re, statistics, sys
marks = [l.strip() for l in open(sys.argv[1]) if l.strip()]
rows = [l for l in open(sys.argv[2]) if l.startswith("frame ")]
budget = int(sys.argv[3])
def field(l, name):
    return int(re.search(name + r"=(\d+)", l).group(1))
# Each mark ends a row of the counter: a buffer of sound ("sound"), a frame's drawing ("draw") or its
# 565 conversion (the frame's position). Rows up to the first frame's mark hold the start-up.
first = next(i for i, m in enumerate(marks) if m not in ("sound", "draw"))
frames, sound = [], []
draw = None
for m, l in zip(marks[first + 1:], rows[first + 1:]):
    if m == "sound":
        sound.append(field(l, "cycles"))
    elif m == "draw":
        draw = l
    else:
        frames.append((int(m), field(draw, "cycles"), field(l, "cycles"), draw))
# The sound renders a 2048-sample buffer every 2048 / 882 frames (882 samples in 20 ms): each frame
# carries that share of the busiest buffer.
share = round(max(sound) * 882 / 2048) if sound else 0
totals = [d + c for _, d, c, _ in frames]
worst = sorted(frames, key=lambda f: -(f[1] + f[2]))[:5]
print(f"frames: {len(frames)}; the frame with its 565 conversion: median {statistics.median(totals):,.0f}, "
      f"worst {worst[0][1] + worst[0][2]:,} at position {worst[0][0]}")
conv = [c for _, _, c, _ in frames]
print(f"565 conversion (and the frame's report): median {statistics.median(conv):,.0f}, worst {max(conv):,}")
for p, d, c, l in worst:
    print(f"  position {p}: {d + c:,} cycles (drawing {d:,}, 565 {c:,})  [{l.strip()}]")
bypos = {}
for p, d, c, _ in frames:
    bypos.setdefault(p // 100 * 100, []).append(d + c)
print("worst by window of 100 positions: " + ", ".join(f"{k}: {max(v):,}" for k, v in sorted(bypos.items())))
if sound:
    print(f"sound: {len(sound)} buffers of 2048 samples; cycles mean {statistics.mean(sound):,.0f}, "
          f"worst {max(sound):,}; {sum(sound) / (len(frames) * 0.020 * 200e6):.2%} of 200 MHz; "
          f"a frame's share of the busiest buffer {share:,}")
tail = [l for l in open(sys.argv[2]) if "v5only" in l]
print(tail[-1].strip() if tail else "")
top = worst[0][1] + worst[0][2] + share
print(f"worst frame with the sound's share: {top:,} of {budget:,} cycles ({top / budget:.1%})")
over = [(p, d + c + share) for p, d, c, _ in frames if d + c + share > budget]
if over:
    print(f"over the budget: {len(over)} frames, at positions " + ", ".join(str(p) for p, _ in over[:20]))
    sys.exit(1)
v5 = re.search(r"v5only=(\d+)", tail[-1]) if tail else None
if v5 and int(v5.group(1)):
    print("ARMv5-only instructions were executed")
    sys.exit(1)
PY
