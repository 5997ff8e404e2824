#!/usr/bin/env bash
# A receiver standing 5 m inside the gate of NORDMARK's PRIVATE DRIVE (a dead end no car may enter,
# off the crossing at 6.00500 E 45.00250 N), routed to 6.00350 E on the street west of the gate,
# on the demo unit as shipped: routing starts the car on the gate's node, and the top bar tells
# the turn out onto the street there (with its distance), not only the destination beyond it.
# Usage: private_gate_test.sh KX_HEADLESS DEMO_UNIT. Skips (77) without the demo unit.
set -euo pipefail
runner=$1 demo=$2
here=$(cd "$(dirname "$0")" && pwd)
source "$here/monaco_keys.sh"
[[ -f "$demo/b/korvex/curmaps.ini" ]] || { echo "no demo unit in $demo (build demo_unit): skipped"; exit 77; }
work_folder keep

cp -r "$demo" "$work/unit"
printf '[Guide]\r\nLanguageSelection=0\r\n[Gps]\r\nLoggingEnabled=0\r\nLockLostWarning=0\r\n[User]\r\nTutorial=0\r\nDriverWarning=0\r\n' \
  >"$work/unit/a/config.ini"
# The drive runs north-east from the gate: 5 m along it.
PYTHONPATH="$here" python3 -c "import destfiles, sys; destfiles.fix_log(sys.argv[1], 6.005037, 45.002537)" "$work/gate.nmea"
{ printf '5000 hold enter\n6000 hold 2\n6500 hold enter\n11000 destination 6.00350,45.00250\n'
  for t in 10500 12500 14000; do echo "$t state $work/gate-$t.txt"; done; } >"$work/gate.keys"
unit_run "$work/gate.log" --drive-a "$work/unit/a" --drive-b "$work/unit/b" --keys "$work/gate.keys" --gps "$work/gate.nmea" \
  --gps-line-ms 0 --run-ms 14500 || fail "the runner ended with $?"
has gate-10500 'map.road "PRIVATE DRIVE"'
for t in 12500 14000; do
  has gate-$t 'map.routeState 1'
  grep -aqE '^text IDI_NEXTSTREETLABEL "(BEAR )?(LEFT|RIGHT): N12" shown$' "$work/gate-$t.txt" ||
    fail "$t ms: no turn out of the drive: $(grep -a '^text IDI_NEXTSTREETLABEL\|^text IDI_MAPNAVIGATION_DistToTurn' "$work/gate-$t.txt" | tr '\n' ' ')"
  grep -aqE '^text IDI_MAPNAVIGATION_DistToTurn "[0-9]+ m" shown$' "$work/gate-$t.txt" ||
    fail "$t ms: the turn out shows no distance"
done
echo "private drive's gate: $(sed -n 's/^text IDI_NEXTSTREETLABEL "\(.*\)" shown$/\1/p' "$work/gate-14000.txt")"
