#!/usr/bin/env bash
# Slips a driver met at rings, on small cards the importer makes from the junction check's ring
# cards and guidedump's left-hand ring, one row each:
# - a ring drawn anticlockwise where traffic keeps left (Mill Circus), from South Road to East
#   Road: the five turns read "FIRST EXIT: MILL CIRCUS", then "EXIT RIGHT: EAST ROAD" (the side
#   the ring's traffic leaves to, as its picture draws it), not "EXIT LEFT";
# - a turbo roundabout crossed by a ring piece and a lane named as the ring (Place Ronde), from
#   Avenue 1 to Avenue 7 along the piece across, and from Avenue 3 to Avenue 1 along the lane: each
#   "THIRD EXIT: PLACE RONDE" and "at the roundabout take the third exit" (UK 55 49), the roads
#   beside the lane counted as a driver going round counts them;
# - a ring left by a ferry (Rond-Point du Port), simulated from Avenue du Sud to the island: the
#   top bar shows "ENTER FERRY: BAC DU LAC" and "take the ferry" (68) is said before the car is
#   on board;
# - a car that crept 20 m at 2 m/s the wrong way into a one-way (Rue Sens Unique, eastbound only)
#   and stopped there, routed to a place the road's own way leads round to: "PERFORM A LEGAL
#   U-TURN" shown and said (64) first, not the turn at the end behind it ("RIGHT: RUE EST"); a car
#   that never moved 5 m inside it, its way unknown, is told that turn.
# Usage: slips_test.sh KX_HEADLESS OSMIMPORT DEMO_UNIT RING_CARDS JUNCTION_EXTRACTS.
# Skips (77) without the demo unit.
set -euo pipefail
runner=$1 osmimport=$2 demo=$3 cards=$4 extracts=$5
here=$(cd "$(dirname "$0")" && pwd)
source "$here/monaco_keys.sh"
monaco_work "demo unit"

# planned NAME CARD FROM TO [KEYS...]: the demo unit with the card, in UK English, a receiver
# standing at FROM (lon,lat), the destination TO handed over on the navigation map, the state
# there in $work/NAME.txt, then the extra key lines given.
planned() {
  local name=$1 card=$2 from=$3 to=$4
  shift 4
  rm -rf "$work/unit"
  cp -r "$demo" "$work/unit"
  "$osmimport" "$card" "$work/unit/b/korvex" >"$work/$name-import.log"
  printf '[Guide]\r\nLanguageSelection=0\r\nVoiceScheme=UKFEM.DAT\r\n[Gps]\r\nLoggingEnabled=0\r\nLockLostWarning=0\r\n[User]\r\nTutorial=0\r\n' \
    >"$work/unit/a/config.ini"
  PYTHONPATH="$here" python3 -c "import destfiles, sys; destfiles.fix_log(sys.argv[1], *map(float, sys.argv[2].split(',')))" \
    "$work/$name.nmea" "$from"
  { echo "5000 hold enter"; keys 6000 2 enter; echo "12000 destination $to"; echo "16000 state $work/$name.txt"
    (($# == 0)) || printf '%s\n' "$@"; } >"$work/$name.keys"
  local last
  last=$(tail -1 "$work/$name.keys" | cut -d' ' -f1)
  unit_run "$work/$name.log" --drive-a "$work/unit/a" --drive-b "$work/unit/b" --keys "$work/$name.keys" --gps "$work/$name.nmea" \
    --gps-line-ms 0 --run-ms $((last + 500)) || fail "$name: the runner ended with $?"
  has "$name" 'map.routeState 1'
}
spoken() { sed -n 's/^speech [0-9]* 1 //p' "$work/$1.txt"; }
five() { # STATE: the five turns' rows, top to bottom
  python3 -c 'import re, sys
t = open(sys.argv[1], encoding="latin-1").read()
print("|".join(x for r in "12345" for x in re.findall(r"^text IDI_MAP5TURNS_BKGRD_TURN%s_TEXT%s \"(.*)\" shown$" % (r, r), t, re.M)))' \
    "$work/$1.txt"
}

# ---- The exit's side on a ring drawn anticlockwise where traffic keeps left.
planned left "$extracts/ring-anticlockwise-left.osm" 7.40000,43.69775 7.40300,43.70000 \
  '17000 hold options' '17500 hold options' "18000 state $work/left-five.txt"
has left-five 'focus IDW_MAP5TURNS'
rows=$(five left-five)
[[ $rows == 'FIRST EXIT: MILL CIRCUS|EXIT RIGHT: EAST ROAD|DESTINATION: EAST ROAD' ]] ||
  fail "left-hand ring drawn anticlockwise: the five turns read $rows"

# ---- Exits beside a turbo roundabout's lanes.
turbo() { # NAME FROM TO
  planned "$1" "$cards/turboroundabout.osm" "$2" "$3"
  has "$1" 'text IDI_NEXTSTREETLABEL "THIRD EXIT: PLACE RONDE" shown'
  spoken "$1" | grep -qE '(^| )55 49$' || fail "$1: no 'at the roundabout take the third exit' in: $(spoken "$1" | tr '\n' ';')"
}
turbo turbo-piece 7.40000,43.69776 7.39650,43.70000
turbo turbo-lane 7.40300,43.70000 7.40000,43.69776

# ---- A ferry boarded at a ring's exit, driven by the simulation.
ticks=()
for ((t = 17000; t <= 60000; t += 1000)); do ticks+=("$t state $work/ferry-$t.txt"); done
planned ferry "$cards/ferryring.osm" 7.40000,43.69800 7.40600,43.70000 '16500 hold simulation' "${ticks[@]}"
for ((t = 17000; t <= 60000; t += 1000)); do sed -n 's/^text IDI_NEXTSTREETLABEL "\(.*\)" shown$/\1/p' "$work/ferry-$t.txt"; done |
  uniq >"$work/ferry.tl"
grep -qx 'ENTER FERRY: BAC DU LAC' "$work/ferry.tl" || fail "ferry: never shown: $(tr '\n' ';' <"$work/ferry.tl")"
spoken ferry-60000 | grep -qx '68' || fail "ferry: 'take the ferry' never said: $(spoken ferry-60000 | tr '\n' ';')"
# ---- A car that crept the wrong way into a one-way, and one that never moved there.
cat >"$work/oneway.osm" <<'OSM'
<?xml version="1.0" encoding="UTF-8"?>
<osm version="0.6" generator="slips_test">
  <node id="1" version="1" lat="43.70000" lon="7.39900"/>
  <node id="2" version="1" lat="43.70000" lon="7.40200"/>
  <node id="3" version="1" lat="43.69800" lon="7.39900"/>
  <node id="4" version="1" lat="43.69800" lon="7.40200"/>
  <node id="5" version="1" lat="43.70200" lon="7.39900"/>
  <node id="6" version="1" lat="43.70200" lon="7.40200"/>
  <way id="11" version="1"><nd ref="1"/><nd ref="2"/><tag k="highway" v="residential"/><tag k="oneway" v="yes"/><tag k="name" v="Rue Sens Unique"/></way>
  <way id="12" version="1"><nd ref="4"/><nd ref="2"/><nd ref="6"/><tag k="highway" v="residential"/><tag k="name" v="Rue Est"/></way>
  <way id="13" version="1"><nd ref="3"/><nd ref="1"/><nd ref="5"/><tag k="highway" v="residential"/><tag k="name" v="Rue Ouest"/></way>
  <way id="14" version="1"><nd ref="3"/><nd ref="4"/><tag k="highway" v="residential"/><tag k="name" v="Rue du Sud"/></way>
</osm>
OSM
# crept NAME MPS METRES: 6 s standing 5 m inside the one-way's east end, METRES west at MPS, then
# standing (its course none); the route asked for at 30 s, the state 4 s on.
crept() {
  rm -rf "$work/unit"
  cp -r "$demo" "$work/unit"
  "$osmimport" "$work/oneway.osm" "$work/unit/b/korvex" >"$work/$1-import.log"
  printf '[Guide]\r\nLanguageSelection=0\r\nVoiceScheme=UKFEM.DAT\r\n[Gps]\r\nLoggingEnabled=0\r\nLockLostWarning=0\r\n[User]\r\nTutorial=0\r\nDriverWarning=0\r\n' \
    >"$work/unit/a/config.ini"
  PYTHONPATH="$here" python3 - "$work/$1.nmea" "$2" "$3" <<'PY'
import sys, destfiles as d
speed, metres = float(sys.argv[2]), float(sys.argv[3])
east = 7.40200 - 5 / (111320 * 0.7224)  # 5 m inside the east end; a degree of longitude there
fixes = [(east, 43.70000, 0.0, None)] * 6
gone = 0.0
while gone < metres:
    gone += speed
    fixes.append((east - gone / (111320 * 0.7224), 43.70000, speed, 270.0))
fixes += [(fixes[-1][0], 43.70000, 0.0, None)] * 60
d.track_log(sys.argv[1], fixes)
PY
  { echo "5000 hold enter"; keys 6000 2 enter; echo "30000 destination 7.39900,43.69900"; echo "34000 state $work/$1.txt"; } \
    >"$work/$1.keys"
  unit_run "$work/$1.log" --drive-a "$work/unit/a" --drive-b "$work/unit/b" --keys "$work/$1.keys" --gps "$work/$1.nmea" \
    --gps-line-ms 0 --run-ms 34500 || fail "$1: the runner ended with $?"
  has "$1" 'map.routeState 1' 'map.road "RUE SENS UNIQUE"'
}
crept wrong-way 2 20
has wrong-way 'text IDI_NEXTSTREETLABEL "PERFORM A LEGAL U-TURN" shown'
spoken wrong-way | grep -qE '^64( |$)' || fail "wrong-way: no U-turn said first: $(spoken wrong-way | tr '\n' ';')"
crept never-moved 2 0
has never-moved 'text IDI_NEXTSTREETLABEL "RIGHT: RUE EST" shown'
echo "slips: ok"
