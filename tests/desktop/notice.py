"""The photosensitivity notice under Xvfb: the window opens on it until a choice is remembered in
the configuration folder; R chooses the reduced-flash mode, another key plays as it is, either is
remembered, and without a key the demo starts by itself after the notice's seconds, remembering
nothing; a remembered choice, --reduce-flashing and --no-notice open straight on the demo; an
unwritable folder only costs the memory. Each case's first frame (F12) against the capture's in the
mode it should be in."""
import os
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "demo"))
from demo_lib import Demo, check, differing_pixels, run, start_xvfb, workdir  # noqa: E402

demo_exe, capture_exe = sys.argv[1], sys.argv[2]
out = workdir("notice")
frame = 2476  # 49.52 s: white in the default run, held back in the reduced one
frames = {}
for mode, extra in (("plain", []), ("reduced", ["--reduce-flashing"])):
    folder = os.path.join(out, "capture-" + mode)
    result = run([capture_exe, "--out", folder, "--from", "0:49.52", "--to", "0:49.54"] + extra, timeout=300)
    check(result.returncode == 0, "capture failed: " + result.stderr)
    frames[mode] = os.path.join(folder, "frame_%05d.png" % frame)
check(differing_pixels(frames["plain"], frames["reduced"]) > 1000, "the two modes show the same frame %d" % frame)

NOTICE_S = 8
# (what, remembered before, options, key on the notice or None, the notice shows, mode shown,
#  remembered after)
cases = [
    ("R on the notice", None, [], "r", True, "reduced", "reduced"),
    ("a remembered choice opens on the demo", "reduced", [], None, False, "reduced", "reduced"),
    ("Space on the notice", None, [], "space", True, "plain", "plain"),
    ("remembered plain", "plain", [], None, False, "plain", "plain"),
    ("--reduce-flashing skips the notice", "plain", ["--reduce-flashing"], None, False, "reduced", "plain"),
    ("--no-notice", None, ["--no-notice"], None, False, "plain", None),
    ("no key: the demo starts by itself", None, [], None, True, "plain", None),
    ("an unwritable folder", "unwritable", [], "r", True, "reduced", None),
]

xvfb, display = start_xvfb(out)
try:
    for number, (what, before, options, key, notice, mode, after) in enumerate(cases, 1):
        config = os.path.join(out, "config-%d" % number)
        shutil.rmtree(config, ignore_errors=True)
        choice = os.path.join(config, "morlavex", "flashing")
        if before == "unwritable":
            with open(config, "w") as f:  # a file where the folder should be
                f.write("")
            choice = os.path.join(config, "morlavex", "flashing")
        elif before:
            os.makedirs(os.path.dirname(choice))
            with open(choice, "w") as f:
                f.write(before + "\n")
        os.environ["XDG_CONFIG_HOME"] = config
        shots = os.path.join(out, "shots-%d" % number)
        os.makedirs(shots, exist_ok=True)
        demo = Demo(demo_exe, shots, display, ["--mute", "--paused", "--from", "0:49.52"] + options, "n%d" % number)
        started = time.monotonic()
        time.sleep(1)
        # The window has the keyboard (the focus set as it appeared may have come too early).
        subprocess.run(["xdotool", "windowfocus", "--sync", demo.window], env=demo.env, timeout=10)
        if key:
            demo.key(key)
            time.sleep(0.5)
        elif notice:
            time.sleep(NOTICE_S)
        shot = demo.screenshot(1)
        # F12 acts only once the demo runs: on the notice it waits until the notice is gone.
        took = time.monotonic() - started
        if notice and not key:
            check(took >= NOTICE_S, "%s: the demo started after %.1f s, before the notice's %d s" % (what, took, NOTICE_S))
        wrong = differing_pixels(shot, frames[mode])
        check(wrong == 0, "%s: the first frame is not the %s capture's (%d pixels differ)" % (what, mode, wrong))
        demo.stop()
        if before == "unwritable":
            check("cannot remember the choice" in demo.said, "%s: nothing said: %r" % (what, demo.said))
            continue
        remembered = open(choice).read().strip() if os.path.exists(choice) else None
        check(remembered == after, "%s: remembered %r, not %r" % (what, remembered, after))
        if notice and not key:
            check(remembered is None, "%s: a choice was remembered without a key" % what)
    print("notice: %d cases" % len(cases))
finally:
    xvfb.terminate()
    xvfb.wait()
