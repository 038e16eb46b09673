#!/usr/bin/env bash
# Installs the web tests' Node packages (puppeteer-core, pinned by package-lock.json) into DIR,
# again only when the lock file changed. No browser is downloaded: the tests drive Debian's.
# Usage: tests/web/install.sh DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
dir=$1
mkdir -p "$dir"
if [ -d "$dir/node_modules/puppeteer-core" ] && cmp -s "$here/package-lock.json" "$dir/package-lock.json"; then
    exit 0
fi
cp "$here/package.json" "$here/package-lock.json" "$dir/"
cd "$dir"
PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error
