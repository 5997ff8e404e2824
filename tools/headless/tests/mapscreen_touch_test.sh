#!/usr/bin/env bash
# Touches on the map screen of the demo unit's Monaco card, by screen position: every control of
# the bottom bar of the browse, navigation, big-turn and five-turns maps, the spinners while a
# route waits for a fix, the navigation tilt by dragging, the turn pictures repeating the
# prompt, and "Navigate To" on a POI picked on the browse map.
# Usage: mapscreen_touch_test.sh KX_HEADLESS ROUTE NMEAGEN DEMO_UNIT. Skips (77) without the card.
set -euo pipefail
runner=$1 route=$2 nmeagen=$3 demo=$4
source "$(dirname "$0")/unit_work.sh"
monaco_work "Monaco card"
# has STATE LINE...: each line is in the state dump STATE (taken at that step of the script).
has() {
  local f=$work/$1.txt; shift
  for line in "$@"; do grep -aqxF "$line" "$f" || fail "$(basename "$f"): no '$line' in: $(grep -a '^focus\|^modal\|^control\|^map\.' "$f" | tr '\n' ' ')"; done
}

# Standing still for 40 s at the start of the A to B track; the same without a fix for 25 s.
"$route" "$demo/b" 43.7400 7.4200 43.7320 7.4180 --path "$work/ab.path" >/dev/null
"$nmeagen" "$work/ab.path" "$work/ab.nmea" "$work/ab.truth" --mps 12 --sigma 3 --stop 0,40 >/dev/null
"$nmeagen" "$work/ab.path" "$work/wait.nmea" "$work/wait.truth" --mps 12 --sigma 3 --stop 0,40 --tunnel 0,25 >/dev/null
# A fix until 16 s into the track, then none for a minute.
"$nmeagen" "$work/ab.path" "$work/lost.nmea" "$work/lost.truth" --mps 12 --sigma 3 --stop 0,40 --tunnel 16,60 >/dev/null

run() { # name track run-ms (script lines on stdin; DIR is the work folder)
  rm -rf "$work/unit"
  cp -r "$demo" "$work/unit"
  # The touches are on the map: the GPS-lost warning the demo unit ships with would cover it.
  printf '[Gps]\r\nLockLostWarning=0\r\n' >"$work/unit/a/config.ini"
  # The language, the legal notice, the tutorial ended, then Map in the main menu (browse).
  { printf '6000 hold options\n7000 hold enter\n8000 hold enter\n8500 hold 2\n9000 hold enter\n'
    printf '10000 hold menu\n10500 hold 2\n11000 hold enter\n'; sed "s|DIR|$work|g"; } >"$work/$1.keys"
  unit_run "$work/$1.log" --drive-a "$work/unit/a" --drive-b "$work/unit/b" --keys "$work/$1.keys" --gps "$2" --gps-line-ms 0 \
    --run-ms "$3"
}

# Browse: the information value and unit step the information type back, the GPS icon and bars
# open the satellites, the status bar the main menu (standing still); the map keeps the keys.
run browse "$work/ab.nmea" 19000 <<'KEYS'
12000 state DIR/b-start.txt
12500 touch 200,226
13000 state DIR/b-value.txt
13500 touch 245,226
14000 state DIR/b-unit.txt
14500 touch 279,226
15000 state DIR/b-gpsicon.txt
15500 hold cancel
16000 touch 304,226
16500 state DIR/b-gpsbars.txt
17000 hold cancel
17500 touch 80,226
18000 state DIR/b-statusbar.txt
KEYS
has b-start 'focus IDW_MAPBROWSER' 'map.info 4'
has b-value 'focus IDW_MAPBROWSER' 'map.info 3' 'control IDI_MAPBROWSER_MAPICON'
has b-unit 'map.info 2' 'control IDI_MAPBROWSER_MAPICON'
has b-gpsicon 'modal IDW_SATELLITEWIN'
has b-gpsbars 'modal IDW_SATELLITEWIN'
has b-statusbar 'modal IDW_MAINMENU_'

# The spinner shown while the route waits for a fix steps the information type back as well.
run wait "$work/wait.nmea" 15000 <<'KEYS'
12000 destination 7.4180,43.7320
13000 state DIR/w-before.txt
13500 touch 307,55
14000 state DIR/w-spinner.txt
KEYS
has w-before 'map.routeState 2' 'map.info 4' 'image IDI_MAPBROWSER_CALCULATINGBITMAP_SPIN01TRANS 1 shown'
has w-spinner 'map.routeState 2' 'map.info 3'

# Navigation: the same controls; dragging the 3D map up looks further down (tilt 30 -> 0), down
# tips it towards the horizon up to the camera's 65, kept in config.ini after the delayed save.
run navigate "$work/ab.nmea" 30000 <<'KEYS'
12000 destination 7.4180,43.7320
14000 state DIR/n-start.txt
14500 touch 200,226
15000 state DIR/n-value.txt
15500 touch 245,226
16000 state DIR/n-unit.txt
16500 drag 160,150 160,120
17000 state DIR/n-up.txt
17500 drag 160,100 160,110
18000 state DIR/n-down.txt
18500 drag 160,100 160,180
19000 state DIR/n-horizon.txt
19500 touch 279,226
20000 state DIR/n-gpsicon.txt
20500 hold cancel
21000 touch 304,226
21500 state DIR/n-gpsbars.txt
22000 hold cancel
22500 touch 80,226
23000 state DIR/n-statusbar.txt
KEYS
has n-start 'focus IDW_MAPNAVIGATION' 'map.routeState 1' 'map.3d 1' 'map.tilt 30' 'map.info 0'
has n-value 'map.info 6' 'control IDI_MAPNAVIGATION_MAPICON'
has n-unit 'map.info 5' 'control IDI_MAPNAVIGATION_MAPICON'
has n-up 'map.tilt 0'
has n-down 'map.tilt 10'
has n-horizon 'map.tilt 65'
has n-gpsicon 'modal IDW_SATELLITEWIN'
has n-gpsbars 'modal IDW_SATELLITEWIN'
has n-statusbar 'modal IDW_MAINMENU_'
grep -aq '^Nav3DAngle=65' "$work/unit/a/config.ini" || fail "tilt not saved: $(grep -a Nav3DAngle "$work/unit/a/config.ini")"

# The turn pictures of navigation and of the big turn say the prompt again: nothing reaches the
# sound sink while the car stands, until the picture is touched. Then the bars of the big turn
# and of the five turns; afterwards the big turn's map, and no control in the five turns, has
# the focus again.
run turns "$work/ab.nmea" 38000 <<'KEYS'
12000 destination 7.4180,43.7320
14000 sound DIR/n-quiet1.raw
15000 sound DIR/n-quiet2.raw
15200 touch 27,22
17000 sound DIR/n-said.raw
17500 hold options
18000 state DIR/t-start.txt
18500 touch 200,226
19000 state DIR/t-value.txt
19500 touch 245,226
20000 state DIR/t-unit.txt
20500 sound DIR/t-quiet1.raw
21500 sound DIR/t-quiet2.raw
21700 touch 70,100
23500 sound DIR/t-said.raw
24000 state DIR/t-picture.txt
24500 touch 279,226
25000 state DIR/t-gpsicon.txt
25500 hold cancel
26000 touch 304,226
26500 state DIR/t-gpsbars.txt
27000 hold cancel
27500 touch 80,226
28000 state DIR/t-statusbar.txt
28500 hold cancel
29000 hold options
29500 state DIR/f-start.txt
30000 touch 200,226
30500 state DIR/f-value.txt
31000 touch 245,226
31500 state DIR/f-unit.txt
32000 touch 279,226
32500 state DIR/f-gpsicon.txt
33000 hold cancel
33500 touch 304,226
34000 state DIR/f-gpsbars.txt
34500 hold cancel
35000 touch 80,226
35500 state DIR/f-statusbar.txt
KEYS
size() { stat -c %s "$work/$1.raw"; }
[[ $(size n-quiet1) -eq $(size n-quiet2) ]] || fail "sound while standing in navigation"
[[ $(size n-said) -gt $(size n-quiet2) ]] || fail "the navigation turn icon did not repeat the prompt"
[[ $(size t-quiet1) -eq $(size t-quiet2) ]] || fail "sound while standing in the big turn"
[[ $(size t-said) -gt $(size t-quiet2) ]] || fail "the big turn picture did not repeat the prompt"
has t-start 'focus IDW_MAPBIGTURN' 'map.mode 2' 'map.info 1' 'control -'
has t-value 'map.info 0' 'control IDI_MAPBIGTURN_TURN_MAP'
has t-unit 'map.info 6' 'control IDI_MAPBIGTURN_TURN_MAP'
has t-picture 'focus IDW_MAPBIGTURN' 'map.info 6' 'control IDI_MAPBIGTURN_TURN_MAP'
has t-gpsicon 'modal IDW_SATELLITEWIN'
has t-gpsbars 'modal IDW_SATELLITEWIN'
has t-statusbar 'modal IDW_MAINMENU_'
has f-start 'focus IDW_MAP5TURNS' 'map.mode 3' 'map.info 1' 'control -'
has f-value 'map.info 0' 'control -'
has f-unit 'map.info 6' 'control -'
has f-gpsicon 'modal IDW_SATELLITEWIN'
has f-gpsbars 'modal IDW_SATELLITEWIN'
has f-statusbar 'modal IDW_MAINMENU_'

# The spinners of the big turn and of the five turns, shown while a new route waits for the
# position, step the information type back like the value. The big turn's lies over its turn
# picture, which must not take the touch. The wait lasts a few tens of milliseconds here: the
# touch comes while the first state shows the spinner, and its release reaches it after.
for view in bigturn fiveturns; do
  if [[ $view == bigturn ]]; then keys='14000 hold options' at=136,66 win=MAPBIGTURN mode=2
  else keys=$'14000 hold options\n15000 hold options' at=308,196 win=MAP5TURNS mode=3; fi
  run "$view" "$work/lost.nmea" 25000 <<KEYS
12000 destination 7.4180,43.7320
$keys
24000 destination 7.4181,43.7321
24500 tap IDI_MESSAGE_BUTTON1
24505 state DIR/$view-waiting.txt
24506 touch $at
24800 state DIR/$view-spinner.txt
KEYS
  has "$view-waiting" "focus IDW_$win" "map.mode $mode" 'map.routeState 2' 'map.info 1' \
    "image IDI_${win}_CALCULATINGBITMAP_SPIN01TRANS 1 shown"
  has "$view-spinner" "focus IDW_$win" 'map.info 0'
done

# A POI picked on the browse map (a touch shows the cursor on it, a second opens the location
# menu) and "Navigate To": the destination is the POI with its address lines from the maps.
# The browse map zooms in by the speed: two levels out (a manual view) show the POI's quarter.
run poi "$work/ab.nmea" 21000 <<'KEYS'
12000 hold zoom-out
12300 hold zoom-out
13000 touch 210,130
14000 state DIR/p-cursor.txt
15000 touch 210,130
16000 state DIR/p-menu.txt
16500 hold enter
20000 state DIR/p-route.txt
KEYS
has p-cursor 'text IDI_MAPBROWSER_MAPICON_BOTTOMBAR_STREETLABEL "NOVOTEL" shown' 'map.cursorShown 1'
has p-menu 'modal IDW_MAPMENU_WINDOW' 'control IDI_MAPMENU_1'
has p-route 'focus IDW_MAPNAVIGATION' 'map.routeState 1' 'map.cursorShown 0' 'map.destination.type 2' \
  'map.destination.line0 "NOVOTEL"' 'map.destination.line1 "BOULEVARD PRINCESSE CHARLOTTE"' \
  'map.destination.line3 "MONTE-CARLO"'
echo "map screen touches: all checks passed"
