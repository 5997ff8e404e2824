#!/usr/bin/env bash
# Every settings page of the demo unit opened by keys from the main menu, at 8 and 16 bits per
# pixel: the page has the focus with the control its opener chose, and a screenshot is taken
# (kept in OUT_DIR when given, for looking at them); then a box saved on one page is still on
# after a restart.
# Usage: settings_pages_test.sh KX_HEADLESS DEMO_UNIT [OUT_DIR]. Skips (77) without the demo unit.
set -euo pipefail
runner=$1 demo=$2 out=${3:-}
source "$(dirname "$0")/settings_common.sh"
monaco_work "demo unit"
[[ -n $out ]] && mkdir -p "$out"

# name | keys after Preferences opened (focus on Routing), 300 ms apart | window | focused control
pages='route1|enter|IDW_SETTINGS_ROUTES2|IDI_SETTINGES_ROUTES_SLIDER_ROUTE_TYPE
route2|enter options|IDW_SETTINGS_ROUTES|IDI_SETTINGS_ROUTES_AVOID_TOLL_ROADS
route3|enter options options|IDW_SETTINGS_ROUTES1|IDI_SETTINGS_ROUTES_AUTO_DEMONSTRATE
language|2 enter|IDW_SETTINGS_LANGUAGE|IDI_SETTINGS_LANGUAGE_VOICE_GUIDANCE_ENABLE
maps|2 2 enter|IDW_SETTINGS_MAPS|IDI_SETTINGS_MAPS_DISPLAY
display1|2 2 enter enter|IDW_SETTINGS_DISPLAY0|IDI_SETTINGS_DISPLAY_RADIO_COLOR_DAY
display2|2 2 enter enter options|IDW_SETTINGS_DISPLAY1|IDI_SETTINGS_DISPLAY_TOPOGRAPHIC
intmaps|2 2 enter 2 enter|IDW_INT_MAP_INFO|-
poi1|2 2 enter 2 2 enter|IDW_SETTINGS_POI|IDI_SETTINGS_POI_SHOW_ICONS
poi2|2 2 enter 2 2 enter options|IDW_SETTINGS_POI2|IDI_SETTINGS_POI2_ENABLE_TYPE_8
alerts|2 2 2 enter|IDW_SETTINGS_ALERTS|IDI_SETTINGS_ALERTS_ACTIVE_POI
activepoi|2 2 2 enter enter 2 enter|IDW_SETTINGS_ACTIVEPOI|IDI_SETTINGS_ACTIVEPOI_SHOW_ICONS
safety|2 2 2 enter 2 enter|IDW_SETTINGS_ALERT_SPEED|IDI_SETTINGS_ALERT_SPEED_CYCLE_SPEED_ITEM0
mydata|2 2 2 2 enter|IDW_SETTINGS_MYDATA|IDI_SETTINGS_MYDATA_MY_POI
mypoi|2 2 2 2 enter enter|IDW_SETTINGS_MYPOI|IDI_SETTINGS_MYPOI_ENABLE_TYPE_1
cleardata|2 2 2 2 enter 2 enter|IDW_SETTINGS_CLEAR_DATA|IDI_SETTINGS_CLEAR_DATA_RECENTS
general|2 2 2 2 2 enter|IDW_SETTINGS_GENERAL|IDI_SETTINGS_GENERAL_ABOUT
about|2 2 2 2 2 enter enter|IDW_ABOUT|-
copyright|2 2 2 2 2 enter enter options|IDW_COPYRIGHT|-
startup|2 2 2 2 2 enter 2 enter|IDW_SETTINGS_GENERAL_STARTUP|IDI_SETTINGS_GENERAL_STARTUP_CHECKBOX_TUTORIAL
measurements|2 2 2 2 2 enter 2 2 enter|IDW_SETTINGS_GENERAL_MEASUREMENT|IDI_SETTINGS_GENERAL_MEASUREMENT_RADIO_DECIMAL
satellites|2 2 2 2 2 enter 2 2 2 enter|IDW_SATELLITEWIN|-'

fresh
while IFS='|' read -r name keys window control; do
  for depth in 8 16; do
    at=7500
    script="$toSetup"
    for k in $keys; do
      script+=$'\n'"$at hold $k"
      at=$((at + 300))
    done
    at=$((at + 500))
    shot="$work/$name-$depth.png"
    [[ -n $out ]] && shot="$out/settings-$name-$depth.png"
    run "$name-$depth" $((at + 300)) --depth "$depth" <<KEYS
$script
$at state DIR/$name-$depth.txt
$at shot $shot
KEYS
    grep -qx "focus $window" "$work/$name-$depth.txt" || fail "$name at $depth bpp: not $window ($(grep '^focus' "$work/$name-$depth.txt"))"
    [[ $control == - ]] || grep -qx "control $control" "$work/$name-$depth.txt" ||
      fail "$name at $depth bpp: focus not on $control ($(grep '^control' "$work/$name-$depth.txt"))"
    [[ -s $shot ]] || fail "$name at $depth bpp: no screenshot"
  done
done <<<"$pages"
# The About page names the map engine's build with its date in the page's order; the first
# copyright page is the application's notice in the unit's language (the demo voice's British).
grep -aqx 'text IDI_ABOUT_VANTREL_VERSION "Core: Q-lane-PELK-v1_17_0005 12-01-2006 12:46:29" shown' "$work/about-16.txt" ||
  fail "About: no engine version line ($(grep -a VANTREL "$work/about-16.txt" || true))"
grep -aq '^text IDI_COPYRIGHT_1 "Pelk RDQ-71 navigation.\\n.*licences.*\\n" shown' "$work/copyright-16.txt" ||
  fail "copyright: not the British notice ($(grep -a IDI_COPYRIGHT_1 "$work/copyright-16.txt" || true))"
# The Alerts page: Speed, not focused, is drawn as Active POI is when that is not focused (a
# button that works does not look greyed).
fresh
run alerts 10000 <<KEYS
$toSetup
7500 hold 2
7800 hold 2
8100 hold 2
8500 hold enter
9000 shot DIR/alerts-poi.png
9200 hold 2
9600 shot DIR/alerts-speed.png
KEYS
PYTHONPATH="$(dirname "$0")" python3 - "$work/alerts-poi.png" "$work/alerts-speed.png" <<'PY' ||
import sys, pngread
poi, speed = pngread.load(sys.argv[1]), pngread.load(sys.argv[2])
# The left end of each button, clear of its text: Speed on the first picture, Active POI on the second.
a = [pngread.pixel(poi, x, y) for x in range(44, 60) for y in range(84, 104)]
b = [pngread.pixel(speed, x, y) for x in range(44, 60) for y in range(48, 68)]
# The fill is dithered by position: alike within a few steps of each channel.
sys.exit(0 if all(abs(u - v) <= 12 for p, q in zip(a, b) for u, v in zip(p, q)) else 1)
PY
  fail "Speed is not drawn as Active POI"
# Save then restart: Safety's "Warn when GPS lost" switched on and saved is on after a restart.
toSafety="$toSetup
7500 hold 2
7800 hold 2
8100 hold 2
8500 hold enter
8900 hold 2
9300 hold enter"
fresh
run save 13000 <<KEYS
$toSafety
9800 hold 2
10100 hold 2
10400 hold enter
10700 state DIR/save1.txt
10900 hold 2
11100 state DIR/save2.txt
11300 hold enter
12500 state DIR/save3.txt
KEYS
grep -qx 'check IDI_SETTINGS_ALERT_OPERATING_CHECKBOX_GPS_LOST 1' "$work/save1.txt" || fail "Enter did not switch the box on"
grep -qx 'control IDI_SETTINGS_LANG_SAFETY_SAVE' "$work/save2.txt" || fail "'2' from the last box did not reach Save"
grep -qx 'focus IDW_MAINMENU_' "$work/save3.txt" || fail "Save did not close the settings"
[[ $(ini "$work/unit/a/config.ini" Gps LockLostWarning) == 1 ]] || fail "config.ini does not hold the saved box"
run save-again 10500 <<KEYS
$toSafety
9800 state DIR/save4.txt
KEYS
grep -qx 'check IDI_SETTINGS_ALERT_OPERATING_CHECKBOX_GPS_LOST 1' "$work/save4.txt" || fail "the saved box is off after a restart"
echo "settings pages: all checks passed"
