#!/usr/bin/env bash
# Installs what is missing, then configures and builds into build/ (Release).
# Idempotent: a second run installs nothing and rebuilds only what changed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

install_missing() {
    local missing=()
    local pkg
    for pkg in "$@"; do
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "setup: installing ${missing[*]}" >&2
    local sudo=()
    [ "$(id -u)" -ne 0 ] && sudo=(sudo)
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

packages=$(grep -v '^#' scripts/packages.txt | tr '\n' ' ')
# The cross builds for ARM (MORLAVEX_CROSS=1, as ./test.sh sets it): their compilers, and the
# target's libraries, which come from Debian's arm64 and armhf archives once dpkg knows them.
if [ "${MORLAVEX_CROSS:-0}" = 1 ]; then
    for arch in arm64 armhf; do
        if ! dpkg --print-foreign-architectures | grep -qx "$arch"; then
            echo "setup: adding the $arch architecture" >&2
            if [ "$(id -u)" -ne 0 ]; then sudo dpkg --add-architecture "$arch"; else dpkg --add-architecture "$arch"; fi
        fi
    done
    packages="$packages $(grep -v '^#' scripts/packages-cross.txt | tr '\n' ' ')"
fi
# shellcheck disable=SC2086
install_missing $packages ${MORLAVEX_EXTRA_PACKAGES:-}

build_dir=${MORLAVEX_BUILD_DIR:-build}
if [ ! -f "$build_dir/CMakeCache.txt" ]; then
    cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=Release ${MORLAVEX_CMAKE_ARGS:-}
fi
cmake --build "$build_dir" -j "$(nproc)"
