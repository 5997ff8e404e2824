#!/usr/bin/env bash
# Reroutes on the demo unit's Monaco card as the driver sees them: a receiver log drives from the
# Avenue de l'Hermitage towards the Place du Casino while the route leads to 11 Avenue Albert II,
# so the car leaves the route, turns back against it and leaves the new routes again. Every
# quarter second: no turn of a route the car has left stays in the top bar, a U-turn shows
# without a distance (top bar and information field), a shown distance never grows, "BACK-ON-TRACK" and no top bar while a
# reroute runs, and the new route's first turn with the first fix after it.
# Usage: reroute_test.sh KX_HEADLESS ROUTE NMEAGEN DEMO_UNIT. Skips (77) without the card.
set -euo pipefail
runner=$1 route=$2 nmeagen=$3 demo=$4
source "$(dirname "$0")/settings_common.sh"
monaco_work "Monaco card"

# On past the casino down the Avenue des Spélugues: the drive keeps to the route as far as the
# Sainte-Dévote roundabout (its cheapest way goes round it), and only that far does it leave a
# third new route.
"$route" "$demo/b" 43.73840 7.42460 43.7410 7.4295 --via 43.7396 7.4275 --path "$work/drive.path" >/dev/null
"$nmeagen" "$work/drive.path" "$work/drive.nmea" "$work/drive.truth" --mps 12 --sigma 0 --stop 0,40 >/dev/null
fresh
run drive 190000 --gps "$work/drive.nmea" --gps-line-ms 0 < <(feeding;
  printf '6000 hold 2\n6500 hold enter\n13000 destination 7.41527,43.72878\n'
  for ((t = 14000; t < 190000; t += 250)); do echo "$t state DIR/drive-$t.txt"; done)
fed

# Each calculation says so in the log: a reroute takes a few milliseconds of the unit's time, and
# the quarter-second dumps catch its state only when one falls inside it.
calcs=$(grep -ac 'Route Calculation Stats' "$work/drive.log")
python3 - "$work" "$calcs" <<'PY' || fail "the reroutes"
import glob, re, sys
rows = []
for f in glob.glob(sys.argv[1] + '/drive-*.txt'):
    d = open(f, encoding='latin-1').read()
    def text(name):
        m = re.search(r'^text %s "(.*)" shown$' % name, d, re.M)
        return m.group(1) if m else ''
    rows.append((int(re.findall(r'-(\d+)\.txt$', f)[0]), int(re.search(r'^map\.routeState (\d)', d, re.M).group(1)),
                 int(re.search(r'^map\.topBar (\d)', d, re.M).group(1)), text('IDI_NEXTSTREETLABEL'),
                 text('IDI_MAPNAVIGATION_DistToTurn'), text('IDI_MAPNAVIGATION_MAPICON_BOTTOMBAR_STREETLABEL'),
                 text('IDI_MAPNAVIGATION_MAPICON_BOTTOMBAR_TOGGLEBIG')))
rows.sort()
bad = []
starts = [r[0] for k, r in enumerate(rows) if r[1] == 3 and k > 0 and rows[k - 1][1] != 3]
ends = [r[0] for k, r in enumerate(rows) if r[1] == 1 and k > 0 and rows[k - 1][1] == 3]
if int(sys.argv[2]) - 1 < 3: bad.append('%d reroutes, not 3 or more' % (int(sys.argv[2]) - 1))
for t, state, bar, turn, dist, status, info in rows:
    if state == 3 and (status != 'BACK-ON-TRACK' or bar != 0):
        bad.append('%d ms rerouting: status "%s", top bar %d "%s"' % (t, status, bar, turn))
    if state == 1 and status == 'BACK-ON-TRACK':
        bad.append('%d ms: "BACK-ON-TRACK" with the new route there' % t)
    if bar and turn == 'PERFORM A LEGAL U-TURN' and (dist or info != '-'):
        bad.append('%d ms: the U-turn shows "%s", the next turn "%s" away' % (t, dist, info))
# The reroute waits while the car has been off the route or against it: nothing of that route then.
for s in starts:
    for t, state, bar, turn, dist, status, info in rows:
        if s - 3000 < t < s and bar and turn != 'PERFORM A LEGAL U-TURN':
            bad.append('%d ms, %d ms before a reroute: "%s %s"' % (t, s - t, turn, dist))
for e in ends:
    if not any(e <= t <= e + 1500 and bar and turn for t, state, bar, turn, dist, status, info in rows):
        bad.append('%d ms: no turn of the new route within a fix' % e)
for a, b in zip(rows, rows[1:]):
    if a[1] == b[1] == 1 and a[2] and b[2] and a[3] == b[3] and a[4] and b[4]:
        if int(b[4].split()[0]) > int(a[4].split()[0]) + 10:
            bad.append('%d ms: "%s" grows %s -> %s' % (b[0], b[3], a[4], b[4]))
# The first few of each kind of fault.
kinds = {}
for b in bad: kinds.setdefault(re.sub(r'[0-9]+ ms|"[^"]*"', '', b), []).append(b)
print('\n'.join(m for v in kinds.values() for m in v[:3]))
sys.exit(1 if bad else 0)
PY
echo "reroutes: $calcs calculations, the driver shown no old turn"
