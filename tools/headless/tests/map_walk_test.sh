#!/usr/bin/env bash
# The map screens walked as a driver walks them, on the demo unit's Monaco card: the view chosen
# on the navigation map (information field, camera tilt) just before the unit is switched off is
# the view it starts with again, and so is a volume set just before; the start-up tutorial's "do not show" box ticked is kept however
# the driver leaves the page.
# Usage: map_walk_test.sh KX_HEADLESS DEMO_UNIT. Skips (77) without the demo unit.
set -euo pipefail
runner=$1 demo=$2
source "$(dirname "$0")/settings_common.sh"
monaco_work "demo unit"
source "$(dirname "$0")/monaco_keys.sh"
hermitage_fix "$work/fix.nmea"

# ---- Switched off a second after the view changed: the delayed save is not lost.
# Map from the main menu, a route on the receiver's fix, then '6' (the next information field)
# and '2' (the camera 5 degrees steeper), and the menu key held until the unit powers off.
fresh
code=0
sed "s|DIR|$work|g" >"$work/off.keys" <<'KEYS'
5000 hold enter
6000 hold 2
6500 hold enter
9000 destination 7.4180,43.7320
15000 state DIR/before.txt
15500 hold 6
15800 hold 2
16000 state DIR/changed.txt
16100 hold menu 4300
KEYS
unit_run "$work/off.log" --drive-a "$work/unit/a" --drive-b "$work/unit/b" --keys "$work/off.keys" --gps "$work/fix.nmea" \
  --gps-line-ms 0 --run-ms 30000 || code=$?
[[ $code == 2 ]] || fail "the unit was not powered off (exit $code)"
has before 'focus IDW_MAPNAVIGATION' 'map.info 0' 'map.tilt 30'
has changed 'map.info 1' 'map.tilt 35'
run on 16000 --gps "$work/fix.nmea" --gps-line-ms 0 <<'KEYS'
15000 state DIR/restarted.txt
KEYS
has restarted 'focus IDW_MAPNAVIGATION' 'map.info 1' 'map.tilt 35'

# ---- The volume window (a volume key held), turned down (each step says the level), and the
# menu key held at once: the window is still open when the unit powers off. That level is saved, and after the start the
# window opened by the volume-up key shows it one step up.
bars() { grep -ac '^image IDI_VOLUME_BAR[0-9]_VOL_GREY 1 shown' "$work/$1.txt" || true; }
fresh
code=0
sed "s|DIR|$work|g" >"$work/volume.keys" <<'KEYS'
5000 hold enter
6000 hold 2
6500 hold enter
8000 hold volume-down 1300
9500 hold volume-down
9700 hold volume-down
9800 state DIR/volume-set.txt
9900 hold menu 4300
KEYS
unit_run "$work/volume.log" --drive-a "$work/unit/a" --drive-b "$work/unit/b" --keys "$work/volume.keys" --run-ms 20000 || code=$?
[[ $code == 2 ]] || fail "the unit was not powered off from the volume window (exit $code)"
has volume-set 'focus IDW_VOLUME'
set=$(bars volume-set)
# Each step says the level in the British voice: tens words from phrase 17 + 2 ("twenty") on.
said=$(grep -a '^speech ' "$work/volume-set.txt" | tail -1 | cut -d' ' -f4-)
(( set < 2 )) || [[ $said == "$((17 + set))" ]] || fail "the volume window did not say its level ($set bars; said '$said')"
run volume-again 9000 <<'KEYS'
6000 hold 2
6500 hold enter
7000 hold volume-up 1300
8500 state DIR/volume-again.txt
KEYS
has volume-again 'focus IDW_VOLUME'
(( set < 7 )) || fail "the volume keys did not turn the volume down ($set bars)"
level=$(ini "$work/unit/a/config.ini" Guide Level)
[[ $level != "<missing>" ]] && (( level / 10 == set )) || fail "the volume of $set bars was saved as $level"
[[ $(bars volume-again) == $((set + 1)) ]] || fail "the volume set before switching off was lost: $set bars, then $(bars volume-again)"

# ---- The start-up tutorial: the box ticked (it has the focus), then the page left by the options
# key (Next) or the menu key (the tutorial ends). The next start goes past the legal notice
# straight to the main menu.
for leave in options menu; do
  fresh
  printf '[Guide]\r\nLanguageSelection=0\r\n[Gps]\r\nLoggingEnabled=0\r\n[User]\r\nTutorial=1\r\n' >"$work/unit/a/config.ini"
  run "tutorial-$leave" 9000 <<KEYS
5500 state DIR/tutorial-page.txt
5700 hold enter
6000 state DIR/tutorial-ticked.txt
6300 hold $leave
KEYS
  has tutorial-page 'focus IDW_TUT1' 'control IDI_TUT1_CHECKBOX' 'check IDI_TUT1_CHECKBOX 0'
  has tutorial-ticked 'check IDI_TUT1_CHECKBOX 1'
  run "tutorial-$leave-again" 7000 <<'KEYS'
6500 state DIR/tutorial-again.txt
KEYS
  has tutorial-again 'focus IDW_MAINMENU_'
done
echo "map walk: ok"
