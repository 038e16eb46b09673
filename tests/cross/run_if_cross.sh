#!/usr/bin/env bash
# Runs a cross test when the machine has that processor's compiler and emulator, else skips it
# (77): ./test.sh installs them (scripts/packages-cross.txt).
# Usage: run_if_cross.sh aarch64|armhf COMMAND...
set -euo pipefail
arch=$1
shift
case "$arch" in
aarch64) needs=(aarch64-linux-gnu-g++ qemu-aarch64) ;;
armhf) needs=(arm-linux-gnueabihf-g++ qemu-arm) ;;
esac
for tool in "${needs[@]}"; do
    command -v "$tool" > /dev/null || { echo "needs $tool (scripts/packages-cross.txt; ./test.sh installs it)"; exit 77; }
done
exec "$@"
