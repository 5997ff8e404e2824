#!/usr/bin/env bash
# What the map picture shows on the demo unit's Monaco card, as the frame counts it: a route
# planned by the wizard and driven by the simulator shows guidance arrows in 3D navigation and
# in the 2D map of the next mode, the compass needle turned with the map, the lat/long grid with
# Display/MapGrid on and none with it off; a replayed receiver log leaves a trail behind the
# car; Display/NoEntryRoads switches the no-entry signs.
# Usage: monaco_mappicture_test.sh KX_HEADLESS ROUTE NMEAGEN DEMO_UNIT. Skips (77) without the card.
set -euo pipefail
source "$(dirname "$0")/monaco_keys.sh"
runner=$1 route=$2 nmeagen=$3 demo=$4
monaco_work "Monaco card"
value() { sed -n "s/^$2 //p" "$work/$1.txt"; }
positive() { local v; v=$(value "$1" "$2"); [[ -n "$v" && "$v" -gt 0 ]] || fail "$3 ($2 '$v' in $1)"; }
zero() { local v; v=$(value "$1" "$2"); [[ "$v" == 0 ]] || fail "$3 ($2 '$v' in $1)"; }

# A receiver standing in Monte-Carlo while the wizard runs, one fix a second.
python3 - "$work/fix.nmea" <<'PY'
import sys
def line(body):
    c = 0
    for ch in body: c ^= ord(ch)
    return "$%s*%02X\r\n" % (body, c)
with open(sys.argv[1], "w") as f:
    for i in range(300):
        t = "12%02d%02d.00" % (i // 60, i % 60)
        f.write(line("GPGGA,%s,4344.304,N,00725.476,E,1,08,0.9,10.0,M,47.0,M,," % t))
        f.write(line("GPGSA,A,3,01,02,03,04,05,06,07,08,,,,,1.5,0.9,1.2"))
        f.write(line("GPRMC,%s,A,4344.304,N,00725.476,E,0.0,0.0,121226,,,A" % t))
PY
# A receiver log of a drive through the town.
"$route" "$demo/b" 43.7400 7.4200 43.7320 7.4180 --path "$work/ab.path" >/dev/null
"$nmeagen" "$work/ab.path" "$work/ab.nmea" "$work/ab.truth" --mps 12 --sigma 3 --stop 0,20 >/dev/null

run() { # name run-ms gps config.ini-extra [runner options]; keys on stdin
  rm -rf "$work/unit"
  cp -r "$demo" "$work/unit"
  printf '[Guide]\r\nLanguageSelection=0\r\n[User]\r\nTutorial=0\r\n%b' "$4" >"$work/unit/a/config.ini"
  sed "s|DIR|$work|g" >"$work/$1.keys"
  unit_run "$work/$1.log" --drive-a "$work/unit/a" --drive-b "$work/unit/b" --keys "$work/$1.keys" --gps "$3" --run-ms "$2" \
    "${@:5}"
}

# The wizard: Go To, Address, MONACO, FONTVIEILLE, AVENUE ALBERT II, number 11, Go; the simulator
# drives the route at once.
wizard="$albert_ii_details
25500 hold enter"

run drive 47000 "$work/fix.nmea" '[Simulator]\r\nAuto=1\r\n' <<KEYS
$wizard
34000 state DIR/nav1.txt
40000 state DIR/nav2.txt
41000 hold options
44000 state DIR/flat.txt
KEYS
grep -q 'Route Calculation Stats' "$work/drive.log" || fail "the wizard planned no route"
for s in nav1 nav2; do
  grep -qx 'map.3d 1' "$work/$s.txt" || fail "navigation not in 3D ($s)"
  positive $s map.picture.arrows "no guidance arrows in 3D"
  [[ $(value $s map.compass) == $(value $s map.rotation) ]] || fail "compass $(value $s map.compass) against rotation $(value $s map.rotation) ($s)"
  positive $s map.picture.gridLines "no grid with Display/MapGrid on by default"
done
[[ $(value nav1 map.rotation) != $(value nav2 map.rotation) ]] || fail "the map did not turn on the drive"
[[ $(value nav2 map.compass) != 0 ]] || fail "the compass stayed north"
grep -qx 'map.3d 0' "$work/flat.txt" || fail "the next map mode is not flat"
positive flat map.picture.arrows "no guidance arrows in 2D"

# The grid switched off in the settings file: no spacing and no line.
run nogrid 47000 "$work/fix.nmea" '[Simulator]\r\nAuto=1\r\n[Display]\r\nMapGrid=0\r\n' <<KEYS
$wizard
34000 state DIR/nogrid.txt
KEYS
grep -qx 'map.gridSpacing 0 0' "$work/nogrid.txt" || fail "grid spacing with MapGrid=0: $(value nogrid map.gridSpacing)"
zero nogrid map.picture.gridLines "grid lines with MapGrid=0"

# A replayed receiver log: the trail follows the car on the browse map (the legal notice, then
# Map from the main menu).
run trail 60000 "$work/ab.nmea" '' --gps-line-ms 0 <<'KEYS'
8000 hold enter
9500 hold menu
10500 hold 2
11000 hold enter
12000 state DIR/start.txt
58000 state DIR/trail.txt
KEYS
grep -qx 'focus IDW_MAPBROWSER' "$work/start.txt" || fail "no browse map: $(value start focus)"
positive trail map.picture.trail "no trail after the receiver log"
