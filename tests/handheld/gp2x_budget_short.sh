#!/usr/bin/env bash
# The cycle budget of morlavex.gpe around its dearest frames: 30 frames from the panorama's start
# (frame 2480) and from the film loop's first scrolling frame (frame 8870), each with its 565
# conversion and the sound's share, under the ARM920T model; fails above 4,000,000 cycles.
# Usage: gp2x_budget_short.sh HOST_BUILD
# The counter is ../shared/tools/arm-icount beside the source tree or MORLAVEX_ICOUNT_DIR; without it
# (or without qemu-arm) the test is skipped (77).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
icount=${MORLAVEX_ICOUNT_DIR:-$root/../shared/tools/arm-icount}
if ! command -v qemu-arm >/dev/null || [ ! -x "$icount/count.sh" ]; then
    echo "no qemu-arm or no instruction counter ($icount): budget run skipped"
    exit 77
fi
MORLAVEX_ICOUNT_DIR=$icount MORLAVEX_GP2X_BUILD=$1/gp2x "$root/scripts/gp2x-budget.sh" 30 2480 8870
