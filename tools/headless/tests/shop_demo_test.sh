#!/usr/bin/env bash
# The shop demonstration on the demo unit (Simulator ShopDemo on, no receiver): the unit starts
# on the map, and ten seconds later plans from favourite 1 to favourite 2, simulates the drive,
# and after the arrival waits ten seconds and plans the same route again. A key while it waits
# puts the start off by ten seconds again. The demo unit as shipped has the two favourites; a unit
# without them says what the demonstration needs instead of waiting for ever.
# Usage: shop_demo_test.sh KX_HEADLESS DEMO_UNIT. Skips (77) without the demo unit.
set -euo pipefail
runner=$1 demo=$2
source "$(dirname "$0")/settings_common.sh"
monaco_work "demo unit"
here=$(dirname "$0")
has() { grep -aqx "$2" "$work/$1.txt"; }
field() { grep -a "^$2" "$work/$1.txt" || true; }

demoUnit() { # a unit with ShopDemo on and its favourites: 0 home, 1 the harbour, 2 the casino
  fresh
  printf '[Simulator]\r\nShopDemo=1\r\n' >>"$work/unit/a/config.ini"
  PYTHONPATH="$here" python3 - "$work/unit/a" <<'PY'
import sys, destfiles as d
records = [d.favourite('HOME', [(0, 7.4160, 43.7290)]), d.favourite('HARBOUR', [(0, 7.4212, 43.7347)]),
           d.favourite('CASINO', [(0, 7.4275, 43.7396)])]
open(sys.argv[1] + '/FavVer4.dat', 'wb').write(b''.join(records) + d.favourite('', []) * 5)
PY
}

# --- left alone: planned after ten seconds, driven, planned again after the arrival ---
demoUnit
run cycle 200000 <<KEYS
6000 state DIR/start.txt
14000 state DIR/waiting.txt
17000 state DIR/planned.txt
KEYS
has start 'focus IDW_MAPBROWSER' || fail "the demonstration unit did not start on the map ($(field start focus))"
has waiting 'map.routeState 0' || fail "a route before the ten seconds were up ($(field waiting map.routeState))"
has planned 'map.start 742120 4373470' || fail "the start is not favourite 1 ($(field planned map.start))"
has planned 'map.destination.at 742750 4373960' || fail "the destination is not favourite 2 ($(field planned map.destination))"
# Line numbers in the log (grep -m1 rather than head: no broken pipe under pipefail).
first=$(grep -m1 -an 'Route Calculation Stats' "$work/cycle.log" | cut -d: -f1 || true)
arrived=$(grep -m1 -an 'simulating and at destination' "$work/cycle.log" | cut -d: -f1 || true)
[[ -n $first ]] || fail "the demonstration route was never calculated"
[[ -n $arrived && $arrived -gt $first ]] || fail "the simulated drive did not arrive"
again=$(awk -v a="$arrived" 'NR > a && /Route Calculation Stats/ {print NR; exit}' "$work/cycle.log")
[[ -n $again ]] || fail "no second round after the arrival"

# --- the GPS-lost warning on, as the demo unit ships: the simulated drive ends at the destination
# and its fix with it, which is no lost signal: no warning opens and the next round is planned ---
demoUnit
printf '[Gps]\r\nLockLostWarning=1\r\n' >>"$work/unit/a/config.ini"
run warned 75000 <<KEYS
KEYS
arrived=$(grep -m1 -an 'simulating and at destination' "$work/warned.log" | cut -d: -f1 || true)
[[ -n $arrived ]] || fail "the simulated drive did not arrive with the GPS-lost warning on"
! grep -aq 'Start TIMER_GPS_WARNING' "$work/warned.log" || fail "a GPS-lost warning after the simulated arrival"
again=$(awk -v a="$arrived" 'NR > a && /Route Calculation Stats/ {print NR; exit}' "$work/warned.log")
[[ -n $again ]] || fail "no second round after the arrival with the GPS-lost warning on"

# --- a key every five seconds from 8 s to 28 s: nothing planned until ten seconds after the last ---
demoUnit
run poke 45000 <<KEYS
8000 hold zoom-in
13000 hold zoom-out
18000 hold zoom-in
23000 hold zoom-out
28000 hold zoom-in
36000 state DIR/poked.txt
41000 state DIR/after.txt
KEYS
has poked 'map.routeState 0' || fail "the keys did not put the demonstration off ($(field poked map.routeState))"
! grep -aq '^map.start ' "$work/poked.txt" || fail "planned while the keys came"
has after 'map.start 742120 4373470' || fail "not planned ten seconds after the last key ($(field after map.start))"

# --- the demo unit as shipped (its own favourites), only ShopDemo switched on ---
fresh
printf '[Simulator]\r\nShopDemo=1\r\n' >>"$work/unit/a/config.ini"
run shipped 20000 <<KEYS
17000 state DIR/shipped.txt
KEYS
has shipped 'map.routeState 1' || grep -aq '^map.start ' "$work/shipped.txt" ||
  fail "the shipped demo unit planned no demonstration ($(field shipped map.routeState) $(field shipped focus))"
# --- without favourites: a box says what the demonstration needs ---
rm "$work/unit/a/FavVer4.dat"
run bare 20000 <<KEYS
17000 state DIR/bare.txt
KEYS
has bare 'focus IDW_MESSAGE_WINDOW' &&
  has bare 'text IDI_MESSAGE_TEXT "The demonstration drives from favourite 1 to favourite 2: save both first." shown' ||
  fail "no word of what the demonstration needs ($(field bare focus) $(field bare text))"
echo "shop demonstration: all checks passed"
