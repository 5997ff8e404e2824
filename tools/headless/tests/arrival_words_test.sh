#!/usr/bin/env bash
# The arrival as a driver hears it in each of the unit's nine voices, on the demo unit's Monaco
# card: a drive to one destination, and a three-stop trip from the Multistop Trip screen driven by
# the simulation. Every prompt is read as the voice's words and judged by what it claims
# (tools/say/arrivalwords.py): before a place no prompt says it is reached, nothing said on the way
# to a waypoint names the destination and nothing on the last leg names a waypoint; each stop's
# last prompt announces its arrival, and an arrival is announced ahead of the first stop; nothing of
# a trip's next leg is said before the car has come to the stop before it. Along the
# way the route summary of the French, Italian and Spanish units labels the journey's duration as
# such.
# Usage: arrival_words_test.sh KX_HEADLESS ROUTE NMEAGEN DEMO_UNIT [VOICE...]: the voices named (all
# nine without), so that ctest can run a few at a time side by side. Skips (77) without the card or
# its voices.
set -euo pipefail
runner=$1 route=$2 nmeagen=$3 demo=$4
shift 4
here=$(cd "$(dirname "$0")" && pwd)
source "$here/settings_common.sh"
monaco_work "Monaco card" keep
[[ -f "$demo/a/korvex/sound/SWEFEM.DAT" ]] || { echo "no voices on the demo unit (espeak-ng): skipped"; exit 77; }

# 30 s standing, then 600 m along the Boulevard Louis II at 14 m/s to a destination on it.
"$route" "$demo/b" 43.73700 7.42700 43.73900 7.42985 --path "$work/drive.path" >/dev/null
"$nmeagen" "$work/drive.path" "$work/drive.nmea" "$work/drive.truth" --mps 14 --sigma 0 --stop 0,30 >/dev/null
# The trip's start: a receiver standing near Moneghetti; its stops: the casino, the harbour,
# Fontvieille.
PYTHONPATH="$here" python3 -c "import destfiles, sys; destfiles.fix_log(sys.argv[1], 7.4200, 43.7400)" "$work/fix.nmea"
PYTHONPATH="$here" python3 - "$work/tripPlan.dat" "$work/stops" <<'PY'
import sys, destfiles as d
stops = [('CASINO', 7.4275, 43.7396), ('HARBOUR', 7.4212, 43.7347), ('FONTVIEILLE', 7.4160, 43.7290)]
plan = [d.trip_stop(d.destination(0, [n, 'MONACO'], lon, lat)) for n, lon, lat in stops]
open(sys.argv[1], 'wb').write(b''.join(plan) + d.trip_stop(d.cleared_destination()) * 11)
# The stops in 1/100000 degree, as the state dumps give the vehicle.
open(sys.argv[2], 'w').write("".join("%d %d\n" % (round(lon * 1e5), round(lat * 1e5)) for _, lon, lat in stops))
PY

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
# State dumps from $1 to $2 every $4 ms (a second without it), whose map.leg tells which stop each
# prompt was said for. The simulation's fixes come every half second, and once the car is past a
# stop the next leg's first prompt may follow its arrival on the next fix: a trip's dumps come
# between any two fixes.
dumps() { for ((t = $1; t < $2; t += ${4:-1000})); do echo "$t state DIR/$3-$t.txt"; done; }
voiced() { # VOICE: a fresh unit speaking with it
  fresh
  printf '[Guide]\r\nVoiceScheme=%s.DAT\r\n' "$1" >>"$work/unit/a/config.ini"
}
ended() { grep -aqx 'map.routeState 0' "$work/$1-end.txt" || fail "$1: the route did not end at its last stop"; }

voices=(USFEM UKFEM NLDFEM FRAFEM DEUFEM ITAFEM ESNFEM DANFEM SWEFEM) # in the phrase tables' order
chosen=("${@:-${voices[@]}}")
spoken=() # language:voice of each voice run, for the words below
for language in "${!voices[@]}"; do
  voice=${voices[$language]}
  [[ " ${chosen[*]} " == *" $voice "* ]] || continue
  spoken+=("$language:$voice")
  voiced "$voice"
  run "drive-$voice" 80000 --gps "$work/drive.nmea" --gps-line-ms 0 --step-ms 20 <<KEYS
6000 hold 2
6500 hold enter
13000 destination 7.42985,43.73900
${summary//VOICE/$voice}
$(dumps 14000 79000 "drive-$voice")
79000 state DIR/drive-$voice-end.txt
KEYS
  grep -aqx 'focus IDW_MAPNAVIGATION' "$work/back-$voice.txt" || fail "$voice: the route summary did not lead back to the map"
  ended "drive-$voice"

  # Main menu, Multistop Trip (third item), Go; the simulation drives the trip.
  voiced "$voice"
  cp "$work/tripPlan.dat" "$work/unit/a/tripPlan.dat"
  run "trip-$voice" 300000 --gps "$work/fix.nmea" --step-ms 20 <<KEYS
6000 hold 2
6300 hold 2
6600 hold enter
7600 hold enter
11000 state DIR/trip-$voice-planned.txt
12000 hold simulation
$(dumps 12000 299000 "trip-$voice" 250)
299000 state DIR/trip-$voice-end.txt
KEYS
  grep -aqx 'map.leg 0 3' "$work/trip-$voice-planned.txt" || fail "$voice: no three-stop trip planned"
  ended "trip-$voice"
done

(( ${#spoken[@]} == ${#chosen[@]} )) || fail "no such voice among ${chosen[*]}: ${voices[*]}"

# The route summary's duration label, as in the table of each of the three.
label() { grep -a '^text IDI_ROUTESUMMARY_LABEL_TIME ' "$work/summary-$1.txt" | iconv -f cp1252 -t utf-8 || true; }
labels=0
for pair in 'FRAFEM|Durée:' 'ITAFEM|Durata:' 'ESNFEM|Tiempo:'; do
  voice=${pair%%|*}
  [[ -f "$work/summary-$voice.txt" ]] || continue
  labels=$((labels + 1))
  [[ $(label "$voice") == "text IDI_ROUTESUMMARY_LABEL_TIME \"${pair#*|}\" shown" ]] ||
    fail "$voice: the route summary's duration reads $(label "$voice"), not ${pair#*|}"
done

# Each voice's prompts as words (its phrase table), each with the stop it was said for.
python3 - "$here/../../voicegen" "$here/../../say" "$work" "${spoken[@]}" <<'PY' || fail "the arrival's words (above)"
import glob, math, re, sys
sys.path[:0] = sys.argv[1:3]
from phrases import VOICES
import arrivalwords
work = sys.argv[3]
voices = [(int(language), voice) for language, voice in (a.split(":") for a in sys.argv[4:])]
stopsAt = [tuple(map(int, line.split())) for line in open("%s/stops" % work)]

def dumped(run):
    """Per state dump's time: (current leg, last leg, vehicle x, y) while a route is planned."""
    legs = {}
    for f in glob.glob("%s/%s-[0-9]*.txt" % (work, run)):
        text = open(f, encoding="latin-1").read()
        m = re.search(r"^map\.leg (\d+) (\d+)$", text, re.M)
        v = re.search(r"^map\.vehicle (-?\d+) (-?\d+)$", text, re.M)
        if m and int(m.group(2)):
            legs[int(re.search(r"-(\d+)\.txt$", f).group(1))] = (int(m.group(1)), int(m.group(2)) - 1,
                                                               int(v.group(1)), int(v.group(2)))
    return legs

def prompts(run, table, legs):
    """(stop, last stop, words, ms) of each prompt said, the stop being the leg current just before."""
    said = []
    for line in open("%s/%s-end.txt" % (work, run), encoding="latin-1"):
        f = line.split()
        if f and f[0] == "speech" and f[2] == "1":
            # A prompt before the first dump with the route is said for its first stop.
            at = max((t for t in legs if t < int(f[1])), default=min(legs))
            said.append(legs[at][:2] + (" ".join(table.get(int(n), "#" + n) for n in f[3:]), int(f[1])))
    return said

def passed(legs, stop):
    """When the car came nearest the stop, while driving to it or on from it."""
    x, y = stopsAt[stop]
    near = lambda t: math.hypot((legs[t][2] - x) * math.cos(math.radians(y / 1e5)), legs[t][3] - y)
    return min((t for t in legs if legs[t][0] in (stop, stop + 1)), key=near)

bad = 0
for language, voice in voices:
    table = VOICES[language][3]
    for run, stops in (("drive", 1), ("trip", 3)):
        legs = dumped("%s-%s" % (run, voice))
        said = prompts("%s-%s" % (run, voice), table, legs)
        faults = []
        for k, (stop, last, words, ms) in enumerate(said):
            claims = arrivalwords.claims(language, words)
            ends = k + 1 == len(said) or said[k + 1][0] != stop
            if "#" in words:
                faults.append("a phrase without words")
            if "reached" in claims and not ends:
                faults.append("reached before stop %d" % stop)
            if stop < last and "destination" in claims:
                faults.append("the destination named on the way to stop %d" % stop)
            if stop == last and "waypoint" in claims:
                faults.append("a waypoint named on the last leg")
            if ends and "arrival" not in claims:
                faults.append("stop %d's last prompt announces no arrival" % stop)
            # A second's drive of slack: the dumps see the car every quarter second.
            if run == "trip" and stop > 0 and ms < passed(legs, stop - 1) - 1000:
                faults.append("stop %d's leg told before stop %d was reached" % (stop, stop - 1))
        if sorted({s for s, _, _, _ in said}) != list(range(stops)):
            faults.append("prompts for stops %s, not %d" % (sorted({s for s, _, _, _ in said}), stops))
        first = [w for s, _, w, _ in said if s == 0]
        if not any("arrival" in arrivalwords.claims(language, w) for w in first[:-1]):
            faults.append("no arrival announced ahead of the first stop")
        if faults:
            print("%s %s: %s in:\n  %s" % (voice, run, "; ".join(sorted(set(faults))),
                                           "\n  ".join("%d: %s" % (s, w) for s, _, w, _ in said)))
            bad = 1
sys.exit(bad)
PY
echo "arrival words: ${chosen[*]}, one destination and a three-stop trip each; $labels duration labels"
