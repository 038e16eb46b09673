"""Reading what SDL's disk audio driver wrote: it may have chosen 16-bit or float samples, mono or
stereo, and a float format rounds the mix's 16-bit values on their way back."""
import struct


def f32(v):
    return struct.unpack("<f", struct.pack("<f", v))[0]


def through_float(x):
    """The 16-bit values SDL may give back for x after converting it to float (x / 32768, exact)
    and back: its SSE2 path rounds x / 32768 * 32767 to nearest, its plain C path truncates it
    and maps -1.0 to -32768."""
    product = f32(f32(x / 32768.0) * 32767.0)
    return {x, int(round(product)), -32768 if x == -32768 else int(product)}


ALLOWED = [through_float(x) for x in range(-32768, 32768)]
FORMATS = (("s16", 1), ("s16", 2), ("f32", 1), ("f32", 2))


def same_sample(got, want):
    return got == want or got in ALLOWED[want + 32768]


def decode(data, kind, channels):
    """Mono samples from what the driver wrote; None when the channels disagree."""
    size = 2 if kind == "s16" else 4
    count = len(data) // (size * channels)
    values = struct.unpack("<%d%s" % (count * channels, "h" if kind == "s16" else "f"),
                           data[:count * size * channels])
    if kind == "f32":
        if any(v != v or abs(v) > 1.0 for v in values):
            return None
        # 16-bit to float divides by 32768, which is exact.
        values = [int(v * 32768.0) for v in values]
    if channels == 1:
        return list(values)
    left, right = values[0::2], values[1::2]
    return list(left) if left == right else None


def disk_samples(path):
    """Every decoding of the disk driver's file that keeps its channels equal: [(name, samples)]."""
    with open(path, "rb") as f:
        data = f.read()
    found = []
    for kind, channels in FORMATS:
        samples = decode(data, kind, channels)
        if samples is not None:
            found.append(("%s x%d" % (kind, channels), samples))
    return found
