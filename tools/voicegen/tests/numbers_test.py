#!/usr/bin/python3
# A language's number words (1..19999 and a spread up to 999999) as the firmware queues them, turned into words through
# voicegen's table, against Debian's python3-num2words (case, spaces, hyphens, commas and
# accents normalised; compound words compared joined). Usage: numbers_test.py PROGRAM [LANGUAGE]
import os
import re
import subprocess
import sys
import unicodedata

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from num2words import num2words  # noqa: E402
from phrases import VOICES  # noqa: E402

# Debian's num2words 0.5.10 names Danish "dk" and has no Swedish.
LANG = {0: "en", 1: "en", 2: "nl", 3: "fr", 4: "de", 5: "it", 6: "es", 7: "dk"}

# Known differences, each with its reason: the number is accepted when the test holds (on
# the normal forms: words joined, accents dropped).
def _fr(n, ours, theirs):
    # One recording each for "cent" and "quatre-vingt": a final plural s is not spoken; the
    # thousands count is always said ("un mille").
    ours = re.sub(r"^unmille", "mille", ours)
    return ours == re.sub(r"(cent|vingt)s$", r"\1", theirs)


def _it(n, ours, theirs):
    # One alone is only ever said before "chilometro": "un".
    if n == 1:
        return ours == "un"
    # "cento" and "ottanta" are two recordings said in a row (no elision of the o); num2words
    # says "ventiuno" where the voice has "ventuno".
    # and its "dicotto" for eighteen after a hundred is a slip of its elision.
    theirs = theirs.replace("tiuno", "tuno").replace("tiotto", "totto").replace("dicotto", "diciotto")
    return ours.replace("centoo", "cento") == theirs


def _dk(n, ours, theirs):
    # num2words' Danish: "et" for a final one (the voice says "en", as in "en kilometer"),
    # "tusinde" before a rest, and "treds" for sixty in compounds; the voice: "tusind", "tres".
    theirs = re.sub(r"et$", "en", theirs)
    if n >= 100000:
        # From a hundred thousand num2words mostly drops the "og" after "tusind" that it says
        # below (the voice keeps one rule) and says "et tusind" where the voice has its one "en".
        theirs = re.sub(r"tusinde(?=og)", "tusind", theirs.replace("ettusind", "entusind"))
        theirs = re.sub(r"(?<!halv)treds", "tres", theirs)
        return theirs in (ours, ours.replace("tusindog", "tusind"))
    theirs = theirs.replace("tusinde", "tusind")
    return ours == re.sub(r"(?<!halv)treds", "tres", theirs)


KNOWN = {
    # Eleven to nineteen hundred are said as hundreds ("elfhonderd"), as Dutch speakers do.
    2: [lambda n, ours, theirs: 1100 <= n <= 1999 and re.match(
        r"(elf|twaalf|dertien|veertien|vijftien|zestien|zeventien|achttien|negentien)honderd", ours)],
    3: [_fr],
    # One recording "ein" serves "einundzwanzig", "ein tausend", a final one ("hunderteins")
    # and one alone ("ein Kilometer").
    4: [lambda n, ours, theirs: ours + "s" == theirs,
        # num2words says "hunderteinstausend"; the thousands count takes "ein".
        lambda n, ours, theirs: ours == theirs.replace("einstausend", "eintausend")],
    5: [_it],
    7: [_dk],
}


def normal(text):
    text = unicodedata.normalize("NFKD", text.lower())
    text = "".join(c for c in text if not unicodedata.combining(c))
    return re.sub(r"[-, ]", "", text)


def main(program, language):
    if language not in LANG:
        print(f"language {language}: num2words has no words to compare")
        return 0
    words = VOICES[language][3]
    out = subprocess.run([program, str(language)], check=True, capture_output=True, text=True).stdout
    faults = 0
    lines = out.splitlines()
    assert len(lines) > 19999 and lines[19998].startswith("19999:") and lines[-1].startswith("999999:"), len(lines)
    for line in lines:
        n, phrases = line.split(":")
        ours = normal(" ".join(words[int(p)] for p in phrases.split()))
        theirs = normal(num2words(int(n), lang=LANG[language]))
        if ours != theirs and not any(known(int(n), ours, theirs) for known in KNOWN.get(language, [])):
            faults += 1
            if faults <= 10:
                print(f"{n}: ours '{ours}', num2words '{theirs}'")
    print(f"language {language}: {len(lines)} numbers compared, {faults} differ")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], int(sys.argv[2]) if len(sys.argv) > 2 else 1))
