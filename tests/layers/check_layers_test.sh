#!/usr/bin/env bash
# The folder check on the real tree passes, and on small trees with an upward include, a cycle
# between folders or between files, SDL in the engine, a host including another host, the
# benchmarks including the tests (not the kit), or a folder in no layer it fails and names what it
# found.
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
rm "$tmp/scenes/s.cpp" "$tmp/core/engine.h"
# Two units of one folder that include each other's headers: a.cpp -> b.h, b.cpp -> a.h (through a
# header-only helper, which counts as part of its includer).
printf '#include "core/b.h"\n' > "$tmp/core/a.cpp"
printf '#include "core/helper.h"\n' > "$tmp/core/b.cpp"
printf '#include "core/a.h"\n' > "$tmp/core/helper.h"
touch "$tmp/core/a.h" "$tmp/core/b.h"
printf '#include <SDL.h>\n' > "$tmp/scenes/window.cpp"
if out=$("$script" "$tmp"); then
    echo "a file cycle and SDL in the engine passed: $out"
    exit 1
fi
grep -q "include cycle between files: core/a, core/b" <<<"$out" || { echo "file cycle not named: $out"; exit 1; }
grep -q "scenes/window.cpp includes <SDL.h>" <<<"$out" || { echo "SDL in the engine not named: $out"; exit 1; }
rm -r "$tmp"/*
# The hosts sit side by side on the host library; the benchmarks take fixtures from the test kit only.
mkdir -p "$tmp/desktop" "$tmp/tools" "$tmp/host" "$tmp/bench" "$tmp/tests/kit" "$tmp/tests/core" "$tmp/extra"
printf '#include "host/png.h"\n#include "tools/capture.h"\n' > "$tmp/desktop/demo.cpp"
printf '#include "host/png.h"\n' > "$tmp/tools/capture.h"
printf '#include "tests/kit/meshes.h"\n#include "tests/core/fixture.h"\n' > "$tmp/bench/b.cpp"
printf '#include "tests/kit/meshes.h"\n#include "tools/capture.h"\n' > "$tmp/tests/core/fixture.h"
touch "$tmp/host/png.h" "$tmp/tests/kit/meshes.h" "$tmp/extra/x.cpp"
if out=$("$script" "$tmp"); then
    echo "hosts including each other passed: $out"
    exit 1
fi
for want in "desktop must not include tools" "bench must not include tests:" "extra is in no layer"; do
    grep -q "$want" <<<"$out" || { echo "not named: $want: $out"; exit 1; }
done
for allowed in "desktop must not include host" "tools must not include host" "bench must not include tests/kit" \
               "tests must not include"; do
    if grep -q "$allowed" <<<"$out"; then echo "an allowed include refused: $out"; exit 1; fi
done
echo "ok"
