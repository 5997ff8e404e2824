#!/usr/bin/env bash
# A receiver standing on the junction B where a road closed to cars begins, and a destination on
# the junction A at the closed road's other end, 800 m away, on a small card the importer makes
# from an extract written here: W -Rue de l'Ouest- A =closed= B -Rue de l'Est- E, and the open
# detour A - D - F - B. The route takes the detour (1.4 km in the summary) and stays: no arrival
# at the start, which would end the route, and the top bar agrees with the summary.
# Usage: junction_arrival_false_test.sh KX_HEADLESS OSMIMPORT DEMO_UNIT. Skips (77) without the
# demo unit.
set -euo pipefail
runner=$1 osmimport=$2 demo=$3
source "$(dirname "$0")/monaco_keys.sh"
source "$(dirname "$0")/junction_card.sh"
monaco_work "demo unit"

junction_osm "$work/closed.osm" \
  '<tag k="motor_vehicle" v="no"/><tag k="name" v="Rue Fermee"/>' \
  '<tag k="name" v="Rue du Detour"/>'
# A receiver standing on B.
PYTHONPATH="$(dirname "$0")" python3 -c \
  "import destfiles, sys; destfiles.fix_log(sys.argv[1], 7.4100, 43.7000)" "$work/fix.nmea"
rm -rf "$work/unit"
cp -r "$demo" "$work/unit"
"$osmimport" "$work/closed.osm" "$work/unit/b/korvex" >"$work/import.log"
printf '[Guide]\r\nLanguageSelection=0\r\n[Gps]\r\nLoggingEnabled=0\r\nLockLostWarning=0\r\n[User]\r\nTutorial=0\r\n' \
  >"$work/unit/a/config.ini"
# The legal notice, Map; the destination on A; the route summary; the map 14 s later.
cat >"$work/arrival.keys" <<KEYS
5000 hold enter
$(keys 6000 2 enter)
12000 destination 7.4000,43.7000
18000 state $work/planned.txt
$route_summary
24500 state $work/summary.txt
25000 hold cancel
25500 hold cancel
26000 hold cancel
40000 state $work/later.txt
KEYS
unit_run "$work/arrival.log" --drive-a "$work/unit/a" --drive-b "$work/unit/b" --keys "$work/arrival.keys" --gps "$work/fix.nmea" \
  --gps-line-ms 0 --run-ms 41000 || fail "the runner ended with $?"
has planned 'map.routeState 1'
has summary 'focus IDW_ROUTESUMMARY_WINDOW' 'text IDI_ROUTESUMMARY_DISTANCE "1.4 km" shown'
# the top bar agrees with the summary: nothing on the way, the destination 1.4 km off
has later 'focus IDW_MAPNAVIGATION' 'map.routeState 1' 'text IDI_MAPNAVIGATION_DistToTurn "1.4 km" shown' \
  'text IDI_NEXTSTREETLABEL "DESTINATION: RUE DU DETOUR" shown'
echo "junction arrival: ok"
