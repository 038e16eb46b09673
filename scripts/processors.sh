#!/usr/bin/env bash
# One set of bytes on every processor: the whole demo captured at 10 frames a second by the x86-64
# build and by each other one named, every frame, audio.wav and frames.tsv compared byte for byte,
# printed as a table (processor, frames equal, audio equal, seconds taken). Exits 1 when any
# differs. aarch64 and armhf are the cross builds (scripts/cross-build.sh, built here when missing)
# run under qemu-user; web is the browser build in headless Chromium (tests/web/frame_exact.js,
# which needs the site and the Node packages that the web tests make in BUILD/web).
#   scripts/processors.sh [aarch64] [armhf] [web]     (default: all three)
# Environment: MORLAVEX_BUILD_DIR (the host build, default build/), MORLAVEX_CAPTURE10 (a host
# capture at 10 fps to compare with, instead of making one).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$root" && cd "${MORLAVEX_BUILD_DIR:-build}" && pwd)
[ $# -eq 0 ] && set -- aarch64 armhf web
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failed=0
row() { printf '%-16s %-22s %-12s %s\n' "$@"; }
seconds_since() { echo $((($(date +%s%N) - $1 + 500000000) / 1000000000)); }

reference=${MORLAVEX_CAPTURE10:-}
started=$(date +%s%N)
if [ -z "$reference" ]; then
    reference=$tmp/x86-64
    "$build/morlavex-capture" --out "$reference" --fps 10 2> "$tmp/x86-64.log" || { cat "$tmp/x86-64.log" >&2; exit 1; }
fi
frames=$(find "$reference" -name 'frame_*.png' | wc -l)
row processor "frames equal" "audio equal" "seconds"
row x86-64 "$frames of $frames" yes "$(seconds_since "$started")"

for processor in "$@"; do
    started=$(date +%s%N)
    case "$processor" in
    aarch64 | armhf)
        emulator=qemu-aarch64 libs=/usr/aarch64-linux-gnu
        [ "$processor" = armhf ] && emulator=qemu-arm libs=/usr/arm-linux-gnueabihf
        cross=${MORLAVEX_CROSS_DIR:-$root/build-$processor}
        MORLAVEX_CROSS_DIR=$cross "$root/scripts/cross-build.sh" "$processor" morlavex-capture > "$tmp/$processor-build.log" 2>&1 ||
            { cat "$tmp/$processor-build.log" >&2; exit 1; }
        started=$(date +%s%N)
        out=$tmp/$processor
        "$emulator" -L "$libs" "$cross/morlavex-capture" --out "$out" --fps 10 2> "$tmp/$processor.log" ||
            { cat "$tmp/$processor.log" >&2; exit 1; }
        # Frames compared by name: each of the reference's must be there and the same.
        same=0 differing=()
        for f in "$reference"/frame_*.png; do
            name=$(basename "$f")
            if cmp -s "$f" "$out/$name"; then same=$((same + 1)); else differing+=("$name"); fi
        done
        extra=$(($(find "$out" -name 'frame_*.png' | wc -l) - frames))
        audio=no
        cmp -s "$reference/audio.wav" "$out/audio.wav" && audio=yes
        tsv=""
        cmp -s "$reference/frames.tsv" "$out/frames.tsv" || tsv=" (frames.tsv differs)"
        [ "$extra" -ne 0 ] && tsv="$tsv ($extra frames more)"
        row "$processor" "$same of $frames$tsv" "$audio" "$(seconds_since "$started")"
        if [ "$same" -ne "$frames" ] || [ "$audio" != yes ] || [ -n "$tsv" ]; then
            failed=1
            echo "  differing frames: ${differing[*]:0:12}${differing[12]:+ ...}"
        fi
        ;;
    web)
        site=$build/web/site node_modules=$build/web/node/node_modules
        if [ ! -f "$site/morlavex.wasm" ] || [ ! -d "$node_modules" ]; then
            row web "(no browser build in $build/web)" "" ""
            continue
        fi
        status=0
        NODE_PATH=$node_modules node "$root/tests/web/frame_exact.js" chromium "$site" "$reference" 10 > "$tmp/web.log" 2>&1 || status=$?
        compared=$(sed -n 's/^frames compared: \([0-9]*\), differing: \([0-9]*\).*/\1 \2/p' "$tmp/web.log")
        audio_differing=$(sed -n 's/^audio samples compared: .* differing: \([0-9]*\)$/\1/p' "$tmp/web.log")
        read -r n_compared n_differing <<< "${compared:-0 0}"
        audio=no
        [ "${audio_differing:-1}" = 0 ] && audio=yes
        row web "$((n_compared - n_differing)) of $frames" "$audio" "$(seconds_since "$started")"
        [ "$status" -eq 0 ] || { failed=1; sed 's/^/  /' "$tmp/web.log" | head -20; }
        ;;
    *) echo "processors: no such processor $processor (aarch64, armhf, web)" >&2; exit 2 ;;
    esac
done
exit "$failed"
