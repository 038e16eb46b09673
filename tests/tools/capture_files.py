"""morlavex-capture's files when a run is cut short, and its audio against its frames: a full disk
(a small tmpfs mounted in a user namespace) and Ctrl-C leave frames.tsv, audio.wav and the PNG
files consistent and no hidden temporary file, and say why in words of their own or ffmpeg's
cause; Ctrl-C with --no-frames speaks of frames computed, not written; audio and video end within
one frame of each other at any --fps."""
import os
import re
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time

capture = sys.argv[1]
work = tempfile.mkdtemp(prefix="morlavex-capture-files-")
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAIL: " + message)


def hidden(path):
    return [n for n in os.listdir(path) if n.startswith(".")]


def wav_samples(path):
    """Samples in a 16-bit mono WAV whose header must match its size."""
    with open(path, "rb") as f:
        data = f.read()
    check(len(data) >= 44 and data[:4] == b"RIFF", path + " is not a WAV file")
    riff, = struct.unpack_from("<I", data, 4)
    size, = struct.unpack_from("<I", data, 40)
    check(riff == 36 + size and size == len(data) - 44,
          "%s: header says %d bytes of data, the file holds %d" % (path, size, len(data) - 44))
    return (len(data) - 44) // 2


def tsv_rows(path):
    with open(path) as f:
        return [tuple(int(x) for x in line.split("\t")) for line in f]


def check_consistent(folder, fps, what, frames=True):
    """frames.tsv lists exactly the PNG files present, and audio.wav reaches the last of them."""
    rows = tsv_rows(os.path.join(folder, "frames.tsv"))
    pngs = sorted(n for n in os.listdir(folder) if n.startswith("frame_") and n.endswith(".png"))
    check(pngs == (["frame_%05d.png" % r[0] for r in rows] if frames else []),
          "%s: frames.tsv lists %d frames, the folder holds %d PNG files" % (what, len(rows), len(pngs)))
    samples = wav_samples(os.path.join(folder, "audio.wav"))
    if rows:
        video = len(rows) / fps
        check(abs(samples / 44100 - video) <= 1 / fps + 1e-6,
              "%s: %d frames (%.3f s) but %.3f s of audio" % (what, len(rows), video, samples / 44100))
    check(not hidden(folder), "%s: hidden files left: %r" % (what, hidden(folder)))
    return rows


# --- a full disk ---------------------------------------------------------------------------------
mount = os.path.join(work, "small")
os.makedirs(mount)
copy = os.path.join(work, "full-copy")
# Then, on the disk emptied again, frames at --scale 4, large enough that libpng itself meets the
# full disk: the report is still our one line, without libpng's own.
script = ('mount -t tmpfs -o size=600k tmpfs "$1" || exit 77\n'
          '"$2" --out "$1/cap" --fps 25 --seconds 4 2> "$3.err"\n'
          'echo $? > "$3.status"\n'
          'cp -a "$1/cap" "$3"\n'
          'rm -rf "$1/cap"\n'
          '"$2" --out "$1/big" --fps 25 --seconds 4 --scale 4 2> "$3.big.err"\n'
          'echo $? > "$3.big.status"\n'
          # Then a video that does not fit where it goes, the capture's own files elsewhere: ffmpeg's
          # cause is said, not its closing "Conversion failed!".
          'if command -v ffmpeg > /dev/null; then\n'
          '  umount "$1" && mount -t tmpfs -o size=64k tmpfs "$1" || exit 77\n'
          '  "$2" --out "$3.vidcap" --from 1:40 --seconds 4 --no-frames --video "$1/v.mkv" 2> "$3.video.err"\n'
          '  echo $? > "$3.video.status"\n'
          'fi\n')
if shutil.which("unshare"):
    done = subprocess.run(["unshare", "-rm", "sh", "-c", script, "sh", mount, capture, copy],
                          stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=120)
else:
    done = None
if done is None or done.returncode == 77 or not os.path.exists(copy + ".status"):
    print("full disk: skipped (no user namespace with a tmpfs here)")
else:
    status = int(open(copy + ".status").read())
    message = open(copy + ".err").read()
    check(status == 1, "full disk: status %d, expected 1" % status)
    check("No space left on device" in message and "cannot write " + mount + "/cap/frame_" in message,
          "full disk: the message names no file and cause: %r" % message[-300:])
    rows = check_consistent(copy, 25, "full disk")
    check(0 < len(rows) < 101, "full disk: %d frames written" % len(rows))
    print("full disk: %d frames, then %s" % (len(rows), message.strip().splitlines()[-1]))
    status = int(open(copy + ".big.status").read())
    # The progress bar rewrites its line with carriage returns; what else is printed starts a line.
    lines = [line for line in open(copy + ".big.err").read().replace("\r", "\n").splitlines()
             if line and not line.startswith("[")]
    check(status == 1, "full disk at --scale 4: status %d, expected 1" % status)
    check(len(lines) == 1 and lines[0].startswith("morlavex-capture: cannot write ") and
          lines[0].endswith(": No space left on device"),
          "full disk at --scale 4: not one line of ours: %r" % lines)
    if os.path.exists(copy + ".video.status"):
        status = int(open(copy + ".video.status").read())
        message = open(copy + ".video.err").read()
        check(status == 1 and "ffmpeg could not write %s/v.mkv: No space left on device (its log: " % mount in message,
              "full disk for the video: status %d, %r" % (status, message[-300:]))

# --- Ctrl-C --------------------------------------------------------------------------------------
with_video = shutil.which("ffmpeg") is not None
out = os.path.join(work, "interrupted")
video = os.path.join(work, "interrupted.mkv")
args = [capture, "--out", out, "--scale", "2", "--seconds", "60"]
if with_video:
    args += ["--video", video]
# A session of its own, so that the signal goes to the tool's process group as a terminal sends it.
process = subprocess.Popen(args, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                           stderr=subprocess.PIPE, start_new_session=True)
deadline = time.monotonic() + 60
tsv = os.path.join(out, "frames.tsv")
while time.monotonic() < deadline and process.poll() is None:
    if os.path.exists(tsv) and os.path.getsize(tsv) > 30 * 12:
        break
    time.sleep(0.1)
os.killpg(process.pid, signal.SIGINT)
try:
    status = process.wait(timeout=30)
except subprocess.TimeoutExpired:
    process.kill()
    status = None
message = process.stderr.read().decode()
check(status == 130, "Ctrl-C: status %r, expected 130 (%r)" % (status, message[-200:]))
check("interrupted" in message, "Ctrl-C: no word of the interruption: %r" % message[-200:])
check(not os.path.exists(video), "Ctrl-C: a video that looks complete was left")
check(not hidden(work), "Ctrl-C: hidden files beside the video: %r" % hidden(work))
rows = check_consistent(out, 50, "Ctrl-C")
print("Ctrl-C: %d frames kept, status %r" % (len(rows), status))

# --- Ctrl-C without frame files ------------------------------------------------------------------
out = os.path.join(work, "interrupted-no-frames")
process = subprocess.Popen([capture, "--out", out, "--no-frames", "--fps", "10"], stdin=subprocess.DEVNULL,
                           stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, start_new_session=True)
tsv = os.path.join(out, "frames.tsv")
deadline = time.monotonic() + 60
while time.monotonic() < deadline and process.poll() is None:
    if os.path.exists(tsv) and os.path.getsize(tsv) > 10 * 12:
        break
    time.sleep(0.1)
os.killpg(process.pid, signal.SIGINT)
try:
    status = process.wait(timeout=30)
except subprocess.TimeoutExpired:
    process.kill()
    status = None
message = process.stderr.read().decode().replace("\r", "\n").splitlines()[-1:]
check(status == 130 and message and
      re.match(r"^morlavex-capture: interrupted; .* holds frames\.tsv and audio\.wav of the \d+ frames? computed$",
               message[0]) is not None, "Ctrl-C with --no-frames: status %r, %r" % (status, message))

# --- audio against video -------------------------------------------------------------------------
for fps in (1, 7, 30, 50, 1000):
    folder = os.path.join(work, "fps%d" % fps)
    args = [capture, "--out", folder, "--fps", str(fps), "--seconds", "2", "--no-frames"]
    clip = os.path.join(work, "fps%d.mp4" % fps)
    if with_video and fps in (7, 1000):
        args += ["--video", clip]
    done = subprocess.run(args, stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=120)
    check(done.returncode == 0, "--fps %d: status %d: %s" % (fps, done.returncode, done.stderr[-200:]))
    rows = check_consistent(folder, fps, "--fps %d" % fps, frames=False)
    if with_video and fps in (7, 1000) and shutil.which("ffprobe"):
        probe = subprocess.run(["ffprobe", "-v", "error", "-show_entries", "stream=codec_type,duration",
                                "-of", "compact", clip], capture_output=True, text=True)
        durations = {}
        for line in probe.stdout.splitlines():
            fields = dict(f.split("=", 1) for f in line.split("|")[1:])
            durations[fields["codec_type"]] = float(fields["duration"])
        check(abs(durations.get("audio", 0) - durations.get("video", -9)) <= 1 / fps + 0.03,
              "--fps %d: the video's streams last %r" % (fps, durations))

shutil.rmtree(work, ignore_errors=True)
if failures:
    print("%d checks failed" % len(failures))
    sys.exit(1)
print("capture files: ok")
