#!/usr/bin/env bash
# The settings and other unit screens on the demo unit, driven by keys: My POI switched off and
# saved survives a restart; a user POI nearby plays its set's sound; the tutorial chain with its
# seventh page; a colour scheme chosen and saved; a card map switched off is gone after the
# reload; the trip planner's Go plans a route through the stops.
# Usage: settings_screens_test.sh KX_HEADLESS DEMO_UNIT. Skips (77) without the demo unit.
set -euo pipefail
runner=$1 demo=$2
source "$(dirname "$0")/settings_common.sh"
monaco_work "demo unit"

# --- My POI: the set switched off, saved (maps reloaded), and still off after a restart ---
fresh
run mypoi 14000 <<KEYS
$toSetup
7500 hold 2
7800 hold 2
8100 hold 2
8400 hold 2
8800 hold enter
9300 hold enter
9800 state DIR/mypoi1.txt
10000 hold enter
10400 hold 8
10800 hold enter
12500 state DIR/mypoi2.txt
KEYS
grep -qx 'focus IDW_SETTINGS_MYPOI' "$work/mypoi1.txt" || fail "My Data > My POI did not open the My POI page"
grep -aq '^text IDI_SETTINGS_MYPOI_ENABLE_TYPE_1 "MY POI" shown' "$work/mypoi1.txt" || fail "no MY POI entry"
grep -qx 'check IDI_SETTINGS_MYPOI_ENABLE_TYPE_1 1' "$work/mypoi1.txt" || fail "MY POI not shown on"
grep -qx 'focus IDW_MAINMENU_' "$work/mypoi2.txt" || fail "Save did not close the settings"
grep -q 'Arcs reloaded.' "$work/mypoi.log" || fail "the save did not reload the maps"
set="$work/unit/a/korvex/mypoi/MY POI.ini"
[[ $(ini "$set" "MY POI" enabled) == 0 ]] || fail "the set file was not switched off"
[[ $(ini "$set" "MY POI" soundwarning) == 1 && $(ini "$set" "MY POI" distance) == 200 ]] || fail "the set file lost a key"
run mypoi-again 11000 <<KEYS
$toSetup
7500 hold 2
7800 hold 2
8100 hold 2
8400 hold 2
8800 hold enter
9300 hold enter
9800 state DIR/mypoi3.txt
KEYS
# A switched-off user POI file is not loaded, so its set is listed after the files found.
row=$(sed -nE 's/^text IDI_SETTINGS_MYPOI_ENABLE_TYPE_([0-9]+) "MY POI" shown$/\1/p' "$work/mypoi3.txt")
[[ -n $row ]] || fail "no MY POI entry after the restart"
grep -qx "check IDI_SETTINGS_MYPOI_ENABLE_TYPE_$row 0" "$work/mypoi3.txt" || fail "MY POI on again after the restart"

# --- a user POI of the generated countries nearby: its set's sound is played once ---
fresh
standing 45.0422 6.4290 "$work/poi.nmea" # beside a "MY POI" of the first country (mapgen, seed 7)
run alert 20000 --gps "$work/poi.nmea" --gps-line-ms 0 <<KEYS
6000 hold 2
6500 hold enter
19000 state DIR/alert.txt
KEYS
grep -qx 'focus IDW_MAPBROWSER' "$work/alert.txt" || fail "the Map entry did not open the map"
grep -q 'opened sound file a:\\korvex\\mypoi\\default.wav' "$work/alert.log" || fail "no alert sound opened"
grep -q 'reading in [1-9][0-9]* samples from sound file' "$work/alert.log" || fail "no alert samples played"
[[ $(grep -c 'opened sound file a:\\korvex\\mypoi' "$work/alert.log") -eq 1 ]] || fail "the alert sounded more than once"

# --- the tutorial from the main menu: seven pages, Next on the last closes them all ---
fresh
run tutorial 14000 --list-maps <<KEYS
6000 hold 2
6300 hold 2
6600 hold 2
6900 hold 2
7300 hold enter
7800 state DIR/tut1.txt
8000 hold options
8300 hold options
8600 hold options
8900 hold options
9200 hold options
9600 state DIR/tut6.txt
9800 hold options
10200 state DIR/tut7.txt
10400 hold options
11000 state DIR/tutend.txt
KEYS
grep -qx 'focus IDW_TUT1' "$work/tut1.txt" || fail "Show Tutorial did not open page 1"
grep -aq '^text IDI_TUT1_TITLENUM "1/7" shown' "$work/tut1.txt" || fail "page 1 is not numbered 1/7"
grep -aq '^text IDI_TUT6_TITLENUM "6/7" shown' "$work/tut6.txt" || fail "page 6 is not numbered 6/7"
grep -aq '^text IDI_TUT6_TITLENUM "7/7" shown' "$work/tut7.txt" || fail "no seventh page"
# The keys page names the unit's own keys: the options key changes the map's view.
grep -aq '^text IDI_TUT4_TEXT1 "The options key changes the view of the map." ' "$work/tut6.txt" ||
  fail "page 4 does not name the options key"
grep -aqi 'page key' "$work"/tut*.txt && fail "the tutorial names a page key the unit does not have"
grep -qx 'focus IDW_MAINMENU_' "$work/tutend.txt" || fail "Next on the last page did not close the tutorial"
grep -q '^road b:MONAR1.MAP' "$work/tutorial.log" || fail "Monaco is not loaded on a fresh unit"

# --- a colour scheme chosen on Display (1/2) and saved ---
fresh
run scheme 12000 <<KEYS
$toSetup
7500 hold 2
7800 hold 2
8200 hold enter
8700 hold enter
9200 hold 8
9500 hold 6
9800 state DIR/scheme.txt
10100 hold 2
10400 hold 2
10700 hold 2
11000 hold 2
11300 hold 2
11600 hold enter
KEYS
grep -aq '^text IDI_SETTINGS_DISPLAY_TITLE_MAPCOLOURS "Map colours" shown' "$work/scheme.txt" || fail "no colour schemes"
[[ $(ini "$work/unit/a/config.ini" Display MapScheme) == 'a:\MapCols\strong.col' ]] || fail "the chosen scheme was not saved"
grep -q 'File : a:\\MapCols\\strong.col Using Default Day Colour' "$work/scheme.log" || fail "the scheme was not loaded"

# --- a card map switched off: the reload leaves it out ---
# Maps > Internal Maps (empty), Next to the card's list, its second entry (Monaco) off, Save.
fresh
run maps 15000 --list-maps <<KEYS
$toSetup
7500 hold 2
7800 hold 2
8200 hold enter
8600 hold 2
9000 hold enter
9500 hold 6
9700 hold 6
10000 hold enter
10200 state DIR/cardlist.txt
10300 hold 2
10500 hold enter
10700 hold 8
10900 hold 8
11100 hold 4
11300 state DIR/cardsave.txt
11500 hold enter
13500 state DIR/reloaded.txt
KEYS
grep -qx 'focus IDW_SD_MAP_INFO' "$work/cardlist.txt" || fail "the card's map list did not open"
grep -aq '^text IDI_SD_MAP_INFO_MAP2 "2. Monaco' "$work/cardlist.txt" || fail "Monaco is not the card's second entry"
grep -qx 'control IDI_SETTINGS_MAPSETTINGS_SD_SAVE' "$work/cardsave.txt" || fail "the keys did not reach Save"
grep -q 'Arcs reloaded.' "$work/maps.log" || fail "no reload after the saved list"
grep -qx 'focus IDW_INT_MAP_INFO' "$work/reloaded.txt" || fail "the card's list did not close after the reload"
[[ $(ini "$work/unit/b/korvex/curmaps.ini" MONA Enabled) == 0 ]] || fail "Monaco not switched off in curmaps.ini"
grep -q '^road b:K000R1.MAP' "$work/maps.log" || fail "the other road maps are not loaded"
! grep -q '^road b:MONAR1.MAP' "$work/maps.log" || fail "Monaco still loaded after switching it off"

# --- the trip planner: three stops, the last moved up, Go plans a route through them ---
fresh
python3 - "$work/unit/a/tripPlan.dat" <<'PY'
import struct, sys
stops = [("CASINO SQUARE", 7.4280, 43.7395), ("PORT HERCULE", 7.4230, 43.7350), ("MONACO-VILLE", 7.4200, 43.7310)]
out = b""
for i in range(14):
    if i < len(stops):
        name, lon, lat = stops[i]
        lines = b"".join(l.ljust(72, b"\0") for l in [name.encode(), b"MONACO", b"", b"", b"", b""])
        loc = name.encode().ljust(72, b"\0") + struct.pack("<iihh", round(lon * 100000), round(lat * 100000), -1, 0)
        out += b"\0" * 4 + bytes([0]) + lines + b"\0" * 3 + loc + struct.pack("<ii", -1, -1)
    else:
        out += b"\0" * 4 + bytes([255]) + b"\0" * 527
open(sys.argv[1], "wb").write(out)
PY
standing 43.7400 7.4200 "$work/monaco.nmea"
run planner 40000 --gps "$work/monaco.nmea" --gps-line-ms 0 <<KEYS
6000 hold 2
6300 hold 2
6700 hold enter
7200 state DIR/planner.txt
7500 hold enter
38000 state DIR/planned.txt
KEYS
grep -qx 'focus IDW_MULTIROUTEWINDOW' "$work/planner.txt" || fail "Multistop Trip did not open the planner"
grep -aq '^text IDI_MR_ITEM3 "MONACO-VILLE" shown' "$work/planner.txt" || fail "the third stop is not listed"
grep -qx 'control IDI_MR_GO' "$work/planner.txt" || fail "the planner did not open on Go"
grep -q 'Route Calculation Stats' "$work/planner.log" || fail "Go did not calculate a route"
grep -qx 'map.routeState 1' "$work/planned.txt" || fail "no route ready after Go"
stops=$(python3 -c "import sys; d=open(sys.argv[1],'rb').read(); print(sum(1 for i in range(14) if d[532*i+5] not in (0,)))" \
  "$work/unit/a/route.dat")
[[ $stops -eq 3 ]] || fail "route.dat holds $stops stops, not the planner's 3"

echo "settings screens: all checks passed"
