#!/usr/bin/env bash
# The windows over a planned route on the demo unit's Monaco card, by keys: the route summary
# names the start as "From" and the destination as "To", and takes 3 min for the 1.3 km through
# town (the roads' speeds and the junctions, the last stretch counted, rounded up); the instruction list shows road numbers
# before the names in their display form, the next turn's row in amber and paints its fourth
# row like the others; a receiver's position off the roads is refused (the refusal alone, the
# receiver has a fix) and leaves nothing in the recent destinations; S while the route waits for a fix drives it once calculated;
# the GPS status shows the simulation's speed only while it drives a route.
# Usage: route_panels_test.sh KX_HEADLESS DEMO_UNIT. Skips (77) without the card.
set -euo pipefail
runner=$1 demo=$2
source "$(dirname "$0")/monaco_keys.sh"
monaco_work "Monaco card"

hermitage_fix "$work/fix.nmea"

run() { # name run-ms [gps [nofavourites]] (script lines on stdin; DIR is the work folder)
  rm -rf "$work/unit"
  cp -r "$demo" "$work/unit"
  [[ ${4:-} == nofavourites ]] && rm -f "$work/unit/a/FavVer4.dat"
  { echo "$to_browse_map"; sed "s|DIR|$work|g"; } >"$work/$1.keys"
  local gps=()
  [[ -n ${3:-} ]] && gps=(--gps "$3" --gps-line-ms 0)
  unit_run "$work/$1.log" --drive-a "$work/unit/a" --drive-b "$work/unit/b" --keys "$work/$1.keys" "${gps[@]}" \
    --run-ms "$2"
}
# recent N: the first lines of the first N records of Recent.dat, one a line.
recent() {
  python3 - "$work/unit/a/Recent.dat" "$1" <<'PY'
import sys
d = open(sys.argv[1], 'rb').read()
for i in range(int(sys.argv[2])):
    r = d[i * 520:(i + 1) * 520]
    print(r[1:81].split(b'\0')[0].decode('latin-1'))
PY
}

summary=$route_summary

run summary 25000 "$work/fix.nmea" <<KEYS
12000 destination 7.4180,43.7320
$summary
24500 state DIR/summary.txt
KEYS
has summary 'focus IDW_ROUTESUMMARY_WINDOW' 'text IDI_ROUTESUMMARY_FROM1 "AVENUE DE L'"'"'HERMITAGE" shown' \
  'text IDI_ROUTESUMMARY_FROM2 "MONTE-CARLO" shown' 'text IDI_ROUTESUMMARY_TO1 "7.41800,43.73200" shown' \
  'text IDI_ROUTESUMMARY_TIME "3 min" shown'
# The recent destinations: the destination newest, the start second.
[[ "$(recent 2 | sed -n 2p)" == "AVENUE DE L'HERMITAGE" ]] || fail "the start is not the second recent destination: $(recent 3 | tr '\n' '|')"

# To the Route de la Turbie (M37) at Cap-d'Ail; Current Route, Instruction List (second item),
# then the last page.
run list 28000 "$work/fix.nmea" <<KEYS
12000 destination 7.39724,43.72699
${summary%%23300*}23600 hold enter
24500 state DIR/list1.txt
24600 shot DIR/list1.png
25000 hold options
25500 hold options
26000 state DIR/list3.txt
KEYS
has list1 'focus IDW_INSTLIST' 'text IDI_INSTLIST_BKGRD_TURN1_TEXT1 "LEFT: AVENUE DE LA COSTA" shown'
# The right turn by the M37's short link onto the Route de la Turbie is one row, with the road's name.
has list3 'text IDI_INSTLIST_BKGRD_THETITLE "Instruction (9 - 10 of 10)" shown' \
  'text IDI_INSTLIST_BKGRD_TURN1_TEXT1 "RIGHT: M37/ROUTE DE LA TURBIE" shown' \
  'text IDI_INSTLIST_BKGRD_TURN2_TEXT2 "DESTINATION: M37/ROUTE DE LA TURBIE" shown'
grep -a 'TEXT[1-4] ".*\$' "$work/list1.txt" "$work/list3.txt" && fail "a stored name with its '\$' in an instruction text"
# The next turn (the first, at the start) in amber with its picture from the first set; the
# other three rows on the same panel colour beside the unit (the fourth painted too), their
# pictures from the second set (index + 13): on the last page the destination's is 6 + 13.
/usr/bin/python3 - "$work/list1.png" <<'PY' || fail "the instruction list's rows are not painted as designed"
import sys
from PIL import Image
im = Image.open(sys.argv[1]).convert('RGB')
rows = [im.getpixel((300, y)) for y in (68, 112, 156, 200)]
print(rows)
sys.exit(0 if rows[0] == (255, 207, 0) and len(set(rows[1:])) == 1 and rows[1] != rows[0] else 1)
PY
has list1 'image IDI_INSTLIST_BKGRD_TURN1_ICON1_DST135L 4 shown junction' \
  'image IDI_INSTLIST_BKGRD_TURN2_ICON2_DST135L 18 shown junction'
has list3 'image IDI_INSTLIST_BKGRD_TURN2_ICON2_DST135L 19 shown'

# A receiver out at sea: the vehicle's position is refused, and with a fix the box waits for none,
# and nothing is left in the recent destinations. A unit without favourites, so that the map starts on
# the maps' first road.
PYTHONPATH="$(dirname "$0")" python3 -c "import destfiles, sys; destfiles.fix_log(sys.argv[1], 7.60, 43.60)" "$work/sea.nmea"
run sea 16000 "$work/sea.nmea" nofavourites <<'KEYS'
12000 destination 7.4180,43.7320
15000 state DIR/refused.txt
KEYS
has refused 'focus IDW_MESSAGE_WINDOW' 'map.routeState 0' \
  'text IDI_MESSAGE_TEXT "Route error. Start location not valid." shown'
# Nothing is in the recent destinations: not the road the map started on, no start at sea, no
# destination.
[[ ! -s "$work/unit/a/Recent.dat" || "$(recent 3 | grep -c .)" == 0 ]] ||
  fail "an unplanned route left recent destinations: $(recent 3 | tr '\n' '|')"

# No fix yet: the route waits, and S while it waits asks for its simulated drive, which starts once
# the route is calculated from the first fix (20 s on).
PYTHONPATH="$(dirname "$0")" python3 -c "import destfiles, sys; destfiles.fix_log(sys.argv[1], 7.42460, 43.73840, void=20)" \
  "$work/late.nmea"
run late 26000 "$work/late.nmea" <<'KEYS'
12000 destination 7.4180,43.7320
14000 state DIR/waiting.txt
15000 hold simulation
17000 state DIR/deferred.txt
25500 state DIR/driving.txt
KEYS
has waiting 'map.routeState 2' 'map.simulating 0'
has deferred 'map.routeState 2' 'map.simulating 0' 'text IDI_MAPBROWSER_MAPICON_BOTTOMBAR_STREETLABEL "WAITING FOR GPS" shown'
has driving 'map.routeState 1' 'map.simulating 1'

# The GPS status (the GPS icon touched) with the simulation on: standing without a route, then
# driving one (28 m/s).
run simstand 13500 <<'KEYS'
11500 hold simulation
12000 touch 279,226
13000 state DIR/simstand.txt
KEYS
has simstand 'focus IDW_SATELLITEWIN' 'text IDI_GPSS_SPEED "0 km/h" shown'
run simdrive 17500 "$work/fix.nmea" <<'KEYS'
12000 destination 7.39724,43.72699
15000 hold simulation
16000 touch 279,226
17000 state DIR/simdrive.txt
KEYS
has simdrive 'focus IDW_SATELLITEWIN' 'text IDI_GPSS_SPEED "99 km/h" shown'
echo "route panels: ok"
