#!/usr/bin/env bash
# The folder check on the real tree passes, and on small trees with an upward include or a cycle
# it fails and names what it found.
set -euo pipefail
script=$1
"$script" "$(dirname "$script")/.."
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/base" "$tmp/core" "$tmp/scenes"
echo '#include "core/engine.h"' > "$tmp/base/a.h"
echo '#include "base/a.h"' > "$tmp/core/engine.h"
if out=$("$script" "$tmp"); then
    echo "a cycle between base and core passed: $out"
    exit 1
fi
grep -q "include cycle between folders" <<<"$out" || { echo "no cycle reported: $out"; exit 1; }
grep -q "base must not include core" <<<"$out" || { echo "no upward include reported: $out"; exit 1; }
rm "$tmp/base/a.h"
echo '#include "core/timeline.h"' > "$tmp/scenes/s.cpp"
if out=$("$script" "$tmp"); then
    echo "scenes including core passed: $out"
    exit 1
fi
grep -q "scenes must not include core" <<<"$out" || { echo "upward include not named: $out"; exit 1; }
echo "ok"
