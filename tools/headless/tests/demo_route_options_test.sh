#!/usr/bin/env bash
# The route options tried on the demo unit as shipped, by keys as a new driver does: a receiver
# standing by the toll lane, the gravel lane or the lake ferry of the first country, each option of
# the Route (2/3) page left as shipped (unticked) and then ticked, Save, an address of that town
# through the destination screens, Go, then the route summary and the instruction list. Each
# option changes the route as tools/route says on the same card with the same options (the
# summary's distance holds its figure), and with the option ticked no row names the road (nor
# "ENTER FERRY"), while without it the route takes it.
# Usage: demo_route_options_test.sh KX_HEADLESS ROUTE DEMO_UNIT. Skips (77) without the demo unit.
set -euo pipefail
runner=$1 route=$2 demo=$3
source "$(dirname "$0")/monaco_keys.sh"
[[ -f "$demo/b/korvex/curmaps.ini" ]] || { echo "no demo unit in $demo (build demo_unit): skipped"; exit 77; }
work_folder keep

# option|its box on the page (downs from the first)|receiver lon lat|street|number|the road|config key.
# The receivers stand at 885 Valley Avenue, where the toll and gravel lanes meet, and on Albert
# Avenue south of the ferry; each route turns onto its road, so that the list names it.
cases='tolls|0|6.00500 45.22125|SCHOOL LANE|5|TOLL LANE|AvoidTolls
unsealed|1|6.00500 45.22125|SCHOOL LANE|35|GRAVEL LANE|AvoidUnsealedRoads
ferries|2|6.00250 45.21625|SCHOOL LANE|5|LAKE FERRY|AvoidFerry'
boxes=(IDI_SETTINGS_ROUTES_AVOID_TOLL_ROADS IDI_SETTINGS_ROUTES_AVOID_UNSEALED_ROADS IDI_SETTINGS_ROUTES_AVOID_FERRY)

# The walk's key lines from $t on: press KEY... one every 300 ms, wait MS, dump NAME, type TEXT.
press() { for k in "$@"; do echo "$t hold $k"; t=$((t + 300)); done; }
wait_ms() { t=$((t + $1)); }
dump() { echo "$t state $work/$1.txt"; t=$((t + 100)); }
typed() { echo "$t type $1"; t=$((t + 150 * ${#1} + 500)); }
# pick TEXT: the focused button's keyboard, TEXT typed, the first row of its list taken.
pick() {
  press enter
  wait_ms 700
  typed "$1"
  press options
  wait_ms 500
  press enter
  wait_ms 1000
}

walk() { # name box tick(0|1) street number
  local name=$1 box=$2 tick=$3 downs=()
  for ((i = 0; i < box; ++i)); do downs+=(2); done
  # The language, the legal notice, the tutorial's box ticked, its second page left by the menu key.
  printf '%s\n' '6000 hold options' '7000 hold enter' '8000 hold enter' '8500 hold 2' '9000 hold enter' '10000 hold menu'
  t=10600
  # Preferences, Routing, the second page; the box ticked or not; Save (below the three boxes).
  press 2 2 2 enter
  wait_ms 500
  press enter
  wait_ms 500
  press options
  wait_ms 500
  dump "$name-shipped"
  press "${downs[@]}"
  ((tick)) && press enter
  dump "$name-page"
  for ((i = box; i < 3; ++i)); do press 2; done
  press enter
  wait_ms 700
  # Go To, Address or Place, NORDMARK (third); Find area, Find street (focused on the town's page)
  # and Enter street number (on the street's), each picked; Go.
  press 8 8 8 enter
  wait_ms 700
  press enter
  wait_ms 1000
  press 2 2 enter
  wait_ms 1000
  dump "$name-country"
  pick "TOWN 1 133"
  pick "$4"
  pick "$5"
  dump "$name-details"
  press enter
  wait_ms 6000
  dump "$name-planned"
  # Main menu, Current Route (sixth), Summary (third); back, Instruction List and its pages.
  press menu
  wait_ms 500
  press 2 2 2 2 2 enter
  wait_ms 700
  press 2 2 enter
  wait_ms 1000
  dump "$name-summary"
  press cancel
  wait_ms 700
  press 8 enter
  wait_ms 1000
  dump "$name-list1"
  press options
  wait_ms 500
  dump "$name-list2"
  press options
  wait_ms 500
  dump "$name-list3"
  echo "$t hold cancel"
}

rows() { # NAME: the instruction list's rows over its pages
  cat "$work/$1-list"[123].txt | sed -nE 's/^text IDI_INSTLIST_BKGRD_TURN[0-9]_TEXT[0-9] "(.*)" shown$/\1/p' | sort -u
}
ini_value() { # FILE SECTION KEY DEFAULT
  python3 -c 'import configparser, sys
c = configparser.ConfigParser(interpolation=None, strict=False)
c.optionxform = str
c.read(sys.argv[1], encoding="latin-1")
print(c.get(sys.argv[2], sys.argv[3], fallback=sys.argv[4]))' "$@"
}

while IFS='|' read -r option box receiver street number road key; do
  read -r lon lat <<<"$receiver"
  PYTHONPATH="$(dirname "$0")" python3 -c \
    "import destfiles, sys; destfiles.fix_log(sys.argv[1], $lon, $lat)" "$work/$option.nmea"
  for tick in 0 1; do
    name=$option-$tick
    rm -rf "$work/unit"
    cp -r "$demo" "$work/unit"
    walk "$name" "$box" "$tick" "$street" "$number" >"$work/$name.keys"
    unit_run "$work/$name.log" --drive-a "$work/unit/a" --drive-b "$work/unit/b" --keys "$work/$name.keys" --gps "$work/$option.nmea" \
      --gps-line-ms 0 --run-ms $((t + 500)) || fail "$name: the runner ended with $?"
    # As shipped every box is unticked.
    for b in "${boxes[@]}"; do has "$name-shipped" 'focus IDW_SETTINGS_ROUTES' "check $b 0"; done
    has "$name-page" "check ${boxes[box]} $tick"
    saved=$(ini_value "$work/unit/a/config.ini" Route "$key" 0)
    [[ $saved == "$tick" ]] || fail "$name: $key=$saved in config.ini after Save"
    has "$name-country" 'text IDI_DESTWIZARDSEARCHOPTIONS_SEARCHRESULTTEXTBOX "NORDMARK" shown'
    has "$name-details" "text IDI_DESTWIZARDDETAILS_SEARCHRESULTTEXTBOX \"$number $street, TOWN 1 133, 10132, REGION 1, NORDMARK\" shown"
    has "$name-planned" 'map.routeState 1'
    has "$name-summary" 'focus IDW_ROUTESUMMARY_WINDOW'
    read -r dx dy < <(feeding; sed -nE 's/^map.destination.at (-?[0-9]+) (-?[0-9]+)$/\1 \2/p' "$work/$name-planned.txt") ||
      fail "$name: no destination handed to the route"
    fed
    # The unit's option bytes: Type, FreewayUsage, 0, AvoidUrban, 255, the three boxes, 255 away
    # from the U-turn region (the Preferences' defaults where config.ini leaves a key out).
    cfg=$work/unit/a/config.ini
    bytes=$(ini_value "$cfg" Route Type 0),$(ini_value "$cfg" Route FreewayUsage 192),0,$(ini_value "$cfg" Route AvoidUrban 0),255
    for k in AvoidTolls AvoidUnsealedRoads AvoidFerry; do bytes+=,$(ini_value "$cfg" Route $k 0); done
    bytes+=,255
    "$route" "$demo/b" "$lat" "$lon" "$dy" "$dx" --options "$bytes" --speed 0 >"$work/$name.route" ||
      fail "$name: tools/route failed: $(tail -2 "$work/$name.route")"
    m=$(sed -nE 's/.*driven ([0-9]+) m.*/\1/p' "$work/$name.route")
    [[ -n $m ]] || fail "$name: tools/route found no route: $(grep status "$work/$name.route")"
    read -r low high <<<"$(metres "$name-summary")"
    [[ $low != unread ]] || fail "$name: summary distance $high"
    # The unit's start is matched from the fix: a few metres either way.
    ((m + 5 >= low && m - 5 < high)) ||
      fail "$name: the summary's distance stands for $low-$high m, tools/route drives $m m ($bytes)"
    on_tool=$(grep -c " $road  " "$work/$name.route" || true)
    listed=$(rows "$name" | grep -c "$road" || true)
    ferry_rows=$(rows "$name" | grep -c '^ENTER FERRY' || true)
    echo "$name: $m m, summary $low-$high m, $road on tools/route's path $on_tool, in the list $listed; rows: $(rows "$name" | tr '\n' '|')"
    if ((tick)); then
      ((listed == 0)) || fail "$name: the instruction list names $road: $(rows "$name" | tr '\n' '|')"
      [[ $option != ferries ]] || ((ferry_rows == 0)) || fail "$name: the list still says ENTER FERRY"
      ((on_tool == 0)) || fail "$name: tools/route still takes $road"
    else
      ((listed > 0)) || fail "$name: the instruction list does not name $road: $(rows "$name" | tr '\n' '|')"
      ((on_tool > 0)) || fail "$name: tools/route keeps off $road without the option: the case proves nothing"
    fi
  done
done <<<"$cases"
echo "demo route options: ok"
