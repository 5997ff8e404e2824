#!/usr/bin/env bash
# The map screen on the demo unit's Monaco card: a destination handed over, the route
# calculated with its progress, navigation with the next turn, a drive that leaves the route
# (recalculation), arrival in browse mode, the GPS warning, the cold-start reset, and a route
# resumed after a restart.
# Usage: monaco_drive_test.sh KX_HEADLESS ROUTE NMEAGEN DEMO_UNIT. Skips (77) without the card.
set -euo pipefail
runner=$1 route=$2 nmeagen=$3 demo=$4
source "$(dirname "$0")/unit_work.sh"
monaco_work "Monaco card"
field() { grep -a "^$2" "$1" || true; }

# Tracks: A to B (the destination), and A to C, which leaves the route to B.
"$route" "$demo/b" 43.7400 7.4200 43.7320 7.4180 --path "$work/ab.path" >/dev/null
"$route" "$demo/b" 43.7400 7.4200 43.7460 7.4330 --path "$work/ac.path" >/dev/null
"$nmeagen" "$work/ab.path" "$work/ab.nmea" "$work/ab.truth" --mps 12 --sigma 3 --stop 0,20 >/dev/null
"$nmeagen" "$work/ac.path" "$work/ac.nmea" "$work/ac.truth" --mps 12 --sigma 3 --stop 0,20 >/dev/null
# No fix for the first 25 s (the first fix comes at 25 s of the unit's clock).
"$nmeagen" "$work/ab.path" "$work/wait.nmea" "$work/wait.truth" --mps 12 --sigma 3 --stop 0,40 --tunnel 0,25 >/dev/null

drive() { # name track run-ms [config.ini text]
  rm -rf "$work/unit"
  cp -r "$demo" "$work/unit"
  [[ -z "${4:-}" ]] || printf '%b' "$4" >"$work/unit/a/config.ini"
  sed "s|DIR|$work|g" >"$work/$1.keys" <<'KEYS'
6000 hold options
7000 hold enter
8000 hold menu
8500 hold 2
9000 hold enter
12000 state DIR/before.txt
13000 destination 7.4180,43.7320
14000 state DIR/waiting.txt
14500 state DIR/navigating.txt
26000 state DIR/firstfix.txt
30000 hold cancel
31000 state DIR/cancelled.txt
60000 state DIR/driving.txt
240000 state DIR/end.txt
KEYS
  unit_run "$work/$1.log" --drive-a "$work/unit/a" --drive-b "$work/unit/b" --keys "$work/$1.keys" --gps "$2" --gps-line-ms 0 \
    --run-ms "$3"
}

drive arrive "$work/ab.nmea" 241000
log=$work/arrive.log
grep -qx 'focus IDW_MAPBROWSER' "$work/before.txt" || fail "the Map entry did not show the browse map"
grep -q '^map: CALCULATING ROUTE [0-9]' "$log" || fail "no calculation progress shown"
pcts=$(sed -n 's/^map: CALCULATING ROUTE \([0-9]*\)$/\1/p' "$log" | tr '\n' ' ')
prev=-1; for p in $pcts; do (( p >= prev )) || fail "progress fell: $pcts"; prev=$p; done
grep -q 'Route Calculation Stats' "$log" || fail "the route was not finished"
grep -qx 'focus IDW_MAPNAVIGATION' "$work/navigating.txt" || fail "no navigation mode after the calculation"
grep -qx 'map.routeState 1' "$work/navigating.txt" || fail "no route ready"
grep -aq '^text IDI_NEXTSTREETLABEL "RIGHT: AVENUE DE VILLAINE" shown' "$work/navigating.txt" \
  || fail "next turn text: $(field "$work/navigating.txt" 'text IDI_NEXTSTREETLABEL')"
grep -aq '^image IDI_MAPNAVIGATION_MAPICON_TOPBAR_TURNICON_ST135L 5 shown junction$' "$work/navigating.txt" \
  || fail "turn icon with its junction picture: $(field "$work/navigating.txt" 'image IDI_MAPNAVIGATION_MAPICON_TOPBAR_TURNICON')"
grep -aq '^text IDI_MAPNAVIGATION_MAPICON_BOTTOMBAR_STREETLABEL "AVENUE DE VILLAINE" shown' "$work/navigating.txt" \
  || fail "status bar: $(field "$work/navigating.txt" 'text IDI_MAPNAVIGATION_MAPICON_BOTTOMBAR_STREETLABEL')"
grep -qx 'focus IDW_MAPNAVIGATION' "$work/cancelled.txt" || fail "Cancel in navigation left no map window"
grep -qx 'map.mode 0' "$work/end.txt" || fail "arrival did not end in browse mode"
grep -qx 'map.routeState 0' "$work/end.txt" || fail "the route did not end on arrival"

drive wait "$work/wait.nmea" 27000
grep -qx 'map.routeState 2' "$work/waiting.txt" || fail "no calculation waiting for a position"
grep -aq '^text IDI_MAPBROWSER_MAPICON_BOTTOMBAR_STREETLABEL "WAITING FOR GPS" shown' "$work/waiting.txt" \
  || fail "no WAITING FOR GPS while there is no fix"
grep -qx 'map.routeState 1' "$work/firstfix.txt" || fail "no route within a second of the first fix"

drive leave "$work/ac.nmea" 241000
log=$work/leave.log
grep -q '^map: BACK-ON-TRACK' "$log" || fail "leaving the route showed no BACK-ON-TRACK"
[[ $(grep -c 'Route Calculation Stats' "$log") -ge 2 ]] || fail "no new route after leaving the route"
grep -qx 'map.routeState 1' "$work/end.txt" || fail "no route after the recalculations"

# The fix lost for 40 s on the way: with LockLostWarning on the GPS warning opens at once and
# closes when the fix is back.
"$nmeagen" "$work/ab.path" "$work/lost.nmea" "$work/lost.truth" --mps 12 --sigma 3 --stop 0,20 --tunnel 40,80 >/dev/null
drive lost "$work/lost.nmea" 100000 '[Gps]\r\nLockLostWarning=1\r\n'
grep -qx 'modal IDW_GPSWARNING' "$work/driving.txt" || fail "no GPS warning while the fix was lost"
grep -qx 'modal IDW_GPSWARNING' "$work/cancelled.txt" && fail "a GPS warning before the fix was lost"
# No fix for the cold-start delay resets the receiver once; a fix within it prevents that.
drive cold "$work/wait.nmea" 27000 '[Gps]\r\nColdStartDelay=20000\r\n'
[[ $(grep -c 'os_resetGPS(): \$PSRF101' "$work/cold.log") -eq 1 ]] || fail "no cold-start reset without a fix"
grep -q 'resets since start' "$work/cold.log" && fail "more than one reset"
drive warm "$work/wait.nmea" 36000 '[Gps]\r\nColdStartDelay=30000\r\n'
grep -q 'os_resetGPS()' "$work/warm.log" && fail "a reset although the fix came within the delay"

# A restart in the middle of the drive plans the saved route again.
drive stop "$work/ab.nmea" 61000
grep -qx 'map.routeState 1' "$work/driving.txt" || fail "no route at 60 s"
cp "$work/stop.log" "$work/first.log"
# The language, the legal notice and the tutorial are asked again at the second start (the menu
# key ends the tutorial); the map opens on its own.
printf '6000 hold options\n7000 hold enter\n8000 hold menu\n30000 state %s/driving.txt\n' "$work" >"$work/restart.keys"
unit_run "$work/restart.log" --drive-a "$work/unit/a" --drive-b "$work/unit/b" --keys "$work/restart.keys" --gps "$work/ab.nmea" \
  --gps-line-ms 0 --run-ms 31000
grep -q 'Recalc Route' "$work/restart.log" || fail "the saved route was not planned again"
grep -qx 'map.routeState 1' "$work/driving.txt" || fail "no route after the restart"
echo "Monaco drive: all checks passed"
