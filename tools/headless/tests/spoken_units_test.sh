#!/usr/bin/env bash
# Spoken distances follow the chosen units: the same drive on the demo unit's Monaco card with
# kilometres and with miles chosen (config.ini's Guide Units), each prompt read back as the words
# of the voice's phrases. Kilometres speak metres and never feet or miles; miles the other way.
# Usage: spoken_units_test.sh KX_HEADLESS ROUTE NMEAGEN DEMO_UNIT. Skips (77) without the card.
set -euo pipefail
runner=$1 route=$2 nmeagen=$3 demo=$4
source "$(dirname "$0")/settings_common.sh"
monaco_work "Monaco card"
voicegen="$(dirname "$0")/../../voicegen"

"$route" "$demo/b" 43.7400 7.4200 43.7320 7.4180 --path "$work/ab.path" >/dev/null
"$nmeagen" "$work/ab.path" "$work/ab.nmea" "$work/ab.truth" --mps 12 --sigma 0 --stop 0,20 >/dev/null

# The words spoken during a run, one prompt a line, from the state dump's speech lines.
words() { # state-file language
  python3 - "$voicegen" "$1" "$2" <<'PY'
import sys
sys.path.insert(0, sys.argv[1])
from phrases import VOICES
table = VOICES[int(sys.argv[3])][3]
for line in open(sys.argv[2], encoding="latin-1"):
    f = line.split()
    if f and f[0] == "speech" and f[2] == "1":
        print(" ".join(table.get(int(n), "#" + n) for n in f[3:]))
PY
}
drive() { # name units
  fresh
  printf '[Guide]\r\nUnits=%d\r\n' "$2" >>"$work/unit/a/config.ini"
  run "$1" 150000 --gps "$work/ab.nmea" --gps-line-ms 0 <<KEYS
6000 hold 2
6500 hold enter
9000 state DIR/$1-map.txt
13000 destination 7.4180,43.7320
149000 state DIR/$1.txt
KEYS
  grep -qx 'focus IDW_MAPBROWSER' "$work/$1-map.txt" || fail "$1: the Map entry did not open the map"
  # The demo unit's voice is British English (language 1).
  words "$work/$1.txt" 1 >"$work/$1.words"
  [[ -s "$work/$1.words" ]] || fail "$1: nothing was spoken"
}

drive metric 0
grep -qw 'metres' "$work/metric.words" || fail "kilometres chosen but no metres spoken: $(cat "$work/metric.words")"
! grep -qwE 'feet|yards|mile|miles' "$work/metric.words" || fail "kilometres chosen but: $(cat "$work/metric.words")"
drive imperial 1
grep -qwE 'feet|mile|miles' "$work/imperial.words" || fail "miles chosen but: $(cat "$work/imperial.words")"
! grep -qwE 'metres|kilometre|kilometres' "$work/imperial.words" || fail "miles chosen but: $(cat "$work/imperial.words")"
echo "spoken units: all checks passed"
