#!/usr/bin/env bash
# Sets up and builds, then runs the demo in a window; without a display, records it to out/ instead.
#   ./run.sh --web    builds the browser version into build-web/ and serves it on http://127.0.0.1:8000/
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
if [ "${1:-}" = "--web" ]; then
    "$root/scripts/build-web.sh"
    port=${MORLAVEX_WEB_PORT:-8000}
    echo "run.sh: the demo is served on http://127.0.0.1:$port/ (open it in a browser; Ctrl-C stops the server)"
    exec python3 -m http.server "$port" --bind 127.0.0.1 --directory "$root/build-web"
fi
"$root/scripts/setup.sh"
cd "$root"
build_dir=${MORLAVEX_BUILD_DIR:-build}
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
    exec "./$build_dir/morlavex" "$@"
fi

# No display: the demo is recorded frame-exactly by morlavex-capture; arguments go to it
# (for example --from 1800 --to 2199).
echo "run.sh: no display (neither DISPLAY nor WAYLAND_DISPLAY is set), so the demo is recorded to out/ instead of shown." >&2
if ! command -v ffmpeg >/dev/null 2>&1; then
    sudo=()
    [ "$(id -u)" -ne 0 ] && command -v sudo >/dev/null 2>&1 && sudo=(sudo)
    if [ "$(id -u)" -eq 0 ] || [ ${#sudo[@]} -gt 0 ]; then
        echo "run.sh: installing ffmpeg to write a video" >&2
        { "${sudo[@]}" apt-get update -qq &&
            DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends ffmpeg >/dev/null; } ||
            echo "run.sh: ffmpeg could not be installed" >&2
    fi
fi
mkdir -p out
if command -v ffmpeg >/dev/null 2>&1; then
    "./$build_dir/morlavex-capture" --out out/capture --no-frames --scale 3 --video out/morlavex.mkv "$@"
    echo "run.sh: the demo with its music is in $root/out/morlavex.mkv"
else
    "./$build_dir/morlavex-capture" --out out/frames --force "$@"
    echo "run.sh: without ffmpeg the demo is in $root/out/frames/: frame_NNNNN.png, frames.tsv and audio.wav"
fi
