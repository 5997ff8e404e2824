#!/usr/bin/env bash
# A stop 20 m past a turn, told with the turn ("turn left, then you will arrive"), on a small card
# the importer makes from an extract written here: W -Rue de l'Ouest- A, left at A up the Rue du
# Nord, the stop 20 m along it. Driven by the simulation from a receiver standing at W:
# - as the destination, the route runs on past the turn and ends with the car at the stop;
# - as a trip's first stop (the second up the Rue du Nord at D), the saved route keeps the stop
#   until the car gets there, and the route ends on the way to D.
# Usage: stop_past_turn_test.sh KX_HEADLESS OSMIMPORT DEMO_UNIT. Skips (77) without the demo unit.
set -euo pipefail
runner=$1 osmimport=$2 demo=$3
here=$(cd "$(dirname "$0")" && pwd)
source "$here/monaco_keys.sh"
source "$here/junction_card.sh"
monaco_work "demo unit" keep

junction_osm "$work/turn.osm" '<tag k="name" v="Rue du Milieu"/>' '<tag k="name" v="Rue du Nord"/>'
PYTHONPATH="$here" python3 -c "import destfiles, sys; destfiles.fix_log(sys.argv[1], 7.3950, 43.7000)" "$work/fix.nmea"
unit() {
  fresh_unit
  import_card "$work/turn.osm"
}
run() { # name; keys on stdin
  cat >"$work/$1.keys"
  unit_run "$work/$1.log" --drive-a "$work/unit/a" --drive-b "$work/unit/b" --keys "$work/$1.keys" --gps "$work/fix.nmea" \
    --gps-line-ms 0 --run-ms 160500 --step-ms 10 || fail "$1: the runner ended with $?"
}
dumps() { for ((t = 16000; t <= 160000; t += 500)); do echo "$t state $work/$1-$t.txt"; done; }

# judge NAME: where the car was when the saved route dropped the stop (the first dump without it),
# within 40 m of it, and at the last dump before the route ended: within 40 m of the stop 20 m past
# the turn, or as far from D as the arrival is said ahead there (60 m and two seconds' drive, the
# simulation drives this road at 28 m/s).
judge() {
  python3 - "$work" "$1" <<'PY'
import glob, math, re, sys
work, name = sys.argv[1:3]
stop, d = (740000, 4370018), (740000, 4370300)
metres = lambda p, q: math.hypot((p[0] - q[0]) * 0.7230, p[1] - q[1]) * 1.113  # 1/100000 degree at 43.7 N
dropped = ended = at = None
track = []
for t in sorted(int(re.search(r"-(\d+)\.txt$", f).group(1)) for f in glob.glob("%s/%s-*.txt" % (work, name))):
    text = open("%s/%s-%d.txt" % (work, name, t), encoding="latin-1").read()
    state = int(re.search(r"^map\.routeState (\d+)$", text, re.M).group(1))
    car = tuple(map(int, re.search(r"^map\.vehicle (-?\d+) (-?\d+)$", text, re.M).groups()))
    saved = re.search(r"^map\.saved\.line0 (.*)$", text, re.M)
    track.append("%d:%d/%s@%dm" % (t, state, saved.group(1) if saved else "-", metres(car, stop)))
    if state == 0 and at is not None:  # the simulated car goes back to the receiver with the route
        ended = at
        break
    if state == 1:
        at = car
        if dropped is None and (saved is None or "NORTH" not in saved.group(1)):
            dropped = car
faults = []
if ended is None:
    faults.append("the route never ended")
elif name.startswith("trip"):
    if dropped is None or metres(dropped, stop) > 40:
        faults.append("the stop was dropped %s m from it" % (round(metres(dropped, stop)) if dropped else "never"))
    if metres(ended, d) > 130:
        faults.append("the route ended %d m from its destination" % metres(ended, d))
elif metres(ended, stop) > 40:
    faults.append("the route ended %d m from its destination" % metres(ended, stop))
if faults:
    sys.exit("%s: %s: %s" % (name, "; ".join(faults), " ".join(track[-40:])))
print("%s: the route ended at its destination" % name)
PY
}

# The destination: the legal notice, Map, the destination, S once the route is planned.
unit
run dest < <(feeding; { echo "5000 hold enter"; keys 6000 2 enter; echo "12000 destination 7.4000,43.70018"; echo "16000 hold simulation"
  dumps dest; })
fed
judge dest || fail "destination 20 m past the turn (above)"

# The trip, written as the Multistop Trip screen keeps it: main menu, Multistop Trip, Go.
unit
PYTHONPATH="$here" python3 - "$work/unit/a/tripPlan.dat" <<'PY'
import sys, destfiles as d
stops = [('NORTH', 7.4000, 43.70018), ('D', 7.4000, 43.7030)]
plan = [d.trip_stop(d.destination(0, [n, 'RUE DU NORD'], lon, lat)) for n, lon, lat in stops]
open(sys.argv[1], 'wb').write(b''.join(plan) + d.trip_stop(d.cleared_destination()) * 12)
PY
run trip < <(feeding; { printf '%s\n' "8000 hold enter" "9500 hold 2" "9700 hold 2" "10000 hold enter" "11000 hold enter" "16000 hold simulation"
  dumps trip; })
fed
has trip-16000 'map.routeState 1' 'map.leg 0 2'
judge trip || fail "a trip's stop 20 m past the turn (above)"
echo "stop past a turn: reached where the car gets there"
