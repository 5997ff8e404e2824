#!/usr/bin/env bash
# Marks on the map picture of the demo unit's Monaco card, with a route planned from the Avenue
# de l'Hermitage (where the receiver stands) into Fontvieille, in the near 3D navigation map and
# the 2D map of the browse mode zoomed out:
# - The route's start flag stands on the route's start (the car): its pole's foot there, the flag
#   above it and to its right, not a square over the car nor a flag beside it.
# - Every road name's placement box (map.nameBox) is the frame of its label as drawn: names stored
#   with a moved article (AVENUE D'OSTENDE) or a generic word are measured as they are shown.
# Usage: map_marks_test.sh KX_HEADLESS DEMO_UNIT [SHOTS]. Skips (77) without the card.
set -euo pipefail
source "$(dirname "$0")/monaco_keys.sh"
runner=$1 demo=$2 shots=${3:-}
monaco_work "Monaco card"
hermitage_fix "$work/fix.nmea"

cp -r "$demo" "$work/unit"
printf '[Guide]\r\nLanguageSelection=0\r\n[User]\r\nTutorial=0\r\n' >"$work/unit/a/config.ini"
# The route planned on the browse map, then navigation (3D); three mode keys back to the browse
# map (2D), zoomed out a level at a time.
{
  printf '%s\n' "$to_browse_map"
  printf '%s\n' "12000 destination 7.4180,43.7320" "16000 state DIR/nav.txt" "16000 shot DIR/nav.png"
  keys 16500 options options options
  for zoom in 2 3 4 5 6 7 8; do
    t=$((18500 + 400 * (zoom - 2)))
    printf '%s\n' "$t state DIR/flat$zoom.txt" "$t shot DIR/flat$zoom.png" "$((t + 100)) hold zoom-out"
  done
} | sed "s|DIR|$work|g" >"$work/marks.keys"
unit_run "$work/marks.log" --drive-a "$work/unit/a" --drive-b "$work/unit/b" --keys "$work/marks.keys" --gps "$work/fix.nmea" \
  --run-ms 21500 || fail "the runner ended with $?"
[[ -n $shots ]] && mkdir -p "$shots" && cp "$work"/*.png "$shots"/

has nav "map.3d 1" "map.zoom 2"
for zoom in 2 4 6 8; do has flat$zoom "map.3d 0" "map.zoom $zoom"; done
grep -aq "^map.leg 0 1" "$work/nav.txt" || fail "no route: $(grep -a '^map.leg\|^map.routeState' "$work/nav.txt" | tr '\n' ' ')"
python3 "$(dirname "$0")/map_marks_check.py" "$work" nav flat2 flat3 flat4 flat5 flat6 flat7 flat8 || fail "the marks"
echo "the start flag stands on the start; every name's box is its label's"
