#!/usr/bin/env bash
# The simulation key (S) on the demo unit's Monaco card, with a receiver standing at the Hermitage.
# Without a route S changes nothing the driver depends on, on the browse map, the main menu and the
# wizard's details page alike: the car stays at the fix, no simulation runs, the status bar keeps
# the road and the information field the speed, and the next route is planned from the fix. With a
# route S drives it, and the drive arrives at 11 Avenue Albert II (said, the route ended, and the
# simulation with it: the car back at the receiver, its road in the status bar) also with the
# window's pacing: passes of uneven length and prompts that hold the
# firmware while they play (--jitter-ms, --paced-sound), which once left the car past the address
# while guidance took it for the road beside.
# Usage: simulation_key_test.sh KX_HEADLESS DEMO_UNIT. Skips (77) without the card.
set -euo pipefail
runner=$1 demo=$2
source "$(dirname "$0")/monaco_keys.sh"
monaco_work "Monaco card"
hermitage_fix "$work/fix.nmea"

run() { # name run-ms runner-options... (script lines on stdin; DIR is the work folder)
  local name=$1 ms=$2
  shift 2
  rm -rf "$work/unit"
  cp -r "$demo" "$work/unit"
  printf '[Guide]\r\nLanguageSelection=0\r\n[User]\r\nTutorial=0\r\n' >"$work/unit/a/config.ini"
  sed "s|DIR|$work|g" >"$work/$name.keys"
  unit_run "$work/$name.log" --drive-a "$work/unit/a" --drive-b "$work/unit/b" --keys "$work/$name.keys" --gps "$work/fix.nmea" \
    --gps-line-ms 0 --run-ms "$ms" "$@" || fail "$name: the runner ended with $?"
}
field() { grep -a "^$2" "$work/$1.txt" | head -1; }
# same NAME BEFORE AFTER: the fields a driver depends on are as they were before S.
same() {
  for f in 'map.simulating' 'map.vehicle' 'map.road' 'map.startPointMode' 'text IDI_[A-Z]*_STREETLABEL' \
    'text IDI_[A-Z]*_TOGGLEBIG'; do
    [[ "$(field "$2" "$f")" == "$(field "$3" "$f")" ]] ||
      fail "$1: S without a route changed '$(field "$2" "$f")' into '$(field "$3" "$f")'"
  done
}
recent_start() { # the first line of Recent.dat's second record: the last route's start
  python3 - "$work/unit/a/Recent.dat" <<'PY'
import sys
print(open(sys.argv[1], 'rb').read()[520 + 1:520 + 81].split(b'\0')[0].decode('latin-1'))
PY
}
# planned NAME: the route was planned from the fix (no refused start, the Hermitage as its start).
planned() {
  has "$1" 'map.routeState 1' 'map.simulating 0'
  grep -aq '^focus IDW_MESSAGE_WINDOW' "$work/$1.txt" && fail "$1: $(field "$1" 'text IDI_MESSAGE_TEXT')"
  [[ "$(recent_start)" == "AVENUE DE L'HERMITAGE" ]] || fail "$1: the route started at '$(recent_start)'"
}

# ---- S on the browse map, then S on the main menu (the menu closed again), then a route to the
# port.
run keys 23000 --step-ms 20 <<KEYS
$to_browse_map
13000 state DIR/browse-before.txt
14000 hold simulation
16000 state DIR/browse-after.txt
16700 hold menu
17000 hold simulation
17800 hold cancel
19000 state DIR/menu-after.txt
19500 destination 7.4210,43.7350
22500 state DIR/planned.txt
KEYS
same browse browse-before browse-after
same menu browse-after menu-after
planned planned

# ---- The wizard to 11 Avenue Albert II with S on its details page before Go, then S on the
# navigation map, with the window's pacing.
# A seed whose passes once left the car standing past the address.
for seed in 2; do
  run "paced$seed" 116000 --jitter-ms 150 --paced-sound --seed "$seed" < <(feeding;
    printf '%s\n' "$albert_ii_details" '24500 hold simulation' '25500 hold enter' \
      '28000 state DIR/planned.txt' '31000 hold simulation'
    for ((t = 90000; t < 116000; t += 500)); do echo "$t state DIR/paced$seed-$t.txt"; done)
  fed
  planned planned
  grep -aq 'simulating and at destination' "$work/paced$seed.log" || fail "paced $seed: the simulated drive never arrived"
  python3 - "$work" "$seed" <<'PY' || fail "paced $seed: the arrival at 11 Avenue Albert II"
import glob, math, re, sys
work, seed = sys.argv[1:]
rows = []
for f in glob.glob('%s/paced%s-[0-9]*.txt' % (work, seed)):
    d = open(f, encoding='latin-1').read()
    car = [int(v) for v in re.search(r'^map\.vehicle (\S+) (\S+)$', d, re.M).groups()]
    speech = re.findall(r'^speech (\d+) ', d, re.M)
    status = re.search(r'^text IDI_MAP[A-Z_]*_BOTTOMBAR_STREETLABEL "(.*)" shown$', d, re.M)
    rows.append((int(re.findall(r'-(\d+)\.txt$', f)[0]), int(re.search(r'^map\.routeState (\d)', d, re.M).group(1)),
                 d.count('\nspeech '), car, int(re.search(r'^map\.simulating (\d)', d, re.M).group(1)),
                 status.group(1) if status else ''))
rows.sort()
ended = [r for r in rows if r[1] == 0]
if not ended:
    print('the route never ended'); sys.exit(1)
bad = 0
# The arrival is said: one more utterance once the route ended than 10 s before it.
before = [r for r in rows if r[0] <= ended[0][0] - 10000]
if before and ended[0][2] <= before[-1][2]:
    print('nothing said at the arrival'); bad = 1
# The car reached the address before the route ended there.
last = rows[rows.index(ended[0]) - 1]
if math.hypot((last[3][0] - 741527) * 0.806, (last[3][1] - 4372878) * 1.112) > 60:
    print('%d ms: the last simulated position %s lies short of the address' % (last[0], last[3])); bad = 1
# The drive ends with its route: the simulation off, the car back at the receiver, its road named.
for t, state, _, (x, y), simulating, status in rows[rows.index(ended[0]):]:
    metres = math.hypot((x - 742460) * 0.806, (y - 4373840) * 1.112)
    if state != 0 or simulating != 0 or metres > 30 or status != "AVENUE DE L'HERMITAGE":
        print('%d ms: route state %d, simulation %d, the car %.0f m from the receiver, status bar "%s"'
              % (t, state, simulating, metres, status)); bad = 1; break
sys.exit(bad)
PY
done
echo "simulation key: ok"
