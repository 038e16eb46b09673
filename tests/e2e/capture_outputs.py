"""morlavex-capture's files for two seconds of the demo: PNG frames, frames.tsv, audio.wav, a video;
its usage errors and its message when ffmpeg is missing."""
import os
import subprocess
import sys

from e2e_lib import check, read_png, read_tsv, read_wav, run, workdir

capture = sys.argv[1]
out = workdir("capture")
frames_dir = os.path.join(out, "frames")
video = os.path.join(out, "clip.mkv")

# Two seconds at 25 fps, doubled: the 50 frames 0 to 49, the last one at 1960 ms.
result = run([capture, "--out", frames_dir, "--fps", "25", "--scale", "2", "--seconds", "2",
              "--video", video])
check(result.returncode == 0, "capture failed (%d): %s" % (result.returncode, result.stderr))

rows = read_tsv(os.path.join(frames_dir, "frames.tsv"))
check(len(rows) == 50, "frames.tsv has %d lines, expected 50" % len(rows))
for k, (frame, elapsed, position) in enumerate(rows):
    check(frame == k and elapsed == k * 40, "frames.tsv line %d is %r" % (k, (frame, elapsed, position)))
    check(0 <= position <= 2 * 100, "position %d two seconds into the demo" % position)

names = sorted(n for n in os.listdir(frames_dir) if n.endswith(".png"))
check(names == ["frame_%05d.png" % k for k in range(50)], "PNG files are %r" % names[:3])
for name in ("frame_00000.png", "frame_00049.png"):
    width, height, colour, depth, palette, pixel_rows = read_png(os.path.join(frames_dir, name))
    check((width, height) == (640, 480), "%s is %dx%d, expected 640x480" % (name, width, height))
    check(colour == 3 and len(palette) == 768, "%s is not an 8-bit paletted PNG" % name)
    # Rows 0 to 19 and 220 to 239 of the screen are never drawn: index 0 there.
    for y in list(range(0, 40)) + list(range(440, 480)):
        check(pixel_rows[y] == bytes(640), "%s: screen row %d is not index 0" % (name, y // 2))
    # Nearest-neighbour doubling: every pixel is repeated in a 2x2 block.
    for y in range(40, 440, 2):
        check(pixel_rows[y] == pixel_rows[y + 1], "%s: rows %d and %d differ" % (name, y, y + 1))
        check(pixel_rows[y][0::2] == pixel_rows[y][1::2], "%s: row %d is not doubled" % (name, y))

# The sound lasts as long as the last frame is shown (to 2000 ms, sample 88200), and the callbacks
# ran on into the 44th of 2048 samples: it is cut at one frame (1764 samples) past that.
rate, channels, bits, samples = read_wav(os.path.join(frames_dir, "audio.wav"))
check((rate, channels, bits) == (44100, 1, 16), "audio.wav is %r" % ((rate, channels, bits),))
check(len(samples) == 88200 + 1764, "audio.wav holds %d samples, expected %d" % (len(samples), 88200 + 1764))

probe = subprocess.run(["ffprobe", "-v", "error", "-count_frames", "-show_entries",
                        "stream=codec_type,width,height,nb_read_frames,sample_rate,channels",
                        "-of", "compact", video], capture_output=True, text=True)
check(probe.returncode == 0, "ffprobe cannot read the video: " + probe.stderr)
streams = {}
for line in probe.stdout.splitlines():
    fields = dict(f.split("=", 1) for f in line.split("|")[1:])
    streams[fields["codec_type"]] = fields
check("video" in streams and "audio" in streams, "video streams: %r" % streams)
v, a = streams["video"], streams["audio"]
check((v["width"], v["height"]) == ("640", "480"), "video is %sx%s" % (v["width"], v["height"]))
check(v["nb_read_frames"] == "50", "video has %s frames, expected 50" % v["nb_read_frames"])
check((a["sample_rate"], a["channels"]) == ("44100", "1"), "video audio is %r" % a)
left = [n for n in os.listdir(frames_dir) + os.listdir(out) if n.startswith(".")]
check(not left, "temporary files left behind: %r" % left)

# --no-frames: the same frames computed, no PNG written, the rest as before.
quiet = os.path.join(out, "quiet")
result = run([capture, "--out", quiet, "--fps", "25", "--seconds", "2", "--no-frames"])
check(result.returncode == 0, "--no-frames capture failed: " + result.stderr)
check(not any(n.endswith(".png") for n in os.listdir(quiet)), "--no-frames wrote PNG files")
check(read_tsv(os.path.join(quiet, "frames.tsv")) == rows, "--no-frames changed frames.tsv")
check(read_wav(os.path.join(quiet, "audio.wav"))[3] == samples, "--no-frames changed audio.wav")

# A start that the run never reaches: nothing to write is a failure, not an empty success.
result = run([capture, "--out", os.path.join(out, "never"), "--from", "2:50", "--to", "100", "--no-frames"])
check(result.returncode == 1 and "no frame reached 2:50.000" in result.stderr,
      "--from past the end: status %d, %r" % (result.returncode, result.stderr))

# Wrong arguments: the usage line and status 2.
for args in (["--fps", "50"], ["--out", out, "--fps", "0"], ["--out", out, "--scale", "x"],
             ["--out", out, "--from", "900", "--to", "100"], ["--out", out, "--bogus"]):
    result = run([capture] + args)
    check(result.returncode == 2, "%r: status %d, expected 2" % (args, result.returncode))
    check("Usage: morlavex-capture --out DIR" in result.stderr, "%r: no usage line" % (args,))

# ffmpeg missing: a clear message, no work done.
empty_path = os.path.join(out, "empty-path")
os.makedirs(empty_path)
env = dict(os.environ, PATH=empty_path)
result = run([capture, "--out", os.path.join(out, "noff"), "--seconds", "1", "--video",
              os.path.join(out, "x.mkv")], env=env)
check(result.returncode == 1, "without ffmpeg: status %d, expected 1" % result.returncode)
check("ffmpeg" in result.stderr and "not installed" in result.stderr,
      "without ffmpeg: message was %r" % result.stderr)
check(not os.path.exists(os.path.join(out, "x.mkv")), "without ffmpeg a video file appeared")
print("capture outputs: ok")
