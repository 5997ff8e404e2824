#!/usr/bin/python3
# The British English number words 1..19999 as the firmware queues them, turned into words
# through voicegen's table, against Debian's python3-num2words (spaces, hyphens and commas
# normalised). Usage: numbers_test.py NUMBERPHRASES-PROGRAM
import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from num2words import num2words  # noqa: E402
from phrases import VOICES  # noqa: E402

WORDS = VOICES[1][3]


def normal(text):
    return " ".join(re.sub(r"[-,]", " ", text).split())


def main(program):
    out = subprocess.run([program], check=True, capture_output=True, text=True).stdout
    faults = 0
    lines = out.splitlines()
    assert len(lines) == 19999, len(lines)
    for line in lines:
        n, phrases = line.split(":")
        ours = normal(" ".join(WORDS[int(p)] for p in phrases.split()))
        theirs = normal(num2words(int(n), lang="en"))
        if ours != theirs:
            faults += 1
            if faults <= 10:
                print(f"{n}: ours '{ours}', num2words '{theirs}'")
    print(f"{len(lines)} numbers compared, {faults} differ")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
