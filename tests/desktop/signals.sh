#!/usr/bin/env bash
# The real program under SDL's dummy drivers: SIGTERM and SIGINT after two seconds end it at once
# with the status a shell gives a program a signal ended (128 + the signal's number), as the tools.
set -u
exe=$1
for signal in TERM:143 INT:130; do
    name=${signal%%:*}
    want=${signal##*:}
    SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$exe" </dev/null >/dev/null &
    pid=$!
    sleep 2
    if ! kill -0 "$pid" 2>/dev/null; then
        wait "$pid"; echo "morlavex ended by itself before SIG$name (status $?)"; exit 1
    fi
    kill -"$name" "$pid"
    ended=0
    for _ in $(seq 20); do
        if ! kill -0 "$pid" 2>/dev/null; then
            wait "$pid"; status=$?
            [ "$status" -eq "$want" ] || { echo "SIG$name: morlavex exited with status $status, not $want"; exit 1; }
            ended=1
            break
        fi
        sleep 0.1
    done
    [ "$ended" -eq 1 ] || { kill -KILL "$pid"; echo "morlavex did not end within two seconds of SIG$name"; exit 1; }
done
echo "SIGTERM: 143, SIGINT: 130"
