"""The real program for its whole length in a window under Xvfb, with SDL's dummy sound driver:
volume and clock keys pressed during the run; it ends by itself after the music passes its last
position, with status 0."""
import os
import shutil
import subprocess
import sys
import time

from e2e_lib import check, fail, find_window, skip, start_xvfb, workdir

demo, capture = sys.argv[1], sys.argv[2]
for tool in ("Xvfb", "xdotool"):
    if not shutil.which(tool):
        skip(tool + " is not installed (./test.sh installs it)")
out = workdir("long_run")

xvfb, display = start_xvfb(out)
program = None
try:
    env = dict(os.environ, DISPLAY=display, SDL_AUDIODRIVER="dummy")
    env.pop("SDL_VIDEODRIVER", None)
    env.pop("WAYLAND_DISPLAY", None)
    started = time.monotonic()
    program = subprocess.Popen([demo], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                               stderr=subprocess.PIPE, env=env)
    window = find_window(env, 20)
    # Volume down and up, clock down and up, spread over the run; none of them may end it.
    keys = ["minus", "minus", "plus", "KP_Add", "Next", "Prior", "Prior", "Next", "KP_Subtract",
            "equal"]
    subprocess.run(["xdotool", "windowfocus", "--sync", window], env=env, timeout=10,
                   capture_output=True)
    for i, key in enumerate(keys):
        time.sleep(max(0.0, started + 10 + 12 * i - time.monotonic()))
        if program.poll() is not None:
            fail("morlavex ended early, %.0f s in: %s" %
                 (time.monotonic() - started, program.stderr.read().decode()))
        subprocess.run(["xdotool", "key", key], env=env, timeout=10, capture_output=True)
    # The music reaches its end position about 213 s after it starts.
    try:
        status = program.wait(timeout=300 - (time.monotonic() - started))
    except subprocess.TimeoutExpired:
        fail("morlavex did not end by itself within 300 s")
    took = time.monotonic() - started
    if status != 0:
        fail("morlavex ended with status %d: %s" % (status, program.stderr.read().decode()))
    check(took >= 200, "morlavex ended after only %.0f s" % took)
    print("long run: ended by itself after %.0f s with status 0, %d keys pressed" % (took, len(keys)))
finally:
    for p in (program, xvfb):
        if p is not None and p.poll() is None:
            p.terminate()
            try:
                p.wait(timeout=5)
            except subprocess.TimeoutExpired:
                p.kill()
