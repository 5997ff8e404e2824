#!/usr/bin/python3
# Prints the phrase numbers and words of one prompt and writes it as a WAV from the language's
# generated voice: say.py [--voices DIR] [--wav FILE] LANG now|prepare|far|uturn ARGS
# (arguments as kx_sayphrases takes them; LANG is the unit's language index). Other scripts
# import it for the same three steps: phrase numbers, words, samples.
import argparse
import os
import struct
import subprocess
import sys
import wave

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "voicegen"))
from phrases import VOICES  # noqa: E402

root = os.path.normpath(os.path.join(here, "..", ".."))
# The folders the two commands of the top README build into, then the developers' usual one.
BUILDS = ["build/test-plain", "build/run", "build/plain"]
TOOL = "tools/say/kx_sayphrases"
VOICES_DIR = "demo-unit/a/korvex/sound"


def phrase_numbers(tool, language, prompt):
    """The phrase numbers kx_sayphrases queues for PROMPT (a list of its arguments)."""
    out = subprocess.run([tool, str(language)] + [str(a) for a in prompt], check=True, capture_output=True,
                         text=True).stdout
    return [int(n) for n in out.split()]


def phrase_numbers_of(tool, prompts):
    """The phrase numbers of each (LANGUAGE, PROMPT) in PROMPTS, from one run of kx_sayphrases."""
    lines = "".join(" ".join(str(a) for a in [language] + list(prompt)) + "\n" for language, prompt in prompts)
    out = subprocess.run([tool, "-"], input=lines, check=True, capture_output=True, text=True).stdout
    said = out.split("\n")[:-1]
    if len(said) != len(prompts):
        raise RuntimeError("kx_sayphrases answered %d of %d prompts" % (len(said), len(prompts)))
    return [[int(n) for n in line.split()] for line in said]


def words(language, numbers):
    """The recorded words of each number, as the voice generator speaks them; None where it has none."""
    table = VOICES[language][3]
    return [table.get(n) for n in numbers]


def voice_file(voices, language):
    return os.path.join(voices, VOICES[language][0])


def samples(voice_path, numbers):
    with open(voice_path, "rb") as f:
        data = f.read()
    count = struct.unpack_from("<H", data, 34)[0]
    ends = struct.unpack_from("<%dI" % count, data, 48)
    base = 48 + 4 * count
    out = bytearray()
    for n in numbers:
        if 0 <= n < count:
            out += data[base + (ends[n - 1] if n else 0):base + ends[n]]
    return bytes(out)


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--build", help="build folder (default: the first of %s that has the tool)" % ", ".join(BUILDS))
    p.add_argument("--voices", help="voice folder (default: the build's demo unit)")
    p.add_argument("--wav", default="say.wav")
    p.add_argument("--tool", help="kx_sayphrases (default: the build's)")
    p.add_argument("language", type=int)
    p.add_argument("prompt", nargs=argparse.REMAINDER)
    a = p.parse_args()
    build = a.build or next((b for b in BUILDS if os.path.exists(os.path.join(root, b, TOOL))), None)
    if build is None and (a.tool is None or a.voices is None):
        sys.exit("say.py: no kx_sayphrases in %s: build it (./test.sh does) or give --build" % ", ".join(BUILDS))
    a.tool = a.tool or os.path.join(root, build, TOOL)
    a.voices = a.voices or os.path.join(root, build, VOICES_DIR)
    numbers = phrase_numbers(a.tool, a.language, a.prompt)
    if a.language not in VOICES:
        print(" ".join(map(str, numbers)), "(no word table for this language)")
        return 0
    print(" ".join(f"{n}:{w or '?'}" for n, w in zip(numbers, words(a.language, numbers))))
    with wave.open(a.wav, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(1)
        w.setframerate(11025)
        w.writeframes(samples(voice_file(a.voices, a.language), numbers))
    print("wrote", a.wav)
    return 0


if __name__ == "__main__":
    sys.exit(main())
