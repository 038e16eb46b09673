#!/usr/bin/env bash
# Builds the demo for the browser: build-web/ then holds index.html, morlavex.js and
# morlavex.wasm, a folder that any static web server can serve as it is.
# The host build (scripts/setup.sh, into build/) comes first: its generators make the assets that
# the browser build embeds. Emscripten is Debian's package (installed when missing).
#   scripts/build-web.sh            host build, then the browser build into build-web/
#   MORLAVEX_WEB_OUT=DIR scripts/build-web.sh   the served folder elsewhere
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
MORLAVEX_EXTRA_PACKAGES="${MORLAVEX_EXTRA_PACKAGES:-} emscripten" "$root/scripts/setup.sh"
host=${MORLAVEX_BUILD_DIR:-build}
site=${MORLAVEX_WEB_OUT:-$root/build-web}
objects=${MORLAVEX_WEB_BUILD:-$root/build-web-obj}
# Debian's emcc finds its JavaScript helpers (acorn and others) only through NODE_PATH.
export NODE_PATH=${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs
if [ ! -f "$objects/CMakeCache.txt" ]; then
    emcmake cmake -S "$root/web" -B "$objects" -DCMAKE_BUILD_TYPE=Release \
        -DMORLAVEX_HOST_ASSETS="$root/$host/assets/gen" -DMORLAVEX_SITE="$site" >/dev/null
fi
cmake --build "$objects" -j "$(nproc)"
echo "build-web: $site holds index.html, morlavex.js and morlavex.wasm" >&2
