"""scripts/release.sh in its short form (a two-second video at twice 320x240, the host build and a
browser build as they are) writes the whole kit: the package, the browser build as a zip with
index.html at its root, the video, six screenshots and the info file, whose sizes and SHA-256 are
those of the files; and it will not mix a kit into a folder that holds other files.
Usage: release_kit.py SOURCE_DIR BUILD_DIR WEB_SITE"""
import hashlib
import json
import os
import re
import shutil
import struct
import subprocess
import sys
import zipfile

source, build, site = sys.argv[1:4]
sys.path.insert(0, os.path.join(source, "tests", "e2e"))
from e2e_lib import check, skip, workdir  # noqa: E402

if not os.path.isfile(os.path.join(site, "index.html")):
    skip("needs the browser build in %s (the web_build test makes it)" % site)
for program in ("ffmpeg", "ffprobe", "zip", "cpack"):
    if shutil.which(program) is None:
        skip("needs %s (scripts/packages-test.txt)" % program)

work = workdir("release")


def release(out):
    env = dict(os.environ, MORLAVEX_RELEASE_BUILD="0", MORLAVEX_BUILD_DIR=build, MORLAVEX_RELEASE_WEB=site,
               MORLAVEX_RELEASE_OUT=out, MORLAVEX_RELEASE_SECONDS="2", MORLAVEX_RELEASE_SCALE="2",
               MORLAVEX_RELEASE_ARM="0")
    return subprocess.run([os.path.join(source, "scripts", "release.sh")], env=env, stdin=subprocess.DEVNULL,
                          capture_output=True, text=True, timeout=600)


version = subprocess.run([os.path.join(build, "morlavex"), "--version"], capture_output=True,
                         text=True).stdout.split()[1]
name = "morlavex-" + version
out = os.path.join(work, "dist")
done = release(out)
check(done.returncode == 0, "release.sh: status %d: %s" % (done.returncode, done.stderr[-2000:]))
kit = sorted(os.listdir(out)) if os.path.isdir(out) else []
captions = b"--captions" in subprocess.run([os.path.join(build, "morlavex-capture"), "--help"],
                                           capture_output=True).stdout
want = ["morlavex_%s_%s.deb" % (version, subprocess.run(["dpkg", "--print-architecture"], capture_output=True,
                                                          text=True).stdout.strip()),
        name + "-web.zip", name + ".mp4", name + "-240p.mp4", name + ".nfo"]
want += ["%s-%d-%s.png" % (name, i + 1, scene)
         for i, scene in enumerate(["opening", "panorama", "two-layer", "gallery", "sequence", "film-loop"])]
if captions:
    want.append(name + ".vtt")
# The GP2X program comes along where it can be built (the ARM compiler and GCC's sources).
gp2x = shutil.which("arm-linux-gnueabi-g++") and os.path.exists("/usr/src/gcc-12/gcc-12.2.0-dfsg.tar.xz")
if gp2x:
    want += ["morlavex.gpe", "morlavex.png", name + "-gp2x.txt"]
check(kit == sorted(want), "the kit holds %s, not %s" % (kit, sorted(want)))
for f in kit:
    check(re.search(r"^ +%d  %s$" % (os.path.getsize(os.path.join(out, f)), re.escape(f)), done.stdout, re.M),
          "release.sh does not say that it wrote %s: %s" % (f, done.stdout))

if gp2x and "morlavex.png" in kit:
    icon = open(os.path.join(out, "morlavex.png"), "rb").read(24)
    check(icon[:8] == b"\x89PNG\r\n\x1a\n" and struct.unpack(">II", icon[16:24]) == (32, 32),
          "the GP2X icon is not a 32x32 PNG")
    check(open(os.path.join(out, "morlavex.gpe"), "rb").read(4) == b"\x7fELF", "morlavex.gpe is not an ELF program")
    check("NOT been tried" in open(os.path.join(out, name + "-gp2x.txt")).read(),
          "the GP2X readme does not say that no device was tried")

# The zip is a static site as it is: index.html and its two files at the root, and the licence.
with zipfile.ZipFile(os.path.join(out, name + "-web.zip")) as z:
    names = sorted(z.namelist())
check(names == ["LICENSE", "index.html", "morlavex.js", "morlavex.wasm"],
      "the web zip holds %s" % names)

# The video: twice 320x240, two seconds of picture with sound.
probe = json.loads(subprocess.run(["ffprobe", "-v", "error", "-show_streams", "-show_format", "-of", "json",
                                   os.path.join(out, name + ".mp4")], capture_output=True, text=True).stdout or "{}")
streams = {s.get("codec_type"): s for s in probe.get("streams", [])}
video = streams.get("video", {})
check((video.get("width"), video.get("height"), video.get("codec_name")) == (640, 480, "h264"),
      "the video is %sx%s %s" % (video.get("width"), video.get("height"), video.get("codec_name")))
check("audio" in streams, "the video has no sound")
check(video.get("color_space") == "bt709" and video.get("color_range") == "tv",
      "the video's colours are tagged %s, %s, not bt709, tv" % (video.get("color_space"), video.get("color_range")))
check(probe.get("format", {}).get("tags", {}).get("title") == "Morlavex", "the video has no title")
# Beside it the same at half the size, its sound, captions and chapters copied.
small = json.loads(subprocess.run(["ffprobe", "-v", "error", "-show_streams", "-show_chapters", "-of", "json",
                                   os.path.join(out, name + "-240p.mp4")], capture_output=True, text=True).stdout or "{}")
small_streams = {s.get("codec_type"): s for s in small.get("streams", [])}
check((small_streams.get("video", {}).get("width"), small_streams.get("video", {}).get("height")) == (320, 240),
      "the smaller video is not 320x240: %s" % small_streams.get("video"))
check(set(small_streams) == set(streams), "the smaller video has %s, the video %s" % (sorted(small_streams), sorted(streams)))
check(len(small.get("chapters", [])) == len(json.loads(subprocess.run(
    ["ffprobe", "-v", "error", "-show_chapters", "-of", "json", os.path.join(out, name + ".mp4")],
    capture_output=True, text=True).stdout or "{}").get("chapters", [])), "the smaller video's chapters differ")
chapters = json.loads(subprocess.run(["ffprobe", "-v", "error", "-show_chapters", "-of", "json",
                                      os.path.join(out, name + ".mp4")], capture_output=True,
                                     text=True).stdout or "{}").get("chapters", [])
if chapters:
    nfo = open(os.path.join(out, name + ".nfo")).read().replace("\n  ", " ")
    said = "with %d chapters named after the scenes" % len(chapters) if len(chapters) > 1 else \
        "with a chapter named after its scene"
    check(said in nfo, "the info file does not name the chapters (%d)" % len(chapters))
if captions:
    vtt = open(os.path.join(out, name + ".vtt"), encoding="utf-8").read()
    check(vtt.startswith("WEBVTT"), "%s.vtt is not WebVTT: %r" % (name, vtt[:40]))
    check("captions are also in %s.vtt" % name in open(os.path.join(out, name + ".nfo")).read().replace("\n  ", " "),
          "the info file does not name the captions")
length = float(probe.get("format", {}).get("duration", 0))
check(abs(length - 2.0) < 0.1, "the video lasts %.3f s, not 2" % length)

# Screenshots: 320x240 PNG files, as the screen is shown (the handheld's icon, checked above, aside).
for f in kit:
    if f.endswith(".png") and f != "morlavex.png":
        head = open(os.path.join(out, f), "rb").read(24)
        check(head[:8] == b"\x89PNG\r\n\x1a\n" and struct.unpack(">II", head[16:24]) == (320, 240),
              "%s is not a 320x240 PNG" % f)

# The info file: every other file of the kit once, with its size and SHA-256; the licence; credits.
info = open(os.path.join(out, name + ".nfo"), encoding="ascii").read()
listed = re.findall(r"^  (\S+)  (\d+) bytes\n    ([0-9a-f]{64})$", info, re.M)
check(sorted(f for f, _, _ in listed) == sorted(f for f in kit if f != name + ".nfo"),
      "the info file lists %s" % [f for f, _, _ in listed])
for f, size, digest in listed:
    path = os.path.join(out, f)
    if not os.path.isfile(path):
        continue
    check(int(size) == os.path.getsize(path), "%s: the info file says %s bytes, it has %d" %
          (f, size, os.path.getsize(path)))
    check(digest == hashlib.sha256(open(path, "rb").read()).hexdigest(), "%s: another SHA-256" % f)
license_text = open(os.path.join(source, "LICENSE")).read()
check(license_text in info, "the info file does not hold the licence")
for line in ("Title ........ Morlavex", "Platform ..... Linux", "Code ......... the Morlavex developers",
             "Pictures ..... the Morlavex developers", "Music ........ the Morlavex developers",
             "sudo apt install ./" + want[0], "640x480", "0:02", "PHOTOSENSITIVITY WARNING",
             "--reduce-flashing"):
    check(line in info, "the info file lacks %r" % line)
check(all(len(line) <= 78 for line in info.splitlines()), "the info file has lines over 78 columns")

# A folder with anything but a kit in it is refused, and what it holds is left alone.
other = os.path.join(work, "other")
os.makedirs(other)
open(os.path.join(other, "notes.txt"), "w").write("mine\n")
refused = release(other)
check(refused.returncode == 1 and "holds other files than a kit" in refused.stderr,
      "a folder with other files: status %d: %s" % (refused.returncode, refused.stderr[-300:]))
check(os.listdir(other) == ["notes.txt"], "the other folder now holds %s" % os.listdir(other))

print("release kit: %d files, the info file's sizes and SHA-256 match" % len(kit))
