#!/usr/bin/env bash
# The Debian package made by CPack passes lintian without an error or a warning. The overrides in
# packaging/lintian-overrides, each with its reason, must all still be needed.
# Usage: lintian.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
command -v lintian > /dev/null || { echo "needs lintian (scripts/packages-test.txt)"; exit 77; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
(cd "$tmp" && cpack -G DEB --config "$build/CPackConfig.cmake" > cpack.log 2>&1) || { cat "$tmp/cpack.log"; exit 1; }
deb=$(ls "$tmp"/*.deb)
status=0
lintian --display-info --fail-on error,warning "$deb" > "$tmp/lintian.txt" 2>&1 || status=$?
grep -v 'running with root privileges' "$tmp/lintian.txt" || true
[ "$status" -eq 0 ] || { echo "FAIL: lintian reports errors or warnings (status $status)"; exit 1; }
# An override that no longer matches anything would hide the next real problem of its kind.
if grep -q 'unused-override\|mismatched-override' "$tmp/lintian.txt"; then
    echo "FAIL: an override in packaging/lintian-overrides is no longer needed"
    exit 1
fi
echo "lintian: $(basename "$deb") has no error and no warning"
