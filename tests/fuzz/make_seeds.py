#!/usr/bin/env python3
"""Writes the small seed modules of the module and modplay fuzz targets into corpus/module.

The shape seeds are hand-written files in corpus/shape_record and corpus/cgm. Run from anywhere;
the files are committed, so this is only needed to change them.
"""
import math
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "corpus", "module")

# Amiga periods of some notes (C-2 = 428 and the octaves around it).
PERIODS = [856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453,
           428, 404, 381, 360, 339, 320, 302, 285, 269, 254, 240, 226,
           214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113]


def cell(sample=0, period=0, effect=0, param=0):
    return bytes([(sample & 0xF0) | ((period >> 8) & 0x0F), period & 0xFF,
                  ((sample & 0x0F) << 4) | (effect & 0x0F), param & 0xFF])


def module(tag, channels, patterns, samples, orders, restart=0):
    """patterns: list of dicts (row, channel) -> cell bytes; samples: list of
    (data bytes, finetune, volume, loop_start bytes, loop_length bytes) for samples 1..n."""
    head = bytearray(b"fuzz seed".ljust(20, b"\0"))
    for i in range(31):
        if i < len(samples):
            data, finetune, volume, loop_start, loop_length = samples[i]
            head += b"s%02d" % (i + 1) + b"\0" * 19
            head += struct.pack(">HBBHH", len(data) // 2, finetune, volume, loop_start // 2, loop_length // 2)
        else:
            head += b"\0" * 30
    head += bytes([len(orders), restart])
    head += bytes(orders) + b"\0" * (128 - len(orders))
    head += tag
    assert len(head) == 1084
    body = bytearray()
    for p in range(max(orders) + 1):
        cells = patterns[p] if p < len(patterns) else {}
        for row in range(64):
            for ch in range(channels):
                body += cells.get((row, ch), cell())
    for data, *_ in samples:
        body += data
    return bytes(head + body)


def wave(length, shape):
    out = bytearray()
    for i in range(length):
        if shape == "sine":
            v = int(100 * math.sin(2 * math.pi * i / 32))
        elif shape == "saw":
            v = (i * 8) % 256 - 128
        else:
            v = 90 if (i // 16) % 2 else -90
        out.append(v & 0xFF)
    return bytes(out)


def write(name, data):
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(data)


def main():
    os.makedirs(OUT, exist_ok=True)
    samples = [
        (wave(64, "sine"), 0, 64, 0, 64),      # looped over all of it
        (wave(128, "saw"), 0x0F, 80, 32, 64),  # finetune -1, volume above 64, loop inside
        (wave(96, "square"), 3, 40, 0, 0),     # not looped
        (wave(32, "sine"), 0, 64, 16, 2),      # loop of 2 bytes: not looped
    ]

    # Every effect once, with notes on all four channels and a jump back at the end.
    pat0, pat1 = {}, {}
    effects = [(0, 0x37), (1, 0x04), (2, 0x04), (3, 0x08), (4, 0x46), (5, 0x21), (6, 0x12),
               (7, 0x44), (8, 0x80), (9, 0x01), (0xA, 0x0F), (0xA, 0x20), (0xC, 0x30),
               (0xE, 0x12), (0xE, 0x22), (0xE, 0x31), (0xE, 0x41), (0xE, 0x55), (0xE, 0x71),
               (0xE, 0x87), (0xE, 0x93), (0xE, 0xA2), (0xE, 0xB2), (0xE, 0xC2), (0xE, 0xD2),
               (0xF, 3), (0xF, 6), (0xE, 0x60), (0xE, 0x62), (0xE, 0xE1)]
    for row, (e, p) in enumerate(effects):
        ch = row % 4
        pat0[(row, ch)] = cell(1 + row % 4, PERIODS[(row * 5) % len(PERIODS)], e, p)
        pat0[(row, (ch + 2) % 4)] = cell(0, PERIODS[(row * 7) % len(PERIODS)], 0, 0)
    pat0[(40, 1)] = cell(2, 214, 0xD, 0x10)  # break into row 10 of the next order
    for row in range(0, 64, 4):
        pat1[(row, row // 4 % 4)] = cell(1 + row // 4 % 4, PERIODS[row % len(PERIODS)], 0, 0)
    pat1[(63, 0)] = cell(0, 0, 0xB, 0)  # back to order 0
    write("effects-4ch.mod", module(b"M.K.", 4, [pat0, pat1], samples, [0, 1, 0]))

    # Eight and two channels, with the last sample's loop running to the end of the image.
    pat = {(r, c): cell(1 + c % 3, PERIODS[(r + 3 * c) % len(PERIODS)], 0, 0) for r in range(0, 64, 8) for c in range(8)}
    tail = [samples[0], samples[2], (wave(64, "saw"), 0, 64, 32, 32)]
    write("eight-channels.mod", module(b"8CHN", 8, [pat], tail, [0]))
    write("flt8.mod", module(b"FLT8", 8, [pat], tail, [0]))
    pat2 = {(r, c): cell(1, PERIODS[r % len(PERIODS)], 4, 0x88) for r in range(0, 64, 2) for c in range(2)}
    write("two-channels.mod", module(b"2CHN", 2, [pat2], samples[:1], [0], restart=200))

    # The widest layout: 32 channels, every one playing, with effects from all over the table.
    pat32 = {(r, c): cell(1 + c % 4, PERIODS[(r + c) % len(PERIODS)], (c * 3) % 16, (r * 7 + c) % 256)
             for r in range(0, 64, 4) for c in range(32)}
    write("thirty-two-channels.mod", module(b"32CH", 32, [pat32], samples, [0, 0]))

    # Refused images: an unknown tag, and a header cut short.
    write("unknown-tag.mod", module(b"ABCD", 4, [pat1], samples[:1], [0]))
    write("truncated.mod", module(b"M.K.", 4, [pat1], samples[:1], [0])[:1500])


if __name__ == "__main__":
    main()
