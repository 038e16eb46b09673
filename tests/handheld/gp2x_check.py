#!/usr/bin/env python3
"""The handheld program under qemu-arm, with its devices replaced by files in a folder.

  gp2x_check.py static GPE             the static checks of the ELF and its disassembly
  gp2x_check.py step TEST_GPE CAPTURE SECONDS
                                       frames at 20 ms steps against the capture's PNGs (through
                                       the 565 table) and the sound against its audio.wav
  gp2x_check.py live TEST_GPE          a live run paced by the sound read from a pipe, the
                                       buttons through the register file, and a run without sound
"""
import os
import re
import struct
import subprocess
import sys
import tempfile
import threading
import time
import zlib

OBJDUMP = os.environ.get("GP2X_OBJDUMP", "arm-linux-gnueabi-objdump")
READELF = os.environ.get("GP2X_READELF", "arm-linux-gnueabi-readelf")
QEMU = os.environ.get("GP2X_QEMU", "qemu-arm")

failures = []


def check(ok, what):
    print(("ok   " if ok else "FAIL ") + what, flush=True)
    if not ok:
        failures.append(what)


# --- static checks -----------------------------------------------------------------------------

# Mnemonics of instructions the ARMv4T does not have (ARMv5 and later), as objdump prints them.
V5_MNEMONICS = re.compile(
    r"^(clz|blx|ldrd|strd|pld|pli|qadd|qsub|qdadd|qdsub|smla[bt][bt]|smlaw[bt]|smul[bt][bt]|smulw[bt]|"
    r"smlal[bt][bt]|bkpt|ldrex\w*|strex\w*|clrex|dmb|dsb|isb|sev|wfe|wfi|yield|movw|movt|rev\w*|"
    r"[su]xt\w*|uadd\w*|sadd\w*|usub\w*|ssub\w*|sel|usat\w*|ssat\w*|bfi|bfc|[su]bfx|rbit|mls|"
    r"[su]div|cps\w*|srs\w*|rfe\w*|setend|mcrr2?|mrrc2?|cdp2|ldc2\w*|stc2\w*|mcr2|mrc2|"
    r"pkh\w*|smmul\w*|smmla\w*|smmls\w*|smlad\w*|smlsd\w*|smuad\w*|smusd\w*|smlald\w*|smlsld\w*|"
    r"umaal|usad\w*|shadd\w*|uhadd\w*|shsub\w*|uhsub\w*|qasx|qsax|[su]h?asx|[su]h?sax|"
    r"vldr|vstr|vmov|vadd|vmul|vpush|vpop|fldd|fstd|fmdrr|fmrrd)$")


def static_checks(gpe):
    header = subprocess.run([READELF, "-h", "-l", gpe], capture_output=True, text=True, check=True).stdout
    check("EXEC (Executable file)" in header, "a static executable (ELF type EXEC)")
    check("INTERP" not in header and "Requesting program interpreter" not in header, "no program interpreter")
    check("DYNAMIC" not in header, "no dynamic section")
    dis = subprocess.run([OBJDUMP, "-d", "--no-show-raw-insn", gpe], capture_output=True, text=True,
                         check=True).stdout
    lines = [l for l in dis.splitlines() if re.match(r"^\s+[0-9a-f]+:\t", l)]
    check(len(lines) > 10000, f"the disassembly holds the whole program ({len(lines)} instructions)")
    calls = [l for l in lines if re.search(r"\t(svc|swi)\w*\s", l)]
    bad_calls = [l for l in calls if not re.search(r"0x009000[0-9a-f]{2}$", l.strip())]
    check(len(calls) > 0 and not bad_calls,
          f"every system call is old-ABI swi 0x900000+N ({len(calls)} calls){': ' + bad_calls[0] if bad_calls else ''}")
    v5 = []
    for l in lines:
        parts = l.split("\t")
        mnemonic = parts[1].split()[0] if len(parts) > 1 and parts[1].split() else ""
        base = re.sub(r"(eq|ne|cs|cc|hs|lo|mi|pl|vs|vc|hi|ls|ge|lt|gt|le|al)?(\.w|\.n)?$", "", mnemonic)
        if V5_MNEMONICS.match(mnemonic) or V5_MNEMONICS.match(base):
            v5.append(l.strip())
    check(not v5, "no instruction the ARMv4T lacks" + (f": {len(v5)}, first {v5[0]}" if v5 else ""))
    flags = subprocess.run([READELF, "-A", gpe], capture_output=True, text=True).stdout
    check("Tag_CPU_arch: v4T" in flags, "built for the ARMv4T (attribute Tag_CPU_arch)")


# --- the emulated runs -------------------------------------------------------------------------

def device_folder(dsp="file"):
    folder = tempfile.mkdtemp(prefix="gp2x-")
    with open(os.path.join(folder, "fb0"), "wb") as f:
        f.write(bytes(320 * 240 * 2))
    regs = bytearray(65536)
    for r in (0x1184, 0x1186, 0x1198):  # the buttons' pins read 1 while released
        regs[r:r + 2] = b"\xff\xff"
    with open(os.path.join(folder, "mem"), "wb") as f:
        f.write(regs)
    if dsp == "file":
        open(os.path.join(folder, "dsp"), "wb").close()
    elif dsp == "pipe":
        os.mkfifo(os.path.join(folder, "dsp"))
    return folder


def capture_rgb_frames(capture, count):
    """The capture's first `count` frames as 320x240 RGB, decoded by ffmpeg in one pass."""
    out = subprocess.run(["ffmpeg", "-v", "error", "-i", os.path.join(capture, "frame_%05d.png"), "-frames:v",
                          str(count), "-f", "rawvideo", "-pix_fmt", "rgb24", "-"], capture_output=True, check=True).stdout
    size = 320 * 240 * 3
    return [out[i:i + size] for i in range(0, len(out) - size + 1, size)]


# Each channel's part of the 565 pixel (rrrrrggg gggbbbbb, stored low byte first), as byte tables.
HIGH_R = bytes((v >> 3) << 3 for v in range(256))
HIGH_G = bytes((v >> 2) >> 3 for v in range(256))
LOW_G = bytes(((v >> 2) & 7) << 5 for v in range(256))
LOW_B = bytes(v >> 3 for v in range(256))


def rgb565_crc(rgb):
    """The CRC-32 of the screen the handheld shows for a 320x240 RGB picture (565, low byte first)."""
    r, g, b = rgb[0::3], rgb[1::3], rgb[2::3]
    n = len(r)
    high = (int.from_bytes(r.translate(HIGH_R), "big") | int.from_bytes(g.translate(HIGH_G), "big")).to_bytes(n, "big")
    low = (int.from_bytes(g.translate(LOW_G), "big") | int.from_bytes(b.translate(LOW_B), "big")).to_bytes(n, "big")
    px = bytearray(2 * n)
    px[0::2] = low
    px[1::2] = high
    return zlib.crc32(px)


def wav_samples(path):
    data = open(path, "rb").read()
    at = 12
    while at < len(data):
        kind, n = struct.unpack("<4sI", data[at:at + 8])
        if kind == b"data":
            return data[at + 8:at + 8 + n]
        at += 8 + n
    return b""


def step_run(gpe, capture, seconds):
    frames = seconds * 50
    folder = device_folder()
    start = time.monotonic()
    out = subprocess.run([QEMU, gpe, "--devices", folder, "--step", str(frames)], capture_output=True, text=True,
                         timeout=1200)
    took = time.monotonic() - start
    check(out.returncode == 0, f"the stepping run ends with status 0 ({out.returncode}) in {took:.0f} s")
    shown = [tuple(int(v) for v in l.split()) for l in out.stdout.splitlines()]
    check(len(shown) == frames, f"{frames} frames shown ({len(shown)})")
    tsv = [l.split("\t") for l in open(os.path.join(capture, "frames.tsv")).read().splitlines()
           if l and l[0].isdigit()]
    expected = capture_rgb_frames(capture, frames)
    check(len(expected) == frames, f"the capture has {frames} frames ({len(expected)})")
    differing = []
    for k, (ms, crc) in enumerate(shown[:frames]):
        if k >= len(tsv) or int(tsv[k][1]) != ms:
            differing.append(f"frame {k}: time {ms} ms, the capture's {tsv[k][1] if k < len(tsv) else '-'}")
        elif k >= len(expected) or rgb565_crc(expected[k]) != crc:
            differing.append(f"frame {k} ({ms} ms)")
    distinct = len(set(crc for _, crc in shown))
    check(not differing, f"every frame equals the capture's through the 565 table"
          + (f": {len(differing)} differ, first {differing[0]}" if differing else f" ({distinct} distinct)"))
    played = open(os.path.join(folder, "dsp"), "rb").read()
    wav = wav_samples(os.path.join(capture, "audio.wav"))
    n = min(len(played), len(wav))
    need = frames * 882 * 2
    check(n >= need, f"the sound covers the frames ({len(played) // 2} samples written, {need // 2} needed)")
    same = played[:n] == wav[:n]
    first = next((i for i in range(0, n, 2) if played[i:i + 2] != wav[i:i + 2]), -1) if not same else -1
    check(same, f"the sound written equals audio.wav over {n // 2} samples"
          + (f" (first difference at sample {first // 2})" if not same else ""))


def press_all(folder, presses):
    """Holds each button (register, bit) for half a second, one after the other."""
    for reg, bit in presses:
        set_register(folder, reg, register(folder, reg) & ~bit & 0xFFFF)
        time.sleep(0.5)
        set_register(folder, reg, register(folder, reg) | bit)
        time.sleep(0.5)


def run_live(gpe, folder, seconds_of_sound, presses=()):
    """Starts the program; reads the pipe at 44100 samples a second (if there is one) for the given
    seconds, then presses the buttons (register, bit); returns its status, the frames' times, the
    milliseconds of sound read, the clock register before the presses and the error output."""
    proc = subprocess.Popen([QEMU, gpe, "--devices", folder], stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    lines = []
    reader = threading.Thread(target=lambda: lines.extend(proc.stdout.read().decode().splitlines()))
    reader.start()
    read = 0
    started = time.monotonic()
    dsp = os.path.join(folder, "dsp")
    if os.path.exists(dsp):
        with open(dsp, "rb") as pipe:
            while time.monotonic() - started < seconds_of_sound:
                due = int((time.monotonic() - started) * 44100) * 2
                if due > read:
                    read += len(pipe.read(min(due - read, 65536)))
                time.sleep(0.01)
            heard_ms = read / 88.2
            clock_before = register(folder, 0x910)
            # Keep reading so that the program never blocks while it ends.
            threading.Thread(target=press_all, args=(folder, presses)).start()
            while proc.poll() is None and time.monotonic() - started < seconds_of_sound + 60:
                pipe.read(4096)
    else:
        time.sleep(seconds_of_sound)
        heard_ms = seconds_of_sound * 1000
        clock_before = register(folder, 0x910)
        press_all(folder, presses)
    try:
        proc.wait(timeout=60)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()
    reader.join()
    times = [int(l.split()[0]) for l in lines if l.strip()]
    return proc.returncode, times, heard_ms, clock_before, proc.stderr.read().decode()


def register(folder, offset):
    with open(os.path.join(folder, "mem"), "rb") as f:
        f.seek(offset)
        return struct.unpack("<H", f.read(2))[0]


def set_register(folder, offset, value):
    with open(os.path.join(folder, "mem"), "r+b") as f:
        f.seek(offset)
        f.write(struct.pack("<H", value))


def clock_value(mhz):
    """The PLL setting for a clock: high byte m - 8, low byte 8, m = mhz x 3000000 / 7372800."""
    return ((mhz * 3000000 // 7372800 - 8) << 8 | 8) & 0xFFFF


def live_runs(gpe):
    # With sound read at its pace from a pipe; then the right shoulder (clock up), then B (quit).
    folder = device_folder("pipe")
    rc, times, heard_ms, clock, err = run_live(gpe, folder, 8, presses=[(0x1184, 1 << 13)])
    check(rc == 0, f"the live run quits on B and ends with status 0 ({rc}) {err.strip()}")
    check(len(times) > 20, f"frames shown ({len(times)})")
    if times:
        last = times[-1]
        # The frames drawn are for the sound heard: the last within a few frames of what the test
        # read, less the pipe's store (at most 0.75 s) and the session's lead.
        check(heard_ms - 1500 <= last <= heard_ms + 200,
              f"the frames follow the sound read: last frame at {last} ms, {heard_ms:.0f} ms read")
        check(all(b >= a for a, b in zip(times, times[1:])), "frame times never go back")
    check(clock == clock_value(230), f"the clock register holds 230 MHz's setting (0x{clock:04x})")

    # Without a sound device: plays on silently on the system's clock; the shoulder L lowers the
    # clock, written into the register block, then Y quits.
    folder = device_folder(None)
    rc, times, _, clock, err = run_live(gpe, folder, 4, presses=[(0x1184, 1 << 10), (0x1184, 1 << 15)])
    check(rc == 0, f"without a sound device Y ends it with status 0 ({rc})")
    check("no sound device" in err, "without a sound device it says so")
    check(len(times) > 5 and 3000 <= times[-1] <= 9000, f"and plays on silently on the system's clock "
          f"({len(times)} frames, the last at {times[-1] if times else '-'} ms after 4 s and the presses)")
    after = register(folder, 0x910)
    check(clock == clock_value(230) and after == clock_value(220),
          f"L lowers the CPU clock by 10 MHz: register 0x{clock:04x} to 0x{after:04x}")


def main():
    if sys.argv[1] == "static":
        static_checks(sys.argv[2])
    elif sys.argv[1] == "step":
        step_run(sys.argv[2], sys.argv[3], int(sys.argv[4]))
    elif sys.argv[1] == "live":
        live_runs(sys.argv[2])
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
