#!/usr/bin/env bash
# Checksums of everything the demo puts out: every frame of a 50 fps capture of the whole demo,
# its audio.wav and frames.tsv, and every exported asset (bytes and previews), one line per file.
# A change meant to keep the output must leave this list identical.
# Usage: scripts/output-checksums.sh [BUILD_DIR] > sums.txt   (BUILD_DIR default: build)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
"$build/morlavex-capture" --out "$tmp/capture" --fps 50 2>/dev/null
"$build/morlavex-assets" --export "$tmp/export" >/dev/null
"$build/morlavex-assets" --png "$tmp/preview" >/dev/null
cd "$tmp"
find capture export preview -type f -print0 | sort -z | xargs -0 sha256sum
