"""The whole demo captured at 50 fps without frames: it ends after the first frame above position
2999, every scene window and every row of the music shows up in frames.tsv, and audio.wav holds the
demo's three and a half minutes."""
import os
import sys
import time

from e2e_lib import SCENE_WINDOWS, check, read_tsv, read_wav, run, workdir

capture = sys.argv[1]
out = workdir("whole")
started = time.monotonic()
result = run([capture, "--out", out, "--no-frames"], timeout=900)
took = time.monotonic() - started
check(result.returncode == 0, "capture failed (%d): %s" % (result.returncode, result.stderr))
print("whole demo captured without frames in %.1f s" % took)

rows = read_tsv(os.path.join(out, "frames.tsv"))
positions = [p for _, _, p in rows]
for k, (frame, elapsed, _) in enumerate(rows):
    check(frame == k and elapsed == k * 1000 // 50, "frames.tsv line %d: %r" % (k, rows[k]))

# The run ends as the demo does: the last frame is the first one above 2999.
check(positions[-1] > 2999, "the last frame is at position %d" % positions[-1])
check(all(p <= 2999 for p in positions[:-1]), "a frame above 2999 before the last one")
check(positions[-1] == 3000, "the last frame is at position %d, expected 3000" % positions[-1])

# The audio runs in step with the frames, so each frame sees a whole row: positions never go back
# and never show a row outside 0 to 63.
check(positions[0] == 0, "the first frame is at position %d, expected 0" % positions[0])
for a, b in zip(positions, positions[1:]):
    check(a <= b, "the position went back from %d to %d" % (a, b))
check(all(p % 100 <= 63 for p in positions), "a position with a row above 63")
missing = sorted(set(o * 100 + r for o in range(30) for r in range(64)) - set(positions))
check(not missing, "rows never shown at 50 fps: %r" % missing[:10])

for name, first, last in SCENE_WINDOWS:
    frames = sum(1 for p in positions if first <= p <= last)
    check(frames > 0, "no frame in the %s window (%d to %d)" % (name, first, last))

# 30 orders of 64 rows of 6 ticks at 816 samples: 213.2 s, plus what the last callbacks ran ahead.
rate, channels, _, samples = read_wav(os.path.join(out, "audio.wav"))
seconds = len(samples) / rate
check(rate == 44100 and channels == 1, "audio.wav is %d Hz, %d channels" % (rate, channels))
check(212.5 <= seconds <= 214.0, "audio.wav holds %.2f s, expected about 213" % seconds)
# The sound ends within one frame of the last frame's end, as the video does.
check(abs(len(samples) - len(rows) * 882) <= 882,
      "audio.wav holds %d samples for %d frames of 882" % (len(samples), len(rows)))
check(any(samples), "audio.wav is silent")
print("whole demo: %d frames, %.2f s of audio" % (len(rows), seconds))
