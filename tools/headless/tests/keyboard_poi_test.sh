#!/usr/bin/env bash
# The on-screen keyboard and the POI entry on the demo unit, by keys: the cursor after the typed
# street number blinks (Monaco card); on a small card whose POI maps lack the user type (a search
# by name takes such a map whatever place it names) and whose POI icons are 40 x 32, and on the
# demo card, a chosen area narrows the POIs the POI entry lists; the nearest POI screen's type
# icons are scaled into their 24 x 20 slots, at 16 and 8 bits per pixel.
# Usage: keyboard_poi_test.sh KX_HEADLESS DEMO_UNIT MAPGEN BMGEN ICON_FONT ICON_NAMES.
# Skips (77) without the Monaco card.
set -euo pipefail
runner=$1 demo=$2 mapgen=$3 bmgen=$4 iconfont=$5 iconnames=$6
here=$(cd "$(dirname "$0")" && pwd)
. "$here/settings_common.sh" # fresh, run (the legal notice accepted at 5 s), standing
monaco_work "Monaco card"
. "$here/monaco_keys.sh"     # to_albert_ii_number (its own has() is replaced below)
has() { grep -aqF -- "$2" "$1" || fail "$3 (no '$2' in $(basename "$1"))"; }
field() { { grep -a "^text $2 " "$1" || true; } | sed -E 's/^text [A-Z0-9_]+ "(.*)" (shown|hidden)$/\1/'; }

# ---- The blinking cursor: Go To, Address, MONACO, FONTVIEILLE, the first street, "1" typed;
# four looks 250 ms apart see both phases of a 500 ms blink.
fresh
run blink 21300 <<KEYS
$to_albert_ii_number
20200 type 1
20300 state DIR/blink1.txt
20550 state DIR/blink2.txt
20800 state DIR/blink3.txt
21050 state DIR/blink4.txt
KEYS
phases=""
for i in 1 2 3 4; do
  has "$work/blink$i.txt" 'modal IDW_TEXT' "the keyboard is up"
  phases+="[$(field "$work/blink$i.txt" IDI_TEXT_TEXT)]"
done
[[ $phases == *"[1_]"* && $phases == *"[1 ]"* ]] || fail "the cursor blinks: $phases"

# ---- The small card with large POI icons in place of the demo unit's maps.
sed -E 's/^(poi_[a-z_]+) 16 16 /\1 40 32 /' "$here/../../bmgen/poiicons.txt" >"$work/bigicons.txt"
"$bmgen" --one "$work/bigicons.txt" "$iconfont" "$iconnames" "$work/big.bm" >/dev/null
cardunit() {
  fresh
  rm -rf "$work/unit/b/korvex/"{maps,pois,polys,arcs,topo,curmaps.ini} "$work/unit/a/korvex/mypoi/"*
  "$mapgen" --icons "$work/big.bm" places "$work/unit/b/korvex" >/dev/null
}

# POI entry (CAR SERVICES in NORDMARK): the POIs of the country, then the area's first place
# chosen from its list and the POIs again.
cardunit
run area 19000 <<'KEYS'
9500 hold enter
10300 tap IDI_DESTMENU_POI
11500 hold options
12500 hold options
13500 state DIR/country.txt
13600 hold cancel
14100 hold cancel
14600 tap IDI_POISELECT_EDITAREA
15600 hold options
16600 state DIR/areas.txt
16700 hold enter
17500 state DIR/form.txt
17600 hold options
18600 state DIR/inarea.txt
KEYS
count() { field "$1" IDI_TEXTLIST_TITLE; field "$1" IDI_POILIST_TITLE; }
all=$(count "$work/country.txt" | sed -nE 's/^Select POI \([0-9]+ - [0-9]+ of ([0-9]+)\)$/\1/p')
[[ -n $all ]] || fail "the country's POIs listed: $(count "$work/country.txt")"
area=$(field "$work/areas.txt" IDI_TEXTLIST_ITEM01)
[[ -n $area ]] || fail "the area list has a first place"
has "$work/form.txt" "text IDI_POISELECT_EDITAREA \"$area\" shown" "the chosen area is shown"
has "$work/form.txt" 'control IDI_POISELECT_BUTTONNEXT_BUTNEXTUP' "the focus moves to Next"
inarea=$(count "$work/inarea.txt" | sed -nE 's/^Select POI \([0-9]+ - [0-9]+ of ([0-9]+)\)$/\1/p')
[[ -n $inarea && $inarea -gt 0 && $inarea -lt $all ]] || fail "the area narrows the POIs: $all, then '$inarea'"

# The same on the demo card, whose POI maps hold no user type either (the user POIs are a file of
# a:\korvex\mypoi): the second category in MONACO, then in FONTVIEILLE.
fresh
run demoarea 21000 <<'KEYS'
9500 hold enter
10300 tap IDI_DESTMENU_POI
10800 hold 6
11200 hold 2
11600 hold 2
12000 hold 6
12600 hold options
13600 hold options
14600 state DIR/monaco.txt
14700 hold cancel
15200 hold cancel
15700 tap IDI_POISELECT_EDITAREA
16700 hold options
17700 state DIR/monacoareas.txt
17800 hold enter
18700 hold options
19700 hold options
20700 state DIR/fontvieille.txt
KEYS
has "$work/monacoareas.txt" 'text IDI_TEXTLIST_ITEM01 "FONTVIEILLE" shown' "Monaco's areas are listed"
all=$(count "$work/monaco.txt" | sed -nE 's/^Select POI \([0-9]+ - [0-9]+ of ([0-9]+)\)$/\1/p')
inarea=$(count "$work/fontvieille.txt" | sed -nE 's/^Select POI \([0-9]+ - [0-9]+ of ([0-9]+)\)$/\1/p')
[[ -n $all && -n $inarea && $inarea -gt 0 && $inarea -lt $all ]] \
  || fail "FONTVIEILLE narrows MONACO's POIs: '$all', then '$inarea'"

# Nearest POI around a fix in NORDMARK: its type list shows the 40 x 32 icons scaled into the
# 24 x 20 slot (x 6-29 from the left, row 2 from 61 down): painted, and off every edge of it.
standing 45.01 6.01 "$work/fix.nmea"
for depth in 16 8; do
  cardunit
  run nearest 12500 --depth $depth --gps "$work/fix.nmea" <<'KEYS'
9500 hold enter
10300 tap IDI_DESTMENU_NEARESTPOI
12000 state DIR/types.txt
12100 shot DIR/types.png
KEYS
  has "$work/types.txt" 'text IDI_POILIST_ITEM02 "AIRPORT" shown' "the types with their icons ($depth bpp)"
  PYTHONPATH="$here" python3 - "$work/types.png" "$depth" <<'PY'
import sys, pngread
image = pngread.load(sys.argv[1])
px = lambda x, y: pngread.pixel(image, x, y)
left, top, width, height = 6, 61, 24, 20
background = px(left, top)
painted = [(x, y) for y in range(top, top + height) for x in range(left, left + width) if px(x, y) != background]
if len(painted) < 20:
    sys.exit("FAIL: the AIRPORT icon is painted in its slot (%s bpp)" % sys.argv[2])
xs = [x for x, _ in painted]; ys = [y for _, y in painted]
if min(xs) == left or max(xs) == left + width - 1 or min(ys) == top or max(ys) == top + height - 1:
    sys.exit("FAIL: the icon is scaled into its slot, not cut by it (%s bpp): x %d-%d, y %d-%d"
             % (sys.argv[2], min(xs), max(xs), min(ys), max(ys)))
PY
done
echo "keyboard and POI entry: ok"
