#!/usr/bin/env bash
# Sets up and builds, then runs the demo in a window.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
"$root/scripts/setup.sh"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "run.sh: no display (neither DISPLAY nor WAYLAND_DISPLAY is set), so the demo cannot open its window." >&2
    exit 1
fi
cd "$root"
exec ./build/morlavex "$@"
