#!/usr/bin/env bash
# The navigation top bar on the demo unit's Monaco card, driven by the simulation from the Avenue
# de l'Hermitage to the Boulevard Louis II: a turn text that fits one line keeps the one-line bar;
# "STRAIGHT: AVENUE JOHN F. KENNEDY" fits neither font on one line and takes the two-line bar (the
# taller picture, the text on two lines 52 pixels high, the compass 27 pixels lower); the arrival's
# text gives the one-line bar back; once the route ends the bar is gone with the navigation map.
# Usage: topbar_test.sh KX_HEADLESS DEMO_UNIT [SHOTS]. Skips (77) without the card. With SHOTS
# the three bars are kept there as PNG files.
set -euo pipefail
runner=$1 demo=$2 shots=${3:-}
source "$(dirname "$0")/monaco_keys.sh"
monaco_work "Monaco card"

hermitage_fix "$work/fix.nmea" # until the simulation takes over
cp -r "$demo" "$work/unit"
{ echo "$to_browse_map"; sed "s|DIR|$work|g"; } >"$work/drive.keys" <<'KEYS'
12000 destination 7.4310,43.7380
15000 hold simulation
25000 state DIR/one.txt
25000 shot DIR/one.png
35000 state DIR/two.txt
35000 shot DIR/two.png
45000 state DIR/back.txt
45000 shot DIR/back.png
80000 state DIR/end.txt
KEYS
unit_run "$work/drive.log" --drive-a "$work/unit/a" --drive-b "$work/unit/b" --keys "$work/drive.keys" --gps "$work/fix.nmea" \
  --gps-line-ms 0 --run-ms 80500

has one 'focus IDW_MAPNAVIGATION' 'map.topBar 1 label 26 compass 10' \
  "text IDI_NEXTSTREETLABEL \"RIGHT: AVENUE D'OSTENDE\" shown"
has two 'focus IDW_MAPNAVIGATION' 'map.topBar 2 label 52 compass 37' \
  'text IDI_NEXTSTREETLABEL "STRAIGHT: AVENUE JOHN F. KENNEDY" shown'
has back 'focus IDW_MAPNAVIGATION' 'map.topBar 1 label 26 compass 10' \
  'text IDI_NEXTSTREETLABEL "DESTINATION: BOULEVARD LOUIS II" shown'
has end 'focus IDW_MAPBROWSER' 'map.routeState 0'
grep -aq '^map.topBar' "$work/end.txt" && fail "a top bar left after the route ended"

# The two-line picture reaches below the one-line bar's 44 rows: the strip of rows 50-62 right
# of the distance and left of the compass is the bar's dark blue, where the one-line bar leaves
# the map.
/usr/bin/python3 - "$work/one.png" "$work/two.png" "$work/back.png" <<'PY' || fail "the two-line bar's picture is not drawn"
import sys
from PIL import Image
def bar(path):
    im = Image.open(path).convert('RGB')
    px = [im.getpixel((x, y)) for x in range(120, 290, 40) for y in (50, 56, 62)]
    return all(r < 40 and g < 60 and 60 < b < 140 for r, g, b in px)
print([bar(path) for path in sys.argv[1:]])
sys.exit(0 if [bar(path) for path in sys.argv[1:]] == [False, True, False] else 1)
PY
[[ -z "$shots" ]] || cp "$work/one.png" "$work/two.png" "$work/back.png" "$shots/"
echo "top bar: ok"
