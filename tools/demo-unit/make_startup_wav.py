#!/usr/bin/env python3
"""Writes the demo unit's start-up chime: 8-bit mono PCM at 11025 Hz, two short rising tones."""
import math
import struct
import sys

RATE = 11025


def tone(freq, seconds, volume=0.5):
    n = int(RATE * seconds)
    for i in range(n):
        fade = min(1.0, i / 200, (n - i) / 400)
        yield 128 + int(127 * volume * fade * math.sin(2 * math.pi * freq * i / RATE))


samples = bytes(list(tone(660, 0.15)) + list(tone(880, 0.25)))
header = b"RIFF" + struct.pack("<I", 36 + len(samples)) + b"WAVEfmt "
header += struct.pack("<IHHIIHH", 16, 1, 1, RATE, RATE, 1, 8)
header += b"data" + struct.pack("<I", len(samples))
with open(sys.argv[1], "wb") as out:
    out.write(header + samples)
