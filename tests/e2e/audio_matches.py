"""The real program's sound equals the capture's: build/morlavex runs for about ten seconds with SDL's
disk audio driver, and what the driver wrote, once converted from the format it chose, equals the
start of the capture's audio.wav sample for sample."""
import os
import signal
import subprocess
import sys
import time

from disk_audio import ALLOWED, FORMATS, decode
from e2e_lib import check, fail, read_wav, run, workdir

demo, capture = sys.argv[1], sys.argv[2]
out = workdir("audio")

result = run([capture, "--out", out, "--no-frames", "--seconds", "16"])
check(result.returncode == 0, "capture failed: " + result.stderr)
_, _, _, reference = read_wav(os.path.join(out, "audio.wav"))

raw = os.path.join(out, "disk.raw")
env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="disk", SDL_DISKAUDIOFILE=raw)
process = subprocess.Popen([demo], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                           stderr=subprocess.PIPE, env=env)
# About ten seconds of sound: as much as ten seconds of 16-bit stereo, or forty seconds at most
# on a slow machine.
deadline = time.monotonic() + 40
while time.monotonic() < deadline and process.poll() is None:
    if os.path.exists(raw) and os.path.getsize(raw) >= 10 * 44100 * 4:
        break
    time.sleep(0.25)
if process.poll() is not None:
    fail("morlavex ended by itself: " + process.stderr.read().decode())
process.send_signal(signal.SIGTERM)
try:
    status = process.wait(timeout=10)
except subprocess.TimeoutExpired:
    process.kill()
    fail("morlavex did not end after SIGTERM")
check(status == 128 + signal.SIGTERM, "morlavex ended with status %d after SIGTERM" % status)
with open(raw, "rb") as f:
    data = f.read()
check(len(data) > 44100, "the disk driver wrote only %d bytes" % len(data))


def align_and_compare(samples):
    """(samples compared, samples that went through float rounding), or (-index of the first
    difference, 0), after skipping the silence the device played while paused."""
    first = next((i for i, v in enumerate(samples) if v), None)
    start = next((i for i, v in enumerate(reference) if v), None)
    if first is None or start is None:
        return 0, 0
    offset = first - start
    if offset < 0:
        return 0, 0
    n = min(len(samples) - offset, len(reference))
    rounded = 0
    for i in range(n):
        got, want = samples[offset + i], reference[i]
        if got != want:
            if got not in ALLOWED[want + 32768]:
                return -i, 0
            rounded += 1
    return n, rounded


tried = []
for kind, channels in FORMATS:
    samples = decode(data, kind, channels)
    if samples is None:
        tried.append("%s x%d: channels differ" % (kind, channels))
        continue
    same, rounded = align_and_compare(samples)
    if same > 0:
        seconds = same / 44100
        check(seconds >= 6, "only %.2f s of the program's audio could be compared" % seconds)
        print("program audio (%s, %d channels) equals the capture's for %.2f s (%d samples as SDL's "
              "float conversion rounds them)" % (kind, channels, seconds, rounded))
        sys.exit(0)
    tried.append("%s x%d: %s" % (kind, channels,
                                 "first difference at sample %d" % -same if same < 0 else "silent"))
fail("the program's audio does not match the capture's (" + "; ".join(tried) + ")")
