#!/usr/bin/env bash
# A user POI alert about 1000 m ahead reads "1000m" on the map's status bar: the demo unit's
# Monaco sample set alerts from 1 km, and the car stands about 985 m north-east of its
# "LARVOTTO BEACH" POI (every other POI of the set lies beyond 1.4 km). Shown less the 20 m the
# alert takes off, rounded to the hundred: "* 1000m LARVOTTO BEACH *".
# Usage: poi_alert_distance_test.sh KX_HEADLESS DEMO_UNIT. Skips (77) without the demo unit.
set -euo pipefail
runner=$1 demo=$2
[[ -f "$demo/a/korvex/mypoi/SIGHTS.MAP" ]] || { echo "no demo unit in $demo (build demo_unit): skipped"; exit 77; }
source "$(dirname "$0")/settings_common.sh"
work_folder

fresh
sights="$work/unit/a/korvex/mypoi/SIGHTS.INI"
sed -i 's/^distance=.*/distance=1000\r/' "$sights"
[[ $(ini "$sights" SIGHTS distance) == 1000 ]] || fail "the alert distance was not set"
standing 43.749227 7.438390 "$work/far.nmea"
run alert 20000 --gps "$work/far.nmea" --gps-line-ms 0 <<KEYS
6000 hold 2
6500 hold enter
8000 state DIR/map.txt
$(for t in $(seq 9000 250 19000); do echo "$t state DIR/alert-$t.txt"; done)
KEYS
grep -qx 'focus IDW_MAPBROWSER' "$work/map.txt" || fail "the Map entry did not open the map"
grep -aq 'opened sound file a:\\korvex\\mypoi\\sights.wav' "$work/alert.log" || fail "the alert did not sound"
grep -aqh '^text [A-Z0-9_]*STREETLABEL "\* 1000m LARVOTTO BEACH \*" shown' "$work"/alert-*.txt ||
  fail "no \"* 1000m LARVOTTO BEACH *\" on the status bar: $(grep -ah 'LARVOTTO' "$work"/alert-*.txt | sort -u)"
echo "POI alert at 1000 m: all checks passed"
