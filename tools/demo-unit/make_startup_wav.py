#!/usr/bin/env python3
"""Writes the demo unit's start-up chime (two short rising tones), with "alert" the POI alert
(three short beeps), with "sights" the Monaco user POIs' alert (a falling pair of tones):
8-bit mono PCM at 11025 Hz."""
import math
import struct
import sys

RATE = 11025


def tone(freq, seconds, volume=0.5):
    n = int(RATE * seconds)
    for i in range(n):
        fade = min(1.0, i / 200, (n - i) / 400)
        yield 128 + int(127 * volume * fade * math.sin(2 * math.pi * freq * i / RATE))


if len(sys.argv) > 2 and sys.argv[2] == "alert":
    gap = [128] * int(RATE * 0.06)
    samples = bytes((list(tone(1320, 0.08)) + gap) * 3)
elif len(sys.argv) > 2 and sys.argv[2] == "sights":
    samples = bytes(list(tone(990, 0.12)) + list(tone(740, 0.2)))
else:
    samples = bytes(list(tone(660, 0.15)) + list(tone(880, 0.25)))
header = b"RIFF" + struct.pack("<I", 36 + len(samples)) + b"WAVEfmt "
header += struct.pack("<IHHIIHH", 16, 1, 1, RATE, RATE, 1, 8)
header += b"data" + struct.pack("<I", len(samples))
with open(sys.argv[1], "wb") as out:
    out.write(header + samples)
