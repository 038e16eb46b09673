#!/usr/bin/env bash
# Runs the ThreadSanitizer build of the demo under SDL's dummy drivers for about 20 seconds
# (audio thread and frame loop together) and fails on any report.
set -u
exe=$1
log=$(mktemp)
TSAN_OPTIONS="halt_on_error=0 exitcode=66 log_path=$log.tsan" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
    "$exe" </dev/null >/dev/null 2>"$log" &
pid=$!
sleep "${TSAN_SECONDS:-20}"
kill -TERM "$pid" 2>/dev/null
wait "$pid"
status=$?
reports=$(cat "$log".tsan* 2>/dev/null | grep -c "WARNING: ThreadSanitizer" || true)
cat "$log".tsan* 2>/dev/null | head -60
rm -f "$log" "$log".tsan*
if [ "$status" -ne 0 ] || [ "$reports" -ne 0 ]; then
    echo "tsan: exit status $status, $reports report(s)"
    exit 1
fi
echo "tsan: no reports in ${TSAN_SECONDS:-20} seconds"
