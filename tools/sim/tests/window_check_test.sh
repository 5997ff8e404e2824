#!/usr/bin/env bash
# The simulator's window against the unit's screen memory, without a display (SDL's offscreen
# driver): after each step of the key scripts below the window has to show what the unit drew.
# Go from Favourites and from Recent and Back from Nearest POI once left the window on the old
# page. Usage: window_check_test.sh KX_SIM DEMO_UNIT. Skips (77) without the Monaco card.
set -euo pipefail
sim=$1 demo=$2
here=$(cd "$(dirname "$0")" && pwd)
tests=$here/../../headless/tests
[[ -f "$demo/b/korvex/maps/OSM.TXT" ]] || { echo "no Monaco card in $demo (build demo_unit): skipped"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
focus() { sed -n 's/^focus //p' "$work/$1.txt"; }

PYTHONPATH="$tests" python3 -c "import destfiles, sys; destfiles.fix_log(sys.argv[1], 7.42460, 43.73840)" "$work/fix.nmea"

run() { # name run-ms; keys on stdin ("DIR" is the work folder)
  rm -rf "$work/unit"
  cp -r "$demo" "$work/unit"
  printf '[Guide]\r\nLanguageSelection=0\r\n[User]\r\nTutorial=0\r\n' >"$work/unit/a/config.ini"
  PYTHONPATH="$tests" python3 - "$work/unit/a" <<'PY'
import sys, destfiles as d
a = sys.argv[1]
open(a + '/FavVer4.dat', 'wb').write(d.favourite('<EMPTY>', []) + d.favourite('CASINO', [(0, 7.4275, 43.7396)]) +
                                     d.favourite('', []) * 6)
rows = [d.destination(0, ['1 AVENUE ALBERT II', 'FONTVIEILLE', '98000', 'MONACO'], 7.4160, 43.7290, 1)]
open(a + '/Recent.dat', 'wb').write(b''.join(rows) + d.cleared_destination() * 29)
PY
  sed "s|DIR|$work|g" >"$work/$1.keys"
  local code=0
  "$sim" --drive-a "$work/unit/a" --drive-b "$work/unit/b" --keys "$work/$1.keys" --gps-file "$work/fix.nmea" \
    --run-ms "$2" --quiet --window-check >"$work/$1.out" 2>"$work/$1.err" || code=$?
  grep -q '^window-check: step at' "$work/$1.err" || fail "$1: no step was checked"
  if [[ $code != 0 ]]; then
    grep 'window-check:.*differs\|not compared' "$work/$1.err" || cat "$work/$1.err"
    fail "$1: the window did not show the unit's screen (exit $code)"
  fi
}

# Go To, Favourites, CASINO, Go: the map plans the route.
run favourites 20000 <<'KEYS'
8000 hold enter
9500 hold enter
10200 hold 2
10800 hold enter
11800 hold enter
13000 state DIR/favourite.txt
13500 hold enter
16000 state DIR/favourites-map.txt
17000 hold zoom-in
KEYS
[[ $(focus favourite) == IDW_FAVOURITE ]] || fail "favourites: not on the favourite's screen"
[[ $(focus favourites-map) == IDW_MAPNAVIGATION ]] || fail "favourites: Go did not end on the map"

# Go To, Recent, the row, Go.
run recent 19000 <<'KEYS'
8000 hold enter
9500 hold enter
10200 hold 2
10500 hold 2
10800 hold enter
11800 state DIR/recent.txt
12000 hold enter
13000 hold enter
15000 state DIR/recent-map.txt
16000 hold zoom-out
KEYS
[[ $(focus recent) == IDW_RECENT ]] || fail "recent: not on the recent list"
[[ $(focus recent-map) == IDW_MAPNAVIGATION ]] || fail "recent: Go did not end on the map"

# Map, the location menu's Nearest POI, Back.
run nearest 20000 <<'KEYS'
8000 hold enter
9000 hold 2
9500 hold enter
11000 hold enter
11500 hold enter
12500 hold 8
13500 hold enter
15000 state DIR/nearest.txt
15500 hold cancel
17000 state DIR/nearest-map.txt
17500 hold 6
KEYS
[[ $(focus nearest) == IDW_POILIST ]] || fail "nearest: not on the POI types"
[[ $(focus nearest-map) == IDW_MAPBROWSER ]] || fail "nearest: Back did not end on the map"
echo "window check: favourites Go, recent Go and nearest POI Back passed"
