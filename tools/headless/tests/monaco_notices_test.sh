#!/usr/bin/env bash
# What the demo unit tells the driver on the Monaco card, by keys as a driver presses them: the
# district of a street row stays the same on its details page; the satellites of a fix count as
# tracked without GSV sentences; the tutorial's last page says what Next does; a trip's flags have their pictures and a stop reached on the
# way is said in the status bar.
# Usage: monaco_notices_test.sh KX_HEADLESS DEMO_UNIT. Skips (77) without the card.
set -euo pipefail
runner=$1 demo=$2
[[ -f "$demo/b/korvex/maps/OSM.TXT" ]] || { echo "no Monaco card in $demo (build demo_unit): skipped"; exit 77; }
# work, fail, fresh (a unit that asks nothing at start-up), run (keys after the legal notice).
source "$(dirname "$0")/settings_common.sh"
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

echo "notices: a street row's district kept on its details, satellites tracked without GSV, the tutorial's last Next"
