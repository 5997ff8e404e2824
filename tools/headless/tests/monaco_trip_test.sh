#!/usr/bin/env bash
# On the demo unit's Monaco card, by keys as a driver presses them: an avoid area drawn on the
# current route gives a new route that leaves it; "Skip Destination" while simulating a
# three-stop trip goes on to the next stop and on to the end, and the same trip planned as the
# unit comes up, the car standing, keeps its route; the nearest POI list shows ground
# distances (within 2 % of the geodesic) in its order.
# Usage: monaco_trip_test.sh KX_HEADLESS DEMO_UNIT. Skips (77) without the card.
set -euo pipefail
export LC_ALL=C
runner=$1 demo=$2
here=$(cd "$(dirname "$0")" && pwd)
source "$(dirname "$0")/unit_work.sh"
monaco_work "Monaco card" keep
field() { grep -a "^$2" "$1" | head -1 || true; }
expect() { grep -aqx -- "$2" "$1" || fail "$3: $(field "$1" "${2%% *}")"; }

unit() {
  rm -rf "$work/unit"
  cp -r "$demo" "$work/unit"
  printf '[Guide]\r\nLanguageSelection=0\r\n[User]\r\nTutorial=0\r\nDriverWarning=0\r\n' >"$work/unit/a/config.ini"
}
run() { # name run-ms; keys on stdin ("DIR" is the work folder)
  sed -e "s|DIR|$work|g" >"$work/$1.keys"
  unit_run "$work/$1.log" --drive-a "$work/unit/a" --drive-b "$work/unit/b" --keys "$work/$1.keys" --gps "$work/fix.nmea" \
    --run-ms "$2" || fail "the runner stopped on $1 (see its log)"
}
# A receiver standing near Moneghetti.
PYTHONPATH="$here" python3 -c "import destfiles, sys; destfiles.fix_log(sys.argv[1], 7.4200, 43.7400)" "$work/fix.nmea"

# Past the legal notice to the map; a destination planned from where the receiver stands.
start='8000 hold enter
9000 hold cancel
9500 hold cancel
11000 destination 7.4180,43.7320'
# Main menu > Current Route (the sixth row).
routemenu='16500 hold menu
17000 hold 2
17200 hold 2
17400 hold 2
17600 hold 2
17800 hold 2
18000 hold enter'

# ---- An avoid area on the route: Show Route, the location menu's "Add Avoid Area" at the
# route's middle, the area widened over the route, Enter: the new route leaves the area.
unit
run avoid 33000 <<KEYS
$start
16000 state DIR/planned.txt
$routemenu
19000 hold enter
20500 hold enter
21000 state DIR/menu.txt
22000 hold 2
22200 hold 2
22400 hold 2
22600 hold 2
23000 hold enter
24000 hold 3
24200 hold 3
24400 hold 3
24600 hold 3
25000 state DIR/drawing.txt
26000 hold enter
32000 state DIR/avoided.txt
KEYS
expect "$work/planned.txt" 'map.route.inAreas 0' "a route before any area"
expect "$work/menu.txt" 'focus IDW_MAPMENU_WINDOW' "Enter on the shown route opens the location menu"
expect "$work/drawing.txt" 'focus IDW_MAPBROWSER' "Add Avoid Area draws the area on the map"
expect "$work/drawing.txt" 'map.route.inAreas 1' "the area drawn lies on the route"
[[ $(stat -c %s "$work/unit/a/geoban.dat") == 128 ]] || fail "geoban.dat does not hold the one area"
[[ $(grep -c 'Route Calculation Stats' "$work/avoid.log") -ge 2 ]] || fail "no new route after the area"
expect "$work/avoided.txt" 'map.routeState 1' "a route after the area"
expect "$work/avoided.txt" 'map.route.inAreas 0' "the new route still passes through the area"

# ---- Skip Destination while simulating a three-stop trip: the trip goes on to the second stop,
# then the third, and ends there. The sights alert from 200 m or 10 s ahead here, so that the
# trip meets them.
unit
sed -i 's/^distance=.*/distance=200\r/; s/^time=.*/time=10\r/' "$work/unit/a/korvex/mypoi/SIGHTS.INI"
PYTHONPATH="$here" python3 - "$work/tripPlan.dat" <<'PY'
import sys, destfiles as d
stops = [('CASINO', 7.4275, 43.7396), ('HARBOUR', 7.4212, 43.7347), ('FONTVIEILLE', 7.4160, 43.7290)]
plan = [d.trip_stop(d.destination(0, [n, 'MONACO'], lon, lat)) for n, lon, lat in stops]
open(sys.argv[1], 'wb').write(b''.join(plan) + d.trip_stop(d.cleared_destination()) * 11)
PY
cp "$work/tripPlan.dat" "$work/unit/a/tripPlan.dat"
run skip 181000 <<KEYS
8000 hold enter
9500 hold 2
9700 hold 2
10000 hold enter
11000 hold enter
16500 hold simulation
20000 state DIR/simulating.txt
20500 hold menu
21000 hold 2
21200 hold 2
21400 hold 2
21600 hold 2
21800 hold 2
22000 hold enter
22500 hold 2
22700 hold 2
22900 hold 2
23000 state DIR/skipmenu.txt
23200 hold enter
30000 state DIR/skipped.txt
$(for t in $(seq 30 1 110); do echo "${t}000 state DIR/drive$t.txt"; done)
140000 state DIR/laststop.txt
180000 state DIR/arrived.txt
KEYS
expect "$work/simulating.txt" 'map.leg 0 3' "the trip's first leg"
expect "$work/skipmenu.txt" 'control IDI_ROUTEMENU_SKIP_WAYPOINT' "Skip Destination in the route menu"
expect "$work/skipped.txt" 'map.routeState 1' "skipping dropped the route"
expect "$work/skipped.txt" 'map.leg 1 3' "skipping did not move on to the second stop"
expect "$work/skipped.txt" 'map.saved.line0 "HARBOUR"' "the saved trip does not go on to the second stop"
expect "$work/laststop.txt" 'map.saved.line0 "FONTVIEILLE"' "the simulation did not reach the second stop"
expect "$work/arrived.txt" 'map.routeState 0' "the simulated trip did not end at its last stop"
# On the way the Monaco sights alert while the car approaches them, and give the status bar back
# to the road once passed: no alert grows while shown, and the road shows for a good part of it.
python3 - "$work" <<'PY' || fail "POI alerts in the status bar"
import glob, re, sys
bars = []
for f in sorted(glob.glob(sys.argv[1] + '/drive*.txt'), key=lambda f: int(re.sub(r'\D', '', f.split('/')[-1]))):
    m = re.search(r'^text IDI_MAPNAVIGATION_MAPICON_BOTTOMBAR_STREETLABEL "(.*)" shown$', open(f, encoding='latin-1').read(), re.M)
    bars.append(m.group(1) if m else '')
alerts = [re.match(r'\* (\d+)m (.*) \*$', b) for b in bars]
roads = sum(1 for b, a in zip(bars, alerts) if b and not a)
assert any(alerts), 'no alert on the way: %s' % bars
assert roads >= len(bars) // 4, 'the road showed %d times of %d: %s' % (roads, len(bars), bars)
for a, b in zip(alerts, alerts[1:]):
    if a and b and a.group(2) == b.group(2):
        assert int(b.group(1)) <= int(a.group(1)) + 40, 'an alert stays while driving away: %s' % bars
PY

# ---- The same trip from the main menu as the unit comes up, before the map has matched the
# standing receiver: the trip starts where the car stands, so from the next fix on the information
# field gives the distance to the first turn, and no reroute comes while the car stands.
unit
cp "$work/tripPlan.dat" "$work/unit/a/tripPlan.dat"
run standing 30500 <<KEYS
8000 hold enter
9500 hold 2
9700 hold 2
10000 hold enter
11000 hold enter
$(for t in $(seq 13 1 30); do echo "${t}000 state DIR/standing$t.txt"; done)
KEYS
for t in $(seq 13 30); do
  expect "$work/standing$t.txt" 'map.routeState 1' "the trip planned standing, at $t s"
  ! grep -aq '_TOGGLEBIG "-"' "$work/standing$t.txt" || fail "the trip planned standing: no distance at $t s"
done

# ---- Nearest POI with a fix: every listed distance within 2 % (and the list's rounding) of the
# geodesic distance, and the list in the order of its distances.
unit
run nearest 16000 <<KEYS
8000 hold enter
9500 hold enter
10000 hold 2
10200 hold 2
10400 hold 2
10600 hold enter
12000 hold enter
14000 hold options
15500 state DIR/pois.txt
KEYS
python3 - "$work/pois.txt" <<'PY' || fail "nearest POI distances"
import math, re, sys
lines = open(sys.argv[1], encoding='latin-1').read().splitlines()
cx, cy = [int(v) for l in lines if l.startswith('nearest.centre ') for v in l.split()[1].split(',')]
rows = [re.match(r'nearest\.poi \d+ (-?\d+),(-?\d+) "\((\d+(?:\.\d+)?)(m|km) ', l) for l in lines]
rows = [r for r in rows if r]
assert len(rows) >= 20, 'too few POIs listed: %d' % len(rows)

def geodesic(lon1, lat1, lon2, lat2):  # WGS84, Vincenty's inverse formula
    a, f = 6378137.0, 1 / 298.257223563
    b = a * (1 - f)
    L = math.radians(lon2 - lon1)
    U1, U2 = math.atan((1 - f) * math.tan(math.radians(lat1))), math.atan((1 - f) * math.tan(math.radians(lat2)))
    lam = L
    for _ in range(200):
        sl, cl = math.sin(lam), math.cos(lam)
        ss = math.hypot(math.cos(U2) * sl, math.cos(U1) * math.sin(U2) - math.sin(U1) * math.cos(U2) * cl)
        if ss == 0:
            return 0.0
        cs = math.sin(U1) * math.sin(U2) + math.cos(U1) * math.cos(U2) * cl
        sigma = math.atan2(ss, cs)
        sa = math.cos(U1) * math.cos(U2) * sl / ss
        c2a = 1 - sa * sa
        c2m = cs - 2 * math.sin(U1) * math.sin(U2) / c2a if c2a else 0
        C = f / 16 * c2a * (4 + f * (4 - 3 * c2a))
        prev, lam = lam, L + (1 - C) * f * sa * (sigma + C * ss * (c2m + C * cs * (-1 + 2 * c2m * c2m)))
        if abs(lam - prev) < 1e-12:
            break
    u2 = c2a * (a * a - b * b) / (b * b)
    A = 1 + u2 / 16384 * (4096 + u2 * (-768 + u2 * (320 - 175 * u2)))
    B = u2 / 1024 * (256 + u2 * (-128 + u2 * (74 - 47 * u2)))
    ds = B * ss * (c2m + B / 4 * (cs * (-1 + 2 * c2m * c2m) - B / 6 * c2m * (-3 + 4 * ss * ss) * (-3 + 4 * c2m * c2m)))
    return b * A * (sigma - ds)

shown = []
for r in rows:
    x, y, value, unit = int(r.group(1)), int(r.group(2)), float(r.group(3)), r.group(4)
    metres = value * (1000 if unit == 'km' else 1)
    step = 100 if unit == 'km' or metres >= 500 else 10  # the list rounds to 10 m below 500 m, else to 100 m
    true = geodesic(cx / 1e5, cy / 1e5, x / 1e5, y / 1e5)
    assert abs(metres - true) <= 0.02 * true + step / 2, (r.group(0), round(true))
    shown.append(metres)
assert shown == sorted(shown), 'the list is not in the order of its distances: %s' % shown
PY
echo "ok"
