#!/usr/bin/env bash
# The time to go as the driver reads it at the start of a route, on the demo unit: a receiver
# standing where the route begins (facing north, as a receiver at a standstill reports), the route
# planned, then the information field's time to go, the pop-up's and the route summary's minutes.
# All three are one figure on every route of the table: six across the demo countries, most of them
# leaving southward toward a junction a few dozen metres behind the receiver's heading, and the two
# Monaco routes the journey-time and route-panel scripts plan.
# Usage: remaining_time_test.sh KX_HEADLESS DEMO_UNIT. Skips (77) without the Monaco card.
set -euo pipefail
runner=$1 demo=$2
source "$(dirname "$0")/monaco_keys.sh"
monaco_work "Monaco card"

# name, receiver latitude and longitude, destination latitude and longitude.
routes='
river-west 45.1003 6.2025 45.0111 6.0512
river-east 45.1003 6.2025 45.2012 6.6013
short-south 45.0753 6.0525 45.0111 6.0512
eastern 45.1253 6.3025 45.2012 6.6013
long-west 45.1503 6.4025 45.0111 6.0512
north-start 45.1747 6.2525 45.0111 6.0512
jardin-exotique 43.73840 7.42460 43.7315 7.4125
monte-carlo 43.73840 7.42460 43.7320 7.4180'

minutes() { # STATE NAME: the number in a text control's value (empty when none)
  sed -nE "s/^text $2 \"[^0-9\"]*([0-9]+)[^\"]*\" shown$/\1/p" "$work/$1.txt" | head -1
}

while read -r name flat flon dlat dlon; do
  [[ -n $name ]] || continue
  PYTHONPATH="$(dirname "$0")" python3 -c \
    "import destfiles, sys; destfiles.fix_log(sys.argv[1], $flon, $flat)" "$work/$name.nmea"
  rm -rf "$work/unit"
  cp -r "$demo" "$work/unit"
  # The navigation map's information field shows the time to go.
  printf '[Display]\r\nNavTogglePos=3\r\n[Gps]\r\nLockLostWarning=0\r\n' >"$work/unit/a/config.ini"
  {
    echo "$to_browse_map"
    echo "12000 destination $dlon,$dlat"
    echo "18500 state $work/$name-togo.txt"
    echo "19000 hold enter"
    echo "19500 state $work/$name-popup.txt"
    echo "19800 hold cancel"
    echo "$route_summary"
    echo "24500 state $work/$name-summary.txt"
  } >"$work/$name.keys"
  unit_run "$work/$name.log" --drive-a "$work/unit/a" --drive-b "$work/unit/b" --keys "$work/$name.keys" --gps "$work/$name.nmea" \
    --gps-line-ms 0 --run-ms 25000 || fail "$name: the runner ended with $?"
  has "$name-togo" 'focus IDW_MAPNAVIGATION' 'map.routeState 1' \
    'text IDI_MAPNAVIGATION_MAPICON_BOTTOMBAR_TOGGLESMALL "min" shown'
  has "$name-popup" 'focus IDW_MAP_POPUP'
  has "$name-summary" 'focus IDW_ROUTESUMMARY_WINDOW'
  togo=$(minutes "$name-togo" IDI_MAPNAVIGATION_MAPICON_BOTTOMBAR_TOGGLEBIG)
  popup=$(minutes "$name-popup" IDI_MAP_POPUP_LABELTTG)
  summary=$(minutes "$name-summary" IDI_ROUTESUMMARY_TIME)
  echo "$name: time to go $togo min, pop-up $popup min, summary $summary min"
  [[ -n $togo && $togo == "$popup" && $togo == "$summary" ]] ||
    fail "$name: time to go '$togo', pop-up '$popup', summary '$summary' minutes"
done <<<"$routes"
echo 'remaining time: ok'
