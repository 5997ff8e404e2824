#!/usr/bin/env bash
# The map screens walked as a driver walks them, on the demo unit's Monaco card: the view chosen
# on the navigation map (information field, camera tilt) just before the unit is switched off is
# the view it starts with again.
# Usage: map_walk_test.sh KX_HEADLESS DEMO_UNIT. Skips (77) without the demo unit.
set -euo pipefail
runner=$1 demo=$2
[[ -f "$demo/b/korvex/maps/OSM.TXT" ]] || { echo "no demo unit in $demo (build demo_unit): skipped"; exit 77; }
source "$(dirname "$0")/settings_common.sh"
source "$(dirname "$0")/monaco_keys.sh"
hermitage_fix "$work/fix.nmea"

# ---- Switched off a second after the view changed: the delayed save is not lost.
# Map from the main menu, a route on the receiver's fix, then '6' (the next information field)
# and '2' (the camera 5 degrees steeper), and the menu key held until the unit powers off.
fresh
code=0
sed "s|DIR|$work|g" >"$work/off.keys" <<'KEYS'
5000 hold enter
6000 hold 2
6500 hold enter
9000 destination 7.4180,43.7320
15000 state DIR/before.txt
15500 hold 6
15800 hold 2
16000 state DIR/changed.txt
16100 hold menu 4300
KEYS
"$runner" --drive-a "$work/unit/a" --drive-b "$work/unit/b" --keys "$work/off.keys" --gps "$work/fix.nmea" \
  --gps-line-ms 0 --run-ms 30000 >"$work/off.log" 2>&1 || code=$?
[[ $code == 2 ]] || fail "the unit was not powered off (exit $code)"
has before 'focus IDW_MAPNAVIGATION' 'map.info 0' 'map.tilt 30'
has changed 'map.info 1' 'map.tilt 35'
run on 16000 --gps "$work/fix.nmea" --gps-line-ms 0 <<'KEYS'
15000 state DIR/restarted.txt
KEYS
has restarted 'focus IDW_MAPNAVIGATION' 'map.info 1' 'map.tilt 35'
echo "map walk: ok"
