#!/usr/bin/env bash
# The destination screens on the demo unit's Monaco card, by keys as a driver presses them:
# the wizard from the main menu through country, area (the town), street and a typed street
# number to the details page and Go (a route is planned); Back and Next walk the page chain; a town's
# centre and a crossing's details; the nearest POI screen
# around a GPS fix lists " - ANY TYPE -" first and POIs with distance and direction, and its
# Go plans a route too. Each walk is run at 16 and at 8 bits per pixel.
# Usage: monaco_wizard_test.sh KX_HEADLESS DEMO_UNIT. Skips (77) without the card.
set -euo pipefail
runner=$1 demo=$2
source "$(dirname "$0")/unit_work.sh"
monaco_work "Monaco card"
has() { grep -qF -- "$2" "$1" || fail "$3 (no '$2' in $(basename "$1"))"; }

# A receiver standing in Monte-Carlo (43.7384 N, 7.4246 E), one fix a second.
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

# Start-up: the unit asks neither the language nor the tutorial (config.ini below), so the legal
# notice is accepted; then Go To and Address or Place.
start='8000 hold enter
9500 hold enter
10200 hold enter'

run() { # name depth run-ms [gps]; keys on stdin
  rm -rf "$work/unit"
  cp -r "$demo" "$work/unit"
  printf '[Guide]\r\nLanguageSelection=0\r\n[User]\r\nTutorial=0\r\n' >"$work/unit/a/config.ini"
  sed "s|DIR|$work|g" >"$work/$1.keys"
  local gps=()
  [[ $# -ge 4 ]] && gps=(--gps "$4")
  unit_run "$work/$1.log" --drive-a "$work/unit/a" --drive-b "$work/unit/b" --keys "$work/$1.keys" --depth "$2" --run-ms "$3" \
    "${gps[@]}"
}

for depth in 16 8; do
  # MONACO (second country), FONTVIEILLE (first town), AVENUE ALBERT II (first street), "11".
  run wizard $depth 40000 "$work/fix.nmea" <<KEYS
$start
10800 hold 2
11200 hold enter
11900 state DIR/country.txt
12000 hold enter
13000 hold options
14000 hold enter
14900 state DIR/town.txt
15500 hold enter
16500 hold options
17500 hold enter
18500 state DIR/street.txt
19000 hold enter
20200 type 1
20800 state DIR/one.txt
21200 type 1
22000 hold options
23000 hold enter
25000 state DIR/details.txt
25200 hold zoom-out
25700 hold 8
26000 state DIR/mapview.txt
26200 hold 2
27600 hold enter
28500 state DIR/gone.txt
39000 state DIR/later.txt
KEYS
  has "$work/country.txt" 'SEARCHRESULTTEXTBOX "MONACO" shown' "the country page"
  # A country offers its areas (towns among them), not towns of its own.
  has "$work/country.txt" 'OPTIONBUTTON1 "Find area" shown' "areas first"
  has "$work/country.txt" 'OPTIONBUTTON2 "Find street" shown' "streets second"
  has "$work/town.txt" 'OPTIONBUTTON1 "Go to center of area " shown' "a town's centre"
  has "$work/town.txt" 'SEARCHRESULTTEXTBOX "FONTVIEILLE\nMONACO" shown' "the town page (its lines fit)"
  has "$work/street.txt" 'SEARCHRESULTTEXTBOX "AVENUE ALBERT II\nFONTVIEILLE\nMONACO" shown' "the street page"
  has "$work/street.txt" 'OPTIONBUTTON2 "Enter street number" shown' "numbers offered"
  has "$work/one.txt" 'IDI_TEXT_TITLE "Street no. (1 - 1 of 1)" shown' "the typed number narrows"
  has "$work/details.txt" 'focus IDW_DESTWIZARDDETAILS' "the details page"
  has "$work/details.txt" 'SEARCHRESULTTEXTBOX "11 AVENUE ALBERT II, FONTVIEILLE, 98000, MONACO" shown' "the address"
  has "$work/details.txt" 'control IDI_DESTWIZARDDETAILS_GOBUTTON' "Go focused"
  has "$work/mapview.txt" 'control IDI_DESTWIZARDDETAILS_MAPVIEW' "up from Go: the map view"
  has "$work/mapview.txt" 'IDI_DESTWIZARDDETAILS_TITLE "Show on map"' "the map view's hint"
  has "$work/gone.txt" 'focus IDW_MAP' "Go ends the wizard on the map"
  grep -q 'IDI_DESTWIZARDDETAILS_GOBUTTON' "$work/wizard.log" || fail "Go was not pressed"
  grep -q 'Route Calculation Stats' "$work/wizard.log" || fail "no route to the address"
  [[ $(stat -c %s "$work/unit/a/destdata.dat") == 1598 ]] || fail "destdata.dat not written whole"

  # Back from the details walks the page chain: the street's page, the street search as it was
  # left (its list open at the chosen street, then the keyboard), the town's page, the town
  # search (list, keyboard), the country's page; Next there shows the town search again, the
  # held town in its first row; Back leaves the wizard.
  run back $depth 36000 <<KEYS
$start
10800 hold 2
11200 hold enter
12000 hold enter
13000 hold options
14000 hold enter
15500 hold enter
16500 hold options
17500 hold enter
18200 hold 8
18500 hold enter
20000 state DIR/b0.txt
20500 hold cancel
21500 state DIR/b1.txt
22000 hold cancel
23000 state DIR/b2.txt
23500 hold cancel
24500 state DIR/b2k.txt
25000 hold cancel
26000 state DIR/b3.txt
26500 hold cancel
27500 state DIR/b4.txt
28000 hold cancel
29000 state DIR/b4k.txt
29500 hold cancel
30500 state DIR/b5.txt
31000 hold options
32000 state DIR/b6.txt
32500 hold cancel
33500 state DIR/b7.txt
34000 hold cancel
35000 state DIR/b8.txt
KEYS
  has "$work/b0.txt" 'focus IDW_DESTWIZARDDETAILS' "the street's centre"
  has "$work/b1.txt" 'SEARCHRESULTTEXTBOX "AVENUE ALBERT II\nFONTVIEILLE\nMONACO" shown' "back to the street"
  has "$work/b1.txt" 'control IDI_DESTWIZARDSEARCHOPTIONS_OPTIONBUTTON1' "the button pressed there focused"
  has "$work/b2.txt" 'IDI_TEXTLIST_TITLE "Select street (1 - ' "back to the street search's list"
  has "$work/b2.txt" 'control IDI_TEXTLIST_ITEM01' "the chosen street focused"
  grep -qx 'focus IDW_TEXT' "$work/b2k.txt" || fail "Back from the list: the street search's keyboard"
  has "$work/b2k.txt" 'IDI_TEXT_TITLE "Enter street (1 - ' "the street search's title"
  has "$work/b3.txt" 'SEARCHRESULTTEXTBOX "FONTVIEILLE\nMONACO" shown' "back to the town"
  has "$work/b4.txt" 'IDI_TEXTLIST_TITLE "Select area (1 - ' "back to the town search's list"
  has "$work/b4k.txt" 'IDI_TEXT_TITLE "Enter area (1 - ' "back to the town search"
  has "$work/b5.txt" 'SEARCHRESULTTEXTBOX "MONACO" shown' "back to the country"
  has "$work/b6.txt" 'IDI_TEXT_TITLE "Enter area (1 - ' "Next: the town search again"
  has "$work/b6.txt" 'control IDI_TEXT_ITEM01' "the held town first, focused"
  has "$work/b7.txt" 'SEARCHRESULTTEXTBOX "MONACO" shown' "given up: the country again"
  has "$work/b8.txt" 'focus IDW_DESTMENU' "out of the wizard"

  # The town's centre: its nearest road has no name, so the details name the town.
  run centre $depth 30000 <<KEYS
$start
10800 hold 2
11200 hold enter
12000 hold enter
13000 hold options
14000 hold enter
14500 hold 8
15000 hold enter
16000 state DIR/centre.txt
KEYS
  has "$work/centre.txt" 'focus IDW_DESTWIZARDDETAILS' "the town centre's details"
  has "$work/centre.txt" 'DETAILS_SEARCHRESULTTEXTBOX "FONTVIEILLE, MONACO" shown' "the town centre described"

  # The street's crossings: the first one's details name both streets by the intersection format.
  run crossing $depth 30000 <<KEYS
$start
10800 hold 2
11200 hold enter
12000 hold enter
13000 hold options
14000 hold enter
15500 hold enter
16500 hold options
17500 hold enter
18500 hold 2
19000 hold enter
20000 state DIR/crossings.txt
20500 hold enter
21500 state DIR/crossing.txt
21600 shot DIR/crossing-$depth.png
KEYS
  has "$work/crossings.txt" 'IDI_TEXTLIST_TITLE "Select cross street (1 - 5 of 5)" shown' "the crossings listed"
  has "$work/crossing.txt" 'focus IDW_DESTWIZARDDETAILS' "the crossing's details"
  has "$work/crossing.txt" 'SEARCHRESULTTEXTBOX "Intersection of ENTR' "the intersection format"
  has "$work/crossing.txt" ' & AVENUE ALBERT II, FONTVIEILLE, MONACO" shown' "both streets and the town"

  # Nearest POI around the fix: types, then POIs by distance, details with Go.
  run nearest $depth 30000 "$work/fix.nmea" <<KEYS
8000 hold enter
9500 hold enter
10000 hold 2
10300 hold 2
10600 hold 2
11000 hold enter
12000 state DIR/types.txt
13000 hold enter
13500 type L
14500 hold options
15500 state DIR/pois.txt
16000 hold enter
17000 state DIR/poi.txt
17500 hold enter
18500 state DIR/poigone.txt
29000 state DIR/poilater.txt
KEYS
  has "$work/types.txt" 'IDI_POILIST_ITEM01 " - ANY TYPE -" shown' "the type list"
  grep -qE 'IDI_TEXTLIST_ITEM01 "\([0-9.]+(m|km) [A-Z]+\) L' "$work/pois.txt" || fail "POI rows with distance and direction"
  has "$work/poi.txt" 'focus IDW_NEARESTPOI' "the POI's details"
  has "$work/poi.txt" 'control IDI_NEARESTPOI_GOBUTTON' "Go focused"
  grep -q 'Route Calculation Stats' "$work/nearest.log" || fail "no route to the POI"
done
echo "ok"
