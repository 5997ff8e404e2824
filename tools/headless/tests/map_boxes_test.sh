#!/usr/bin/env bash
# The brightness, volume and power-off windows over the map, in browse and in navigation, three
# times each: once a window has closed, the menu key still opens the main menu and Cancel
# returns to the map. The power-off hint is released early (the key held for 1.5 s).
# Usage: map_boxes_test.sh KX_HEADLESS DEMO_UNIT. Skips (77) without the Monaco card.
set -euo pipefail
runner=$1 demo=$2
here=$(cd "$(dirname "$0")" && pwd)
source "$(dirname "$0")/unit_work.sh"
monaco_work "Monaco card"
focus() { sed -n 's/^focus //p' "$work/$1.txt"; }

# A receiver standing in Monaco-Ville.
PYTHONPATH="$here" python3 -c "import destfiles, sys; destfiles.fix_log(sys.argv[1], 7.42460, 43.73840)" "$work/fix.nmea"

# One cycle a box: open it (a key held 1.5 s), let it close, the menu key, Cancel.
declare -A opens=([bright]="hold zoom-in 1500" [volume]="hold volume-up 1500" [poweroff]="hold menu 1500")
declare -A window=([bright]=IDW_BRIGHT [volume]=IDW_VOLUME [poweroff]=IDW_MESSAGE_WINDOW)
boxes=(bright volume poweroff)

run() { # name map-window [extra key lines]: the cycles from 14 s on the map reached at 12 s
  local name=$1 map=$2 extra=${3:-} t=14000 keys="$work/$1.keys" cycles=()
  rm -rf "$work/unit"
  cp -r "$demo" "$work/unit"
  printf '[Guide]\r\nLanguageSelection=0\r\n[User]\r\nTutorial=0\r\n' >"$work/unit/a/config.ini"
  { echo "8000 hold enter"  # the legal notice
    echo "9000 hold 2"      # Map in the main menu
    echo "9500 hold enter"
    [[ -z "$extra" ]] || echo "$extra"
    echo "13000 state $work/$name-start.txt"
    for round in 1 2 3; do
      for box in "${boxes[@]}"; do
        local c="$name-$box-$round"
        echo "$t ${opens[$box]}"
        echo "$((t + 1300)) state $work/$c-open.txt"
        echo "$((t + 5000)) hold menu"
        echo "$((t + 6000)) state $work/$c-menu.txt"
        echo "$((t + 6500)) hold cancel"
        echo "$((t + 7500)) state $work/$c-back.txt"
        t=$((t + 8000))
      done
    done; } >"$keys"
  unit_run "$work/$name.log" --drive-a "$work/unit/a" --drive-b "$work/unit/b" --keys "$keys" --gps "$work/fix.nmea" --gps-line-ms 0 \
    --run-ms $((t + 1000)) || fail "$name: the runner ended with $?"
  [[ $(focus "$name-start") == "$map" ]] || fail "$name: the run did not start on $map but $(focus "$name-start")"
  for round in 1 2 3; do
    for box in "${boxes[@]}"; do
      local c="$name-$box-$round"
      [[ $(focus "$c-open") == "${window[$box]}" ]] || fail "$c: ${window[$box]} did not open ($(focus "$c-open"))"
      [[ $(focus "$c-menu") == IDW_MAINMENU_ ]] || fail "$c: the menu key was not answered ($(focus "$c-menu"))"
      [[ $(focus "$c-back") == "$map" ]] || fail "$c: Cancel did not return to $map ($(focus "$c-back"))"
    done
  done
  ! grep -aq 'gui_focusWindow == NULL' "$work/$name.log" || fail "$name: keys reached no window"
  # Each window ends into the window it was opened over, not into nothing.
  ! grep -aq 'Last modal window destroyed' "$work/$name.log" || fail "$name: a window ended without its parent"
}

run browse IDW_MAPBROWSER
# A route to the casino: navigation while standing.
run navigation IDW_MAPNAVIGATION "11000 destination 7.4275,43.7396"
grep -aqF '"Hold key down until unit powers off."' "$work/navigation-poweroff-1-open.txt" ||
  fail "the power-off hint's text"
echo "map boxes: browse and navigation, three rounds each, passed"
