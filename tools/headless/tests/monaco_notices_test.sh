#!/usr/bin/env bash
# What the demo unit tells the driver on the Monaco card, by keys as a driver presses them: the
# district of a street row stays the same on its details page; the satellites of a fix count as
# tracked without GSV sentences; drawing an avoid area says how to finish it; a zoom that ends the
# following of the browse map says "MANUAL"; the tutorial's last page says what Next does; a
# trip's flags have their pictures and a stop reached on the way is said in the status bar.
# Usage: monaco_notices_test.sh KX_HEADLESS DEMO_UNIT. Skips (77) without the card.
set -euo pipefail
runner=$1 demo=$2
# fresh (a unit that asks nothing at start-up), run (keys after the legal notice).
source "$(dirname "$0")/settings_common.sh"
monaco_work "Monaco card" # work, fail
# has STATE LINE...: each line is in the state dump STATE (taken at that step of the script).
has() {
  local f=$work/$1.txt; shift
  for line in "$@"; do
    grep -aqxF -- "$line" "$f" || fail "$(basename "$f"): no '$line' in: $(grep -a '^focus\|^control\|STREETLABEL' "$f" | tr '\n' ' ')"
  done
}

# ---- Go To, Address, MONACO, Find street, the list; BOULEVARD DU LARVOTTO runs through several
# districts and has a row for each. The LA CONDAMINE row's centre lies at the end of its stretch,
# where the next district's stretch begins: its details must still say LA CONDAMINE.
fresh
run larvotto 19000 <<'KEYS'
9500 hold enter
10200 hold enter
10800 hold 2
11200 hold enter
12000 hold 2
12400 hold enter
13200 type LARV
14500 hold options
15500 state DIR/larvotto-list.txt
16000 hold enter
17200 tap IDI_DESTWIZARDSEARCHOPTIONS_OPTIONBUTTON1
18500 state DIR/larvotto-details.txt
KEYS
has larvotto-list 'control IDI_TEXTLIST_ITEM01' 'text IDI_TEXTLIST_ITEM01 "BOULEVARD DU LARVOTTO, LA CONDAMINE" shown'
has larvotto-details 'focus IDW_DESTWIZARDDETAILS' \
  'text IDI_DESTWIZARDDETAILS_SEARCHRESULTTEXTBOX "BOULEVARD DU LARVOTTO, LA CONDAMINE, 98000, MONACO" shown'

# ---- The satellites of a receiver that sends no GSV sentences: the eight of its fix are tracked.
standing 43.7400 7.4200 "$work/nogsv.nmea"
fresh
run satellites 11000 --gps "$work/nogsv.nmea" --gps-line-ms 0 <<'KEYS'
6000 hold menu
6500 hold 2
7000 hold enter
9000 tap IDI_MAPBROWSER_MAPICON_BOTTOMBAR_GPSICON_GPS_ICON_RED
10000 state DIR/satellites.txt
KEYS
has satellites 'focus IDW_SATELLITEWIN' 'satellites.used 8' 'satellites.tracked 8' 'text IDI_GPSS_TRACKING "Tracking 8" shown'

# ---- An avoid area drawn on the browse map: while its second corner follows the cursor the status
# bar says how to finish it, also after the cursor has rested; Enter ends it and the hint.
fresh
run area 16000 --gps "$work/nogsv.nmea" --gps-line-ms 0 <<'KEYS'
6000 hold menu
6500 hold 2
7000 hold enter
8000 hold enter
8500 hold enter
9300 state DIR/area-menu.txt
9500 hold 2
9700 hold 2
9900 hold 2
10100 hold 2
10500 hold enter
11000 state DIR/area-drawn.txt
11500 hold 3
11700 hold 3
12000 state DIR/area-moved.txt
13500 state DIR/area-rested.txt
14000 hold enter
15000 state DIR/area-done.txt
KEYS
has area-menu 'focus IDW_MAPMENU_WINDOW'
hint='text IDI_MAPBROWSER_MAPICON_BOTTOMBAR_STREETLABEL "MOVE CORNER, OK" shown'
for step in drawn moved rested; do has area-$step 'map.cursorShown 1' "$hint"; done
has area-done 'map.cursorShown 0'
! grep -aqxF "$hint" "$work/area-done.txt" || fail "the hint stays after the area is finished"
[[ $(stat -c %s "$work/unit/a/geoban.dat") == 128 ]] || fail "geoban.dat does not hold the one area"

# ---- Zooming in the following browse map makes it manual, and the status bar says so, also with
# the cursor shown (Cancel first makes the view follow again).
fresh
run zoom 12000 --gps "$work/nogsv.nmea" --gps-line-ms 0 <<'KEYS'
6000 hold menu
6500 hold 2
7000 hold enter
8000 state DIR/zoom-before.txt
8500 hold zoom-in
9500 state DIR/zoom-plain.txt
10000 hold cancel
10300 state DIR/zoom-back.txt
10500 hold enter
11000 hold zoom-in
11800 state DIR/zoom-cursor.txt
KEYS
has zoom-before 'map.automatic 1'
has zoom-back 'map.automatic 1'
for step in plain cursor; do
  has zoom-$step 'map.automatic 0' 'text IDI_MAPBROWSER_MAPICON_BOTTOMBAR_STREETLABEL "MANUAL" shown'
done

# ---- Show Tutorial from the main menu: the seventh page says what its Next does, and does it.
fresh
run tutorial 12000 <<'KEYS'
6000 hold 2
6300 hold 2
6600 hold 2
6900 hold 2
7300 hold enter
8000 hold options
8300 hold options
8600 hold options
8900 hold options
9200 hold options
9800 hold options
10200 state DIR/tut7.txt
10400 hold options
11000 state DIR/tutend.txt
KEYS
has tut7 'text IDI_TUT6_TITLENUM "7/7" shown'
grep -aq '^text IDI_TUT6_TEXT.*Press Next to close the tutorial\." shown' "$work/tut7.txt" ||
  fail "page 7 does not say that Next closes the tutorial: $(grep -a '^text IDI_TUT6_TEXT' "$work/tut7.txt")"
has tutend 'focus IDW_MAINMENU_'

# ---- A three-stop favourite simulated from Monaco-Ville: the first stop is said in the status bar
# when it is reached (over the POI alerts of the sights on the way), and the flags of the trip
# have their pictures.
fresh
here=$(cd "$(dirname "$0")" && pwd)
PYTHONPATH="$here" python3 - "$work/unit/a" "$work/fix.nmea" <<'PY'
import sys, destfiles as d
a = sys.argv[1]
trip = d.favourite('HARBOUR TRIP', [(0, 7.41527, 43.72878), (0, 7.4212, 43.7347), (0, 7.4275, 43.7396)])
open(a + '/FavVer4.dat', 'wb').write(d.favourite('<EMPTY>', []) + trip + d.favourite('', []) * 6)
d.fix_log(sys.argv[2], 7.42460, 43.73840)
PY
run stop 100500 --gps "$work/fix.nmea" --gps-line-ms 0 < <(feeding; { printf '9500 hold enter\n10200 hold 2\n10800 hold enter\n11800 hold enter\n13500 hold enter\n19000 hold simulation\n'
  for ms in $(seq 70000 500 100000); do echo "$ms state DIR/stop-$ms.txt"; done; })
fed
said=$(grep -alx 'text IDI_MAPNAVIGATION_MAPICON_BOTTOMBAR_STREETLABEL "STOP REACHED" shown' "$work"/stop-*.txt | head -1 || true)
[[ -n $said ]] || fail "the first stop passed without a word: $(grep -ah 'STREETLABEL' "$work"/stop-*.txt | sort | uniq -c | tr '\n' ' ')"
grep -aqx 'map.leg 1 3' "$said" || fail "the stop was said on leg $(grep -a '^map.leg' "$said")"
grep -aqx 'map.leg 0 3' "$work/stop-70000.txt" || fail "the trip did not start on its first leg"
! grep -a "can't find bitmap\|Resource bitmap .* not found" "$work/stop.log" || fail "a picture of the map is missing"

echo "notices: a street row's district kept on its details, satellites tracked without GSV, the tutorial's last Next, the avoid area's hint, MANUAL on zooming, a stop reached"
