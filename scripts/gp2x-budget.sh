#!/usr/bin/env bash
# The cycle estimate of every frame of morlavex.gpe, its 565 conversion and the sound rendered in
# its time included: the test build in steps of 20 ms under qemu-arm with the ARM920T model of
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
positions = [int(l) for l in open(sys.argv[1]) if l.strip()]
rows = [l for l in open(sys.argv[2]) if l.startswith("frame ")]
cycles = [int(re.search(r"cycles=(\d+)", l).group(1)) for l in rows]
insns = [int(re.search(r"insns=(\d+)", l).group(1)) for l in rows]
# The first mark ends start-up and the first frame together; it is left out.
frames = list(zip(positions[1:], cycles[1:], insns[1:], rows[1:]))
worst = sorted(frames, key=lambda f: -f[1])[:5]
print(f"frames: {len(frames)}; cycles median {statistics.median(c for _, c, _, _ in frames):,.0f}, "
      f"worst {worst[0][1]:,} ({worst[0][1] / 4e6:.1%} of 4.0 M) at position {worst[0][0]}")
for p, c, i, l in worst:
    print(f"  position {p}: {c:,} cycles, {i:,} instructions  [{l.strip()}]")
tail = [l for l in open(sys.argv[2]) if "v5only" in l]
print(tail[-1].strip() if tail else "")
PY
