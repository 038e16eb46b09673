#!/usr/bin/env bash
# Cross-builds the demo for 64-bit or 32-bit ARM Linux into build-ARCH/, embedding the assets and
# icons of the host build (scripts/setup.sh first). The programs that the build runs go through
# qemu-user. Only the named targets are built: the capture tool unless others are named.
#   scripts/cross-build.sh aarch64|armhf [TARGET...]     e.g. scripts/cross-build.sh armhf all
# Environment: MORLAVEX_BUILD_DIR (the host build, default build/), MORLAVEX_CROSS_DIR (default
# build-ARCH/).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
arch=${1:?usage: scripts/cross-build.sh aarch64|armhf [TARGET...]}
shift
case "$arch" in
aarch64) toolchain=aarch64-linux-gnu ;;
armhf) toolchain=arm-linux-gnueabihf ;;
*) echo "cross-build: no toolchain for $arch (aarch64 or armhf)" >&2; exit 2 ;;
esac
host=$(cd "$root" && cd "${MORLAVEX_BUILD_DIR:-build}" && pwd)
out=${MORLAVEX_CROSS_DIR:-$root/build-$arch}
launcher=()
command -v ccache > /dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
cmake -S "$root" -B "$out" -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/$toolchain.cmake" \
    -DMORLAVEX_HOST_BUILD="$host" -DMORLAVEX_TESTS=OFF -DMORLAVEX_BENCH=OFF "${launcher[@]}" > /dev/null
[ $# -eq 0 ] && set -- morlavex-capture
cmake --build "$out" -j "$(nproc)" --target "$@"
