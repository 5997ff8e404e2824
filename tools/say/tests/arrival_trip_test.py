#!/usr/bin/python3
# The arrival prompts of a three-stop trip (two waypoints and the destination) and of a one-stop
# trip in each of the nine voices, through say.py: each stop on the left, on the right and
# without a side, prepared at 300 m, announced after a left turn ("turn left then ...") and
# reached. Printed as the voice's words, and checked as a driver hears them: every phrase has a
# recording; the preparation and the arrival say an arrival comes; no preparation or "then"
# prompt says a place is reached; nothing said for a waypoint names the destination, nothing
# said for the destination names a waypoint.
# Usage: arrival_trip_test.py KX_SAYPHRASES VOICE_DIR. Skips (77) without the generated voices.
import os
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, ".."))
import arrivalwords  # noqa: E402
import say  # noqa: E402

FILLER = 11025 // 20  # what the voice generator stores for a number it has no words for

TRIPS = [("three stops", [("stop 1", 9), ("stop 2", 9), ("end", 10)]), ("one stop", [("end", 8)])]
SIDES = [(-1, "left"), (1, "right"), (0, "no side")]


def prompts(style, side):
    """The prompts of one stop: (what, kx_sayphrases arguments)."""
    return [
        ("prepare", ["prepare", 300, 0, side, style, 0, -1, 0]),
        ("then", ["now", 3, -1, 0, 0, 1, -1, side, style, 0]),
        ("now", ["now", -1, side, style, 0, 1000, -1, 0, -1, 0]),
    ]


def check(tool, voices, language):
    voice = say.voice_file(voices, language)
    faults = []
    cases = [(trip, side, side_name, stop, style, what, args)
             for trip, stops in TRIPS for side, side_name in SIDES for stop, style in stops
             for what, args in prompts(style, side)]
    spoken = say.phrase_numbers_of(tool, [(language, c[-1]) for c in cases])
    for (trip, side, side_name, stop, style, what, args), numbers in zip(cases, spoken):
        said = say.words(language, numbers)
        text = " ".join(w or "#%d" % n for n, w in zip(numbers, said))
        where = "%s, %s (%s), %s: %s" % (trip, stop, side_name, what, text)
        print("  " + where)
        if not numbers or None in said:
            faults.append("unrecorded phrase or nothing said: " + where)
        quiet = [n for n in numbers if len(say.samples(voice, [n])) <= FILLER]
        if quiet:
            faults.append("no recording for %s: %s" % (quiet, where))
        claims = arrivalwords.claims(language, text)
        if what != "then" and "arrival" not in claims:
            faults.append("no arrival said: " + where)
        if what != "now" and "reached" in claims:
            faults.append("reached before the place: " + where)
        if style == 9 and "destination" in claims:
            faults.append("the destination named at a waypoint: " + where)
        if style != 9 and "waypoint" in claims:
            faults.append("a waypoint named at the destination: " + where)
    return faults


def main():
    tool, voices = sys.argv[1], sys.argv[2]
    missing = [say.VOICES[k][0] for k in say.VOICES if not os.path.exists(say.voice_file(voices, k))]
    if missing:
        print("no generated voices %s in %s (espeak-ng): skipped" % (missing, voices))
        return 77
    faults = []
    for language in sorted(say.VOICES):
        print("%s (%d)" % (say.VOICES[language][2], language))
        faults += ["%s: %s" % (say.VOICES[language][0], f) for f in check(tool, voices, language)]
    for f in faults:
        print("FAIL: " + f)
    print("arrival prompts of %d voices: %d faults" % (len(say.VOICES), len(faults)))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
