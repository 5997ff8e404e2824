#!/usr/bin/env bash
# The distance to the next turn while the car passes junction nodes, read in every displayed
# frame of the navigation map on the Monaco card: from the Avenue de l'Hermitage through the
# Sainte-Devote roundabout (straight on into the Rue Grimaldi at its exit node) and round the
# Place d'Armes, whose ring pieces are shorter than a second's drive. A receiver standing four
# seconds on the Sainte-Devote exit node has made that turn: neither the top bar nor the
# information field reads "0 m", both show the next turn; on the drive at 8 m/s a turn once left
# never comes back to the top bar and the distance to one turn never grows.
# Usage: node_distance_test.sh KX_HEADLESS ROUTE NMEAGEN DEMO_UNIT. Skips (77) without the card.
set -euo pipefail
runner=$1 route=$2 nmeagen=$3 demo=$4
source "$(dirname "$0")/settings_common.sh"
monaco_work "Monaco card"

"$route" "$demo/b" 43.7380 7.4250 43.7320 7.4180 --path "$work/drive.path" >/dev/null
# drive NAME NMEAGEN-OPTIONS...: the receiver stands 40 s at the start, the destination is handed
# over at 13 s; every frame's texts in $work/NAME.frames.
drive() {
  local name=$1
  shift
  "$nmeagen" "$work/drive.path" "$work/$name.nmea" "$work/$name.truth" --sigma 0 "$@" >/dev/null
  fresh
  run "$name" 215000 --gps "$work/$name.nmea" --gps-line-ms 0 --frame-texts "$work/$name.frames" <<'KEYS'
6000 hold 2
6500 hold enter
13000 destination 7.4180,43.7320
KEYS
}
# At 12 m/s the fix of second 95 falls on the node where the route leaves the Sainte-Devote ring;
# the receiver stands there up to second 99.
drive stand --mps 12 --stop 0,40 --stop 96,4
grep -q '^99 [0-9]* 742152\.[0-9] 4373696\.[0-9] ' "$work/stand.truth" ||
  fail "the receiver is not on the node: $(grep "^99 " "$work/stand.truth")"
drive pass --mps 8 --stop 0,40

python3 - "$work" <<'PY' || fail "the distance to the next turn at the nodes passed"
import re, sys
work = sys.argv[1]
top, dist, value, unit = ('IDI_NEXTSTREETLABEL', 'IDI_MAPNAVIGATION_DistToTurn',
                          'IDI_MAPNAVIGATION_MAPICON_BOTTOMBAR_TOGGLEBIG', 'IDI_MAPNAVIGATION_MAPICON_BOTTOMBAR_TOGGLESMALL')
def frames(name):
    out, f = [], None
    for line in open('%s/%s.frames' % (work, name), encoding='latin-1'):
        line = line.rstrip('\n')
        if line.startswith('frame '):
            f = {}
            out.append(f)
        elif line.startswith('time '):
            f['time'] = int(line[5:])
        else:
            m = re.match(r'text (\S+) "(.*)"$', line)
            if m: f[m.group(1)] = m.group(2)
    return [f for f in out if top in f and dist in f]
def metres(text):
    m = re.match(r'(\d+)(?:[.,](\d))? (m|km)$', text)
    return None if not m else (int(m.group(1)) * 1000 + int(m.group(2) or 0) * 100 if m.group(3) == 'km' else int(m.group(1)))
bad = []

# Standing on the exit node (its fixes shown from 95 s to 100 s): the turn there is made.
stand = [f for f in frames('stand') if 95500 <= f['time'] < 99900]
if len(stand) < 10: bad.append('%d frames while standing on the node' % len(stand))
for f in stand:
    shown = (f[top], f[dist], '%s %s' % (f.get(value, ''), f.get(unit, '')))
    if f[dist] == '0 m' or shown[2] == '0 m' or f[top] != "SECOND EXIT: PLACE D'ARMES":
        bad.append('%d ms on the node: %s' % (f['time'], ' | '.join(shown)))
        break

# Driving through both roundabouts: no turn comes back once left, none draws farther away.
seen, last = [], None
for f in frames('pass'):
    text, d = f[top], metres(f[dist])
    if seen and text != seen[-1]:
        if text in seen:
            bad.append('%d ms: %s came back (%s) after %s' % (f['time'], text, f[dist], seen[-1]))
            break
        last = None
    if not seen or text != seen[-1]: seen.append(text)
    if d is not None and last is not None and d > last and d < 1000:
        bad.append('%d ms: %s grew from %d to %d m' % (f['time'], text, last, d))
        break
    last = d if d is not None else last
if "SECOND EXIT: PLACE D'ARMES" not in seen or 'STRAIGHT: RUE GRIMALDI' not in seen:
    bad.append('turns shown: %s' % seen)
for b in bad: print('FAIL:', b)
print('turns shown on the drive: %s' % ' ; '.join(seen))
sys.exit(1 if bad else 0)
PY
echo "node distance: ok"
