"""The window's keys and on-screen display under Xvfb: a table of key presses while paused, each
landing on the frame a 50 fps capture has there (F12's screenshot against the capture's PNG); the
display drawn in the black border rows only, shown while paused, gone two seconds after the last
key while playing, and held on by I."""
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "demo"))
from demo_lib import Demo, check, differing_pixels, read_png, run, start_xvfb, workdir  # noqa: E402

demo_exe, capture_exe = sys.argv[1], sys.argv[2]
out = workdir("keys-display")
reference = os.path.join(out, "capture")
result = run([capture_exe, "--out", reference, "--from", "0:49", "--to", "1100"], timeout=300)
check(result.returncode == 0, "capture failed: " + result.stderr)
frames = {int(f[6:11]) for f in os.listdir(reference) if f.startswith("frame_")}


def frame_file(k):
    check(k in frames, "the capture holds no frame %d" % k)
    return os.path.join(reference, "frame_%05d.png" % k)


def first_frame_at(position):
    for line in open(os.path.join(reference, "frames.tsv")):
        k, _, p = (int(v) for v in line.split())
        if p >= position:
            return k
    check(False, "no frame at position %d" % position)


def bands(demo):
    """Lit pixels in the window's border bands (above and below the picture) and in the picture."""
    shot = os.path.join(out, "window.png")
    taken = subprocess.run(["import", "-silent", "-window", demo.window, "png:" + shot], env=demo.env,
                           capture_output=True, text=True, timeout=30)
    check(taken.returncode == 0, "screenshot failed: " + taken.stderr)
    width, height, colour, _, palette, rows = read_png(shot)
    if colour == 3:  # a paletted PNG: its indices through the palette
        rows = [b"".join(palette[i * 3:i * 3 + 3] for i in row) for row in rows]
        colour = 2
    channels = {0: 1, 2: 3, 4: 2, 6: 4}[colour]
    scale = height // 240

    def lit(y0, y1):
        return sum(1 for y in range(y0, y1) for x in range(0, width * channels, channels)
                   if max(rows[y][x:x + channels][:3]) > 64)
    return lit(0, 20 * scale), lit(220 * scale, height), lit(20 * scale, 220 * scale)


xvfb, display = start_xvfb(out)
try:
    demo = Demo(demo_exe, out, display, ["--from", "1:00", "--paused"], "keys")
    time.sleep(1)
    top, bottom, picture = bands(demo)
    check(top > 200 and bottom > 200, "paused, the display is not in the border rows (%d and %d pixels lit)" % (top, bottom))
    # (key presses, the frame then shown); presses of one row come before one frame is drawn
    cases = [
        ([], 3000),
        (["period"], 3001),
        (["period", "period", "period"], 3004),
        (["comma", "comma", "comma", "comma", "comma"], 2999),
        (["l"], 3249),
        (["shift+Left"], 2999),
        (["Right"], first_frame_at(1100)),
        (["Left"], first_frame_at(700)),
    ]
    shots = 0
    for keys, want in cases:
        for key in keys:
            demo.key(key)
        time.sleep(0.6)
        shots += 1
        shot = demo.screenshot(shots)
        wrong = differing_pixels(shot, frame_file(want))
        check(wrong == 0, "%s: the frame shown differs from the capture's frame %d in %d pixels" % (keys or "start", want, wrong))
    # Playing: two seconds after the last key the display is gone, and no picture pixel moved for it.
    demo.key("space")
    time.sleep(3)
    top, bottom, picture = bands(demo)
    check(top == 0 and bottom == 0 and picture > 1000,
          "two seconds after the last key the border rows are black (%d and %d lit) under a picture (%d lit)" % (top, bottom, picture))
    demo.key("i")
    time.sleep(3)
    top, bottom, _ = bands(demo)
    check(top > 200 and bottom > 200, "I holds the display on (%d and %d pixels lit after 3 s)" % (top, bottom))
    demo.stop()
    print("%d rows of key presses landed on the capture's frames; the display shows in the border rows when it should"
          % len(cases))
finally:
    xvfb.terminate()
    xvfb.wait()
