#!/usr/bin/env bash
# The page's JavaScript and the web tests' own: every file parses (node --check), and ESLint
# (Debian's eslint) finds nothing in the page's files, the AudioWorklet included, with the rules
# of web/page/.eslintrc.json.
# Usage: tests/web/lint.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
# From the repository's root: ESLint refuses files it can reach only through "../" (ctest runs
# this from build/tests).
cd "$root"
status=0
for f in web/page/*.js tests/web/*.js; do
    node --check "$f" || { echo "FAIL does not parse: $f"; status=1; }
done
# Debian's eslint finds its own modules through NODE_PATH when the node is not Debian's.
export NODE_PATH=${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs
if command -v eslint >/dev/null; then
    # (from the folder itself: this eslint takes only paths below the working directory)
    (cd "$root/web/page" && eslint --no-eslintrc -c .eslintrc.json ./*.js) || status=1
else
    echo "eslint is missing (scripts/packages-test.txt): only parsed"
    status=1
fi
[ $status -eq 0 ] && echo "lint: the page's files are clean"
exit $status
