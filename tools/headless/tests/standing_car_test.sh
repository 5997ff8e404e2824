#!/usr/bin/env bash
# The route from a car that stands, on the demo unit as shipped, by NORDMARK's crossing at
# 6.00250 E 45.00250 N, which bans straight on from the west:
# - A trip whose first stop is on the crossing and whose second lies 60-100 m east of it goes back
#   west, round the block and through the crossing again: its destination is reached only at the
#   end of that leg, never at the stop (simulated, and by a receiver that comes to the stop and
#   stands there), and the route runs on until the car gets there.
# - A receiver that has never moved, 100 m west of the crossing, whatever course it reports, is
#   routed 55 m east or west along its street with no U-turn; one that drove there east at 6 m/s
#   and stands is told to turn round for the place west of it.
# Usage: standing_car_test.sh KX_HEADLESS DEMO_UNIT. Skips (77) without the demo unit.
set -euo pipefail
runner=$1 demo=$2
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
run() { # name run-ms [runner options]; keys on stdin
  local name=$1 ms=$2
  shift 2
  cat >"$work/$name.keys"
  unit_run "$work/$name.log" --drive-a "$work/unit/a" --drive-b "$work/unit/b" --keys "$work/$name.keys" --gps "$work/$name.nmea" \
    --gps-line-ms 0 --run-ms "$ms" "$@" || fail "$name: the runner ended with $?"
}
dumps() { for ((t = $1; t <= $2; t += $4)); do echo "$t state $work/$3-$t.txt"; done; }
# topbar NAME FROM TO STEP: the top bar's text at each dump, each change once.
topbar() {
  for ((t = $2; t <= $3; t += $4)); do
    sed -n 's/^text IDI_NEXTSTREETLABEL "\(.*\)" shown$/\1/p' "$work/$1-$t.txt"
  done | uniq | tr '\n' ';'
}
# The trip of two stops, the first on the crossing, written as the Multistop Trip screen keeps it.
trip_plan() { # east stop's longitude
  PYTHONPATH="$here" python3 - "$work/unit/a/tripPlan.dat" "$1" <<'PY'
import sys, destfiles as d
stops = [('CROSSING', 6.00250, 45.00250), ('EAST', float(sys.argv[2]), 45.00250)]
plan = [d.trip_stop(d.destination(0, [n, 'NORDMARK'], lon, lat)) for n, lon, lat in stops]
open(sys.argv[1], 'wb').write(b''.join(plan) + d.trip_stop(d.cleared_destination()) * 12)
PY
}
trip_keys='8000 hold enter
9500 hold 2
9700 hold 2
10000 hold enter
11000 hold enter'

# judge_trip NAME FROM TO STEP EAST_X: from the dumps, the route must not end while the car has not
# yet been 150 m from the crossing on the second leg, and it ends with the car at the east stop.
judge_trip() {
  python3 - "$work" "$@" <<'PY'
import math, re, sys
work, name, first, last, step, east = sys.argv[1], sys.argv[2], *map(int, sys.argv[3:])
cx, cy = 600250, 4500250
metres = lambda x, y: math.hypot((x - cx) * 0.7863, y - cy)  # 1/100000 degree at 45 N
away, ended, at, track = 0.0, None, None, []
for t in range(first, last + 1, step):
    text = open("%s/%s-%d.txt" % (work, name, t), encoding="latin-1").read()
    state = int(re.search(r"^map\.routeState (\d+)$", text, re.M).group(1))
    leg = re.search(r"^map\.leg (\d+) (\d+)$", text, re.M)
    x, y = map(int, re.search(r"^map\.vehicle (-?\d+) (-?\d+)$", text, re.M).groups())
    track.append("%d:%s/%s@%dm" % (t, state, leg.group(1), metres(x, y)))
    if state == 0:  # the simulated car goes back to the receiver with the route: where it was before
        ended = (t,) + at
        break
    at = (x, y)
    if int(leg.group(1)) == 1:
        away = max(away, metres(x, y))
if ended is None:
    sys.exit("%s: the route never ended: %s" % (name, " ".join(track[-5:])))
if away < 150:
    sys.exit("%s: the route ended with the car %d m from the crossing on the second leg at most: %s"
             % (name, away, " ".join(track[-12:])))
t, x, y = ended
if math.hypot((x - east) * 0.7863, y - cy) > 100:
    sys.exit("%s: the route ended %d m from the east stop" % (name, math.hypot((x - east) * 0.7863, y - cy)))
print("%s: the second leg went %d m from the crossing, the route ended at the east stop at %d ms" % (name, away, t))
PY
}

# ---- The trip simulated from a receiver standing 100 m west of the crossing (S once it is planned).
for east in 6.00325 6.00350; do
  unit
  trip_plan "$east"
  PYTHONPATH="$here" python3 -c "import destfiles, sys; destfiles.fix_log(sys.argv[1], 6.00150, 45.00250)" \
    "$work/sim-$east.nmea"
  { echo "$trip_keys"; echo "16000 hold simulation"; dumps 16000 200000 "sim-$east" 500; } |
    run "sim-$east" 200500 --step-ms 10
  has "sim-$east-16000" 'map.routeState 1' 'map.leg 0 2'
  judge_trip "sim-$east" 16500 200000 500 "$(printf '%.0f' "$(bc <<<"$east * 100000")")" || fail "simulated trip (above)"
done

# ---- The trip driven by a receiver: east at 6 m/s onto the crossing, standing there 3 or 12 s, then
# back west as told; the route runs on all along, on its second leg from the stop on.
for stand in 3 12; do
  unit
  trip_plan 6.00325
  PYTHONPATH="$here" python3 - "$work/stop-$stand.nmea" "$stand" <<'PY'
import sys, destfiles as d
stand = int(sys.argv[2])
fixes = [(6.00150, 45.00250, 0.0, 90.0)] * 16
fixes += [(6.00150 + 0.0000763 * i, 45.00250, 6.0, 90.0) for i in range(1, 14)]
fixes += [(6.00250, 45.00250, 0.0, 90.0)] * stand
fixes += [(6.00250 - 0.0000763 * i, 45.00250, 6.0, 270.0) for i in range(1, 12)]
d.track_log(sys.argv[1], fixes + [(6.00166, 45.00250, 0.0, 270.0)] * 200)
PY
  end=$((29000 + stand * 1000 + 16000))
  run "stop-$stand" $((end + 500)) < <(feeding; { echo "$trip_keys"; dumps 14000 "$end" "stop-$stand" 500; })
  fed
  has "stop-$stand-15000" 'map.routeState 1' 'map.leg 0 2'
  for ((t = 15000; t <= end; t += 500)); do
    grep -aqx 'map.routeState 1' "$work/stop-$stand-$t.txt" ||
      fail "stood $stand s on the stop: the route ended at $t ms: $(topbar "stop-$stand" 15000 "$t" 500)"
  done
  has "stop-$stand-$end" 'map.leg 1 2'
  echo "stood $stand s on the stop: the route runs on: $(topbar "stop-$stand" 15000 "$end" 500)"
done

# ---- A receiver 100 m west of the crossing routed 55 m east or west along its street: never moved
# (each course it may report, or none), or driven there east at 6 m/s.
# name|fixes before standing (python)|its course standing|destination longitude|U-turn told
cases='still-north-east||0.0|6.00220|0
still-north-west||0.0|6.00080|0
still-east-west||90.0|6.00080|0
still-west-east||270.0|6.00220|0
still-none-east||None|6.00220|0
still-none-west||None|6.00080|0
drove-east-west|[(6.00040 + 0.0000763 * i, 45.00250, 6.0, 90.0) for i in range(15)]|90.0|6.00080|1'
while IFS='|' read -r name before course to uturn; do
  unit
  PYTHONPATH="$here" python3 - "$work/$name.nmea" <<PY
import sys, destfiles as d
d.track_log(sys.argv[1], (${before:-[]}) + [(6.00150, 45.00250, 0.0, $course)] * 300)
PY
  run "$name" 24000 <<KEYS
$to_browse_map
17500 destination $to,45.00250
$(dumps 19000 23000 "$name" 500)
KEYS
  bar=$(topbar "$name" 19000 23000 500)
  said=$(sed -n 's/^speech [0-9]* 1 //p' "$work/$name-23000.txt" | tr '\n' ';')
  if ((uturn)); then
    has "$name-19000" 'map.routeState 1'
    [[ $bar == *'PERFORM A LEGAL U-TURN'* ]] || fail "$name: no U-turn for a car that drove the other way: $bar"
  else
    # The place lies within the arrival's distance: "you will arrive" (63) at once, alone.
    [[ $bar != *U-TURN* ]] || fail "$name: a car that never moved is told to turn round: $bar"
    grep -qE '(^|[ ;])64([ ;]|$)' <<<"$said" && fail "$name: a car that never moved hears a U-turn: $said"
    [[ $said == '63;' ]] || fail "$name: not told it arrives: $said"
  fi
  echo "$name: $bar"
done <<<"$cases"

echo "standing car: ok"
