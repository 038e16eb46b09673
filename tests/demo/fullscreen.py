"""F11 under a window manager (openbox) fills the screen and F11 again gives back the crisp scaled
window: its size as before and every 3x3 block of it one colour."""
import os
import shutil
import subprocess
import sys
import time

from demo_lib import Demo, check, read_png, start_xvfb, workdir

demo_exe = sys.argv[1]
check(shutil.which("openbox") is not None, "openbox is not installed (./test.sh installs it)")
out = workdir("fullscreen")
xvfb, display = start_xvfb(out)
wm = subprocess.Popen(["openbox"], env=dict(os.environ, DISPLAY=display), stdout=subprocess.DEVNULL,
                      stderr=subprocess.DEVNULL)


def geometry(demo):
    info = subprocess.run(["xwininfo", "-id", demo.window], env=demo.env, capture_output=True, text=True,
                          timeout=10).stdout
    fields = dict(line.strip().split(": ", 1) for line in info.splitlines() if ": " in line)
    return int(fields["Width"]), int(fields["Height"])


def settle(demo, want, seconds=10):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if geometry(demo) == want:
            return True
        time.sleep(0.2)
    return False


try:
    time.sleep(0.5)
    demo = Demo(demo_exe, out, display, ["--from", "gallery", "--paused", "--scale", "3"], "fullscreen")
    check(settle(demo, (960, 720)), "the window is %dx%d, not 960x720" % geometry(demo))
    demo.key("F11")
    check(settle(demo, (1280, 1024)), "F11 did not fill the 1280x1024 screen: %dx%d" % geometry(demo))
    demo.key("F11")
    check(settle(demo, (960, 720)), "F11 again gave a %dx%d window, not 960x720" % geometry(demo))
    time.sleep(0.5)
    shot = os.path.join(out, "window.png")
    taken = subprocess.run(["import", "-silent", "-window", demo.window, "png:" + shot], env=demo.env,
                           capture_output=True, text=True, timeout=30)
    check(taken.returncode == 0, "screenshot failed: " + taken.stderr)
    width, height, colour, _, _, rows = read_png(shot)
    channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[colour]
    blurred = sum(1 for y in range(height) for x in range(width)
                  if rows[y][x * channels:(x + 1) * channels] !=
                  rows[y - y % 3][(x - x % 3) * channels:(x - x % 3 + 1) * channels])
    check(blurred == 0, "%d pixels of the window differ from their 3x3 block: not crisp" % blurred)
    lit = sum(1 for row in rows for x in range(0, len(row), channels) if max(row[x:x + channels][:3]) > 24)
    check(lit > width * height // 5, "the window shows no picture after F11 (%d pixels lit)" % lit)
    demo.stop()
    # --fullscreen starts there; --scale 2 gives a 640x480 window.
    full = Demo(demo_exe, out, display, ["--from", "gallery", "--paused", "--fullscreen"], "started-full")
    check(settle(full, (1280, 1024)), "--fullscreen gave a %dx%d window" % geometry(full))
    full.stop()
    small = Demo(demo_exe, out, display, ["--from", "gallery", "--paused", "--scale", "2"], "scale-2")
    check(settle(small, (640, 480)), "--scale 2 gave a %dx%d window" % geometry(small))
    small.stop()
    print("F11 filled the screen and gave back the crisp 960x720 window; --fullscreen and --scale 2 as asked")
finally:
    wm.terminate()
    xvfb.terminate()
    xvfb.wait()
