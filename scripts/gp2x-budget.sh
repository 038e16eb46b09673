#!/usr/bin/env bash
# The cycle estimate of every frame of morlavex.gpe with its 565 conversion, and of the sound rendered in
# its time counted apart: the test build in steps of 20 ms under qemu-arm with the ARM920T model of
# ../shared/tools/arm-icount. Prints the median and worst frame, the worst frames' positions, the 565
# conversion apart and the sound's share; exits 1 when a frame with the sound's share of a frame is
# above the budget (MORLAVEX_GP2X_CYCLE_BUDGET, default 4,000,000: 20 ms at 200 MHz) or an ARMv5-only
# instruction ran.
#   scripts/gp2x-budget.sh [FRAMES [FROM...]]   after scripts/build-gp2x.sh
# FRAMES frames (default 10700: the whole demo) from frame 0, or from each FROM frame: the test build
# then first makes snapshots up to the last FROM without the counter, and each counted run seeks there.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
frames=${1:-10700}
shift || true
starts=("${@:-0}")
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
last=0
for f in "${starts[@]}"; do [ "$f" -gt "$last" ] && last=$f; done
if [ "$last" -gt 0 ]; then
    qemu-arm -cpu arm926 "$gpe" --devices "$out/dev" --step 1 --from "$last" --snapshots "$out/snapshots.bin" >/dev/null
fi
runs=()
for f in "${starts[@]}"; do
    ICOUNT_PLUGIN=$out/libicount.so ICOUNT_MODEL=arm920t ICOUNT_LOG=$out/icount-$f.log \
        "$icount/count.sh" "$gpe" --devices "$out/dev" --step "$frames" --from "$f" --snapshots "$out/snapshots.bin" \
        --marks 1 > "$out/frames-$f.txt"
    runs+=("$out/frames-$f.txt" "$out/icount-$f.log")
done
if [ -n "${MORLAVEX_GP2X_BUDGET_KEEP:-}" ]; then cp "${runs[@]}" "$MORLAVEX_GP2X_BUDGET_KEEP/"; fi
python3 - "$budget" "${runs[@]}" <<'PY'
import re, statistics, sys
budget = int(sys.argv[1])
def field(l, name):
    return int(re.search(name + r"=(\d+)", l).group(1))
frames, sound, logs = [], [], []
for run in range(2, len(sys.argv), 2):
    marks = [l.strip() for l in open(sys.argv[run]) if l.strip()]
    rows = [l for l in open(sys.argv[run + 1]) if l.startswith("frame ")]
    logs.append(sys.argv[run + 1])
    # Each mark ends a row of the counter: a buffer of sound ("sound"), a frame's drawing ("draw") or
    # its 565 conversion (the frame's position). Rows up to the first frame's mark hold the start-up
    # (and a seek's frames).
    first = next(i for i, m in enumerate(marks) if m not in ("sound", "draw"))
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
tail = [l for log in logs for l in open(log) if "v5only" in l]
for l in tail:
    print(l.strip())
top = worst[0][1] + worst[0][2] + share
print(f"worst frame with the sound's share: {top:,} of {budget:,} cycles ({top / budget:.1%})")
over = [(p, d + c + share) for p, d, c, _ in frames if d + c + share > budget]
if over:
    print(f"over the budget: {len(over)} frames, at positions " + ", ".join(str(p) for p, _ in over[:20]))
    sys.exit(1)
if any(int(re.search(r"v5only=(\d+)", l).group(1)) for l in tail):
    print("ARMv5-only instructions were executed")
    sys.exit(1)
PY
