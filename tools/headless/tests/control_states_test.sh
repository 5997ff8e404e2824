#!/usr/bin/env bash
# Controls as their windows start, by keys on the demo unit: the main menu at start-up greys
# "Current Route" (the focus passes over it), the destination menu never shows "Places of
# Interest", the setup menu has no next button to reach, and a POI's details page puts the focus
# on its property button by the arrow keys and opens the POI's details when it is touched; the
# five-turns map shows its rows once a route gives them turns.
# Usage: control_states_test.sh KX_HEADLESS DEMO_UNIT. Skips (77) without the demo unit.
set -euo pipefail
runner=$1 demo=$2
source "$(dirname "$0")/settings_common.sh"
monaco_work "demo unit"
source "$(dirname "$0")/monaco_keys.sh"

# Four downs from Go To reach Show Tutorial; the fifth wraps to Go To (the start-up main menu has
# no back button). Then Preferences: down through its six items to Back, and right from there.
fresh
run menus 14000 <<'KEYS'
6000 state DIR/main.txt
6200 hold 2
6500 hold 2
6800 hold 2
7100 hold 2
7700 state DIR/tutorial.txt
7800 hold 2
8100 state DIR/wrapped.txt
8400 hold 2
8700 hold 2
9000 hold 2
9300 hold enter
10000 state DIR/setup.txt
10100 hold 2
10400 hold 2
10700 hold 2
11000 hold 2
11300 hold 2
11600 hold 2
11900 state DIR/setupback.txt
12000 hold 6
12300 state DIR/setupright.txt
12500 hold cancel
12800 hold 8
13100 hold 8
13400 hold 8
13700 hold enter
13900 state DIR/dest.txt
KEYS
has main 'focus IDW_MAINMENU_' 'control IDI_MAINMENU_DESTINATION' 'text IDI_MAINMENU_ROUTE "Current Route" shown'
has tutorial 'control IDI_MAINMENU_TUTORIAL'
has wrapped 'control IDI_MAINMENU_DESTINATION'
has setup 'focus IDW_SETUPMENU' 'control IDI_SETUPMENU_ROUTES'
has setupback 'control IDI_SETUPMENU_BACK_BUTBACKUP'
grep -q 'control IDI_SETUPMENU_NEXT' "$work/setupright.txt" && fail "the setup menu's next button took the focus"
has dest 'focus IDW_DESTMENU' 'text IDI_DESTMENU_POI "Places of Interest" hidden' \
  'text IDI_DESTMENU_NEARESTPOI "Nearest POI" shown'

# Go To, Address or Place, MONACO, Find place of interest, any type, names with "L", the first;
# on its details down from Go to the property button, then a touch on it opens the POI's details.
fresh
run property 17500 <<'KEYS'
5500 hold enter
6200 hold enter
7000 hold 2
7400 hold enter
8500 hold 2
8800 hold 2
9100 hold 2
9500 hold enter
10600 hold enter
11600 type L
12600 hold options
13700 hold enter
14800 state DIR/details.txt
15200 hold 2
15500 state DIR/property.txt
16000 touch 302,224
17000 state DIR/poidetail.txt
KEYS
has details 'focus IDW_DESTWIZARDDETAILS' 'control IDI_DESTWIZARDDETAILS_GOBUTTON'
has property 'control IDI_DESTWIZARDDETAILS_PROPERTY_PROPERTYICON' 'text IDI_DESTWIZARDDETAILS_TITLE "Show detail information" shown'
# The details are the POI's own, found again by its name as the maps store it.
has poidetail 'focus IDW_POIDETAIL' "text IDI_POIDETAIL_LABELNAMEDATA \"L'EN-K\" shown" \
  'text IDI_POIDETAIL_LABELCATEGORYDATA "FOOD" shown' 'text IDI_POIDETAIL_LABELTYPEDATA "FAST FOOD" shown'

# A route from the Avenue de l'Hermitage, then the five-turns map: its rows show the turns ahead.
fresh
hermitage_fix "$work/fix.nmea"
run fiveturns 20000 --gps "$work/fix.nmea" --gps-line-ms 0 <<'KEYS'
5500 hold 2
6000 hold enter
9000 destination 7.4180,43.7320
14000 hold options
15000 hold options
16500 state DIR/fiveturns.txt
KEYS
has fiveturns 'focus IDW_MAP5TURNS' 'map.mode 3'
grep -aE '^image IDI_MAP5TURNS_BKGRD_TURN1_ICON1_DST135L [0-9]+ shown( junction)?$' "$work/fiveturns.txt" >/dev/null \
  || fail "the five turns show no first turn"
grep -aE '^text IDI_MAP5TURNS_BKGRD_TURN1_TEXT1 ".+" shown$' "$work/fiveturns.txt" >/dev/null \
  || fail "the first turn has no text"
echo "control states: ok"
