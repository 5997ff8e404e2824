#!/usr/bin/env bash
# Road edges on the demo unit's Monaco card: the navigation map in 3D, zoomed out twice, draws its
# far roads as thin anti-aliased lines over a border one pixel wider either side. Across every thin
# white road of the picture the border shows alike on both sides: the mean difference between the
# border before and after the white stays under a quarter of a pixel, down the picture and across.
# Then in 2D, zoomed in, the wide road's round end and edges show no stepped outline.
# Usage: road_edges_test.sh KX_HEADLESS DEMO_UNIT. Skips (77) without the card.
set -euo pipefail
source "$(dirname "$0")/monaco_keys.sh"
runner=$1 demo=$2
monaco_work "Monaco card"
hermitage_fix "$work/fix.nmea"

cp -r "$demo" "$work/unit"
printf '[Guide]\r\nLanguageSelection=0\r\n[User]\r\nTutorial=0\r\n' >"$work/unit/a/config.ini"
walk() { # RUN-MS; the keys after the walk to the browse map on stdin
  { printf '%s\n' "$to_browse_map"; cat; } >"$work/keys"
  unit_run "$work/run.log" --drive-a "$work/unit/a" --drive-b "$work/unit/b" --keys "$work/keys" --gps "$work/fix.nmea" \
    --run-ms "$1" || fail "the runner ended with $?"
}
walk 16500 <<KEYS
12000 hold options
14500 hold zoom-out
15000 hold zoom-out
16000 state $work/map.txt
16000 shot $work/map.png
KEYS
grep -aqx 'map.3d 1' "$work/map.txt" || fail "the navigation map is not in 3D: $(grep -a '^map\.' "$work/map.txt" | tr '\n' ' ')"
# The picture above the bottom bar.
PYTHONPATH="$(dirname "$0")" python3 "$(dirname "$0")/roadedges.py" "$work/map.png" 0 200 >"$work/edges.txt"
cat "$work/edges.txt"
while read -r direction count mean; do
  ((count >= 40)) || fail "only $count $direction cross-sections of thin white roads"
  python3 -c "import sys; sys.exit(abs(float('$mean')) >= 0.25)" ||
    fail "$direction: the border lies $mean pixel more before the white than after it"
done <"$work/edges.txt"
echo "thin roads: the border alike on both sides"

# The browse map zoomed in fully: the road under the car is some 35 pixels wide and its round end
# lies over a yellow road. Round ends and edges are smoothed, so a whole white pixel seldom touches
# a whole yellow one (where an edge runs along a pixel row or column): 30 of them, against 70 with
# hard round ends.
walk 15000 <<KEYS
13500 hold zoom-in
14000 hold zoom-in
14500 state $work/near.txt
14500 shot $work/near.png
KEYS
grep -aqx 'focus IDW_MAPBROWSER' "$work/near.txt" || fail "not on the browse map"
steps=$(PYTHONPATH="$(dirname "$0")" python3 -c "
import sys, pngread
image = pngread.load(sys.argv[1])
white, yellow = (255, 255, 255), (255, 255, 0x73)
print(sum(pngread.pixel(image, x + dx, y + dy) == yellow
          for y in range(1, 199) for x in range(1, 319) if pngread.pixel(image, x, y) == white
          for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1))))" "$work/near.png")
((steps > 0 && steps <= 40)) || fail "$steps whole white pixels touch whole yellow ones (a stepped outline)"
echo "the wide road's outline: $steps hard steps"
