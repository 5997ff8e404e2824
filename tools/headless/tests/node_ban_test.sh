#!/usr/bin/env bash
# A place on a junction node keeps how the car got there, on the demo unit as shipped: NORDMARK's
# crossing at 6.00250 E 45.00250 N bans straight on from the west.
# - A trip from a receiver west of it, through a stop on the crossing, to 6.00350 E east of it:
#   the route goes round (as tools/route says, its exact oracle agreeing on each leg), never the
#   150 m straight through the ban.
# - The trip driven by a receiver that stops on the crossing: the route on turns back west, and the
#   car standing at its stop hears and sees the U-turn.
# - A receiver that drove in from the west and stands on the crossing, routed to the same place:
#   round as well, not straight on.
# - A receiver standing on the PRIVATE DRIVE off the next crossing east: routed out (as
#   tools/route says), never "Route error. Start location not valid.".
# Usage: node_ban_test.sh KX_HEADLESS ROUTE DEMO_UNIT. Skips (77) without the demo unit.
set -euo pipefail
runner=$1 route=$2 demo=$3
here=$(cd "$(dirname "$0")" && pwd)
source "$here/monaco_keys.sh"
[[ -f "$demo/b/korvex/curmaps.ini" ]] || { echo "no demo unit in $demo (build demo_unit): skipped"; exit 77; }
work_folder keep

unit() {
  rm -rf "$work/unit"
  cp -r "$demo" "$work/unit"
  printf '[Guide]\r\nLanguageSelection=0\r\n[Gps]\r\nLoggingEnabled=0\r\nLockLostWarning=0\r\n[User]\r\nTutorial=0\r\nDriverWarning=0\r\n' \
    >"$work/unit/a/config.ini"
}
run() { # name run-ms; keys on stdin
  cat >"$work/$1.keys"
  unit_run "$work/$1.log" --drive-a "$work/unit/a" --drive-b "$work/unit/b" --keys "$work/$1.keys" --gps "$work/$1.nmea" \
    --gps-line-ms 0 --run-ms "$2" || fail "$1: the runner ended with $?"
}
# tool_metres FILE: the driven metres of every leg tools/route printed, added up; fails unless
# each leg's exact oracle agrees with the engine.
tool_metres() {
  local legs ratios
  legs=$(grep -c '^leg [0-9]*: status 255' "$1" || true)
  ratios=$(grep -c 'exact optimum under the engine.s costs: [0-9]*, ratio 1.0000$' "$1" || true)
  ((legs > 0 && ratios == legs)) || { echo "tools/route: $legs legs calculated, $ratios at the exact optimum: $(grep -E 'status|exact' "$1" | tr '\n' '|')"; return 1; }
  sed -nE 's/.*driven ([0-9]+) m.*/\1/p' "$1" | paste -sd+ | bc
}
# The unit's option bytes as shipped (the Preferences' defaults), away from the U-turn region.
options=0,192,0,0,255,0,0,0,255
straight=150 # metres from the receiver to the east place through the ban, and a little more

# ---- A trip through a stop on the crossing.
unit
PYTHONPATH="$here" python3 - "$work/unit/a/tripPlan.dat" "$work/trip.nmea" <<'PY'
import sys, destfiles as d
stops = [('CROSSING', 6.00250, 45.00250), ('EAST', 6.00350, 45.00250)]
plan = [d.trip_stop(d.destination(0, [n, 'NORDMARK'], lon, lat)) for n, lon, lat in stops]
open(sys.argv[1], 'wb').write(b''.join(plan) + d.trip_stop(d.cleared_destination()) * 12)
# Driving east along the street west of the crossing, then standing 70 m before it.
d.track_log(sys.argv[2], [(6.00120 + 0.00001 * i, 45.00250, 1.0, 90.0) for i in range(30)] +
            [(6.00150, 45.00250, 0.0, 90.0)] * 270)
PY
run trip 26000 <<KEYS
8000 hold enter
9500 hold 2
9700 hold 2
10000 hold enter
11000 hold enter
18000 state $work/trip-planned.txt
$route_summary
24500 state $work/trip-summary.txt
KEYS
has trip-planned 'map.routeState 1' 'map.leg 0 2'
has trip-summary 'focus IDW_ROUTESUMMARY_WINDOW'
read -r low high <<<"$(metres trip-summary)"
[[ $low != unread ]] || fail "trip: summary distance $high"
((low > 3 * straight)) || fail "trip: the route goes straight on through the ban ($low-$high m)"
"$route" "$demo/b" 45.00250 6.00150 45.00250 6.00350 --via 45.00250 6.00250 --options "$options" --speed 0 --oracle \
  >"$work/trip.route" || fail "tools/route failed: $(tail -2 "$work/trip.route")"
m=$(tool_metres "$work/trip.route") || fail "trip: $m"
echo "trip through the crossing: tools/route $m m, summary $low-$high m"
((m + 10 >= low && m - 10 < high)) || fail "trip: the summary's $low-$high m is not tools/route's $m m"

# ---- The same trip driven: the receiver drives east to the stop on the crossing and stops there.
# The route on goes back west (straight on is banned): the car standing at its stop hears
# "U-turn" (64) after the stop's arrival (78 63), and the top bar shows it with the U-turn icon.
unit
PYTHONPATH="$here" python3 - "$work/unit/a/tripPlan.dat" "$work/stop.nmea" <<'PY'
import sys, destfiles as d
stops = [('CROSSING', 6.00250, 45.00250), ('EAST', 6.00350, 45.00250)]
plan = [d.trip_stop(d.destination(0, [n, 'NORDMARK'], lon, lat)) for n, lon, lat in stops]
open(sys.argv[1], 'wb').write(b''.join(plan) + d.trip_stop(d.cleared_destination()) * 12)
# Standing 80 m before the crossing while the trip is planned, then 5 m/s east onto it, and there.
fixes = [(6.00150, 45.00250, 0.0, 90.0)] * 16
fixes += [(6.00150 + 0.0000635 * i, 45.00250, 5.0, 90.0) for i in range(1, 16)]
d.track_log(sys.argv[2], fixes + [(6.00250, 45.00250, 0.0, 90.0)] * 270)
PY
run stop 45500 < <(feeding; { printf '8000 hold enter\n9500 hold 2\n9700 hold 2\n10000 hold enter\n11000 hold enter\n'
  for ((t = 12000; t <= 45000; t += 500)); do echo "$t state $work/stop-$t.txt"; done; })
fed
has stop-15000 'map.routeState 1' 'map.leg 0 2'
# The top bar's text and turn image at each dump, in order, each change once.
dumps=()
for ((t = 12000; t <= 45000; t += 500)); do dumps+=("$work/stop-$t.txt"); done
dump_rows '|' 'text:IDI_NEXTSTREETLABEL image:IDI_MAPNAVIGATION_MAPICON_TOPBAR_TURNICON_ST135L' "${dumps[@]}" |
  uniq >"$work/stop.tl"
grep -qE '^PERFORM A LEGAL U-TURN\|1[01]$' "$work/stop.tl" ||
  fail "stop: no U-turn shown at the stop: $(tr '\n' ';' <"$work/stop.tl")"
said=$(sed -n 's/^speech [0-9]* 1 //p' "$work/stop-45000.txt")
grep -qE '^78 63' <<<"$said" && sed -n '/^78 63/,$p' <<<"$said" | grep -qE '(^| )64( |$)' ||
  fail "stop: no U-turn said after the stop's arrival: $(tr '\n' ';' <<<"$said")"
echo "stop on the crossing: $(tr '\n' ';' <"$work/stop.tl")"

# ---- A receiver that drove in from the west and stands on the crossing.
unit
PYTHONPATH="$here" python3 - "$work/standing.nmea" <<'PY'
import sys, destfiles as d
# 8 m/s east, slowing to 3 m/s 20 m before the crossing, then standing on it.
fixes = [(6.00150 + 0.0000112 * i, 45.00250, 8.0, 90.0) for i in range(6)]
fixes += [(6.00222 + 0.0000042 * i, 45.00250, 3.0, 90.0) for i in range(7)]
d.track_log(sys.argv[1], fixes + [(6.00250, 45.00250, 0.0, 90.0)] * 287)
PY
run standing 27000 <<KEYS
$to_browse_map
17000 state $work/standing-stopped.txt
17500 destination 6.00350,45.00250
19500 state $work/standing-planned.txt
$(echo "$route_summary" | awk '{ $1 += 500; print }')
25000 state $work/standing-summary.txt
KEYS
has standing-planned 'map.routeState 1'
has standing-summary 'focus IDW_ROUTESUMMARY_WINDOW'
read -r low high <<<"$(metres standing-summary)"
[[ $low != unread ]] || fail "standing: summary distance $high"
echo "standing on the crossing: summary $low-$high m"
((low > 3 * straight)) || fail "standing on the crossing: the route goes straight on through the ban ($low-$high m)"

# ---- A receiver standing on the private drive.
unit
PYTHONPATH="$here" python3 -c "import destfiles, sys; destfiles.fix_log(sys.argv[1], 6.00540, 45.00290)" \
  "$work/drive.nmea"
run drive 27000 <<KEYS
$to_browse_map
17500 destination 6.00350,45.00250
19500 state $work/drive-planned.txt
$(echo "$route_summary" | awk '{ $1 += 500; print }')
25000 state $work/drive-summary.txt
KEYS
if grep -aq 'Start location not valid' "$work/drive-planned.txt"; then fail "drive: the unit refuses the start"; fi
has drive-planned 'map.routeState 1'
has drive-summary 'focus IDW_ROUTESUMMARY_WINDOW'
"$route" "$demo/b" 45.00290 6.00540 45.00250 6.00350 --options "$options" --speed 0 --oracle >"$work/drive.route" ||
  fail "tools/route failed: $(tail -2 "$work/drive.route")"
m=$(tool_metres "$work/drive.route") || fail "drive: $m"
read -r low high <<<"$(metres drive-summary)"
[[ $low != unread ]] || fail "drive: summary distance $high"
echo "out of the private drive: tools/route $m m, summary $low-$high m"
((m + 10 >= low && m - 10 < high)) || fail "drive: the summary's $low-$high m is not tools/route's $m m"
echo "node ban: ok"
