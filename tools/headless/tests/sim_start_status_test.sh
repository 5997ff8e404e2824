#!/usr/bin/env bash
# The status bar at the start of a simulated drive, on the demo unit as shipped: a receiver standing
# on NORDMARK's street at 6.00700 E 45.00250 N, a route planned to BIRCH AVENUE, and the
# simulation key pressed at eight moments across the bar's two-second reading of the road. The
# simulation drops the lock until its first fix is matched; the bar read in that gap said "GO TO
# NEAREST ROAD" and kept it while the car drove on along the same named street. Three seconds after
# each press the bar names the road the car is matched to.
# Usage: sim_start_status_test.sh KX_HEADLESS DEMO_UNIT. Skips (77) without the demo unit.
set -euo pipefail
runner=$1 demo=$2
here=$(cd "$(dirname "$0")" && pwd)
source "$here/unit_work.sh"
[[ -f "$demo/b/korvex/curmaps.ini" ]] || { echo "no demo unit in $demo (build demo_unit): skipped"; exit 77; }
work_folder keep

PYTHONPATH="$here" python3 -c "import destfiles, sys; destfiles.fix_log(sys.argv[1], 6.00700, 45.00250)" "$work/stand.nmea"
simulate() { # press-ms: the drive simulated from then on, the screen read 3 s later
  local at=$1 dir=$work/at$1
  mkdir -p "$dir"
  cp -r "$demo" "$dir/unit"
  printf '[Guide]\r\nLanguageSelection=0\r\n[Gps]\r\nLoggingEnabled=0\r\nLockLostWarning=0\r\n[User]\r\nTutorial=0\r\nDriverWarning=0\r\n' \
    >"$dir/unit/a/config.ini"
  printf '5000 hold enter\n6000 hold 2\n6500 hold enter\n11000 destination 6.00500,45.00556\n' >"$dir/keys"
  printf '%d hold simulation\n%d state %s/state.txt\n' "$at" $((at + 3000)) "$dir" >>"$dir/keys"
  unit_run "$dir/log" --drive-a "$dir/unit/a" --drive-b "$dir/unit/b" --keys "$dir/keys" --gps "$work/stand.nmea" \
    --gps-line-ms 0 --run-ms $((at + 3100))
}
presses=(13000 13250 13500 13750 14000 14250 14500 14750)
# One after the other in this shell, so that one runner serves them all: eight processes side by
# side each paid their own start and leak check, more CPU than their runs.
for at in "${presses[@]}"; do simulate "$at" || fail "a runner ended with $?"; done

bad=0
for at in "${presses[@]}"; do
  f=$work/at$at/state.txt
  grep -aqx 'map.simulating 1' "$f" || { echo "at $at ms: no simulated drive"; bad=1; continue; }
  road=$(sed -n 's/^map\.road "\(.*\)"$/\1/p' "$f")
  bar=$(sed -n 's/^text IDI_MAPNAVIGATION_MAPICON_BOTTOMBAR_STREETLABEL "\(.*\)" shown$/\1/p' "$f")
  # The bar reads the road again every two seconds: the house number may lag, the street may not.
  [[ -n $road && "${bar#* }" == "${road#* }" ]] || { echo "simulation from $at ms: the bar reads \"$bar\" on \"$road\""; bad=1; }
done
((bad == 0)) || fail "the status bar at the start of a simulated drive"
echo "status bar at a simulated drive's start: ok"
