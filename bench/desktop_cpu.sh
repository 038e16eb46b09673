#!/usr/bin/env bash
# The demo's CPU use in a window without vertical sync: the loop must sleep between frames instead
# of spinning; and paused, when no frame changes, it must do next to nothing. Runs build/morlavex
# for SECONDS (default 20) under Xvfb in four set-ups and prints /usr/bin/time's share of one core
# for each.
# Usage: bench/desktop_cpu.sh [BUILD_DIR] [SECONDS]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
seconds=${2:-20}
out=$(mktemp -d)
trap 'kill "$xvfb" 2>/dev/null; rm -rf "$out"' EXIT
exec 3> "$out/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 2> "$out/xvfb.log" &
xvfb=$!
for _ in $(seq 50); do [ -s "$out/display" ] && break; sleep 0.1; done
display=:$(head -1 "$out/display")
# measure NAME [VARIABLE=VALUE ...] [-- DEMO ARGUMENTS ...]
measure() {
    local name=$1
    shift
    local vars=() args=()
    while [ $# -gt 0 ] && [ "$1" != -- ]; do vars+=("$1"); shift; done
    [ $# -gt 0 ] && shift && args=("$@")
    env "${vars[@]}" SDL_AUDIODRIVER=dummy timeout -s INT "$seconds" /usr/bin/time -f "%P %U %S" -o "$out/time" \
        "$build/morlavex" "${args[@]}" < /dev/null > /dev/null 2>&1 || true
    # (a line saying the status 130 of the interrupt comes first)
    read -r share user sys < <(tail -1 "$out/time")
    printf '%-44s %6s of a core (%ss user, %ss system in %s s)\n' "$name" "$share" "$user" "$sys" "$seconds"
}
measure "Xvfb, vertical sync off (paced at 60/s)" DISPLAY="$display" SDL12COMPAT_SYNC_TO_VBLANK=0
measure "Xvfb, vertical sync on (the default)" DISPLAY="$display"
measure "SDL's dummy video driver (paced at 60/s)" SDL_VIDEODRIVER=dummy
measure "Xvfb, paused (the default sync)" DISPLAY="$display" -- --paused
