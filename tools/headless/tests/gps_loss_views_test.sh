#!/usr/bin/env bash
# Through a lost signal map matching keeps the lock where the last fix put it while the car drives
# on: no screen shows a distance or time from there as if it were current, and all come back with
# the fix. A receiver log follows a route through Monaco and loses the signal for 30 s (a tunnel);
# during the loss and again after it the navigation map (top bar, distance to the turn), the
# pop-up, the big turn (distance to go) and the five turns (time to go) are read. A receiver
# standing 985 m from a sample POI that alerts from 1 km loses its fix while the alert shows: the
# alert's distance goes from the status bar with the fix.
# Usage: gps_loss_views_test.sh KX_HEADLESS ROUTE NMEAGEN DEMO_UNIT. Skips (77) without the card.
set -euo pipefail
runner=$1 route=$2 nmeagen=$3 demo=$4
here=$(dirname "$0")
source "$here/settings_common.sh"
monaco_work "Monaco card"

"$route" "$demo/b" 43.73840 7.42460 43.72878 7.41527 --path "$work/tunnel.path" >/dev/null
"$nmeagen" "$work/tunnel.path" "$work/tunnel.nmea" "$work/tunnel.truth" --mps 12 --sigma 0 --stop 0,40 \
  --tunnel 70,30 >/dev/null
# views NAME FROM-MS: the navigation map, the pop-up, the big turn and the five turns from FROM-MS on.
views() {
  local t=$2
  fresh
  printf '[Gps]\r\nLockLostWarning=0\r\n[Display]\r\nNavTogglePos=0\r\nBigTurnTogglePos=1\r\nFiveTurnTogglePos=3\r\n' \
    >>"$work/unit/a/config.ini"
  run "$1" $((t + 7000)) --gps "$work/tunnel.nmea" --gps-line-ms 0 <<KEYS
6000 hold 2
6500 hold enter
13000 destination 7.41527,43.72878
$t state DIR/$1-nav.txt
$((t + 500)) hold enter
$((t + 1500)) state DIR/$1-popup.txt
$((t + 2000)) hold cancel
$((t + 2500)) hold options
$((t + 4000)) state DIR/$1-big.txt
$((t + 4500)) hold options
$((t + 6000)) state DIR/$1-five.txt
KEYS
  for v in nav popup big five; do grep -aqx 'map.routeState 1' "$work/$1-$v.txt" || fail "$1-$v: no route"; done
}
text() { sed -nE "s/^text $2 \"(.*)\" shown$/\1/p" "$work/$1.txt" | head -1; }
# Each view's figures from the lock, as one line.
figures() {
  echo "top bar '$(text "$1-nav" IDI_MAPNAVIGATION_DistToTurn)'" \
    "info '$(text "$1-nav" IDI_MAPNAVIGATION_MAPICON_BOTTOMBAR_TOGGLEBIG)'" \
    "pop-up '$(text "$1-popup" IDI_MAP_POPUP_LABELTTG)' '$(text "$1-popup" IDI_MAP_POPUP_LABELDTG)'" \
    "'$(text "$1-popup" IDI_MAP_POPUP_LABELPERCENT)'" \
    "big turn '$(text "$1-big" IDI_MAPBIGTURN_TURNDIST)' info '$(text "$1-big" IDI_MAPBIGTURN_BOTTOMBAR_TOGGLETEXT)'" \
    "five turns '$(text "$1-five" IDI_MAP5TURNS_BKGRD_TURN1_DISTANCE1)' info '$(text "$1-five" IDI_MAP5TURNS_BKGRD_BOTTOMBAR_TOGGLEBIG)'"
}
views lost 74000
views back 104000
lost=$(figures lost) back=$(figures back)
echo "lost: $lost"
echo "back: $back"
[[ $lost == "top bar '' info '-' pop-up 'TTG: - min' 'DTG: -' '-% complete' big turn '-' info '-' five turns '-' info '-'" ]] ||
  fail "a figure from the kept lock through the loss: $lost"
# Back with the fix, each of them holds a figure again.
[[ $(grep -o "'[^']*'" <<<"$back" | grep -vc '[0-9]') == 0 ]] || fail "not every figure came back with the fix: $back"
[[ -n $(text lost-nav IDI_NEXTSTREETLABEL) && -n $(text lost-big IDI_MAPBIGTURN_LABEL_NEXTTURN) &&
  -n $(text lost-five IDI_MAP5TURNS_BKGRD_TURN1_TEXT1) ]] || fail "the turn ahead went with the signal"

# The POI alert (shown from about 7 s, until the car has stood beside it 8 s): the fix for 10 s, then none.
fresh
sed -i 's/^distance=.*/distance=1000\r/' "$work/unit/a/korvex/mypoi/SIGHTS.INI"
PYTHONPATH="$here" python3 -c "import destfiles, sys; destfiles.fix_log(sys.argv[1], 7.438390, 43.749227, 60, 0, 10)" \
  "$work/poi.nmea"
run poi 30000 --gps "$work/poi.nmea" --gps-line-ms 0 <<KEYS
6000 hold 2
6500 hold enter
$(for t in $(seq 8000 500 29500); do echo "$t state DIR/poi-$t.txt"; done)
KEYS
bar() { text "poi-$1" IDI_MAPBROWSER_MAPICON_BOTTOMBAR_STREETLABEL; }
alerted=
for t in $(seq 8000 500 9500); do [[ $(bar "$t") != '* 1000m LARVOTTO BEACH *' ]] || alerted=1; done
[[ -n $alerted ]] || fail "no alert before the loss"
for t in $(seq 11000 500 29500); do
  [[ $(bar "$t") != \** ]] || fail "an alert's distance at $t ms, without a fix: $(bar "$t")"
done
echo "gps loss views: ok"
