#!/usr/bin/env bash
# The destination screens walked as a driver walks them, on the demo unit's Monaco card: Back
# from a choice shows the list again at the chosen row (a street on the list's second page, a
# nearest POI and its type) or the keyboard with the chosen inline row focused; the zoom keys
# switch the keyboard to the accented letters and back; a country that must have its state
# chosen but has none in the maps is taken as it is; left and right on the recent destinations
# reach the Back and Next buttons; the favourite's name keyboard shows "Save" on its Enter key
# from its first picture on, at 16 and 8 bits per pixel.
# Usage: destination_walk_test.sh KX_HEADLESS DEMO_UNIT. Skips (77) without the Monaco card.
set -euo pipefail
export LC_ALL=C # the unit's texts are Latin-1
runner=$1 demo=$2
here=$(cd "$(dirname "$0")" && pwd)
. "$here/settings_common.sh" # fresh, run (the legal notice accepted at 5 s)
monaco_work "Monaco card"
. "$here/monaco_keys.sh"     # hermitage_fix, has
line() { grep -a "^text $2 " "$work/$1.txt" || fail "$1: no $2"; }

# Go To, Address or Place, MONACO, Find street: the keyboard over the 99 streets.
to_streets='5500 hold enter
6200 hold enter
7200 hold 2
7600 hold enter
9000 hold 2
9300 hold enter'

# ---- The list's second page, its second row chosen; Back from the street's page shows that
# page again with the row focused.
fresh
run page2 16000 <<KEYS
$to_streets
10500 hold options
11500 hold options
12000 hold 2
12200 state DIR/chosen.txt
12400 hold enter
13500 state DIR/street.txt
14000 hold cancel
15000 state DIR/listagain.txt
KEYS
has chosen 'control IDI_TEXTLIST_ITEM02' 'text IDI_TEXTLIST_TITLE "Select street (9 - 16 of 99)" shown'
has street 'focus IDW_DESTWIZARDSEARCHOPTIONS'
has listagain 'focus IDW_TEXTLIST' 'control IDI_TEXTLIST_ITEM02' \
  'text IDI_TEXTLIST_TITLE "Select street (9 - 16 of 99)" shown' "$(line chosen IDI_TEXTLIST_ITEM02)"

# ---- A street chosen from the second row under the typed text; Back shows the keyboard with the
# text and that row focused. Then '+' and '-' switch to the accented letters and back.
fresh
run inline 18000 <<KEYS
$to_streets
10500 type ALB
11500 hold 8
11700 state DIR/row.txt
12000 hold enter
13000 state DIR/street.txt
13500 hold cancel
14500 state DIR/keyboard.txt
15000 hold zoom-in
15500 state DIR/alt.txt
16000 hold zoom-out
16500 state DIR/letters.txt
KEYS
has row 'control IDI_TEXT_ITEM02'
has street 'focus IDW_DESTWIZARDSEARCHOPTIONS'
has keyboard 'focus IDW_TEXT' 'control IDI_TEXT_ITEM02' "$(line row IDI_TEXT_ITEM02)"
grep -aqE '^text IDI_TEXT_TEXT "ALB[_ ]" shown$' "$work/keyboard.txt" || fail "the typed text kept: $(line keyboard IDI_TEXT_TEXT)"
has alt 'control IDI_TEXT_KEY_STANDARD2' 'text IDI_TEXT_KEY_STANDARD2 "ABC" shown' "$(printf 'text IDI_TEXT_KEY_A "\xc0" shown')"
has letters 'control IDI_TEXT_KEY_ALT' 'text IDI_TEXT_KEY_A "A" shown' 'text IDI_TEXT_KEY_STANDARD2 "ABC" hidden'

# ---- Nearest POI around the receiver: the fourth type, its second POI, the details; Back shows
# the POI list with that POI focused, Back again the types with that type focused.
fresh
hermitage_fix "$work/fix.nmea"
run nearest 17000 --gps "$work/fix.nmea" --gps-line-ms 0 <<'KEYS'
5500 hold enter
6000 hold 2
6300 hold 2
6600 hold 2
7000 hold enter
8300 hold 2
8600 hold 2
8900 hold 2
9000 state DIR/types.txt
9200 hold enter
11000 hold 2
11200 state DIR/pois.txt
11500 hold enter
12500 state DIR/poi.txt
13000 hold cancel
14000 state DIR/poisagain.txt
14500 hold cancel
15500 state DIR/typesagain.txt
KEYS
has types 'nearest.stage 0' 'control IDI_POILIST_ITEM04'
has pois 'nearest.stage 1' 'control IDI_TEXTLIST_ITEM02'
has poi 'nearest.stage 2'
has poisagain 'nearest.stage 1' 'control IDI_TEXTLIST_ITEM02' "$(line pois IDI_TEXTLIST_ITEM02)"
has typesagain 'nearest.stage 0' 'control IDI_POILIST_ITEM04' "$(line types IDI_POILIST_ITEM04)"

# ---- MONACO in ForcedStateCountries, though its maps name no state: chosen from the country
# list, it is taken as it is (no empty state list to be stuck in).
fresh
printf '[DestWizard]\r\nForcedStateCountries=FRANCE,MONACO\r\n' >>"$work/unit/a/config.ini"
run nostates 10000 <<'KEYS'
5500 hold enter
6200 hold enter
7200 hold 2
7600 hold enter
9000 state DIR/country.txt
KEYS
has country 'focus IDW_DESTWIZARDSEARCHOPTIONS' 'text IDI_DESTWIZARDSEARCHOPTIONS_SEARCHRESULTTEXTBOX "MONACO" shown' \
  'text IDI_DESTWIZARDSEARCHOPTIONS_OPTIONBUTTON1 "Find area" shown'

# ---- Recent destinations over two pages: right from a row reaches Next, whose page starts on
# its first row (Next is gone on the last page); left from a row reaches Back.
fresh
PYTHONPATH="$here" python3 - "$work/unit/a" <<'PY'
import sys, destfiles as d
rows = [d.destination(0, ['%d AVENUE ALBERT II' % (i + 1), 'FONTVIEILLE'], 7.4160 + 0.0005 * i, 43.7290, i + 1)
        for i in range(10)]
open(sys.argv[1] + '/Recent.dat', 'wb').write(b''.join(rows) + d.cleared_destination() * 20)
PY
run recent 11000 <<'KEYS'
5500 hold enter
6200 hold 2
6500 hold 2
6800 hold enter
7800 hold 6
8000 state DIR/next.txt
8300 hold enter
9000 state DIR/page2.txt
9300 hold 4
9500 state DIR/back.txt
KEYS
has next 'focus IDW_RECENT' 'control IDI_RECENT_NEXTBUTTON_BUTNEXTUP'
has page2 'control IDI_RECENT1' 'text IDI_RECENT1 "9 AVENUE ALBERT II, FONTVIEILLE" shown' \
  'button IDI_RECENT_NEXTBUTTON_BUTNEXTUP hidden'
has back 'control IDI_RECENT_BACKBUTTON_BUTBACKUP'

# ---- The favourite's name on the keyboard: its Enter key reads "Save" from the first picture
# on, the same as after the keyboard is drawn again whole ('+' then '-').
for depth in 16 8; do
  fresh
  PYTHONPATH="$here" python3 - "$work/unit/a" <<'PY'
import sys, destfiles as d
open(sys.argv[1] + '/FavVer4.dat', 'wb').write(d.favourite('HOME', [(0, 7.4160, 43.7290)]) +
                                               d.favourite('CASINO', [(0, 7.4275, 43.7396)]) + d.favourite('', []) * 6)
PY
  run rename 13500 --depth $depth <<'KEYS'
5500 hold enter
6200 hold 2
6500 hold 2
6800 hold enter
7800 hold 2
8100 hold enter
9300 hold 8
9600 hold 8
10000 hold enter
11000 state DIR/name.txt
11000 shot DIR/first.png
11500 hold zoom-in
12000 hold zoom-out
12500 shot DIR/redrawn.png
KEYS
  has name 'focus IDW_TEXT' 'text IDI_TEXT_KEY_ENTER "Save" shown'
  grep -aqE '^text IDI_TEXT_TEXT "CASINO[_ ]" shown$' "$work/name.txt" || fail "the name to edit: $(line name IDI_TEXT_TEXT)"
  PYTHONPATH="$here" python3 - "$work/first.png" "$work/redrawn.png" "$depth" <<'PY' || fail "the Enter key's picture"
import sys, pngread
enter = (245, 212, 69, 24)  # the key's rectangle from the top left
first, redrawn = (pngread.region(pngread.load(p), *enter) for p in sys.argv[1:3])
assert len(set(first)) > 2, "the Enter key is drawn (%s bpp)" % sys.argv[3]
assert first == redrawn, "the Enter key first drawn differs from the key drawn again (%s bpp)" % sys.argv[3]
PY
done
echo "destination walk: ok"
