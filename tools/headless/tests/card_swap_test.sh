#!/usr/bin/env bash
# The memory card taken out and put back while the unit runs, on the demo unit: without the card
# the maps are gone ("Go To" says there is no map data); with it back they load again and "Go To"
# opens the destination menu. The card's files stay where they are: the event alone takes the
# card away, as it does in the simulator.
# Usage: card_swap_test.sh KX_HEADLESS DEMO_UNIT. Skips (77) without the demo unit.
set -euo pipefail
runner=$1 demo=$2
[[ -f "$demo/b/korvex/maps/OSM.TXT" ]] || { echo "no demo unit in $demo (build demo_unit): skipped"; exit 77; }
source "$(dirname "$0")/settings_common.sh"
source "$(dirname "$0")/monaco_keys.sh"

# Map from the main menu, then the card out: back on the main menu, "Go To" and its box; the
# card in, the box closed, "Go To" again.
fresh
run swap 17000 <<'KEYS'
5500 hold 2
6000 hold enter
8000 event card-out
9500 state DIR/out.txt
10000 hold enter
11500 state DIR/nomaps.txt
12000 event card-in
14500 hold enter
15500 hold enter
16500 state DIR/back.txt
KEYS
has out 'focus IDW_MAINMENU_'
has nomaps 'focus IDW_MESSAGE_WINDOW'
grep -aq 'os_writeScannedMapFile: road=0, poly=0, poi=0' "$work/swap.log" || fail "the maps stayed without the card"
has back 'focus IDW_DESTMENU' 'text IDI_DESTMENU_ADDRESS "Address or Place" shown'
echo "card swap: ok"
