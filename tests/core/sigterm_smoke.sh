#!/usr/bin/env bash
# The real program under SDL's dummy drivers: SIGTERM after two seconds must end it with status 0.
set -u
exe=$1
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$exe" </dev/null >/dev/null &
pid=$!
sleep 2
if ! kill -0 "$pid" 2>/dev/null; then
    wait "$pid"; echo "morlavex ended by itself before SIGTERM (status $?)"; exit 1
fi
kill -TERM "$pid"
for _ in $(seq 20); do
    if ! kill -0 "$pid" 2>/dev/null; then
        wait "$pid"; status=$?
        [ "$status" -eq 0 ] && exit 0
        echo "morlavex exited with status $status"; exit 1
    fi
    sleep 0.1
done
kill -KILL "$pid"; echo "morlavex did not end within two seconds of SIGTERM"; exit 1
