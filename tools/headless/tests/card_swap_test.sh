#!/usr/bin/env bash
# The memory card taken out and put back while the unit runs, on the demo unit: without the card
# the maps are gone ("Go To" says there is no map data); with it back they load again and "Go To"
# opens the destination menu. The card's files stay where they are: the event alone takes the
# card away, as it does in the simulator. A route being driven stops while the card is out, with
# a box that says why, and goes on by itself when the card is back, from the box or the menu,
# from its chosen start location and simulated as before; another card without its maps cancels
# it and says so.
# Usage: card_swap_test.sh KX_HEADLESS DEMO_UNIT. Skips (77) without the demo unit.
set -euo pipefail
runner=$1 demo=$2
source "$(dirname "$0")/settings_common.sh"
monaco_work "demo unit"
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

# A route from the Avenue de l'Hermitage to the harbour: the card out stops it and says why, the
# card in plans the saved journey again and the map shows it, with no menu in between, naming the
# road at once.
hermitage_fix "$work/fix.nmea"
fresh
run route 40000 --gps "$work/fix.nmea" --gps-line-ms 0 --frame-texts "$work/route-frames.txt" <<'KEYS'
6000 hold 2
6500 hold enter
9000 destination 7.4212,43.7347
14000 state DIR/driving.txt
15000 event card-out
19000 state DIR/held.txt
22000 event card-in
30000 state DIR/resumed.txt
KEYS
has driving 'focus IDW_MAPNAVIGATION' 'map.routeState 1'
has held 'focus IDW_MESSAGE_WINDOW' 'map.routeState 0' \
  'text IDI_MESSAGE_TEXT "The route has stopped: no maps are loaded. It goes on when the memory card is back." shown'
has resumed 'focus IDW_MAPNAVIGATION' 'map.routeState 1' 'map.destination.at 742120 4373470'
# From the card's return on, the map names the road the receiver stands on in every frame it shows:
# the restarted engine's first second read "GO TO NEAREST ROAD". The map taking the screen says
# "AUTOMATIC" for its first 2 s, as it always does; a route planned again before that shows no
# "CALCULATING ROUTE" in between.
python3 - "$work/route-frames.txt" <<'PY' || fail "the status bar after the card came back"
import re, sys
time, focus, shown, mapFrom = 0, '', [], None
for line in open(sys.argv[1], encoding='latin-1'):
    if line.startswith('time '): time = int(line[5:])
    elif line.startswith('focus '): focus = line[6:].strip()
    m = re.match(r'text IDI_MAPNAVIGATION_MAPICON_BOTTOMBAR_STREETLABEL "(.*)"', line)
    if m and time >= 22000 and focus == 'IDW_MAPNAVIGATION' and m.group(1) != 'CALCULATING ROUTE':
        if mapFrom is None: mapFrom = time
        shown.append((time, m.group(1)))
wrong = [s for s in shown if s[1] != "AVENUE DE L'HERMITAGE" and not (s[1] == 'AUTOMATIC' and s[0] < mapFrom + 2000)]
if len(shown) < 20 or wrong:
    print('%d navigation frames after the card came back; first wrong: %s' % (len(shown), wrong[:3]))
    sys.exit(1)
PY
# The box answered, the card back under the main menu: the same.
fresh
run menu 40000 --gps "$work/fix.nmea" --gps-line-ms 0 <<'KEYS'
6000 hold 2
6500 hold enter
9000 destination 7.4212,43.7347
15000 event card-out
19000 hold enter
20000 state DIR/menu.txt
22000 event card-in
30000 state DIR/menu-resumed.txt
KEYS
has menu 'focus IDW_MAINMENU_' 'map.routeState 0'
has menu-resumed 'focus IDW_MAPNAVIGATION' 'map.routeState 1'
# The card put back while the brightness window is open (zoom held): the window took the card
# event and the maps never came back.
fresh
run bright 40000 --gps "$work/fix.nmea" --gps-line-ms 0 <<'KEYS'
6000 hold 2
6500 hold enter
9000 destination 7.4212,43.7347
15000 event card-out
18000 hold enter
26000 hold zoom-in 1500
27600 state DIR/bright-open.txt
28000 event card-in
34000 state DIR/bright-resumed.txt
KEYS
has bright-open 'focus IDW_BRIGHT' 'map.routeState 0'
has bright-resumed 'map.routeState 1'
# The card pulled while the navigation map's pop-up is open (Enter): the reload ends into the
# pop-up, and the box says why the route stopped once the pop-up has gone.
fresh
run popup 26000 --gps "$work/fix.nmea" --gps-line-ms 0 <<'KEYS'
6000 hold 2
6500 hold enter
9000 destination 7.4212,43.7347
13000 hold enter
13500 state DIR/popup-open.txt
14000 event card-out
22000 state DIR/popup-held.txt
KEYS
has popup-open 'focus IDW_MAP_POPUP'
has popup-held 'focus IDW_MESSAGE_WINDOW' 'map.routeState 0' \
  'text IDI_MESSAGE_TEXT "The route has stopped: no maps are loaded. It goes on when the memory card is back." shown'
echo "card swap with a route: ok"

# Routes from a chosen start location, driven by the simulation with no receiver: the card back
# plans the journey again from the same start and the simulated drive goes on (without the start
# the route would wait for a fix that never comes). The shop demonstration (favourites 1 to 2, the
# GPS-lost warning on as the demo unit ships) and a driver's own: the map's cursor moved, its
# location menu's "Set as Start Location", a destination, S.
demoFavourites() {
  PYTHONPATH="$(dirname "$0")" python3 - "$work/unit/a" <<'PY'
import sys, destfiles as d
records = [d.favourite('HOME', [(0, 7.4160, 43.7290)]), d.favourite('HARBOUR', [(0, 7.4212, 43.7347)]),
           d.favourite('CASINO', [(0, 7.4275, 43.7396)])]
open(sys.argv[1] + '/FavVer4.dat', 'wb').write(b''.join(records) + d.favourite('', []) * 5)
PY
}
fresh
printf '[Simulator]\r\nShopDemo=1\r\n[Gps]\r\nLockLostWarning=1\r\n' >>"$work/unit/a/config.ini"
demoFavourites
run shopdemo 38000 <<'KEYS'
19000 state DIR/demo-driving.txt
20000 event card-out
25000 state DIR/demo-held.txt
35000 event card-in
37500 state DIR/demo-resumed.txt
KEYS
has demo-driving 'map.routeState 1' 'map.simulating 1' 'map.start 742120 4373470'
has demo-held 'map.routeState 0' 'map.simulating 0'
has demo-resumed 'focus IDW_MAPNAVIGATION' 'map.routeState 1' 'map.simulating 1' 'map.start 742120 4373470' \
  'map.destination.at 742750 4373960'
fresh
run startpoint 40000 <<'KEYS'
6000 hold 2
6500 hold enter
7500 hold 6
8000 hold enter
9000 hold enter
10500 hold 2
11000 hold enter
13000 destination 7.4212,43.7347
16000 hold simulation
19000 state DIR/start-driving.txt
20000 event card-out
35000 event card-in
37500 state DIR/start-resumed.txt
KEYS
has start-driving 'map.routeState 1' 'map.simulating 1' 'map.startPointMode 2'
start=$(grep -a '^map.start ' "$work/start-driving.txt")
has start-resumed 'focus IDW_MAPNAVIGATION' 'map.routeState 1' 'map.simulating 1' 'map.startPointMode 2' "$start"
echo "card swap with a start location: ok"

# Another card put in while the card is out: the demo card without its Monaco maps and their
# entries in the card's map list (its other maps stay). The journey's stops are on none of them: the route is cancelled, route.dat
# emptied, and a box says why.
cp -r "$demo/b" "$work/other"
rm "$work/other/korvex/"*/MONA*
python3 - "$work/other/korvex/curmaps.ini" <<'PY'
import re, sys
text = open(sys.argv[1], 'rb').read()
open(sys.argv[1], 'wb').write(re.sub(rb'\[MONA[^]]*\][^[]*', b'', text))
PY
fresh
run changed 30000 --gps "$work/fix.nmea" --gps-line-ms 0 --list-maps <<'KEYS'
6000 hold 2
6500 hold enter
9000 destination 7.4212,43.7347
14000 state DIR/before-change.txt
15000 event card-out
18000 hold enter
20000 card-folder DIR/other
22000 event card-in
26000 state DIR/changed.txt
27000 hold enter
28000 state DIR/changed-ok.txt
KEYS
has before-change 'map.routeState 1' 'map.saved.line0 "7.42120,43.73470"'
has changed 'focus IDW_MESSAGE_WINDOW' 'map.routeState 0' \
  'text IDI_MESSAGE_TEXT "The route was cancelled because the maps changed." shown'
grep -aq '^map.saved.line0' "$work/changed.txt" && fail "route.dat still holds the journey after the maps changed"
# The maps the last scan handed to the engine: the other card's, without Monaco's.
grep -aq '^road .*K000R1.MAP' "$work/changed.log" && ! grep -aq '^road .*MONAR1.MAP' "$work/changed.log" ||
  fail "the other card's maps were not the ones loaded: $(grep -a '^road ' "$work/changed.log" | tr '\n' ' ')"
has changed-ok 'focus IDW_MAINMENU_' 'map.routeState 0'
echo "card swap with other maps: ok"
