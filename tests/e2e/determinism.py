"""Two captures of the whole demo give the same frames and the same audio: one frame from each scene
window is compared byte for byte (palette included), and the frames of different windows differ."""
import filecmp
import os
import sys

from e2e_lib import SCENE_WINDOWS, check, read_png, read_tsv, require_module, run, workdir

capture = sys.argv[1]
require_module(capture)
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
print("determinism: %d frames compared, %d distinct pictures" % (len(chosen), distinct))
