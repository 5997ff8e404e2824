# Our own wording of every phrase number the firmware's phrase builders queue, per voice
# language (index as the unit's LanguageIndex). Fixing a word is a one-line change here.

# British and American English share their phrase numbers.
_ENGLISH = {
    **{k: w for k, w in enumerate(
        ["one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "ten",
         "eleven", "twelve", "thirteen", "fourteen", "fifteen", "sixteen", "seventeen",
         "eighteen", "nineteen", "twenty", "thirty", "forty", "fifty", "sixty", "seventy",
         "eighty", "ninety"])},
    27: "hundred", 28: "thousand", 29: "point", 30: "kilometre", 31: "kilometres",
    33: "metres", 34: "mile", 35: "miles", 37: "feet", 38: "and",
    39: "turn right", 40: "bear right", 41: "turn sharp right",
    42: "turn left", 43: "bear left", 44: "turn sharp left",
    45: "take the exit on the left", 46: "take the exit on the right",
    47: "take the first exit", 48: "take the second exit", 49: "take the third exit",
    50: "take the fourth exit", 51: "take the fifth exit", 52: "take the sixth exit",
    53: "take the seventh exit", 54: "take the eighth exit",
    55: "at the roundabout", 56: "keep right", 57: "keep left",
    59: "then", 60: "then the roundabout", 61: "then you reach your destination",
    62: "onto the motorway", 63: "you have reached your destination", 64: "make a U-turn when possible",
    66: "continue", 67: "in", 68: "take the ferry", 69: "toll road ahead", 70: "enter the tunnel",
    71: "cross the bridge", 72: "unsealed road ahead", 73: "private road ahead",
    74: "on the left", 75: "on the right", 77: "straight on",
    78: "your waypoint is near", 79: "your destination is near",
}

_US = {**_ENGLISH, 30: "kilometer", 31: "kilometers", 33: "meters", 62: "onto the freeway",
       77: "straight ahead"}

# language index: (file name, espeak-ng voice, voice name in the file, phrases)
VOICES = {
    0: ("USFEM.DAT", "en-us", "US English", _US),
    1: ("UKFEM.DAT", "en-gb", "UK English", _ENGLISH),
}
