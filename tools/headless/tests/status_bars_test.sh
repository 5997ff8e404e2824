#!/usr/bin/env bash
# What the bars of the map say on one drive with a receiver in Monaco, read in every displayed
# frame (--frame-texts) with the window's pacing (--jitter-ms, --paced-sound): on the 3D navigation
# map the top bar's distance to the next turn is the information field's in every frame, also while
# the volume window and the pop-up are open over the map; the big turn's distance goes on with the
# car under the volume window; with the card pulled the status bar never sends the driver to the
# nearest road of maps that are gone: it says nothing, as for a road without a name.
# Usage: status_bars_test.sh KX_HEADLESS ROUTE NMEAGEN DEMO_UNIT. Skips (77) without the card.
set -euo pipefail
runner=$1 route=$2 nmeagen=$3 demo=$4
source "$(dirname "$0")/monaco_keys.sh"
monaco_work "Monaco card"

# 20 s standing, then towards the Place d'Armes at 14 m/s, a fix a second.
"$route" "$demo/b" 43.7400 7.4200 43.7320 7.4180 --path "$work/drive.path" >/dev/null
"$nmeagen" "$work/drive.path" "$work/drive.nmea" "$work/drive.truth" --mps 14 --sigma 0 --stop 0,20 >/dev/null

cp -r "$demo" "$work/unit"
# The volume window from 30 s, the pop-up 40-45 s, the big turn from 47 s with the volume window
# from 48 s, the card out at 56 s.
cat >"$work/drive.keys" <<'KEYS'
6000 hold options
7000 hold enter
8000 hold menu
8500 hold 2
9000 hold enter
13000 destination 7.4180,43.7320
30000 hold volume-up 1200
40000 hold enter
45000 hold cancel
47000 hold options
48000 hold volume-up 1200
56000 event card-out
KEYS
unit_run "$work/drive.log" --drive-a "$work/unit/a" --drive-b "$work/unit/b" --keys "$work/drive.keys" --gps "$work/drive.nmea" \
  --gps-line-ms 0 --run-ms 58000 --jitter-ms 150 --paced-sound --seed 3 --frame-texts "$work/frames.txt" || fail "the runner ended with $?"

python3 - "$work/frames.txt" <<'PY' || fail "the bars of the map on the drive"
import re, sys
frames, frame = [], None
for line in open(sys.argv[1], encoding='latin-1'):
    line = line.rstrip('\n')
    if line.startswith('frame '):
        frame = {'texts': {}}
        frames.append(frame)
    elif line.startswith('time '):
        frame['time'] = int(line[5:])
    elif line.startswith('focus '):
        frame['focus'] = line[6:]
    else:
        m = re.match(r'text (\S+) "(.*)"$', line)
        if m: frame['texts'][m.group(1)] = m.group(2)
bad = []
def check(ok, what):
    if not ok: bad.append(what)

# Navigation: the top bar and the information field (distance to the next turn) agree.
top, value, unit = ('IDI_MAPNAVIGATION_DistToTurn', 'IDI_MAPNAVIGATION_MAPICON_BOTTOMBAR_TOGGLEBIG',
                    'IDI_MAPNAVIGATION_MAPICON_BOTTOMBAR_TOGGLESMALL')
both = [f for f in frames if top in f['texts'] and value in f['texts']]
differ = [f for f in both if f['texts'][top] != '%s %s' % (f['texts'][value], f['texts'].get(unit, ''))]
for f in differ[:5]:
    print('%d ms, %s: the top bar says %s, the information field %s %s' % (
        f['time'], f['focus'], f['texts'][top], f['texts'][value], f['texts'].get(unit, '')))
check(len(both) >= 50 and not differ, '%d of %d navigation frames with two distances' % (len(differ), len(both)))
for window in ('IDW_VOLUME', 'IDW_MAP_POPUP'):
    over = [f['texts'][top] for f in both if f['focus'] == window and f['time'] < 47000]
    check(len(set(over)) >= 2, 'the top bar under %s: %s' % (window, sorted(set(over))))

# The big turn under the volume window: its distance follows the car.
turn = [f['texts'].get('IDI_MAPBIGTURN_TURNDIST') for f in frames
        if f['focus'] == 'IDW_VOLUME' and 48000 <= f['time'] < 56000]
check(len(set(t for t in turn if t)) >= 2, 'the big turn under the volume window: %s' % sorted(set(turn), key=str))

# The card out: no nearest road to go to, and the status bar empty once the maps are gone (the
# frame texts list only controls with a text).
labels = [{n: t for n, t in f['texts'].items() if n.endswith('STREETLABEL') or n.endswith('CURENTSTREET')}
          for f in frames if f['time'] >= 56000]
out = [t for l in labels for t in l.values()]
check('GO TO NEAREST ROAD' not in out, 'with the card out the status bar said GO TO NEAREST ROAD')
check(any(not l for l in labels), 'with the card out the status bar was never empty: %s' % sorted(set(out)))
for b in bad: print('FAIL:', b)
print('%d frames, %d navigation frames with both distances' % (len(frames), len(both)))
sys.exit(1 if bad else 0)
PY
echo "status bars: ok"
