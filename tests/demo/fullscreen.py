"""Full screen under a window manager (openbox): F11 fills the screen and F11 again gives back the
crisp scaled window, also after --fullscreen; full screen shows the picture at the largest whole
scale, centred on black (on an 800x600 screen: 2, not 2.5), and --stretch fills it instead; a
--scale the desktop cannot hold is said and fitted; the window has its icon."""
import os
import shutil
import subprocess
import sys
import time

from demo_lib import Demo, check, read_png, start_xvfb, workdir

demo_exe = sys.argv[1]
check(shutil.which("openbox") is not None, "openbox is not installed (./test.sh installs it)")
out = workdir("fullscreen")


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


def window_rows(demo, name):
    """The window's pixels as RGB rows."""
    time.sleep(0.5)
    shot = os.path.join(out, name + ".png")
    taken = subprocess.run(["import", "-silent", "-window", demo.window, "png:" + shot], env=demo.env,
                           capture_output=True, text=True, timeout=30)
    check(taken.returncode == 0, "screenshot failed: " + taken.stderr)
    width, height, colour, _, palette, rows = read_png(shot)
    if colour == 3:
        rows = [b"".join(palette[i * 3:i * 3 + 3] for i in row) for row in rows]
        colour = 2
    channels = {0: 1, 2: 3, 4: 2, 6: 4}[colour]
    return width, height, [[tuple(row[x * channels:x * channels + 3]) for x in range(width)] for row in rows]


def blocky(rows, x0, y0, w, h, scale):
    """Pixels of the area x0..x0+w, y0..y0+h that differ from the first of their scale x scale block."""
    return sum(1 for y in range(y0, y0 + h) for x in range(x0, x0 + w)
               if rows[y][x] != rows[y - (y - y0) % scale][x - (x - x0) % scale])


def lit(rows, x0, y0, w, h):
    return sum(1 for y in range(y0, y0 + h) for x in range(x0, x0 + w) if max(rows[y][x]) > 24)


def with_screen(size, body):
    xvfb, display = start_xvfb(out, size)
    wm = subprocess.Popen(["openbox"], env=dict(os.environ, DISPLAY=display), stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL)
    try:
        time.sleep(0.5)
        body(display)
    finally:
        wm.terminate()
        xvfb.terminate()
        xvfb.wait()


def large_screen(display):
    demo = Demo(demo_exe, out, display, ["--from", "gallery", "--paused", "--scale", "3"], "fullscreen")
    check(settle(demo, (960, 720)), "the window is %dx%d, not 960x720" % geometry(demo))
    icon = subprocess.run(["xprop", "-id", demo.window, "_NET_WM_ICON"], env=demo.env, capture_output=True,
                          text=True, timeout=10).stdout
    check("64 x 64" in icon, "the window has no 64x64 icon: " + icon[:80])
    demo.key("F11")
    check(settle(demo, (1280, 1024)), "F11 did not fill the 1280x1024 screen: %dx%d" % geometry(demo))
    demo.key("F11")
    check(settle(demo, (960, 720)), "F11 again gave a %dx%d window, not 960x720" % geometry(demo))
    width, height, rows = window_rows(demo, "window")
    check(blocky(rows, 0, 0, width, height, 3) == 0, "the window is not crisp: its 3x3 blocks are not one colour")
    check(lit(rows, 0, 0, width, height) > width * height // 5, "the window shows no picture after F11")
    demo.stop()
    # --fullscreen, then F11: the scaled window, as F11 twice from a window gives.
    full = Demo(demo_exe, out, display, ["--from", "gallery", "--paused", "--fullscreen", "--scale", "3"], "started-full")
    check(settle(full, (1280, 1024)), "--fullscreen gave a %dx%d window" % geometry(full))
    full.key("F11")
    check(settle(full, (960, 720)), "--fullscreen and F11 gave a %dx%d window, not 960x720" % geometry(full))
    full.stop()
    small = Demo(demo_exe, out, display, ["--from", "gallery", "--paused", "--scale", "2"], "scale-2")
    check(settle(small, (640, 480)), "--scale 2 gave a %dx%d window" % geometry(small))
    small.stop()
    # --scale 9 on a 1280x1024 desktop: said, and the largest that fits (4: 1280x960).
    big = Demo(demo_exe, out, display, ["--from", "gallery", "--paused", "--scale", "8"], "scale-8")
    check(settle(big, (1280, 960)), "--scale 8 on 1280x1024 gave a %dx%d window, not 1280x960" % geometry(big))
    big.stop()
    said = big.said
    check("--scale 8 is larger than the 1280x1024 desktop; the window is 4 times 320x240" in said,
          "--scale 8 was not said to be too large: %r" % said)


def small_screen(display):
    demo = Demo(demo_exe, out, display, ["--from", "gallery", "--paused"], "800x600")
    check(settle(demo, (640, 480)), "on 800x600 the window is %dx%d, not 640x480" % geometry(demo))
    demo.key("F11")
    check(settle(demo, (800, 600)), "F11 did not fill the 800x600 screen: %dx%d" % geometry(demo))
    width, height, rows = window_rows(demo, "full-800x600")
    # Scale 2, centred: 640x480 at 80,60; black around it.
    check(lit(rows, 0, 0, 80, 600) + lit(rows, 720, 0, 80, 600) + lit(rows, 80, 0, 640, 60) + lit(rows, 80, 540, 640, 60) == 0,
          "full screen on 800x600 lights pixels outside the centred 640x480 picture")
    check(blocky(rows, 80, 60, 640, 480, 2) == 0, "full screen on 800x600 is not at scale 2: its 2x2 blocks differ")
    check(lit(rows, 80, 60, 640, 480) > 640 * 480 // 5, "full screen on 800x600 shows no picture")
    demo.stop()
    stretched = Demo(demo_exe, out, display, ["--from", "gallery", "--paused", "--fullscreen", "--stretch"], "stretch")
    check(settle(stretched, (800, 600)), "--fullscreen --stretch gave a %dx%d window" % geometry(stretched))
    width, height, rows = window_rows(stretched, "stretch-800x600")
    check(lit(rows, 0, 0, 80, 600) > 1000, "--stretch leaves the left of the 800x600 screen black: not stretched")
    stretched.stop()


with_screen("1280x1024", large_screen)
with_screen("800x600", small_screen)
print("F11 filled the screen and gave back the crisp window (also after --fullscreen); full screen at the largest "
      "whole scale, centred; --stretch fills; --scale 8 fitted and said; the window's icon")
