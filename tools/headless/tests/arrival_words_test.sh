#!/usr/bin/env bash
# The arrival as a driver hears it in each of the unit's nine voices, on one drive to a destination
# on the demo unit's Monaco card: ahead of it the preparation says it will be reached, in words true
# at that moment ("you will reach your destination in ... metres"), never the words of an arrival
# reached; at it the voice says it is reached. Along the way the route summary labels the journey's
# duration in French, Italian and Spanish with a word for a duration and its colon.
# Usage: arrival_words_test.sh KX_HEADLESS ROUTE NMEAGEN DEMO_UNIT. Skips (77) without the card or
# its voices.
set -euo pipefail
runner=$1 route=$2 nmeagen=$3 demo=$4
here=$(cd "$(dirname "$0")" && pwd)
source "$here/settings_common.sh"
monaco_work "Monaco card" keep
[[ -f "$demo/a/korvex/sound/SWEFEM.DAT" ]] || { echo "no voices on the demo unit (espeak-ng): skipped"; exit 77; }
voicegen="$here/../../voicegen"

# 30 s standing, then 600 m along the Boulevard Louis II at 14 m/s to a destination on it.
"$route" "$demo/b" 43.73700 7.42700 43.73900 7.42985 --path "$work/drive.path" >/dev/null
"$nmeagen" "$work/drive.path" "$work/drive.nmea" "$work/drive.truth" --mps 14 --sigma 0 --stop 0,30 >/dev/null
# The voices without a summary to read stand 15 s less.
"$nmeagen" "$work/drive.path" "$work/short.nmea" "$work/short.truth" --mps 14 --sigma 0 --stop 0,15 >/dev/null

# While the car stands: main menu, Current Route (sixth item), Summary (third item), and back to
# the map.
summary='16000 hold menu
16500 hold 2
16800 hold 2
17100 hold 2
17400 hold 2
17700 hold 2
18300 hold enter
19000 hold 2
19300 hold 2
19600 hold enter
20500 state DIR/summary-VOICE.txt
21000 hold cancel
21500 hold cancel
22000 hold cancel
23000 state DIR/back-VOICE.txt'

voices=(USFEM UKFEM NLDFEM FRAFEM DEUFEM ITAFEM ESNFEM DANFEM SWEFEM)
for language in "${!voices[@]}"; do
  voice=${voices[$language]}
  fresh
  printf '[Guide]\r\nVoiceScheme=%s.DAT\r\n' "$voice" >>"$work/unit/a/config.ini"
  keys=$summary log=drive end=79000
  [[ $voice == FRAFEM || $voice == ITAFEM || $voice == ESNFEM ]] || keys= log=short end=64000
  run "$voice" $((end + 1000)) --gps "$work/$log.nmea" --gps-line-ms 0 --step-ms 50 <<KEYS
6000 hold 2
6500 hold enter
13000 destination 7.42985,43.73900
${keys//VOICE/$voice}
$end state DIR/$voice.txt
KEYS
  [[ -z $keys ]] || grep -aqx 'focus IDW_MAPNAVIGATION' "$work/back-$voice.txt" ||
    fail "$voice: the route summary did not lead back to the map"
  grep -aqx 'map.routeState 0' "$work/$voice.txt" || fail "$voice: the route did not end at the destination"
done

# The route summary's duration label, as in the table of each of the three.
label() { grep -a '^text IDI_ROUTESUMMARY_LABEL_TIME ' "$work/summary-$1.txt" | iconv -f cp1252 -t utf-8 || true; }
for pair in 'FRAFEM|Durée:' 'ITAFEM|Durata:' 'ESNFEM|Tiempo:'; do
  voice=${pair%%|*}
  [[ $(label "$voice") == "text IDI_ROUTESUMMARY_LABEL_TIME \"${pair#*|}\" shown" ]] ||
    fail "$voice: the route summary's duration reads $(label "$voice"), not ${pair#*|}"
done

# Each voice's prompts as words (its phrase table), checked against what each language says ahead
# of an arrival and once it is reached.
python3 - "$voicegen" "$work" "${voices[@]}" <<'PY' || fail "the arrival's words (above)"
import re, sys
sys.path.insert(0, sys.argv[1])
from phrases import VOICES
work, voices = sys.argv[2], sys.argv[3:]
# language: (the preparation's words before the distance, the whole prompt of the arrival reached)
WORDS = {
    0: ("you will reach your destination in", "you have reached your destination( on the (left|right))?"),
    1: ("you will reach your destination in", "you have reached your destination( on the (left|right))?"),
    2: ("u bereikt uw bestemming over", "u heeft uw bestemming bereikt|uw bestemming ligt (links|rechts)"),
    3: ("vous arriverez à destination dans", "vous êtes arrivé( à (gauche|droite))?"),
    4: ("Sie erreichen Ihr Ziel in", "Sie haben Ihr Ziel erreicht|Ihr Ziel liegt (links|rechts)"),
    5: ("arriverete a destinazione tra", "siete arrivati a destinazione|la destinazione è a (sinistra|destra)"),
    6: ("llegará a su destino en", "ha llegado a su destino"),
    7: ("du når dit mål om", "du er fremme( til (venstre|højre))?"),
    8: ("du når ditt slutmål( till (höger|vänster))? om", "du är framme( till (höger|vänster))?"),
}
bad = 0
for language, voice in enumerate(voices):
    table = VOICES[language][3]
    prompts = []
    for line in open("%s/%s.txt" % (work, voice), encoding="latin-1"):
        f = line.split()
        if f and f[0] == "speech" and f[2] == "1":
            prompts.append(" ".join(table.get(int(n), "#" + n) for n in f[3:]))
    ahead, reached = WORDS[language]
    prepared = [k for k, p in enumerate(prompts) if re.match("(%s) [^ ]+" % ahead, p)]
    arrived = [k for k, p in enumerate(prompts) if re.fullmatch(reached, p)]
    # The old fault: the arrival's own words with a distance after them.
    early = [p for p in prompts if re.match("(%s) " % reached, p) and not re.fullmatch(reached, p)]
    if not prepared or not arrived or prepared[0] > arrived[-1] or early:
        print("%s: prepared %s, arrived %s, reached ahead %s in: %s" % (voice, prepared, arrived, early,
                                                                         " / ".join(prompts)))
        bad = 1
sys.exit(bad)
PY
echo "arrival words: nine voices, the French duration label"
