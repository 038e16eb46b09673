#!/usr/bin/env bash
# Sets up and builds, then runs every test; exits non-zero on any failure.
#   ./test.sh             Release build in build/, every test
#   ./test.sh --sanitize  AddressSanitizer + UndefinedBehaviorSanitizer build in build-asan/, every test
#   ./test.sh --tsan      ThreadSanitizer build in build-tsan/: the real program for about 20 seconds
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
mode=${1:-}
# The end-to-end tests also need Xvfb, xdotool, ImageMagick, ffmpeg and Python; the web tests
# Emscripten, Chromium and Node.js.
MORLAVEX_EXTRA_PACKAGES="${MORLAVEX_EXTRA_PACKAGES:-} $(grep -v '^#' "$root/scripts/packages-test.txt" | tr '\n' ' ')"
# The web tests' Node packages come through npm, which some Node.js builds carry (nodesource's,
# which then conflict with Debian's npm) and Debian packages on its own otherwise.
command -v npm >/dev/null 2>&1 || MORLAVEX_EXTRA_PACKAGES="$MORLAVEX_EXTRA_PACKAGES npm"
export MORLAVEX_EXTRA_PACKAGES
case "$mode" in
"")
    # With the cross builds for ARM, whose tests (labelled cross) run the demo under qemu-user.
    MORLAVEX_CROSS=1 "$root/scripts/setup.sh"
    cd "$root/build"
    ctest --output-on-failure -j "$(nproc)"
    ;;
--sanitize)
    MORLAVEX_BUILD_DIR=build-asan MORLAVEX_CMAKE_ARGS="-DMORLAVEX_SANITIZE=address -DMORLAVEX_BENCH=OFF" \
        "$root/scripts/setup.sh"
    cd "$root/build-asan"
    # Leak checking is off: SDL's video and audio back ends keep blocks until exit, some in
    # libraries already unloaded by then, and the demo itself allocates nothing while it runs.
    # The browser build's tests, the ARM cross builds' and the handheld program's (emulated ARM)
    # are left out: no sanitizer reaches into WebAssembly or an emulated run, and the plain
    # ./test.sh runs them.
    ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        ctest --output-on-failure -j "$(nproc)" -LE 'web|cross|gp2x'
    ;;
--tsan)
    MORLAVEX_BUILD_DIR=build-tsan MORLAVEX_CMAKE_ARGS="-DMORLAVEX_SANITIZE=thread -DMORLAVEX_TESTS=OFF -DMORLAVEX_BENCH=OFF" \
        "$root/scripts/setup.sh"
    "$root/scripts/tsan-run.sh" "$root/build-tsan/morlavex"
    ;;
*)
    echo "usage: ./test.sh [--sanitize | --tsan]" >&2
    exit 2
    ;;
esac
