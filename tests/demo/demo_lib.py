"""Helpers of the demo program's end-to-end tests: running it under Xvfb with SDL's disk audio
driver, pressing its keys, reading its screenshots and its sound."""
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from e2e_lib import check, fail, find_window, read_png, read_wav, run, start_xvfb, workdir  # noqa: E402,F401
from disk_audio import disk_samples, same_sample  # noqa: E402,F401


def matching_prefix(samples, reference):
    """How many samples from each one's first sound on are equal (allowing SDL's float rounding)."""
    first = next((i for i, v in enumerate(samples) if v), None)
    start = next((i for i, v in enumerate(reference) if v), None)
    if first is None or start is None:
        return 0
    n = min(len(samples) - first, len(reference) - start)
    for i in range(n):
        if not same_sample(samples[first + i], reference[start + i]):
            return i
    return n


class Demo:
    """The demo in a window under Xvfb, with its sound written to a file by SDL's disk driver."""

    def __init__(self, demo, out, display, args, name="demo", window_seconds=30):
        self.out = out
        self.raw = os.path.join(out, name + ".raw")
        self.env = dict(os.environ, DISPLAY=display, SDL_AUDIODRIVER="disk", SDL_DISKAUDIOFILE=self.raw)
        for key in ("SDL_VIDEODRIVER", "WAYLAND_DISPLAY"):
            self.env.pop(key, None)
        self.process = subprocess.Popen([demo] + args, cwd=out, stdin=subprocess.DEVNULL,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, env=self.env)
        self.window = find_window(self.env, window_seconds)
        subprocess.run(["xdotool", "windowfocus", "--sync", self.window], env=self.env, timeout=10)

    def key(self, name):
        subprocess.run(["xdotool", "key", name], env=self.env, timeout=10)

    def screenshot(self, number, seconds=10):
        """Presses F12 and returns the path of the PNG it saves (morlavex-NNNN.png) within seconds."""
        path = os.path.join(self.out, "morlavex-%04d.png" % number)
        self.key("F12")
        deadline = time.monotonic() + seconds
        while not os.path.exists(path) and time.monotonic() < deadline:
            time.sleep(0.05)
        check(os.path.exists(path), "F12 saved no " + path)
        time.sleep(0.2)  # the file is written completely
        return path

    def wait(self, seconds):
        try:
            return self.process.wait(timeout=seconds)
        except subprocess.TimeoutExpired:
            self.process.kill()
            fail("the demo did not end within %d s" % seconds)

    def stop(self):
        """Escape, and the demo must end with status 0; what it said on standard error is kept in
        `said`."""
        if self.process.poll() is None:
            self.key("Escape")
            status = self.wait(15)
            self.said = self.process.stderr.read().decode()
            check(status == 0, "the demo ended with status %d: %s" % (status, self.said))


def rgb_rows(path):
    """The 320x240 screen of a PNG as RGB rows: a capture's paletted frame or the demo's screenshot."""
    width, height, colour, _, palette, rows = read_png(path)
    check((width, height) == (320, 240), "%s is %dx%d" % (path, width, height))
    if colour == 3:
        return [b"".join(palette[i * 3:i * 3 + 3] for i in row) for row in rows]
    return rows


def differing_pixels(a, b):
    return sum(1 for ra, rb in zip(rgb_rows(a), rgb_rows(b)) for x in range(0, 960, 3) if ra[x:x + 3] != rb[x:x + 3])


def capture(capture_exe, out, name, start, stop):
    """The capture tool's frames and audio from the first frame at or above start to the first
    above stop: (path of the first frame, audio samples)."""
    folder = os.path.join(out, name)
    result = run([capture_exe, "--out", folder, "--from", str(start), "--to", str(stop)], timeout=300)
    check(result.returncode == 0, "capture failed: " + result.stderr)
    frames = sorted(f for f in os.listdir(folder) if f.startswith("frame_"))
    check(frames, "the capture wrote no frame")
    return os.path.join(folder, frames[0]), read_wav(os.path.join(folder, "audio.wav"))[3]
