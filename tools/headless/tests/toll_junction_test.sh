#!/usr/bin/env bash
# Avoid Tolls switched on and saved on the route options page by keys, then a route to a place on
# a free road a few metres from the junction where the toll road begins, on a small card the
# importer makes from an extract written here: W -Rue de l'Ouest- A =toll= B -Rue de l'Est- E, and
# a free detour A - D - F - B. The route takes the detour (1.7 km) with the destination 2 m from
# B as it does 20 m from it, never the toll road (1.1 km).
# Usage: toll_junction_test.sh KX_HEADLESS OSMIMPORT DEMO_UNIT. Skips (77) without the demo unit.
set -euo pipefail
runner=$1 osmimport=$2 demo=$3
source "$(dirname "$0")/monaco_keys.sh"
source "$(dirname "$0")/junction_card.sh"
monaco_work "demo unit"

junction_osm "$work/toll.osm" \
  '<tag k="toll" v="yes"/>' \
  ''
# A receiver standing on the Rue de l'Ouest, 240 m west of A.
PYTHONPATH="$(dirname "$0")" python3 -c \
  "import destfiles, sys; destfiles.fix_log(sys.argv[1], 7.3970, 43.7000)" "$work/fix.nmea"

run() { # name destination-lon (its latitude is the road's)
  rm -rf "$work/unit"
  cp -r "$demo" "$work/unit"
  import_card "$work/toll.osm"
  printf '[Guide]\r\nLanguageSelection=0\r\n[Gps]\r\nLoggingEnabled=0\r\nLockLostWarning=0\r\n[User]\r\nTutorial=0\r\n' \
    >"$work/unit/a/config.ini"
  # The legal notice; Setup, Preferences, the second routing page: Avoid Tolls on, Save; Map.
  cat >"$work/$1.keys" <<KEYS
5000 hold enter
$(keys 6000 2 2 2 enter enter options enter 2 2 2 enter 8 8 enter)
12000 destination $2,43.7000
$route_summary
24500 state $work/$1.txt
KEYS
  unit_run "$work/$1.log" --drive-a "$work/unit/a" --drive-b "$work/unit/b" --keys "$work/$1.keys" --gps "$work/fix.nmea" \
    --gps-line-ms 0 --run-ms 25000
  [[ $(grep -a '^AvoidTolls=' "$work/unit/a/config.ini") == $'AvoidTolls=1\r' ]] || fail "$1: Avoid Tolls not saved"
}
for place in 'near 7.410025' 'off 7.41025'; do
  read -r name lon <<<"$place"
  run "$name" "$lon"
  has "$name" 'focus IDW_ROUTESUMMARY_WINDOW' 'text IDI_ROUTESUMMARY_DISTANCE "1.7 km" shown'
done
echo "toll junction: ok"
