#!/usr/bin/env bash
# Builds the demo for the browser: build-web/ then holds index.html, morlavex.js and
# morlavex.wasm, a folder that any static web server can serve as it is.
# The host build (scripts/setup.sh, into build/) comes first: its generators make the assets that
# the browser build embeds. Emscripten is Debian's package (installed when missing).
#   scripts/build-web.sh              host build, then the browser build into build-web/
#   scripts/build-web.sh --no-host    the browser build alone, from an existing host build's assets
# Environment: MORLAVEX_WEB_OUT (the served folder, default build-web/), MORLAVEX_WEB_BUILD (its
# object files, default build-web-obj/), MORLAVEX_HOST_ASSETS (default build/assets/gen),
# MORLAVEX_HOST_SNAPSHOTS (the host build's every-frame positions, default build/host/snapshots).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
if [ "${1:-}" != "--no-host" ]; then
    MORLAVEX_EXTRA_PACKAGES="${MORLAVEX_EXTRA_PACKAGES:-} emscripten" "$root/scripts/setup.sh"
fi
assets=${MORLAVEX_HOST_ASSETS:-$root/${MORLAVEX_BUILD_DIR:-build}/assets/gen}
snapshots=${MORLAVEX_HOST_SNAPSHOTS:-$root/${MORLAVEX_BUILD_DIR:-build}/host/snapshots}
site=${MORLAVEX_WEB_OUT:-$root/build-web}
objects=${MORLAVEX_WEB_BUILD:-$root/build-web-obj}
# Debian's emcc finds its JavaScript helpers (acorn and others) only through NODE_PATH.
export NODE_PATH=${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs
emcmake cmake -S "$root/web" -B "$objects" -DCMAKE_BUILD_TYPE=Release \
    -DMORLAVEX_HOST_ASSETS="$assets" -DMORLAVEX_HOST_SNAPSHOTS="$snapshots" -DMORLAVEX_SITE="$site" >/dev/null
cmake --build "$objects" -j "$(nproc)"
echo "build-web: $site holds index.html, morlavex.js and morlavex.wasm" >&2
