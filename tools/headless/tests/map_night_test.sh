#!/usr/bin/env bash
# Night maps on the demo unit's Monaco card: every colour scheme the unit ships, chosen with
# Day and then Night, shows the same browse view; the night picture's mean luminance is at most
# 40 % of the day picture's, and no two schemes' night pictures are alike.
# Usage: map_night_test.sh KX_HEADLESS DEMO_UNIT. Skips (77) without the card.
set -euo pipefail
source "$(dirname "$0")/monaco_keys.sh"
runner=$1 demo=$2
[[ -f "$demo/b/korvex/maps/OSM.TXT" ]] || { echo "no Monaco card in $demo (build demo_unit): skipped"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
hermitage_fix "$work/fix.nmea"

shoot() { # NAME SCHEME DAYNIGHT: the browse map standing on the Avenue de l'Hermitage
  rm -rf "$work/unit"
  cp -r "$demo" "$work/unit"
  printf '[Guide]\r\nLanguageSelection=0\r\n[User]\r\nTutorial=0\r\n[Display]\r\nMapScheme=a:\\MapCols\\%s\r\nDayNight=%s\r\n' \
    "$2" "$3" >"$work/unit/a/config.ini"
  { printf '%s\n' "$to_browse_map"; echo "14000 shot $work/$1.png"; } >"$work/$1.keys"
  "$runner" --drive-a "$work/unit/a" --drive-b "$work/unit/b" --keys "$work/$1.keys" --gps "$work/fix.nmea" \
    --run-ms 15000 >"$work/$1.log" 2>&1 || fail "$1: the runner ended with $?"
  [[ -f "$work/$1.png" ]] || fail "$1: no shot"
}

schemes=()
for path in "$demo"/a/MapCols/*.col; do schemes+=("$(basename "$path")"); done
[[ ${#schemes[@]} -ge 2 ]] || fail "the demo unit ships ${#schemes[@]} colour schemes"
for s in "${schemes[@]}"; do
  shoot "day-$s" "$s" 1
  shoot "night-$s" "$s" 2
done

PYTHONPATH="$(dirname "$0")" python3 - "$work" "${schemes[@]}" <<'PY' || fail "night pictures"
import itertools, sys
import pngread
work, schemes = sys.argv[1], sys.argv[2:]
def luminance(path):
    rows, bpp = pngread.load(path)
    total = sum(0.299 * r[x] + 0.587 * r[x + 1] + 0.114 * r[x + 2] for r in rows for x in range(0, len(r), bpp))
    return total / (len(rows) * len(rows[0]) // bpp)
ok = True
for s in schemes:
    day, night = luminance(f"{work}/day-{s}.png"), luminance(f"{work}/night-{s}.png")
    print(f"{s}: day {day:.1f}, night {night:.1f} ({100 * night / day:.0f} %)")
    if night > 0.4 * day:
        print(f"{s}: the night picture is not dark enough"); ok = False
for a, b in itertools.combinations(schemes, 2):
    if pngread.load(f"{work}/night-{a}.png") == pngread.load(f"{work}/night-{b}.png"):
        print(f"{a} and {b} look the same by night"); ok = False
sys.exit(0 if ok else 1)
PY
echo "map_night: ${#schemes[@]} schemes dark by night and apart"
