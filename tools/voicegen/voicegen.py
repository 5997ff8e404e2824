#!/usr/bin/python3
# Writes the unit's voice files: each phrase of phrases.py spoken by espeak-ng, turned into
# 8-bit unsigned mono PCM at 11025 Hz and stored as a version-5 voice file (header, sample end
# offsets, samples). Usage: voicegen.py OUTDIR [LANGUAGE ...]
import io
import os
import struct
import subprocess
import sys
import wave

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from phrases import VOICES  # noqa: E402

RATE = 11025
MAX_SAMPLES = 119
SILENCE = 128
GAP = b"\x80" * (RATE // 20)  # 50 ms for a number no builder uses
HEADER = struct.Struct("<HH30sH12x")  # 48 bytes
assert HEADER.size == 48


def speak(voice, text):
    wav = subprocess.run(["espeak-ng", "-v", voice, "-s", "175", "--stdout", text],
                         check=True, capture_output=True).stdout
    with wave.open(io.BytesIO(wav)) as w:
        assert w.getsampwidth() == 2 and w.getnchannels() == 1
        rate = w.getframerate()
        frames = w.readframes(w.getnframes())
    pcm = struct.unpack("<%dh" % (len(frames) // 2), frames)
    step = rate / RATE
    out = bytearray()
    i = 0.0
    while int(i) < len(pcm):
        out.append(max(0, min(255, (pcm[int(i)] >> 8) + SILENCE)))
        i += step
    return trim(bytes(out))


def trim(pcm, threshold=3, keep=RATE // 50):
    loud = [k for k, s in enumerate(pcm) if abs(s - SILENCE) > threshold]
    if not loud:
        return pcm
    return pcm[max(0, loud[0] - keep):loud[-1] + keep]


def voice_file(language, name, samples):
    count = len(samples)
    assert count <= MAX_SAMPLES
    data = bytearray(HEADER.pack(5, language, name.encode("latin-1")[:29], count))
    end = 0
    for s in samples:
        end += len(s)
        data += struct.pack("<I", end)
    for s in samples:
        data += s
    return bytes(data)


def generate(language, outdir):
    file_name, voice, name, phrases = VOICES[language]
    count = max(phrases) + 1
    samples = [speak(voice, phrases[n]) if n in phrases else GAP for n in range(count)]
    path = os.path.join(outdir, file_name)
    with open(path + ".tmp", "wb") as f:
        f.write(voice_file(language, name, samples))
    os.replace(path + ".tmp", path)
    return path


def main(argv):
    outdir = argv[1]
    os.makedirs(outdir, exist_ok=True)
    languages = [int(a) for a in argv[2:]] or sorted(VOICES)
    for language in languages:
        print(generate(language, outdir))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
