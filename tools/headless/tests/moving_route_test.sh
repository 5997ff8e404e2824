#!/usr/bin/env bash
# A moving car's route held against the exact search, on a card imported from a real extract
# (Krems, kept by the junction check): a receiver stands on the Hohensteinstraße and then drives
# west along it at 13 m/s; 8 s on, the destination across the old town is handed to the map
# screen. The route the unit plans (the state dump's leg: where the engine placed the car, the
# speed it weighed, its options and cost) costs no less than the exact optimum `tools/route
# --oracle` finds from that place at that speed (but for the place's rounding), and at most 1 % more. Near a moving car the turns
# weigh its speed; a route whose cost left that out of the turns the destination search had made
# came out cheaper than driving it (this journey: about three quarters of the optimum).
# Usage: moving_route_test.sh KX_HEADLESS OSMIMPORT ROUTE NMEAGEN DEMO_UNIT EXTRACT. Skips (77)
# without the demo unit.
set -euo pipefail
runner=$1 osmimport=$2 route=$3 nmeagen=$4 demo=$5 extract=$6
source "$(dirname "$0")/monaco_keys.sh"
monaco_work "demo unit" keep

fresh_unit
import_card "$extract"
# From 107 m east of where the car is when the destination comes, along the road the route takes.
"$route" "$work/unit/b" 48.41183 15.61915 48.40718 15.61273 --path "$work/drive.path" >"$work/path.txt" ||
  fail "no path to drive: $(tail -3 "$work/path.txt")"
"$nmeagen" "$work/drive.path" "$work/drive.nmea" "$work/drive.truth" --mps 13 --sigma 0 --stop 0,14 >/dev/null
{
  echo "$to_browse_map"
  echo "22000 destination 15.61273,48.40718"
  for ((t = 22500; t <= 30000; t += 500)); do echo "$t state $work/moving-$t.txt"; done
} >"$work/moving.keys"
unit_run "$work/moving.log" --drive-a "$work/unit/a" --drive-b "$work/unit/b" --keys "$work/moving.keys" \
  --gps "$work/drive.nmea" --gps-line-ms 0 --run-ms 30500 || fail "the runner ended with $?"

# The first dump with the planned route.
planned=
for ((t = 22500; t <= 30000; t += 500)); do
  grep -aq '^map.route.cost ' "$work/moving-$t.txt" && { planned=moving-$t; break; }
done
[[ -n $planned ]] || fail "no route planned: $(grep -a '^map.routeState\|^focus' "$work/moving-30000.txt" | tr '\n' ' ')"
field() { sed -n "s/^map\\.route\\.$1 //p" "$work/$planned.txt"; }
read -r x y <<<"$(field start)"
speed=$(field speed) options=$(field options) cost=$(field cost)
echo "planned at ${planned#moving-} ms from $y $x at $speed m/s, options $options: cost $cost"
((speed >= 12 && speed <= 14)) || fail "the route weighed $speed m/s, not the car's 13"

"$route" "$work/unit/b" "$y" "$x" 48.40718 15.61273 --options "$options" --speed "$speed" --oracle >"$work/oracle.txt" ||
  fail "tools/route: $(tail -3 "$work/oracle.txt")"
exact=$(sed -nE "s/^  exact optimum under the engine's costs: ([0-9]+).*/\\1/p" "$work/oracle.txt")
[[ -n $exact ]] || fail "no exact optimum: $(grep -a 'status\|exact' "$work/oracle.txt" | tr '\n' ' ')"
echo "exact optimum from there: $exact"
# The place reaches tools/route in whole 1/100000 degrees, a metre off the unit's own: two per
# mille below the optimum at most.
((cost * 1000 >= exact * 998)) || fail "the unit's route costs $cost, less than the exact optimum $exact: not what driving it costs"
((cost * 100 <= exact * 101)) || fail "the unit's route costs $cost, over 1 % above the exact optimum $exact"
echo "moving route: ok"
