#!/usr/bin/env bash
# "Display No Entry Roads" on the demo unit's Monaco card: the receiver stands by the Allées des
# Boulingrins (access=no, closed in both directions on the card). The box is switched on by keys
# on Display (2/2) and the page saved; back on the browse map and then on the 3D navigation map
# the frame draws no-entry signs (map.picture.noEntry) and the shots hold them: where the picture
# differs from the same walk with the box left alone, it shows the sign's red and its white bar,
# and the picture without the box shows no sign there. Before the switch neither walk draws one.
# Usage: map_noentry_test.sh KX_HEADLESS DEMO_UNIT [SHOTS_DIR]. Skips (77) without the card.
set -euo pipefail
source "$(dirname "$0")/monaco_keys.sh"
runner=$1 demo=$2 shots=${3:-}
monaco_work "Monaco card"
PYTHONPATH="$(dirname "$0")" python3 -c "import destfiles, sys; destfiles.fix_log(sys.argv[1], 7.42650, 43.73960)" \
  "$work/fix.nmea"

for turn in same switched; do
  rm -rf "$work/unit"
  cp -r "$demo" "$work/unit"
  printf '[Guide]\r\nLanguageSelection=0\r\n[User]\r\nTutorial=0\r\n' >"$work/unit/a/config.ini"
  {
    printf '%s\n' "$to_browse_map"
    echo "13000 state DIR/$turn-before.txt"
    # Preferences, Display (2/2), down past Topographic and Map Grid to "Display No Entry Roads";
    # Save is the next control down.
    keys 13500 menu 2 2 2 enter 2 2 enter enter options 2 2
    [[ $turn == switched ]] && keys 18500 enter
    echo "19200 state DIR/$turn-page.txt"
    keys 19500 2 enter
    keys 25000 8 8 enter
    echo "29000 state DIR/$turn-2d.txt"
    echo "29000 shot DIR/$turn-2d.png"
    echo "29500 hold options"
    echo "33000 state DIR/$turn-3d.txt"
    echo "33000 shot DIR/$turn-3d.png"
  } | sed "s|DIR|$work|g" >"$work/$turn.keys"
  unit_run "$work/$turn.log" --drive-a "$work/unit/a" --drive-b "$work/unit/b" --keys "$work/$turn.keys" --gps "$work/fix.nmea" \
    --run-ms 33500 || fail "$turn: the runner ended with $?"
  box=$([[ $turn == switched ]] && echo 1 || echo 0)
  has "$turn-before" 'focus IDW_MAPBROWSER' 'map.picture.noEntry 0'
  has "$turn-page" 'focus IDW_SETTINGS_DISPLAY1' "check IDI_SETTINGS_DISPLAY_NO_ENTRY_ROADS $box"
  has "$turn-2d" 'focus IDW_MAPBROWSER' 'map.3d 0'
  has "$turn-3d" 'focus IDW_MAPNAVIGATION' 'map.3d 1'
done
for view in 2d 3d; do
  has "same-$view" 'map.picture.noEntry 0'
  grep -aq '^map.picture.noEntry [1-9]' "$work/switched-$view.txt" ||
    fail "$view: no sign drawn with the box on: $(grep -a noEntry "$work/switched-$view.txt")"
done
[[ -z $shots ]] || { mkdir -p "$shots" && cp "$work"/switched-2d.png "$work"/switched-3d.png "$work"/same-2d.png "$work"/same-3d.png "$shots/"; }

# The sign is a red disc (palette red 222,16,16) crossed by a white bar. Where the two pictures
# differ, in blobs of neighbouring pixels, each blob must show that red and white with the box
# on, and none of that red without it.
PYTHONPATH="$(dirname "$0")" python3 - "$work" <<'PY' || fail "no-entry signs in the pictures"
import sys
import pngread
work = sys.argv[1]
def sign_red(p):
    return abs(p[0] - 222) <= 12 and p[1] <= 40 and p[2] <= 40
ok = True
for view in ("2d", "3d"):
    on, off = pngread.load(f"{work}/switched-{view}.png"), pngread.load(f"{work}/same-{view}.png")
    height, width = len(on[0]), len(on[0][0]) // on[1]
    differ = {(x, y) for y in range(height) for x in range(width) if pngread.pixel(on, x, y) != pngread.pixel(off, x, y)}
    blobs, seen = [], set()
    for start in differ:
        if start in seen:
            continue
        seen.add(start)
        blob, todo = [], [start]
        while todo:
            x, y = todo.pop()
            blob.append((x, y))
            for n in ((x + dx, y + dy) for dx in (-2, -1, 0, 1, 2) for dy in (-2, -1, 0, 1, 2)):
                if n in differ and n not in seen:
                    seen.add(n)
                    todo.append(n)
        blobs.append(blob)
    signs = 0
    for blob in blobs:
        red = sum(sign_red(pngread.pixel(on, x, y)) for x, y in blob)
        white = sum(pngread.pixel(on, x, y) == (255, 255, 255) for x, y in blob)
        red_off = sum(sign_red(pngread.pixel(off, x, y)) for x, y in blob)
        xs, ys = [p[0] for p in blob], [p[1] for p in blob]
        where = f"blob at {min(xs)},{min(ys)}-{max(xs)},{max(ys)} ({len(blob)} pixels)"
        if red >= 30 and white >= 4 and red_off == 0:
            signs += 1
            print(f"{view}: a sign, {where}: {red} red, {white} white")
        else:
            print(f"{view}: not a sign, {where}: {red} red, {white} white with the box on, {red_off} red without")
            ok = False
    if signs == 0:
        print(f"{view}: the pictures with and without the box show no sign apart")
        ok = False
sys.exit(0 if ok else 1)
PY
echo "map_noentry: the no-entry signs show with the box on and only then"
