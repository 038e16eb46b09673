"""Two captures of the whole demo give the same frames and the same audio: one frame from each scene
window is compared byte for byte (palette included), and the frames of different windows differ.
A third capture that writes only from the middle of the gallery window on gives the same frames
and the same audio from there, since the frames before it are still computed."""
import filecmp
import os
import sys

from e2e_lib import SCENE_WINDOWS, check, read_png, read_tsv, read_wav, run, workdir

capture = sys.argv[1]
out = workdir("determinism")
# Five frames a second keep the run short and still give every window several frames; frames of
# the middle of each window are compared.
runs = []
for name in ("first", "second"):
    d = os.path.join(out, name)
    result = run([capture, "--out", d, "--fps", "5"], timeout=900)
    check(result.returncode == 0, "%s capture failed: %s" % (name, result.stderr))
    runs.append(d)

rows = read_tsv(os.path.join(runs[0], "frames.tsv"))
check(rows == read_tsv(os.path.join(runs[1], "frames.tsv")), "frames.tsv differs between captures")
check(filecmp.cmp(os.path.join(runs[0], "audio.wav"), os.path.join(runs[1], "audio.wav"), False),
      "audio.wav differs between captures")

chosen = []
for name, first, last in SCENE_WINDOWS:
    inside = [frame for frame, _, p in rows if first <= p <= last]
    check(inside, "no frame in the %s window" % name)
    chosen.append((name, inside[len(inside) // 2]))

pictures = {}
for name, frame in chosen:
    file = "frame_%05d.png" % frame
    a, b = (os.path.join(d, file) for d in runs)
    check(filecmp.cmp(a, b, False), "%s (%s window) differs between the two captures" % (file, name))
    _, _, _, _, palette, pixel_rows = read_png(a)
    pictures[name] = (palette, b"".join(pixel_rows))

distinct = len(set(pixels for _, pixels in pictures.values()))
check(distinct >= len(pictures) - 2,
      "only %d different pictures among %d scene windows" % (distinct, len(pictures)))
# Written from position 1900 to the first frame above 1950: the gallery scene started at 1800,
# and its start time, taken from the frames before, shapes these frames.
part = os.path.join(out, "part")
result = run([capture, "--out", part, "--fps", "5", "--from", "1900", "--to", "1950"], timeout=900)
check(result.returncode == 0, "capture with --from failed: " + result.stderr)
part_rows = read_tsv(os.path.join(part, "frames.tsv"))
first = next(i for i, (_, _, p) in enumerate(rows) if p >= 1900)
last = next(i for i, (_, _, p) in enumerate(rows) if p > 1950)
check(part_rows == rows[first:last + 1], "--from/--to wrote frames.tsv lines %r, expected frames "
      "%d to %d of the whole run" % (part_rows[:2], first, last))
pngs = sorted(n for n in os.listdir(part) if n.endswith(".png"))
check(pngs == ["frame_%05d.png" % frame for frame, _, _ in part_rows], "--from/--to wrote %r" % pngs)
for name in pngs:
    check(filecmp.cmp(os.path.join(part, name), os.path.join(runs[0], name), False),
          "%s written with --from differs from the whole run's" % name)
_, _, _, whole_audio = read_wav(os.path.join(runs[0], "audio.wav"))
_, _, _, part_audio = read_wav(os.path.join(part, "audio.wav"))
start = rows[first][1] * 44100 // 1000
check(len(part_audio) > 44100, "--from wrote only %d samples" % len(part_audio))
check(part_audio == whole_audio[start:start + len(part_audio)],
      "audio.wav with --from is not the whole run's audio from sample %d" % start)

print("determinism: %d frames compared, %d distinct pictures" % (len(chosen), distinct))
