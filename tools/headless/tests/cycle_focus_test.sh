#!/usr/bin/env bash
# The focus on a cycle list shows: on the Language page the voice list's arrows turn to the
# focus colour (yellow) when the list has the focus, and are dark while the check box above has
# it, at 16 and 8 bits per pixel.
# Usage: cycle_focus_test.sh KX_HEADLESS DEMO_UNIT. Skips (77) without the demo unit.
set -euo pipefail
runner=$1 demo=$2
source "$(dirname "$0")/settings_common.sh"
monaco_work "demo unit"

for depth in 16 8; do
  fresh
  # Preferences, Language (second item): the focus on the check box, then one down on the list.
  run "cycle-$depth" 9500 --depth "$depth" <<KEYS
$toSetup
7500 hold 2
7800 hold enter
8300 state DIR/check-$depth.txt
8300 shot DIR/check-$depth.png
8600 hold 2
9100 state DIR/cycle-$depth.txt
9100 shot DIR/cycle-$depth.png
KEYS
  grep -qx 'control IDI_SETTINGS_LANGUAGE_VOICE_GUIDANCE_ENABLE' "$work/check-$depth.txt" || fail "$depth bpp: the check box has no focus"
  grep -qx 'control IDI_SETTINGS_LANGUAGE_VOICE_GUIDANCE_ENABLE' "$work/cycle-$depth.txt" && fail "$depth bpp: the focus stayed on the check box"
  # The arrows' panels (left at x 10..24, right at 296..310, rows 124..143), beside the glyph.
  /usr/bin/python3 - "$work/check-$depth.png" "$work/cycle-$depth.png" <<'PY' || fail "$depth bpp: the cycle list's focus is not shown"
import sys
from PIL import Image
def yellow(path):
    im = Image.open(path).convert('RGB')
    px = [im.getpixel((x, 134)) for x in (12, 20, 298, 308)]
    return all(r > 180 and g > 140 and b < 100 for r, g, b in px), px
unfocused, a = yellow(sys.argv[1])
focused, b = yellow(sys.argv[2])
print('unfocused', a, 'focused', b)
sys.exit(0 if focused and not unfocused else 1)
PY
done
echo "cycle focus: ok"
