"""The Debian package for an ARM machine, made as the release kit makes it (cpack in the cross
build): for that architecture, and through lintian without an error or a warning. The arm64 one is
also unpacked and its demo run under qemu-aarch64 (--version), then started in a window under
Xvfb, paused at the panorama's first frame, and the screenshot it saves (F12) must be the x86-64
capture's frame, pixel for pixel.
Usage: arm_package.py SOURCE_DIR aarch64|armhf CAPTURE_EXE   (MORLAVEX_CROSS_DIR: the cross build)"""
import glob
import os
import shutil
import subprocess
import sys

root, arch, capture_exe = sys.argv[1:4]
sys.path.insert(0, os.path.join(root, "tests", "demo"))
from demo_lib import Demo, capture, check, differing_pixels, run, start_xvfb, workdir  # noqa: E402

deb_arch = {"aarch64": "arm64", "armhf": "armhf"}[arch]
cross = os.environ.get("MORLAVEX_CROSS_DIR", os.path.join(root, "build-" + arch))
out = workdir("package-" + arch)

# Everything the package holds: the programs, the man pages (help2man through the emulator).
built = run([os.path.join(root, "scripts", "cross-build.sh"), arch, "all"], timeout=3000,
            env=dict(os.environ, MORLAVEX_CROSS_DIR=cross))
check(built.returncode == 0, "the cross build failed:\n" + built.stdout[-3000:] + built.stderr[-3000:])

# lintian.sh makes the package with cpack and checks it; then the package is made again here to
# look inside.
lint = run([os.path.join(root, "tests", "packaging", "lintian.sh"), cross], timeout=600)
print(lint.stdout.strip())
check(lint.returncode == 0, "lintian:\n" + lint.stdout + lint.stderr)
packed = run(["cpack", "-G", "DEB", "--config", os.path.join(cross, "CPackConfig.cmake")], cwd=out, timeout=600)
check(packed.returncode == 0, "cpack failed: " + packed.stdout + packed.stderr)
debs = glob.glob(os.path.join(out, "*.deb"))
check(len(debs) == 1, "cpack made %s" % debs)
deb = debs[0]
fields = run(["dpkg-deb", "-f", deb, "Architecture", "Depends"]).stdout
print(os.path.basename(deb) + ":\n" + fields.strip())
check("Architecture: " + deb_arch in fields, "the package is not for %s: %s" % (deb_arch, fields))
check(deb.endswith("_%s.deb" % deb_arch), "the package's name %s does not end in _%s.deb" % (deb, deb_arch))
if arch != "aarch64":
    sys.exit(0)

# The installed files, unpacked; the demo run by qemu-aarch64 from a script in its name. It runs
# as on an arm64 machine: the arm64 system's own loader and libraries (libc6:arm64 and the rest,
# installed beside the amd64 ones), not the cross compiler's C library in /usr/aarch64-linux-gnu.
# That one is a different build of glibc from the libc.so.6 the loader then finds; mixed, the first
# thread the demo starts walks the loader's list of cached stacks at the wrong place and never
# ends, before the window opens.
for tool in ("Xvfb", "xdotool"):
    check(shutil.which(tool), tool + " is not installed (./test.sh installs it)")
check(os.path.exists("/lib/ld-linux-aarch64.so.1"), "no arm64 loader: libc6:arm64 is not installed")
tree = os.path.join(out, "tree")
check(run(["dpkg-deb", "-x", deb, tree]).returncode == 0, "dpkg-deb -x failed")
demo = os.path.join(out, "morlavex")
with open(demo, "w") as f:
    # (Bounded in time, so that it ends even where the test stops before it could end it.)
    f.write('#!/bin/sh\nexec timeout 900 qemu-aarch64 %s "$@"\n' % os.path.join(tree, "usr", "games", "morlavex"))
os.chmod(demo, 0o755)
version = run([demo, "--version"], timeout=60)
check(version.returncode == 0 and version.stdout.startswith("morlavex "), "--version: " + version.stdout + version.stderr)

# The window under qemu-aarch64.
expected, _ = capture(capture_exe, out, "capture", 828, 828)
xvfb, display = start_xvfb(out)
shown = None
try:
    # Emulated, the start-up and the seek to the first frame take many times longer than on the
    # machine itself.
    shown = Demo(demo, out, display, ["--from", "828", "--to", "900", "--paused", "--mute"], "arm64",
                 window_seconds=300)
    shot = shown.screenshot(1, seconds=300)
    shown.stop()
finally:
    if shown and shown.process.poll() is None:
        shown.process.kill()
        shown.process.wait()
    xvfb.terminate()
    xvfb.wait()
differing = differing_pixels(shot, expected)
check(differing == 0, "the arm64 demo's first frame differs from the capture's in %d pixels" % differing)
print("the arm64 package's demo shows the capture's frame at position 828 under qemu-aarch64")
