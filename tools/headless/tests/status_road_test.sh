#!/usr/bin/env bash
# The status bar names the road the car is matched to with the house number it stands at: a
# receiver standing on the Avenue Albert II in Fontvieille, beside number 9, reads
# "9 AVENUE ALBERT II".
# Usage: status_road_test.sh KX_HEADLESS DEMO_UNIT. Skips (77) without the demo unit.
set -euo pipefail
runner=$1 demo=$2
[[ -d "$demo/b/korvex" ]] || { echo "no demo unit in $demo (build demo_unit): skipped"; exit 77; }
source "$(dirname "$0")/settings_common.sh"
work_folder

fresh
standing 43.72885 7.41540 "$work/albert.nmea"
run road 16000 --gps "$work/albert.nmea" --gps-line-ms 0 <<KEYS
6000 hold 2
6500 hold enter
15000 state DIR/map.txt
KEYS
grep -qx 'focus IDW_MAPBROWSER' "$work/map.txt" || fail "the Map entry did not open the map"
grep -aq '^text [A-Z0-9_]*STREETLABEL "9 AVENUE ALBERT II" shown' "$work/map.txt" ||
  fail "no \"9 AVENUE ALBERT II\" on the status bar: $(grep -a 'STREETLABEL' "$work/map.txt")"
echo "status bar road with its house number: all checks passed"
