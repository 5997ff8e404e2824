# What a spoken prompt's words claim about a stop, per voice language (the unit's LanguageIndex):
# that an arrival comes, that the place is reached, that it is the trip's destination, or a stop
# on the way. Read from the words as recorded (tools/voicegen/phrases.py), so that a prompt is
# judged as a driver hears it.
import re

KINDS = ("arrival", "reached", "destination", "waypoint")
_CLAIMS = {
    0: (r"\b(arrive|arrived|reached|destination|waypoint)\b", r"\b(reached|arrived|you are (here|there))\b", r"\bdestination\b",
        r"\bwaypoint\b"),
    2: (r"\b(bereikt|komt u aan|aangekomen|(eind)?bestemming|tussenstop)\b",
        r"\b(heeft|hebt|bent)\b.*\b(bereikt|aangekomen)\b|\bis bereikt\b|\bbent er\b", r"\b(eind)?bestemming\b",
        r"\btussen(stop|bestemming)\b"),
    3: (r"\barriv|\b(destination|étape|atteint)\b", r"\b(êtes|est|sommes) arrivée?s?\b|\b(avez|a) atteint\b",
        r"\bdestination\b", r"\bétape\b"),
    4: (r"\b(erreichen|erreicht|kommen Sie an|angekommen|Ziel|Zwischen(ziel|stopp))\b", r"\berreicht\b|\bangekommen\b|\bsind (da|am Ziel)\b",
        r"\bZiel\b", r"\bZwischen(ziel|stopp)\b"),
    5: (r"\barriv|\b(raggiunt[oa]|destinazione|tappa)\b", r"\b(arrivat|raggiunt)[oiae]\b|\bsiete a\b", r"\bdestinazione\b",
        r"\btappa\b"),
    6: (r"\blleg|\b(destino|parada)\b", r"\b(ha|han|he|has) llegado\b|\best[aá] en su\b", r"\bdestino\b",
        r"\bparada\b"),
    7: (r"\b(ankommer|fremme|nået|mål|delmål)\b", r"\ber (fremme|ved|ankommet|kommet frem)\b|\bhar nået\b",
        r"\b(mål|bestemmelsessted)\b", r"\bdelmål\b"),
    8: (r"\b(når|nått|framme|mål|delmål|slutmål)\b", r"\bär (framme|vid)\b|\bhar (nått|kommit fram)\b",
        r"\b(slut)?mål\b", r"\bdelmål\b"),
}
_CLAIMS[1] = _CLAIMS[0]


def claims(language, text):
    """The set of KINDS the words TEXT claim in LANGUAGE."""
    return {kind for kind, pattern in zip(KINDS, _CLAIMS[language]) if re.search(pattern, text, re.IGNORECASE)}
