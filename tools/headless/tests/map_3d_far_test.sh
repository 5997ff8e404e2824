#!/usr/bin/env bash
# The 3D navigation map zoomed out on the demo unit's Monaco card: from the navigation map
# (3D, tilt 30, zoom 2) Down x3 and "-" x3 give 45 degrees at about 1 km, Down x3 more 60 degrees.
# - Roads out to the far ground: zoomed out, the frame draws more road segments than near, and
#   the farther half of the ground holds road pixels in the minor roads' colours.
# - Line features out as far: the farthest band of the 45-degree ground holds the railways' and
#   borders' black and the footways' grey.
# - At 60 degrees the far plane bounds the ground: above the horizon row only sky, below it ground.
# - With the world map switched off in curmaps.ini and the camera far out, the ground beyond the
#   card's land is the no-map pattern, up to the horizon and not above it.
# - The 2D map zoomed out to about 40 km: south of Monaco the world map's open sea in the water
#   colour, north of it land; at about 5 km the card's sea and the world's sea in one colour,
#   and the sea south of Monaco unbroken by land past the card's box; at about 40 km no line of
#   sea across the land; at about 80 km, the last level with roads, the demo countries north-west
#   of Monaco show their motorway as one line, not rows of them merged into a striped bar;
#   zoomed out to Europe the world's sea still drawn.
# - The 3D navigation map (tilt 30) zoomed out a step at a time: every step changes the picture
#   until the key stops at the farthest camera's level; from about 5 km on, east and south-east
#   of Monaco the sea as in 2D (no block of land the size of the card's box), and no line of sea
#   across the land.
# Usage: map_3d_far_test.sh KX_HEADLESS DEMO_UNIT [SHOTS]. Skips (77) without the card.
set -euo pipefail
source "$(dirname "$0")/monaco_keys.sh"
runner=$1 demo=$2 shots=${3:-}
monaco_work "Monaco card"
hermitage_fix "$work/fix.nmea"

run() { # NAME RUN-MS WORLD-ENABLED; keys on stdin
  rm -rf "$work/unit"
  cp -r "$demo" "$work/unit"
  printf '[Guide]\r\nLanguageSelection=0\r\n[User]\r\nTutorial=0\r\n' >"$work/unit/a/config.ini"
  sed -i "/^\[WORLD\]/,/^\[/ s/^Enabled=1/Enabled=$3/" "$work/unit/b/korvex/curmaps.ini"
  { printf '%s\n' "$to_browse_map"; sed "s|DIR|$work|g"; } >"$work/$1.keys"
  unit_run "$work/$1.log" --drive-a "$work/unit/a" --drive-b "$work/unit/b" --keys "$work/$1.keys" --gps "$work/fix.nmea" \
    --run-ms "$2" || fail "$1: the runner ended with $?"
}

run far 21000 1 <<KEYS
12000 hold options
13500 state DIR/near.txt
$(keys 14000 2 2 2 zoom-out zoom-out zoom-out)
17000 state DIR/far45.txt
17000 shot DIR/far45.png
$(keys 17500 2 2 2)
20000 state DIR/far60.txt
20000 shot DIR/far60.png
KEYS
run noworld 19000 0 <<KEYS
12000 hold options
$(keys 14000 2 2 2 2 2 2 zoom-out zoom-out zoom-out zoom-out zoom-out zoom-out)
18500 state DIR/noworld.txt
18500 shot DIR/noworld.png
KEYS
run flat 20500 1 <<KEYS
$(keys 12000 zoom-out zoom-out zoom-out zoom-out zoom-out zoom-out zoom-out)
14500 state DIR/coast9.txt
14500 shot DIR/coast9.png
$(keys 15000 zoom-out zoom-out zoom-out)
17000 state DIR/coast12.txt
17000 shot DIR/coast12.png
$(keys 17500 zoom-out)
18000 state DIR/roads13.txt
18000 shot DIR/roads13.png
$(keys 18300 zoom-out zoom-out zoom-out zoom-out)
20000 state DIR/europe17.txt
20000 shot DIR/europe17.png
KEYS
# One zoom-out every 400 ms from zoom 2, the picture and the state 250 ms after each.
run steps 16700 1 <<KEYS
12000 hold options
$(for i in $(seq 1 9); do
  t=$((12600 + 400 * i))
  printf '%s\n' "$t hold zoom-out" "$((t + 250)) state DIR/step$i.txt" "$((t + 250)) shot DIR/step$i.png"
done)
KEYS
[[ -n $shots ]] && mkdir -p "$shots" && cp "$work"/*.png "$shots"/

field() { grep -a "^$2 " "$work/$1.txt" | head -1 | cut -d' ' -f2-; }
for s in coast9 coast12 roads13 europe17; do
  [[ $(field $s map.3d) == 0 ]] || fail "$s: not the 2D map"
done
[[ $(field coast9 map.zoom) == 9 && $(field coast12 map.zoom) == 12 && $(field roads13 map.zoom) == 13 &&
  $(field europe17 map.zoom) == 17 ]] ||
  fail "2D zooms: $(field coast9 map.zoom) $(field coast12 map.zoom) $(field roads13 map.zoom) $(field europe17 map.zoom)"
for s in near far45 far60 noworld step1 step9; do
  [[ $(field $s map.3d) == 1 ]] || fail "$s: not the 3D map"
done
[[ $(field near map.zoom) == 2 && $(field far45 map.zoom) == 5 && $(field noworld map.zoom) == 8 ]] ||
  fail "zooms: $(field near map.zoom) $(field far45 map.zoom) $(field noworld map.zoom)"
[[ $(field far45 map.tilt) == 45 && $(field far60 map.tilt) == 60 && $(field noworld map.tilt) == 60 ]] ||
  fail "tilts: $(field far45 map.tilt) $(field far60 map.tilt) $(field noworld map.tilt)"
[[ $(field far45 map.horizon) == none ]] || fail "45 degrees: the ground should reach the top, horizon $(field far45 map.horizon)"
near=$(field near map.picture.segments) far=$(field far45 map.picture.segments)
echo "segments drawn: $near near, $far zoomed out"
((far > 2 * near)) || fail "zoomed out the frame drew $far road segments, near $near"

python3 "$(dirname "$0")/map_3d_far_check.py" "$work" "$(field far60 map.horizon)" "$(field noworld map.horizon)" ||
  fail "the pictures"
echo "3D far view: roads to the far ground, sky above the horizon, the no-map pattern beyond the card"
