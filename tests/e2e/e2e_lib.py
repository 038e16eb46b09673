"""Helpers of the end-to-end tests: running the programs, reading their WAV, PNG and PPM output."""
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import zlib

SKIP = 77  # ctest's SKIP_RETURN_CODE for these tests

# The scene windows of the timeline, as first and last position.
SCENE_WINDOWS = [
    ("texture band", 0, 231),
    ("still image", 232, 299),
    ("lookup map", 300, 699),
    ("panorama", 700, 1099),
    ("shape trails", 1100, 1299),
    ("two layers", 1300, 1799),
    ("gallery", 1800, 1999),
    ("glow", 2000, 2199),
    ("image sequence", 2200, 2399),
    ("film loop", 2400, 2799),
    ("closing band", 2800, 2999),
]


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def skip(message):
    print("SKIP: " + message)
    sys.exit(SKIP)


def check(condition, message):
    if not condition:
        fail(message)


def workdir(name):
    """A fresh directory for one test, removed at exit unless MORLAVEX_KEEP_E2E is set."""
    path = tempfile.mkdtemp(prefix="morlavex-" + name + "-")
    if not os.environ.get("MORLAVEX_KEEP_E2E"):
        import atexit
        atexit.register(shutil.rmtree, path, True)
    return path


def run(args, timeout=600, env=None, **kwargs):
    return subprocess.run(args, stdin=subprocess.DEVNULL, capture_output=True, text=True,
                          timeout=timeout, env=env, **kwargs)


def read_tsv(path):
    rows = []
    with open(path) as f:
        for line in f:
            fields = line.rstrip("\n").split("\t")
            check(len(fields) == 3, "frames.tsv line is not three fields: %r" % line)
            rows.append(tuple(int(x) for x in fields))
    return rows


def read_wav(path):
    """(rate, channels, bits, samples as a list of ints) of a PCM WAV file."""
    with open(path, "rb") as f:
        data = f.read()
    check(data[0:4] == b"RIFF" and data[8:12] == b"WAVE", path + " is not a WAV file")
    pos = 12
    fmt = None
    while pos + 8 <= len(data):
        chunk, size = data[pos:pos + 4], struct.unpack_from("<I", data, pos + 4)[0]
        body = data[pos + 8:pos + 8 + size]
        if chunk == b"fmt ":
            fmt = struct.unpack_from("<HHIIHH", body)
        elif chunk == b"data":
            check(fmt is not None and fmt[0] == 1 and fmt[5] == 16, path + " is not 16-bit PCM")
            count = len(body) // 2
            return fmt[2], fmt[1], fmt[5], list(struct.unpack("<%dh" % count, body[:count * 2]))
        pos += 8 + size + (size & 1)
    fail(path + " has no data chunk")


def read_png(path):
    """(width, height, colour type, bit depth, palette bytes, rows of raw bytes) of a PNG."""
    with open(path, "rb") as f:
        data = f.read()
    check(data[:8] == b"\x89PNG\r\n\x1a\n", path + " is not a PNG file")
    pos = 8
    idat = b""
    palette = b""
    header = None
    while pos < len(data):
        size = struct.unpack_from(">I", data, pos)[0]
        kind = data[pos + 4:pos + 8]
        body = data[pos + 8:pos + 8 + size]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"PLTE":
            palette = body
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
        pos += 12 + size
    width, height, depth, colour, _, _, interlace = header
    check(depth == 8 and interlace == 0, path + ": only 8-bit non-interlaced PNGs are read here")
    channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[colour]
    stride = width * channels
    raw = zlib.decompress(idat)
    rows = []
    prev = bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        bpp = channels
        if kind == 1:
            for i in range(bpp, stride):
                line[i] = (line[i] + line[i - bpp]) & 255
        elif kind == 2:
            for i in range(stride):
                line[i] = (line[i] + prev[i]) & 255
        elif kind == 3:
            for i in range(stride):
                left = line[i - bpp] if i >= bpp else 0
                line[i] = (line[i] + ((left + prev[i]) >> 1)) & 255
        elif kind == 4:
            for i in range(stride):
                a = line[i - bpp] if i >= bpp else 0
                b = prev[i]
                c = prev[i - bpp] if i >= bpp else 0
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                pred = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                line[i] = (line[i] + pred) & 255
        rows.append(bytes(line))
        prev = line
    return width, height, colour, depth, palette, rows


def read_ppm(path):
    """(width, height, rows of RGB bytes) of a binary PPM (P6, maxval 255)."""
    with open(path, "rb") as f:
        data = f.read()
    fields = []
    pos = 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b"#":
            pos = data.index(b"\n", pos)
            continue
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[pos:end])
        pos = end
    pos += 1
    check(fields[0] == b"P6" and fields[3] == b"255", path + " is not an 8-bit binary PPM")
    width, height = int(fields[1]), int(fields[2])
    pixels = data[pos:pos + width * height * 3]
    return width, height, [pixels[y * width * 3:(y + 1) * width * 3] for y in range(height)]


def brightness_stats(rows):
    """(share of pixels brighter than 24, brightest channel value) of RGB rows."""
    bright = 0
    total = 0
    top = 0
    for row in rows:
        for i in range(0, len(row), 3):
            v = max(row[i], row[i + 1], row[i + 2])
            top = max(top, v)
            bright += v > 24
            total += 1
    return (bright / total if total else 0.0), top


def start_xvfb(out, size="1280x1024"):
    """Starts Xvfb on a free display with a screen of `size`; returns the process and the display name."""
    # Xvfb picks a free display number and tells it on a pipe.
    read_end, write_end = os.pipe()
    xvfb_log = open(os.path.join(out, "xvfb.log"), "w")
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", size + "x24",
                             "-nolisten", "tcp"], pass_fds=(write_end,), stdout=subprocess.DEVNULL,
                            stderr=xvfb_log)
    os.close(write_end)
    # Xvfb writes the number and then a line end, keeping its end of the pipe open: read up to the
    # line end (closing earlier makes its second write fail, and Xvfb stops).
    answer = b""
    while not answer.endswith(b"\n"):
        chunk = os.read(read_end, 64)
        if not chunk:
            break
        answer += chunk
    os.close(read_end)
    display = ":" + answer.decode().strip()
    time.sleep(0.2)
    if display == ":" or xvfb.poll() is not None:
        fail("Xvfb did not start: " + open(os.path.join(out, "xvfb.log")).read())
    return xvfb, display


def find_window(env, seconds):
    """The id of the window named Morlavex, searched for up to `seconds`."""
    # xdotool stops with an X error when a window vanishes while it searches, as SDL's start-up
    # windows may: search again until the deadline.
    deadline = time.monotonic() + seconds
    error = ""
    while True:
        left = deadline - time.monotonic()
        check(left > 0, "no window named Morlavex appeared " + error)
        try:
            found = subprocess.run(["xdotool", "search", "--sync", "--limit", "1", "--name",
                                    "^Morlavex$"], env=env, capture_output=True, text=True,
                                   timeout=left)
        except subprocess.TimeoutExpired:
            fail("no window named Morlavex appeared within %d s" % seconds)
        if found.returncode == 0 and found.stdout.strip():
            return found.stdout.split()[0]
        error = found.stderr.strip()
        time.sleep(0.2)
