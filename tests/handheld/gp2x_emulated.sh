#!/usr/bin/env bash
# The handheld program under qemu-arm: the first minute in steps against the x86-64 capture
# (frames through the 565 table, and the sound), then the live runs. Arg: the host build.
set -euo pipefail
build=$1
here=$(cd "$(dirname "$0")" && pwd)
command -v qemu-arm >/dev/null 2>&1 || { echo "no qemu-arm" >&2; exit 77; }
[ -f "$build/gp2x/morlavex_test.gpe" ] || { echo "no test build of the .gpe" >&2; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/morlavex-capture" --out "$work/capture" --fps 50 --seconds 60 >/dev/null
python3 "$here/gp2x_check.py" step "$build/gp2x/morlavex_test.gpe" "$work/capture" 60
python3 "$here/gp2x_check.py" live "$build/gp2x/morlavex_test.gpe"
