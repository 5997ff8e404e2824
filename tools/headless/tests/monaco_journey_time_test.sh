#!/usr/bin/env bash
# Journey times on the demo unit's Monaco card, by keys: from a receiver standing on the Avenue de
# l'Hermitage to the Jardin Exotique (2.3 km through town) the unit takes the time tools/route
# gives the route (the roads at their speeds and the seconds its junctions take), 15-30 km/h as
# town driving does; the route summary and the time to go show it rounded up to the next minute,
# and the arrival time is rounded up too.
# Usage: monaco_journey_time_test.sh KX_HEADLESS ROUTE DEMO_UNIT. Skips (77) without the card.
set -euo pipefail
runner=$1 route=$2 demo=$3
source "$(dirname "$0")/monaco_keys.sh"
monaco_work "Monaco card"

hermitage_fix "$work/fix.nmea"
lon=7.4125 lat=43.7315
# tools/route's journey: "driven M m, journey time S s".
line=$("$route" "$demo/b" 43.73840 7.42460 "$lat" "$lon" | grep 'journey time')
metres=$(sed -E 's/.*driven ([0-9]+) m.*/\1/' <<<"$line")
seconds=$(sed -E 's/.*journey time ([0-9]+) s.*/\1/' <<<"$line")
echo "tools/route: $metres m in $seconds s"
kmh=$((metres * 36 / seconds)) # tenths of km/h
((kmh >= 150 && kmh <= 300)) || fail "a town journey at $((kmh / 10)).$((kmh % 10)) km/h: $line"
# The seconds lie mid-minute, so that rounding up and rounding down differ (and the unit's start,
# matched from the fix, may differ from tools/route's by a second or two).
((seconds % 60 >= 5 && seconds % 60 <= 50)) || fail "pick another destination: $seconds s ends a minute"
minutes=$(((seconds + 59) / 60))

run() { # name info-type (script lines on stdin; DIR is the work folder)
  rm -rf "$work/unit"
  cp -r "$demo" "$work/unit"
  # The navigation map's information field shows the given type; clock times in UTC.
  printf '[Display]\r\nNavTogglePos=%s\r\n[Gps]\r\nTimeZone=0\r\nLockLostWarning=0\r\n' "$2" >"$work/unit/a/config.ini"
  { echo "$to_browse_map"; echo "12000 destination $lon,$lat"; sed "s|DIR|$work|g"; } >"$work/$1.keys"
  unit_run "$work/$1.log" --drive-a "$work/unit/a" --drive-b "$work/unit/b" --keys "$work/$1.keys" --gps "$work/fix.nmea" \
    --gps-line-ms 0 --run-ms 25000
}

# The time to go on the navigation map, then the route summary (Main menu, Current Route, Summary).
run togo 3 <<KEYS
18500 state DIR/togo.txt
$route_summary
24500 state DIR/summary.txt
KEYS
has togo 'focus IDW_MAPNAVIGATION' 'map.routeState 1' \
  "text IDI_MAPNAVIGATION_MAPICON_BOTTOMBAR_TOGGLEBIG \"$minutes\" shown" \
  'text IDI_MAPNAVIGATION_MAPICON_BOTTOMBAR_TOGGLESMALL "min" shown'
has summary 'focus IDW_ROUTESUMMARY_WINDOW' "text IDI_ROUTESUMMARY_TIME \"$minutes min\" shown"

# The arrival time: the fix of 12:00:18 (one a second from 12:00:00) plus the journey, rounded up.
run arrival 2 <<'KEYS'
18500 state DIR/arrival.txt
KEYS
at=$(((12 * 3600 + 18 + seconds + 59) / 60))
has arrival 'focus IDW_MAPNAVIGATION' \
  "$(printf 'text IDI_MAPNAVIGATION_MAPICON_BOTTOMBAR_TOGGLEBIG "%d:%02d" shown' $((at / 60)) $((at % 60)))"
echo 'monaco journey time: ok'
