#!/usr/bin/env bash
# Builds morlavex.gpe (and its test build, morlavex_test.gpe) for the GP2X's stock firmware.
#   scripts/build-gp2x.sh [HOST_BUILD [OUT]]   defaults: build/ and build/gp2x/
# Needs a host build (its generated assets and the frames' positions), Debian's armel compiler
# (g++-arm-linux-gnueabi) and GCC's sources (gcc-12-source). Exits 77 when either is missing.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
host=$(cd "${1:-$root/build}" && pwd)
out=${2:-$host/gp2x}
if ! command -v arm-linux-gnueabi-g++ >/dev/null 2>&1; then
    echo "build-gp2x: no arm-linux-gnueabi-g++ (apt-get install g++-arm-linux-gnueabi)" >&2
    exit 77
fi
if [ ! -f /usr/src/gcc-12/gcc-12.2.0-dfsg.tar.xz ]; then
    echo "build-gp2x: GCC's sources are missing (apt-get install gcc-12-source)" >&2
    exit 77
fi
launcher=()
command -v ccache >/dev/null 2>&1 && launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S "$root/handheld" -B "$out" -DCMAKE_TOOLCHAIN_FILE="$root/handheld/toolchain-gp2x.cmake" \
    -DMORLAVEX_HOST_ASSETS="$host/assets/gen" -DMORLAVEX_HOST_SNAPSHOTS="$host/host/snapshots" \
    "${launcher[@]}" >/dev/null
cmake --build "$out" -j"${MORLAVEX_JOBS:-2}" >/dev/null
echo "$out/morlavex.gpe"
