"""The real program in a window under Xvfb: once the first fade is over, a screenshot shows a picture
in screen rows 20 to 219 and black in rows 0 to 19 and 220 to 239; Escape then ends the program
with status 0 within a second."""
import os
import shutil
import signal
import subprocess
import sys
import time

from e2e_lib import (brightness_stats, check, fail, find_window, read_ppm, skip,
                     start_xvfb, workdir)

demo, capture = sys.argv[1], sys.argv[2]
for tool in ("Xvfb", "xdotool", "xprop", "import"):
    if not shutil.which(tool):
        skip(tool + " is not installed (./test.sh installs it)")
out = workdir("window")

xvfb, display = start_xvfb(out)
processes = [xvfb]


def stop_all():
    # Terminated, not killed: Xvfb then removes its lock file and socket.
    for p in reversed(processes):
        if p.poll() is None:
            p.terminate()
            try:
                p.wait(timeout=5)
            except subprocess.TimeoutExpired:
                p.kill()
                p.wait()


try:
    env = dict(os.environ, DISPLAY=display, SDL_AUDIODRIVER="disk",
               SDL_DISKAUDIOFILE=os.path.join(out, "audio.raw"))
    env.pop("SDL_VIDEODRIVER", None)
    env.pop("WAYLAND_DISPLAY", None)
    program = subprocess.Popen([demo], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                               stderr=subprocess.PIPE, env=env)
    processes.append(program)
    window = find_window(env, 20)
    wm_class = subprocess.run(["xprop", "-id", window, "WM_CLASS"], env=env, capture_output=True,
                              text=True, timeout=10).stdout
    check('"morlavex"' in wm_class, "the Morlavex window's class is %r" % wm_class.strip())

    # The first fade (black to grey) starts at position 32, about 3.6 s into the music, and lasts
    # half a second: look from 6 s on, once a second, in case a busy machine started slowly.
    time.sleep(6)
    shot = os.path.join(out, "shot.ppm")
    for attempt in range(10):
        if program.poll() is not None:
            fail("morlavex ended early: " + program.stderr.read().decode())
        taken = subprocess.run(["import", "-silent", "-window", window, "-depth", "8",
                                "ppm:" + shot], env=env, capture_output=True, text=True, timeout=30)
        check(taken.returncode == 0, "screenshot failed: " + taken.stderr)
        width, height, rows = read_ppm(shot)
        check(width * 3 == height * 4 and height % 240 == 0, "window is %dx%d" % (width, height))
        scale = height // 240
        picture = rows[20 * scale:220 * scale]
        borders = rows[:20 * scale] + rows[220 * scale:]
        share, _ = brightness_stats(picture)
        if share >= 0.05:
            break
        time.sleep(1)
    check(share >= 0.05, "rows 20 to 219 stayed black (%.1f%% of pixels lit)" % (share * 100))
    _, border_top = brightness_stats(borders)
    check(border_top == 0, "rows 0 to 19 and 220 to 239 are not black (brightest %d)" % border_top)

    subprocess.run(["xdotool", "windowfocus", "--sync", window], env=env, timeout=10)
    pressed = time.monotonic()
    subprocess.run(["xdotool", "key", "Escape"], env=env, timeout=10)
    try:
        status = program.wait(timeout=5)
    except subprocess.TimeoutExpired:
        fail("morlavex did not end after Escape")
    took = time.monotonic() - pressed
    check(status == 0, "morlavex ended with status %d after Escape" % status)
    check(took <= 1.0, "morlavex took %.2f s to end after Escape" % took)
    print("window: %dx%d, %.0f%% of the picture lit, ended %.2f s after Escape" %
          (width, height, share * 100, took))
finally:
    stop_all()
