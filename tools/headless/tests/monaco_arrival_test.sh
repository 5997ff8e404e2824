#!/usr/bin/env bash
# Arriving on the demo unit's Monaco card: at 11 Avenue Albert II, just past a roundabout exit,
# by simulation (shown in the top bar once round the roundabout, the simulation ended with the
# route, the car back at the receiver) and
# by a receiver log that ends there, the big turn, the five turns and the instruction list showing
# that arrival as the top bar does; and a three-stop trip simulated from the
# first stop's address on, arriving at each stop in turn. Arrival ends the route: browse mode,
# no route, route.dat emptied, and no recalculation at the destination.
# Usage: monaco_arrival_test.sh KX_HEADLESS ROUTE NMEAGEN DEMO_UNIT. Skips (77) without the card.
set -euo pipefail
source "$(dirname "$0")/monaco_keys.sh"
runner=$1 route=$2 nmeagen=$3 demo=$4
here=$(cd "$(dirname "$0")" && pwd)
monaco_work "Monaco card"
has() { grep -aqxF -- "$2" "$work/$1.txt" || fail "$1: no '$2' ($(grep -aE '^(focus|map\.)' "$work/$1.txt" | tr '\n' ' '))"; }
files() { PYTHONPATH="$here" python3 - "$work/unit/a" "$@"; }
stops() { files <<<'import sys, destfiles as d; print(len(d.read_trip(sys.argv[1] + "/route.dat")))'; }

unit() {
  rm -rf "$work/unit"
  cp -r "$demo" "$work/unit"
  printf '[Guide]\r\nLanguageSelection=0\r\n[User]\r\nTutorial=0\r\n' >"$work/unit/a/config.ini"
}
run() { # name run-ms gps; keys on stdin ("DIR" is the work folder)
  sed "s|DIR|$work|g" >"$work/$1.keys"
  unit_run "$work/$1.log" --drive-a "$work/unit/a" --drive-b "$work/unit/b" --keys "$work/$1.keys" --gps "$3" --gps-line-ms 0 \
    --run-ms "$2" || fail "$1: the runner ended with $?"
}
calculations() { grep -ac 'Route Calculation Stats' "$work/$1.log" || true; }
arrived() { # name: the route ended at the destination, calculated once
  has "$1-end" 'focus IDW_MAPBROWSER'
  has "$1-end" 'map.routeState 0'
  [[ $(stops) == 0 ]] || fail "$1: route.dat still holds $(stops) stops"
  [[ $(calculations "$1") == 1 ]] || fail "$1: $(calculations "$1") route calculations (recalculated at the destination)"
}

# A receiver standing in Monaco-Ville, and one driving from there to the address.
PYTHONPATH="$here" python3 -c "import destfiles, sys; destfiles.fix_log(sys.argv[1], 7.42460, 43.73840)" "$work/fix.nmea"
"$route" "$demo/b" 43.73840 7.42460 43.72878 7.41527 --path "$work/drive.path" >/dev/null
"$nmeagen" "$work/drive.path" "$work/drive.nmea" "$work/drive.truth" --mps 12 --sigma 3 --stop 0,40 --stop 201,120 \
  >/dev/null

# Go To, Address: MONACO, FONTVIEILLE, AVENUE ALBERT II, number 11 typed, the details, Go (the
# route ends at the house, a few metres past the roundabout's exit).
wizard="$albert_ii_details
25000 state DIR/details.txt
25500 hold enter"

# ---- Simulation: S on the navigation map, standing at the start.
unit
run simulated 170000 "$work/fix.nmea" < <(feeding;
  printf '%s\n30000 state DIR/simulated-route.txt\n31000 hold simulation\n50000 state DIR/simulated-driving.txt\n' "$wizard"
  for ((t = 80000; t < 160000; t += 500)); do echo "$t state DIR/simulated-$t.txt"; done
  echo "160000 state DIR/simulated-end.txt")
fed
grep -aqF 'SEARCHRESULTTEXTBOX "11 AVENUE ALBERT II, FONTVIEILLE, 98000, MONACO" shown' "$work/details.txt" ||
  fail "the wizard did not reach the address"
has simulated-route 'map.routeState 1'
has simulated-driving 'focus IDW_MAPNAVIGATION'
has simulated-driving 'map.routeState 1'
arrived simulated
grep -aq 'simulating and at destination' "$work/simulated.log" || fail "the simulation did not reach the destination"
# The arrival as at any destination: the top bar shows it once the car is round the roundabout and
# the route ends from there, not at the roundabout's entry, the last simulated position at the
# address; the simulation ends with the route, so the car is back at the receiver (1.3 km away,
# its road in the status bar) for the rest of the run.
python3 - "$work" <<'PY' || fail "the simulated arrival at 11 Avenue Albert II"
import glob, math, re, sys
rows = []
for f in glob.glob(sys.argv[1] + '/simulated-[0-9]*.txt'):
    d = open(f, encoding='latin-1').read()
    top = re.search(r'^text IDI_NEXTSTREETLABEL "(.*)" shown$', d, re.M)
    car = [int(v) for v in re.search(r'^map\.vehicle (\S+) (\S+)$', d, re.M).groups()]
    status = re.search(r'^text IDI_MAP[A-Z_]*_BOTTOMBAR_STREETLABEL "(.*)" shown$', d, re.M)
    rows.append((int(re.findall(r'-(\d+)\.txt$', f)[0]), re.search(r'^map\.routeState (\d)', d, re.M).group(1),
                 top.group(1) if top else '', car, re.search(r'^map\.simulating (\d)', d, re.M).group(1),
                 status.group(1) if status else ''))
rows.sort()
driving = [r for r in rows if r[1] == '1']
ended = [r for r in rows if r[1] == '0' and r[0] > driving[-1][0]]
bad = 0
if not driving[-1][2].startswith('DESTINATION: AVENUE ALBERT II'):
    print('the route ended with "%s" in the top bar' % driving[-1][2]); bad = 1
if len(ended) < 100:
    print('the route ended at %d ms' % driving[-1][0]); bad = 1
x, y = driving[-1][3]
if math.hypot((x - 741527) * 0.806, (y - 4372878) * 1.112) > 60:
    print('the last simulated position (%d %d) lies short of the address' % (x, y)); bad = 1
for t, state, top, (x, y), simulating, status in ended:
    metres = math.hypot((x - 742460) * 0.806, (y - 4373840) * 1.112)
    if metres > 30 or simulating != '0' or status != "AVENUE DE L'HERMITAGE":
        print('%d ms: simulation %s, the car %.0f m from the receiver (%d %d), status bar "%s"'
              % (t, simulating, metres, x, y, status)); bad = 1; break
sys.exit(bad)
PY

# ---- The same drive on the big turn, the five turns and the instruction list (from the main menu,
# "Yes" to the passenger question): to the end each shows as its next instruction what the top bar
# shows, the arrival for the exit just before it ("EXIT RIGHT"), and the lists give that exit no row
# of its own: the roundabout's entry ("THIRD EXIT") comes right before the arrival.
to_list='80000 hold menu
80600 hold menu
81200 tap IDI_MESSAGE_BUTTON1
82000 hold 2
82300 hold 2
82600 hold 2
82900 hold 2
83200 hold 2
83800 hold enter
84500 hold 2
85100 hold enter'
for view in 'MAPBIGTURN|40000 hold options' $'MAP5TURNS|40000 hold options\n41000 hold options' "INSTLIST|$to_list"; do
  win=${view%%|*}
  unit
  run "$win" 116000 "$work/fix.nmea" < <(feeding;
    printf '%s\n31000 hold simulation\n%s\n' "$wizard" "${view#*|}"
    for ((t = 86000; t < 116000; t += 100)); do echo "$t state DIR/$win-$t.txt"; done)
  fed
  python3 - "$work" "$win" <<'PY' || fail "$win: the next instruction at the arrival behind the exit"
import glob, re, sys
work, win = sys.argv[1:]
dumps = sorted((int(re.findall(r'-(\d+)\.txt$', f)[0]), open(f, encoding='latin-1').read())
               for f in glob.glob('%s/%s-[0-9]*.txt' % (work, win)))
def rows(d): # the list's shown rows in order: (text, image index)
    out = []
    for i in range(1, 5):
        text = re.search(r'^text IDI_%s_BKGRD_TURN%d_TEXT%d "(.*)" shown$' % (win, i, i), d, re.M)
        image = re.search(r'^image IDI_%s_BKGRD_TURN%d_ICON%d_\w+ (\d+) shown' % (win, i, i), d, re.M)
        if text and image: out.append((text.group(1), int(image.group(1))))
    return out
def shown(d): # the big turn's text, the five turns' first row, the list's highlighted row
    if win == 'MAPBIGTURN':
        m = re.search(r'^text IDI_MAPBIGTURN_LABEL_NEXTTURN "(.*)" shown$', d, re.M)
        return m.group(1) if m else ''
    r = rows(d) if win == 'MAP5TURNS' else [row for row in rows(d) if row[1] < 13]
    return r[0][0] if r else ''
driving = [(t, d) for t, d in dumps if re.search(r'^map\.routeState 1$', d, re.M)]
if not driving or driving[-1][0] == dumps[-1][0]:
    sys.exit('the drive did not end between %d and %d ms' % (dumps[0][0], dumps[-1][0]))
t, d = driving[-1]
if not re.search(r'^focus IDW_%s$' % win, d, re.M):
    sys.exit('%d ms: not on %s (%s)' % (t, win, re.search(r'^focus .*', d, re.M).group(0)))
if not shown(d).startswith('DESTINATION: AVENUE ALBERT II'):
    sys.exit('%d ms, the last of the drive: "%s" shown as the next instruction' % (t, shown(d)))
for t, d in driving:
    texts = [text for text, image in rows(d)]
    before = [a for a, b in zip(texts, texts[1:]) if b.startswith('DESTINATION: AVENUE ALBERT II')]
    if before and before[0] != 'THIRD EXIT: AVENUE ALBERT II':
        sys.exit('%d ms: the row before the arrival is not the roundabout\'s entry: %s' % (t, texts))
PY
done

# ---- A receiver log that ends standing at the address.
unit
run received 290000 "$work/drive.nmea" <<KEYS
$wizard
120000 state DIR/received-driving.txt
280000 state DIR/received-end.txt
KEYS
has received-driving 'focus IDW_MAPNAVIGATION'
has received-driving 'map.routeState 1'
arrived received

# ---- A trip of three stops from a favourite, the first at the address; route.dat loses a stop
# as each is reached. The same run cut short shows the trip after the first and second stops.
trip() { # name run-ms [extra key lines]
  unit
  files <<'PY'
import sys, destfiles as d
a = sys.argv[1]
trip = d.favourite('HARBOUR TRIP', [(0, 7.41527, 43.72878), (0, 7.4212, 43.7347), (0, 7.4275, 43.7396)])
open(a + '/FavVer4.dat', 'wb').write(d.favourite('<EMPTY>', []) + trip + d.favourite('', []) * 6)
PY
  # Go To, Favourites, the trip, Go; then the simulation.
  run "$1" "$2" "$work/fix.nmea" <<KEYS
8000 hold enter
9500 hold enter
10200 hold 2
10800 hold enter
11800 hold enter
13500 hold enter
18000 state DIR/$1-route.txt
19000 hold simulation
${3:-}
KEYS
}
trip first 105000
[[ $(stops) == 2 ]] || fail "after the first stop route.dat holds $(stops) stops, not 2"
trip second 132000
[[ $(stops) == 1 ]] || fail "after the second stop route.dat holds $(stops) stops, not 1"
has second-route 'map.routeState 1'
trip trip 170000 '160000 state DIR/trip-end.txt'
arrived trip
grep -aq 'simulating and at destination' "$work/trip.log" || fail "the trip's simulation did not reach its end"
echo "arrival: simulated, received and a three-stop trip passed"
