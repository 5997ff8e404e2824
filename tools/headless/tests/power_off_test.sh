#!/usr/bin/env bash
# Powering off as the README tells the driver: the menu key held about four seconds (a second
# until the "Hold key down until unit powers off." box, then its three seconds) ends the firmware
# with the power-off code 2; released after three seconds it cancels and the unit runs on.
# Usage: power_off_test.sh KX_HEADLESS DEMO_UNIT. Skips (77) without the demo unit.
set -euo pipefail
runner=$1 demo=$2
source "$(dirname "$0")/settings_common.sh"
monaco_work "demo unit"

power() { # name hold-ms; the runner's exit code in $code (in this shell: the runs share a runner)
  fresh
  code=0
  { echo "5000 hold enter"; echo "8000 hold menu $2"; echo "9500 state $work/$1-box.txt"; } >"$work/$1.keys"
  unit_run "$work/$1.log" --drive-a "$work/unit/a" --drive-b "$work/unit/b" --keys "$work/$1.keys" --run-ms 15000 || code=$?
}
power long 4300
[[ $code == 2 ]] || fail "the menu key held 4.3 s did not power the unit off"
grep -aq 'text IDI_MESSAGE_TEXT "Hold key down until unit powers off." shown' "$work/long-box.txt" ||
  fail "no power-off hint after a second"
power short 3000
[[ $code == 0 ]] || fail "the menu key released after 3 s still powered the unit off"
echo "power off: ok"
