"""morlavex-capture --video as players see it: the colours encoded with the BT.709 matrix and
tagged so (a decoded frame has the PNG's colours, where untagged BT.601 gave a green cast), a
title, the scenes as chapters without a chapter for the demo's last frame, and the captions as a
subtitle track. Skipped without ffmpeg and ffprobe.
Usage: capture_video.py CAPTURE"""
import json
import os
import shutil
import subprocess
import sys
import tempfile

capture = sys.argv[1]
if not shutil.which("ffmpeg") or not shutil.which("ffprobe"):
    print("needs ffmpeg and ffprobe")
    sys.exit(77)
work = tempfile.mkdtemp(prefix="morlavex-capture-video-")
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAIL: " + message)


def record(name, args):
    video = os.path.join(work, name)
    done = subprocess.run([capture, "--out", os.path.join(work, name + ".d"), "--video", video] + args,
                          stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=300)
    check(done.returncode == 0, "%s: status %d: %s" % (name, done.returncode, done.stderr[-300:]))
    probe = subprocess.run(["ffprobe", "-v", "error", "-show_streams", "-show_format", "-show_chapters", "-of",
                            "json", video], capture_output=True, text=True)
    return video, json.loads(probe.stdout or "{}")


def rgb(args):
    return subprocess.run(["ffmpeg", "-v", "error"] + args + ["-f", "rawvideo", "-pix_fmt", "rgb24", "-"],
                          capture_output=True, check=True).stdout


def means(pixels):
    count = len(pixels) // 3
    return [sum(pixels[c::3]) / count for c in range(3)]


# Frame 6397 (2:07.94), where untagged BT.601 showed 56.4/59.7/98.7 decoded as BT.709 against the
# PNG's 57.2/57.2/97.1.
video, probe = record("colour.mp4", ["--from", "2:07.94", "--seconds", "0.1"])
streams = {s.get("codec_type"): s for s in probe.get("streams", [])}
v = streams.get("video", {})
check((v.get("color_space"), v.get("color_primaries"), v.get("color_transfer"), v.get("color_range")) ==
      ("bt709", "bt709", "bt709", "tv"), "the colours are tagged %s" % {k: v.get(k) for k in
                                                                      ("color_space", "color_primaries",
                                                                       "color_transfer", "color_range")})
check(probe.get("format", {}).get("tags", {}).get("title") == "Morlavex", "no title: %s" % probe.get("format"))
decoded = means(rgb(["-i", video, "-frames:v", "1", "-vf",
                     "scale=in_color_matrix=bt709:in_range=tv:flags=accurate_rnd+full_chroma_int"]))
png = means(rgb(["-i", os.path.join(work, "colour.mp4.d", "frame_06397.png")]))
check(all(abs(a - b) <= 0.6 for a, b in zip(decoded, png)),
      "frame 6397 decoded as BT.709: %s, its PNG %s" % (["%.1f" % x for x in decoded], ["%.1f" % x for x in png]))

# The end of the demo: the closing's chapter runs to the end (no chapter of its own for the last
# frame), and "THE END" is a caption of the subtitle track.
video, probe = record("end.mkv", ["--from", "3:26", "--no-frames"])
titles = [c.get("tags", {}).get("title") for c in probe.get("chapters", [])]
check(titles == ["closing"], "the chapters are %s" % titles)
length = float(probe.get("format", {}).get("duration", 0))
end = float(probe.get("chapters", [{}])[-1].get("end_time", 0))
check(abs(end - length) < 0.05, "the last chapter ends at %.3f s, the video at %.3f s" % (end, length))
subtitles = [s for s in probe.get("streams", []) if s.get("codec_type") == "subtitle"]
check(len(subtitles) == 1 and subtitles[0].get("tags", {}).get("language") == "eng",
      "the subtitle tracks: %s" % subtitles)
text = subprocess.run(["ffmpeg", "-v", "error", "-i", video, "-map", "0:s:0", "-f", "srt", "-"],
                      capture_output=True, text=True).stdout
check("THE END" in text, "the subtitles hold no 'THE END': %r" % text[:300])

shutil.rmtree(work, ignore_errors=True)
if failures:
    print("%d checks failed" % len(failures))
    sys.exit(1)
print("capture video: BT.709 colours, title, chapters, captions: ok")
