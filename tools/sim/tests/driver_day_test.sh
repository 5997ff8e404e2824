#!/usr/bin/env bash
# A driver's day on the demo unit in the simulator's window, without a display (SDL's offscreen
# driver), the window compared with the unit's screen memory after every step: first start,
# the wizard to 11 Avenue Albert II, simulation to arrival, the brightness and volume windows
# over the map, Go from Favourites, Go from Recent (cancelling the route), power off; then a
# restart that resumes the route and still answers keys.
# Usage: driver_day_test.sh KX_SIM DEMO_UNIT. Skips (77) without the Monaco card.
set -euo pipefail
sim=$1 demo=$2
here=$(cd "$(dirname "$0")" && pwd)
tests=$here/../../headless/tests
[[ -f "$demo/b/korvex/maps/OSM.TXT" ]] || { echo "no Monaco card in $demo (build demo_unit): skipped"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
has() { grep -aqxF -- "$2" "$work/$1.txt" || fail "$1: no '$2' ($(grep -aE '^(focus|map\.r)' "$work/$1.txt" | tr '\n' ' '))"; }
stops() { PYTHONPATH="$tests" python3 -c 'import sys, destfiles as d; print(len(d.read_trip(sys.argv[1])))' \
  "$work/unit/a/route.dat"; }
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy

# The unit as shipped, with one favourite; a receiver standing in Monaco-Ville.
cp -r "$demo" "$work/unit"
PYTHONPATH="$tests" python3 - "$work/unit/a" "$work/fix.nmea" <<'PY'
import sys, destfiles as d
open(sys.argv[1] + '/FavVer4.dat', 'wb').write(d.favourite('<EMPTY>', []) + d.favourite('CASINO', [(0, 7.4275, 43.7396)]) +
                                               d.favourite('', []) * 6)
d.fix_log(sys.argv[2], 7.42460, 43.73840)
PY
day() { # name run-ms expected-exit; keys on stdin ("DIR" is the work folder)
  sed "s|DIR|$work|g" >"$work/$1.keys"
  local code=0
  "$sim" --drive-a "$work/unit/a" --drive-b "$work/unit/b" --keys "$work/$1.keys" --gps-file "$work/fix.nmea" \
    --run-ms "$2" --quiet --window-check >"$work/$1.out" 2>"$work/$1.err" || code=$?
  if grep -q 'window-check:.*\(differs\|not compared\)' "$work/$1.err"; then
    grep 'window-check:.*\(differs\|not compared\)' "$work/$1.err"
    fail "$1: the window did not show the unit's screen"
  fi
  [[ $code == "$3" ]] || fail "$1: kx_sim ended with $code, not $3"
}

day morning 180000 2 <<'KEYS'
# First start: the language, the legal notice, the tutorial ended by the menu key.
6000 hold options
7000 hold enter
8000 hold enter
8500 hold 2
9000 hold enter
10000 hold menu
11000 state DIR/menu.txt
# Go To, Address: MONACO, FONTVIEILLE, AVENUE ALBERT II, number 11, Go.
12000 hold enter
13500 hold enter
14100 hold 2
14500 hold enter
15300 hold enter
16300 hold options
17300 hold enter
18800 hold enter
19800 hold options
20800 hold enter
22300 hold enter
23500 type 1
24500 type 1
25300 hold options
26300 hold enter
28300 state DIR/details.txt
28500 hold enter
31000 state DIR/route.txt
# The simulation to the address.
32000 hold simulation
40000 state DIR/simulating.txt
130000 state DIR/arrived.txt
# The brightness and the volume windows over the map, then the menu key.
131000 hold zoom-in 1500
133000 state DIR/bright.txt
136000 hold volume-up 1500
138000 state DIR/volume.txt
141000 hold menu
142000 state DIR/menu2.txt
# Go To, Favourites, CASINO, Go.
143000 hold enter
144000 hold 2
144500 hold enter
145500 state DIR/favlist.txt
146000 hold enter
147500 hold enter
152000 state DIR/favgo.txt
# The menu, Go To, Recent, the newest row, Go; Yes to cancel the current route.
154000 hold menu
155000 hold enter
156000 hold 2
156300 hold 2
156600 hold enter
157600 state DIR/recent.txt
158000 hold enter
159500 hold enter
161000 state DIR/question.txt
161500 hold 4
162000 hold enter
165000 state DIR/recentgo.txt
# Power off: the menu key held until the hint has run out.
167000 press menu
168500 state DIR/poweroff.txt
172000 release menu
KEYS
has menu 'focus IDW_MAINMENU_'
grep -aqF 'SEARCHRESULTTEXTBOX "11 AVENUE ALBERT II, FONTVIEILLE, 98000, MONACO" shown' "$work/details.txt" ||
  fail "the wizard did not reach the address"
has route 'focus IDW_MAPNAVIGATION'
has route 'map.routeState 1'
has simulating 'map.routeState 1'
has arrived 'focus IDW_MAPBROWSER'
has arrived 'map.routeState 0'
has bright 'focus IDW_BRIGHT'
has volume 'focus IDW_VOLUME'
has menu2 'focus IDW_MAINMENU_'
grep -aqF 'IDI_FAVLIST1 "CASINO" shown' "$work/favlist.txt" || fail "the favourites list"
has favgo 'focus IDW_MAPNAVIGATION'
has favgo 'map.routeState 1'
has recent 'focus IDW_RECENT'
grep -aqF 'cancel\nthe current route?' "$work/question.txt" || fail "no question before the route is replaced"
has recentgo 'focus IDW_MAPNAVIGATION'
has recentgo 'map.routeState 1'
grep -aqF '"Hold key down until unit powers off." shown' "$work/poweroff.txt" || fail "no power-off hint"
[[ $(stops) == 1 ]] || fail "route.dat holds $(stops) stops at power-off, not the recent destination"

# The restart: the legal notice, then the route resumed on the navigation map; the keys answer.
day restart 22000 0 <<'KEYS'
6000 hold options
7500 hold enter
8500 state DIR/resumed.txt
9000 hold zoom-in 1500
10500 state DIR/bright2.txt
14000 hold menu
15000 state DIR/menu3.txt
16000 hold cancel
17000 state DIR/back.txt
18000 hold zoom-out
20000 state DIR/last.txt
KEYS
has resumed 'focus IDW_MAPNAVIGATION'
has resumed 'map.routeState 1'
has bright2 'focus IDW_BRIGHT'
has menu3 'focus IDW_MAINMENU_'
has back 'focus IDW_MAPNAVIGATION'
has last 'focus IDW_MAPNAVIGATION'
echo "driver's day passed"
