#!/usr/bin/env bash
# Screenshots of the map screen's windows in their states on the demo unit's Monaco card, at
# 16 and 8 bits per pixel, for looking at (nothing is checked here).
# Usage: mapshots.sh KX_HEADLESS ROUTE NMEAGEN DEMO_UNIT OUT_DIR
set -euo pipefail
runner=$1 route=$2 nmeagen=$3 demo=$4 out=$5
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$route" "$demo/b" 43.7400 7.4200 43.7320 7.4180 --path "$work/ab.path" >/dev/null
"$nmeagen" "$work/ab.path" "$work/ab.nmea" "$work/ab.truth" --mps 12 --sigma 3 --stop 0,20 >/dev/null
"$nmeagen" "$work/ab.path" "$work/lost.nmea" "$work/lost.truth" --mps 12 --sigma 3 --stop 0,20 --tunnel 40,80 >/dev/null

run() { # name track run-ms depth [config.ini text] (keys on stdin)
  rm -rf "$work/unit"
  cp -r "$demo" "$work/unit"
  [[ -z "${5:-}" ]] || printf '%b' "$5" >"$work/unit/a/config.ini"
  # Every run starts with the language, the legal notice, the tutorial ended by the menu key
  # and Map in the main menu.
  { printf '6000 hold options\n7000 hold enter\n8000 hold enter\n8500 hold 2\n9000 hold enter\n'
    printf '10000 hold menu\n10500 hold 2\n11000 hold enter\n'; cat; } |
    sed "s|@OUT@|$out|g; s|@DEPTH@|$4|g" >"$work/$1.keys"
  "$runner" --drive-a "$work/unit/a" --drive-b "$work/unit/b" --keys "$work/$1.keys" --gps "$2" --gps-line-ms 0 \
    --run-ms "$3" --depth "$4" >"$work/$1-$4.log" 2>&1 || true
}

for depth in 16 8; do
  # Browse: automatic, the cursor with the place under it, the location menu, manual.
  run browse "$work/ab.nmea" 26000 "$depth" <<'KEYS'
12000 shot @OUT@/browse-automatic-@DEPTH@.png
13000 hold enter
14000 hold 6
16000 shot @OUT@/browse-select-@DEPTH@.png
17000 hold enter
18000 shot @OUT@/locationmenu-@DEPTH@.png
19000 hold cancel
19500 hold cancel
20000 hold 4
21000 shot @OUT@/browse-manual-@DEPTH@.png
22000 tap IDI_MAPBROWSER_MAPICON_BOTTOMBAR_GPSICON_GPS_ICON_RED
23000 shot @OUT@/satellites-from-gps-icon-@DEPTH@.png
KEYS
  # Touches on the browse map: a tap shows the cursor, a drag moves it, a tap on it opens the
  # location menu, a drag of the map pans it, a hold opens the menu at once; the hourglass.
  run touch "$work/ab.nmea" 26000 "$depth" <<'KEYS'
13000 touch 200,60
14000 shot @OUT@/touch-cursor-@DEPTH@.png
15000 drag 200,60 120,140
16000 shot @OUT@/touch-cursor-dragged-@DEPTH@.png
16500 touch 120,140
17500 shot @OUT@/touch-locationmenu-@DEPTH@.png
18000 hold cancel
18500 hold cancel
19000 drag 100,100 200,60
20000 shot @OUT@/touch-map-dragged-@DEPTH@.png
21000 touch-hold 160,100
22500 shot @OUT@/touch-hold-@DEPTH@.png
23000 hold cancel
23500 hold cancel
24000 hourglass 1
24500 shot @OUT@/hourglass-@DEPTH@.png
25000 hourglass 0
KEYS
  # A route: calculating, navigation with the next turn, pop-up, driver warning, big turn, five
  # turns, route summary and instruction list (the menu key while driving asks the driver
  # warning first: Yes).
  run route "$work/ab.nmea" 60000 "$depth" <<'KEYS'
12000 destination 7.4180,43.7320
12001 shot @OUT@/calculating-@DEPTH@.png
26000 shot @OUT@/navigation-@DEPTH@.png
27000 hold enter
27500 shot @OUT@/popup-@DEPTH@.png
28000 hold cancel
28500 tap IDI_MAPNAVIGATION_MAPICON_BOTTOMBAR_STREETLABEL
29000 shot @OUT@/driverwarning-@DEPTH@.png
29500 hold enter
30000 hold options
32000 shot @OUT@/bigturn-@DEPTH@.png
33000 hold options
35000 shot @OUT@/fiveturns-@DEPTH@.png
36000 hold options
38000 shot @OUT@/browse-route-@DEPTH@.png
39000 hold menu
39300 hold 4
39600 hold enter
40000 tap IDI_MAINMENU_ROUTE
41000 tap IDI_ROUTEMENU_SUMMARY
42000 shot @OUT@/routesummary-@DEPTH@.png
43000 hold cancel
44000 tap IDI_ROUTEMENU_INSTRUCTION_LIST
45000 shot @OUT@/instructionlist-@DEPTH@.png
46000 hold options
47000 shot @OUT@/instructionlist-page2-@DEPTH@.png
KEYS
  # The fix lost on the way: the GPS warning (opened at once with LockLostWarning on).
  run lost "$work/lost.nmea" 110000 "$depth" '[Gps]\r\nLockLostWarning=1\r\n[Speedometer]\r\nWarning=0\r\n' <<'KEYS'
12000 destination 7.4180,43.7320
60000 shot @OUT@/gpswarning-@DEPTH@.png
KEYS
done
echo "screenshots in $out"
