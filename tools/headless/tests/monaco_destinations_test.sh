#!/usr/bin/env bash
# Favourites, recent destinations, the destination details screen and the nearest POI screen on
# the demo unit's Monaco card, by keys as a driver presses them. The files the screens read are
# written by destfiles.py from their byte layouts; what the screens write back is read the same
# way. Each walk is run at 16 and at 8 bits per pixel.
# Usage: monaco_destinations_test.sh KX_HEADLESS DEMO_UNIT [SHOTS]. Skips (77) without the card;
# with SHOTS, screenshots of every screen on the way are left there.
set -euo pipefail
export LC_ALL=C # the unit's texts are Latin-1
runner=$1 demo=$2 shots=${3:-}
here=$(cd "$(dirname "$0")" && pwd)
source "$(dirname "$0")/unit_work.sh"
monaco_work "Monaco card" keep
fail() { echo "FAIL ($depth bpp): $*"; exit 1; }
has() { grep -aqF -- "$2" "$1" || fail "$3 (no '$2' in $(basename "$1"))"; }
hasre() { grep -aqE -- "$2" "$1" || fail "$3 (no /$2/ in $(basename "$1"))"; }
files() { PYTHONPATH="$here" python3 - "$work/unit/a" "$@"; }

# Fresh unit: the card, a config.ini that asks neither the language nor the tutorial.
unit() {
  rm -rf "$work/unit"
  cp -r "$demo" "$work/unit"
  printf '[Guide]\r\nLanguageSelection=0\r\n[User]\r\nTutorial=0\r\n' >"$work/unit/a/config.ini"
}
run() { # name run-ms [gps]; keys on stdin ("DIR" is the work folder, "SHOT name" a screenshot)
  local keys="$work/$1.keys" gps=()
  sed -e "s|DIR|$work|g" >"$keys"
  if [[ -n "$shots" ]]; then sed -i -E "s|^([0-9]+) SHOT (.*)|\1 shot $shots/\2-$depth.png|" "$keys"
  else sed -i -E '/^[0-9]+ SHOT /d' "$keys"; fi
  [[ $# -ge 3 ]] && gps=(--gps "$3")
  unit_run "$work/$1.log" --drive-a "$work/unit/a" --drive-b "$work/unit/b" --keys "$keys" --depth "$depth" --run-ms "$2" \
    "${gps[@]}" || fail "the runner stopped on $1 (see its log)"
}
[[ -n "$shots" ]] && mkdir -p "$shots"

# A receiver standing in Fontvieille.
PYTHONPATH="$here" python3 -c "import destfiles, sys; destfiles.fix_log(sys.argv[1], 7.4160, 43.7290)" "$work/fix.nmea"
# One standing in Monaco-Ville, away from the trip's first stop (standing there reaches it).
PYTHONPATH="$here" python3 -c "import destfiles, sys; destfiles.fix_log(sys.argv[1], 7.42460, 43.73840)" "$work/away.nmea"

# The main menu past the legal notice, then Go To.
goto='8000 hold enter
9500 hold enter'
# Multistop Trip from the main menu, then Add (three left of Go): Go To for a stop.
tripadd='8000 hold enter
9500 hold 2
9700 hold 2
10000 hold enter
11000 hold 4
11200 hold 4
11400 hold 4
11700 hold enter'

for depth in 16 8; do
  # ---- Favourites with a home, a three-stop trip and a name too long for its row.
  unit
  files <<'PY'
import sys, destfiles as d
a = sys.argv[1]
home = d.favourite('HOME', [(0, 7.4160, 43.7290)])
casino = d.favourite('CASINO', [(0, 7.4275, 43.7396)])
trip = d.favourite('HARBOUR TRIP', [(0, 7.4160, 43.7290), (0, 7.4212, 43.7347), (0, 7.4275, 43.7396)])
long = d.favourite('THE LONGEST FAVOURITE NAME ANYONE WOULD EVER TYPE ON THIS LITTLE UNIT', [(0, 7.4350, 43.7450)])
open(a + '/FavVer4.dat', 'wb').write(home + casino + trip + long + d.favourite('', []) * 4)
PY
  run fav 40000 "$work/away.nmea" <<KEYS
$goto
10000 state DIR/menu.txt
10200 hold 2
10500 hold 2
10800 hold enter
11800 state DIR/list.txt
11900 SHOT favlist
12000 hold enter
13000 state DIR/home.txt
13100 SHOT favourite-home
13500 hold cancel
14000 hold 2
14200 hold 2
14500 hold enter
15500 state DIR/trip.txt
15600 SHOT favourite-trip
16000 hold enter
17500 state DIR/gone.txt
39000 state DIR/later.txt
KEYS
  has "$work/menu.txt" 'text IDI_DESTMENU_MYHOME "My Home" shown' "Go To offers the home"
  has "$work/list.txt" 'focus IDW_FAVLIST' "the favourites list"
  has "$work/list.txt" 'IDI_FAVLIST_TITLE "Favourite (1 - 4 of 4)"' "the list's title counts the home"
  hasre "$work/list.txt" '^text IDI_FAVLIST1 " *My Home" shown' "the home row"
  has "$work/list.txt" 'button IDI_FAVLIST_MYHOMEICON_MYHOME shown' "the home icon"
  has "$work/list.txt" 'IDI_FAVLIST2 "CASINO" shown' "favourites after the home"
  has "$work/list.txt" 'IDI_FAVLIST3 "HARBOUR TRIP" shown' "in name order"
  hasre "$work/list.txt" '^text IDI_FAVLIST4 "THE LONGEST FAV[A-Z ]*\.\.\." shown' "a long name shortened"
  has "$work/list.txt" 'button IDI_FAVLIST_NEXTBUTTON_BUTNEXTUP hidden' "one page only"
  has "$work/home.txt" 'focus IDW_FAVOURITE' "the home's screen"
  has "$work/home.txt" 'IDI_FAVOURITE_LABELMYHOME "My Home" shown' "the home is named My Home"
  has "$work/home.txt" 'IDI_FAVOURITE_EDITTEXT "HOME" hidden' "the home's name is not edited"
  has "$work/trip.txt" 'IDI_FAVOURITE_EDITTEXT "HARBOUR TRIP" shown' "the trip's screen"
  has "$work/trip.txt" 'control IDI_FAVOURITE_GO' "Go focused"
  has "$work/gone.txt" 'focus IDW_MAP' "Go ends on the map"
  # Go with several stops replaces the plan with every stop (13): the map plans the plan's stops.
  files <<'PY' || fail "the trip favourite's Go"
import sys, destfiles as d
a = sys.argv[1]
want = [(741600, 4372900), (742120, 4373470), (742750, 4373960)]
plan = d.read_trip(a + '/tripPlan.dat')
assert [(x, y) for _, x, y in plan] == want, plan
route = d.read_trip(a + '/route.dat')
assert [(x, y) for _, x, y in route] == want, route
PY
  grep -q 'Route Calculation Stats' "$work/fav.log" || fail "no route through the trip's stops"

  # ---- Without a home the first row is an ordinary favourite.
  unit
  files <<'PY'
import sys, destfiles as d
a = sys.argv[1]
open(a + '/FavVer4.dat', 'wb').write(d.favourite('<EMPTY>', []) + d.favourite('CASINO', [(0, 7.4275, 43.7396)]) +
                                     d.favourite('', []) * 6)
PY
  run nohome 13000 <<KEYS
$goto
10200 hold 2
10800 hold enter
11800 state DIR/nohome.txt
KEYS
  has "$work/nohome.txt" 'text IDI_DESTMENU_MYHOME "My Home" hidden' "no home offered"
  has "$work/nohome.txt" 'IDI_FAVLIST_TITLE "Favourite (1 - 1 of 1)"' "the title without a home"
  has "$work/nohome.txt" 'IDI_FAVLIST1 "CASINO" shown' "the first row is a favourite"
  has "$work/nohome.txt" 'button IDI_FAVLIST_MYHOMEICON_MYHOME hidden' "no home icon"

  # ---- A ten-stop favourite added to a trip of six: asked, then eight are added.
  unit
  files <<'PY'
import sys, destfiles as d
a = sys.argv[1]
ten = [(0, 7.4160 + 0.0012 * i, 43.7290 + 0.0014 * i) for i in range(10)]
open(a + '/FavVer4.dat', 'wb').write(d.favourite('HOME', [(0, 7.4160, 43.7290)]) + d.favourite('TEN STOPS', ten) +
                                     d.favourite('', []) * 6)
d.six_stop_plan(a + '/tripPlan.dat')
PY
  # Favourites, the trip favourite, Add to Trip, Yes.
  run tenplussix 24000 <<KEYS
$tripadd
12700 hold 2
13000 hold enter
14000 state DIR/triplist.txt
14200 hold 2
14500 hold enter
15500 state DIR/tripfav.txt
15600 SHOT favourite-addtotrip
16000 hold enter
16800 state DIR/ask.txt
16900 SHOT favourite-ask
17000 hold 4
17500 hold enter
19000 state DIR/planner.txt
KEYS
  has "$work/triplist.txt" 'IDI_FAVLIST2 "TEN STOPS" shown' "the list from the trip planner"
  has "$work/tripfav.txt" 'control IDI_FAVOURITE_ADDTOTRIP' "Add to trip focused in trip mode"
  has "$work/tripfav.txt" 'IDI_FAVOURITE_GO "Go" hidden' "no Go in trip mode"
  has "$work/ask.txt" 'You cannot add all way points. Do you wish to continue?' "the question"
  has "$work/planner.txt" 'focus IDW_MULTIROUTEWINDOW' "back in the trip planner"
  files <<'PY' || fail "6 + 10 stops"
import sys, destfiles as d
plan = d.read_trip(sys.argv[1] + '/tripPlan.dat')
assert len(plan) == 14, plan
assert [l for l, _, _ in plan[:6]] == ['STOP %d' % i for i in range(6)], plan
want = [(round((7.4160 + 0.0012 * i) * 1e5), round((43.7290 + 0.0014 * i) * 1e5)) for i in range(8)]
assert [(x, y) for _, x, y in plan[6:]] == want, plan
PY

  # ---- Recent destinations: two pages, a record at 0, 0 without a row, the details modes.
  unit
  files <<'PY'
import sys, destfiles as d
a = sys.argv[1]
rows = [d.destination(0, ['%d AVENUE ALBERT II' % (i + 1), 'FONTVIEILLE', '98000', 'MONACO'], 7.4160 + 0.0005 * i,
                      43.7290, i + 1) for i in range(9)]
rows.append(d.destination(3, ['NOWHERE', 'MONACO'], 0, 0))
rows.append(d.destination(3, ['MONTE-CARLO', 'MONACO'], 7.4275, 43.7396))
open(a + '/Recent.dat', 'wb').write(b''.join(rows) + d.cleared_destination() * 19)
d.six_stop_plan(a + '/tripPlan.dat')
PY
  # Mode 1 from Go To: pages, the details with Go and Save, zoom bounds, the list form.
  run recent 30000 <<KEYS
$goto
10200 hold 2
10500 hold 2
10800 hold enter
11500 state DIR/page1.txt
11600 SHOT recent
11800 hold options
12500 state DIR/page2.txt
13000 hold cancel
13500 state DIR/page1b.txt
14000 hold enter
15000 state DIR/m1.txt
15100 SHOT destdetail-map
15300 hold zoom-out
15500 hold zoom-out
15700 hold zoom-out
15900 hold zoom-out
16100 hold zoom-out
16300 hold zoom-out
16500 hold zoom-out
16700 hold zoom-out
16900 hold zoom-out
17100 state DIR/zoomout.txt
17300 hold zoom-in
17500 hold zoom-in
17700 hold zoom-in
17900 hold zoom-in
18100 hold zoom-in
18300 hold zoom-in
18500 hold zoom-in
18700 hold zoom-in
18900 hold zoom-in
19100 hold zoom-in
19300 hold zoom-in
19500 hold zoom-in
19700 state DIR/zoomin.txt
20000 hold 2
20300 hold enter
21300 state DIR/listform.txt
21400 SHOT destdetail-list
21800 hold cancel
22800 state DIR/listback.txt
KEYS
  for n in 1 2 3 4 5 6 7 8; do
    has "$work/page1.txt" "IDI_RECENT$n \"$n AVENUE ALBERT II, FONTVIEILLE\" shown" "row $n, newest first"
  done
  has "$work/page1.txt" 'button IDI_RECENT_NEXTBUTTON_BUTNEXTUP shown' "a second page"
  has "$work/page2.txt" 'IDI_RECENT1 "9 AVENUE ALBERT II, FONTVIEILLE" shown' "the second page"
  has "$work/page2.txt" 'IDI_RECENT3 "MONTE-CARLO, MONACO" shown' "the settlement after the empty place"
  grep -aqE '"NOWHERE.*" shown$' "$work/page2.txt" && fail "a record at 0, 0 is shown as a row"
  has "$work/page2.txt" 'button IDI_RECENT_NEXTBUTTON_BUTNEXTUP hidden' "no third page"
  has "$work/page1b.txt" 'IDI_RECENT1 "1 AVENUE ALBERT II, FONTVIEILLE" shown' "Cancel goes back a page"
  has "$work/m1.txt" 'destdetail.mode 1' "details from Go To"
  has "$work/m1.txt" 'control IDI_DESTDETAIL_MAP_GO' "Go focused"
  has "$work/m1.txt" 'IDI_DESTDETAIL_MAP_SAVE "Save" shown' "Save offered"
  has "$work/m1.txt" 'IDI_DESTDETAIL_MAP_ADDTOTRIP "Add to Trip" hidden' "no Add to trip"
  has "$work/m1.txt" 'IDI_DESTDETAIL_MAP_RESULTTEXTBOX "1 AVENUE ALBERT II, FONTVIEILLE, 98000, MONACO"' "the lines"
  has "$work/m1.txt" 'destdetail.zoom 3' "the preview starts at step 3"
  has "$work/zoomout.txt" 'destdetail.zoom 11' "zooming out stops at 11"
  has "$work/zoomin.txt" 'destdetail.zoom 0' "zooming in stops at 0"
  has "$work/listform.txt" 'focus IDW_DESTDETAIL' "the property opens the list form"
  has "$work/listform.txt" 'IDI_DESTDETAIL_TITLE "Address Details"' "its title"
  has "$work/listform.txt" 'IDI_DESTDETAIL_DATA3 "98000" shown' "its lines"
  hasre "$work/listform.txt" '^text IDI_DESTDETAIL_LAT " 43. 43. 44\.4.. N"' "the latitude"
  has "$work/listform.txt" 'control IDI_DESTDETAIL_GO' "Go focused on the list form"
  has "$work/listback.txt" 'focus IDW_DESTDETAIL_MAP' "Cancel returns to the map form"

  # Save on the details: the favourite editor for a new favourite; without a home it asks
  # whether to save as My Home, and No stores an ordinary favourite.
  rm -f "$work/unit/a/FavVer4.dat"
  run save 20000 <<KEYS
$goto
10200 hold 2
10500 hold 2
10800 hold enter
11500 hold enter
12500 hold 4
12700 state DIR/savefocus.txt
13000 hold enter
14000 state DIR/favedit.txt
14100 SHOT favedit
14500 hold enter
15500 state DIR/askhome.txt
15600 SHOT favedit-askhome
16000 hold enter
17000 state DIR/saved.txt
KEYS
  has "$work/savefocus.txt" 'IDI_DESTDETAIL_MAP_TITLE "Save as a favourite"' "Save's hint"
  has "$work/favedit.txt" 'IDI_FAVEDIT_TITLE "New Favourite"' "the editor for a new favourite"
  has "$work/favedit.txt" 'IDI_FAVEDIT_EDITTEXT "1 AVENUE ALBERT II" shown' "named after the first line"
  has "$work/favedit.txt" 'control IDI_FAVEDIT_SAVEASFAV' "Save as favourite focused"
  # The lines describe the stored position afresh: the address nearest to it.
  hasre "$work/favedit.txt" '^text IDI_FAVEDIT_LINE1 "[0-9]+ AVENUE ALBERT II" shown' "the destination's lines"
  has "$work/favedit.txt" 'IDI_FAVEDIT_LINE2 "FONTVIEILLE" shown' "the destination's place"
  has "$work/askhome.txt" 'Do you wish to save as My Home?' "asked for a home"
  has "$work/saved.txt" 'focus IDW_RECENT' "saved, back to the list"
  files <<'PY' || fail "the saved favourite"
import sys, struct
data = open(sys.argv[1] + '/FavVer4.dat', 'rb').read()
assert len(data) % 1508 == 0 and len(data) >= 2 * 1508, len(data)
home, first = data[:1508], data[1508:3016]
assert home[276] == 255, "no home was stored"
assert first[:272].split(b'\0')[0] == b'1 AVENUE ALBERT II', first[:40]
assert struct.unpack_from('<i', first, 272)[0] == 1 and first[276] == 0 and first[276 + 88] == 255
assert struct.unpack_from('<ii', first, 280 + 72) == (741600, 4372900)
PY

  # Mode 2 from the trip planner's Add: Add to trip only, the stop is added (12).
  # Mode 3 on a stop of the plan: Move and Delete; Delete removes it (15).
  run tripmodes 30000 <<KEYS
$tripadd
12500 hold 2
12700 hold 2
13000 hold enter
14000 hold enter
15000 state DIR/m2.txt
15100 SHOT destdetail-addtotrip
15500 hold enter
17000 state DIR/m2added.txt
17500 hold 8
17700 hold 8
17900 hold 8
18500 hold enter
19500 state DIR/m3.txt
19600 SHOT destdetail-stop
19800 hold 4
20000 state DIR/m3delete.txt
20300 hold enter
21500 state DIR/m3deleted.txt
KEYS
  has "$work/m2.txt" 'destdetail.mode 2' "details from the trip planner"
  has "$work/m2.txt" 'control IDI_DESTDETAIL_MAP_ADDTOTRIP' "Add to trip focused"
  has "$work/m2.txt" 'IDI_DESTDETAIL_MAP_GO "Go" hidden' "no Go in trip mode"
  has "$work/m2.txt" 'IDI_DESTDETAIL_MAP_TITLE "Add to trip"' "the title"
  has "$work/m2added.txt" 'focus IDW_MULTIROUTEWINDOW' "Add to trip ends in the planner"
  has "$work/m3.txt" 'destdetail.mode 3' "details of a stop"
  has "$work/m3.txt" 'control IDI_DESTDETAIL_MAP_BACK_BUTBACKUP' "Back focused"
  has "$work/m3.txt" 'IDI_DESTDETAIL_MAP_MOVE "Move" shown' "Move offered"
  has "$work/m3delete.txt" 'IDI_DESTDETAIL_MAP_TITLE "Delete from trip"' "Delete's hint"
  files <<'PY' || fail "the stop added and the one deleted"
import sys, destfiles as d
plan = d.read_trip(sys.argv[1] + '/tripPlan.dat')
assert [l for l, _, _ in plan] == ['STOP 0', 'STOP 1', 'STOP 2', 'STOP 4', 'STOP 5', '1 AVENUE ALBERT II'], plan
PY

  # ---- Nearest POI without a fix: Go To does not offer it; the map's menu searches around
  # the cursor, lists the types and POIs by distance, and the details zoom within their table.
  # No favourites: the map starts on the maps' first road, where these POIs are nearest.
  unit
  rm -f "$work/unit/a/FavVer4.dat"
  run nearest 26000 <<KEYS
$goto
10000 hold 2
10200 hold 2
10400 hold 2
10600 state DIR/nofix.txt
10800 hold menu
11500 hold 2
12000 hold enter
14000 hold enter
14500 hold enter
15500 hold 8
15700 state DIR/mapmenu.txt
16000 hold enter
17000 state DIR/types.txt
17100 SHOT nearest-types
17500 hold enter
18500 hold options
19500 state DIR/pois.txt
19600 SHOT nearest-pois
20000 hold enter
21000 state DIR/poi.txt
21100 SHOT nearestpoi
21300 hold zoom-in
21500 hold zoom-in
21700 hold zoom-in
21900 state DIR/poizoomin.txt
22100 hold 2
22400 hold enter
23400 state DIR/poidetail.txt
23500 SHOT poidetail
KEYS
  has "$work/nofix.txt" 'control IDI_DESTMENU_BACK_BUTBACKUP' "without a fix the keys pass over Nearest POI"
  has "$work/mapmenu.txt" 'control IDI_MAPMENU_7' "the map's menu, Nearest POI"
  has "$work/types.txt" 'nearest.stage 0' "the type list"
  has "$work/types.txt" 'IDI_POILIST_ITEM01 " - ANY TYPE -" shown' "any type first"
  grep -q '^nearest.centre 0,0$' "$work/types.txt" && fail "the search is centred at 0, 0"
  files "$work/types.txt" <<'PY' || fail "the search is not centred on the Monaco card"
import sys
x, y = [int(v) for l in open(sys.argv[2]) if l.startswith('nearest.centre ') for v in l.split()[1].split(',')]
assert 730000 < x < 760000 and 4365000 < y < 4380000, (x, y)
PY
  hasre "$work/pois.txt" '^text IDI_TEXTLIST_ITEM01 "\([0-9.]+(m|km) [NSEW]+\) ' "POIs with distance and direction"
  has "$work/poi.txt" 'nearest.stage 2' "the POI's details"
  has "$work/poi.txt" 'control IDI_NEARESTPOI_GOBUTTON' "Go focused"
  has "$work/poizoomin.txt" 'nearest.zoom 0' "zooming in stops at 0"
  has "$work/poidetail.txt" 'focus IDW_POIDETAIL' "the property opens the POI's details"
  has "$work/poidetail.txt" 'IDI_POIDETAIL_LABELNAMEDATA "PLACE MAR' "the POI's name"
done
echo "ok"
