#!/usr/bin/env bash
# Whole trips on the demo unit's Monaco card as a driver sees and hears them, from receiver logs
# made to follow a route: the distance to a destination on the road the car stands on (also when
# the car first drives away from it and is rerouted back), and a
# route through two roundabouts (what is shown and said at each, and the arrival), and 20 s without
# a fix on the demo unit's own settings (the driver told at once, guidance on again after it).
# Usage: drive_walk_test.sh KX_HEADLESS ROUTE NMEAGEN DEMO_UNIT. Skips (77) without the card.
set -euo pipefail
runner=$1 route=$2 nmeagen=$3 demo=$4
source "$(dirname "$0")/settings_common.sh"
monaco_work "Monaco card"
voicegen="$(dirname "$0")/../../voicegen"

# drive NAME LAT LON LAT LON RUN-S: the receiver stands 40 s at the route's start, then drives it at
# 12 m/s; the destination is handed over at 13 s; a state dump every second.
drive() {
  local name=$1 ms=$(($6 * 1000))
  "$route" "$demo/b" "$2" "$3" "$4" "$5" --path "$work/$name.path" >/dev/null
  "$nmeagen" "$work/$name.path" "$work/$name.nmea" "$work/$name.truth" --mps 12 --sigma 0 --stop 0,40 >/dev/null
  fresh
  run "$name" "$ms" --gps "$work/$name.nmea" --gps-line-ms 0 < <(feeding;
    printf '6000 hold 2\n6500 hold enter\n13000 destination %s,%s\n' "$5" "$4"
    for ((t = 14000; t < ms; t += 1000)); do echo "$t state DIR/$name-$t.txt"; done)
  fed
}
# One line a second: time, next-street text, distance, turn image, words spoken since the last.
timeline() {
  python3 - "$voicegen" "$work" "$1" <<'PY'
import glob, re, sys
sys.path.insert(0, sys.argv[1])
from phrases import VOICES
words = VOICES[1][3]  # the demo unit's voice: British English
said = 0
files = glob.glob('%s/%s-*.txt' % (sys.argv[2], sys.argv[3]))
for f in sorted(files, key=lambda f: int(re.findall(r'-(\d+)\.txt$', f)[0])):
    t = int(re.findall(r'-(\d+)\.txt$', f)[0]) // 1000
    text = dist = image = ''
    speech = []
    for line in open(f, encoding='latin-1'):
        m = re.match(r'text (\S+) "(.*)" shown$', line.rstrip('\n'))
        if m and m.group(1) == 'IDI_NEXTSTREETLABEL': text = m.group(2)
        if m and m.group(1) == 'IDI_MAPNAVIGATION_DistToTurn': dist = m.group(2)
        m = re.match(r'image IDI_MAPNAVIGATION_MAPICON_TOPBAR_TURNICON_ST135L (\d+) shown', line)
        if m: image = m.group(1)
        p = line.split()
        if p and p[0] == 'speech' and p[2] == '1':
            speech.append(' '.join(words.get(int(n), '#' + n) for n in p[3:]))
    print('%d|%s|%s|%s|%s' % (t, text, dist, image, ' / '.join(speech[said:])))
    said = len(speech)
PY
}

has() { grep -q -- "$2" "$work/$1.tl" || fail "$1: no '$2' in: $(cat "$work/$1.tl")"; }

# ---- A destination 125 m ahead on the road the car stands on (the route has one segment).
drive same 43.7400 7.4200 43.74012 7.41834 60
timeline same >"$work/same.tl"
# Standing at the start (the route runs from 7.41986,43.74021): the distance shown is the real one.
line=$(grep '^20|' "$work/same.tl")
[[ $line == '20|DESTINATION: AVENUE DE VILLAINE|1'[23]'0 m|6|' ]] || fail "standing 125 m before the destination: $line"
grep -q 'you will arrive in fifty metres' "$work/same.tl" &&
  fail "the arrival was announced 50 m away while 125 m away: $(grep arrive "$work/same.tl")"
# The route ends as the car comes within about 80 m (60 m and two seconds at 12 m/s), not before
# (the top bar is empty until the first fix after the route was calculated).
end=$(awk -F'|' '$2 ~ /^DESTINATION/ { shown = 1 } shown && $2 == "" { print $1; exit }' "$work/same.tl")
[[ -n $end ]] && ((end >= 43)) || fail "the route ended at ${end:-never} s, before the car was within 80 m"

# ---- The same destination with the car driving away from it: round the turning loop at the road's
# east end and back. Leaving the route there recalculates it from off the road (a reroute onto the
# old one-segment route); its last part then runs from the road's east end, through the old start,
# to the destination, and that is the distance shown all the way back.
# The route out ends on the loop's north-east node, so that it runs round the loop (a place a
# few metres off the node the route back starts from would be taken as on that node).
"$route" "$demo/b" 43.74021 7.41986 43.74065 7.42063 --path "$work/out.path" >/dev/null
"$route" "$demo/b" 43.74067 7.42060 43.74012 7.41834 --path "$work/in.path" >/dev/null
# The drive: along the road east from the start to its end, the route out from there on (it reaches
# the loop the other way round) and the route back.
python3 - "$work/out.path" "$work/in.path" >"$work/back.path" <<'PY'
import sys
out = [l.split() for l in open(sys.argv[1])]
back = [l.split() for l in open(sys.argv[2])]
road = back[-1]
points = [road[k:k + 2] for k in range(1, len(road), 2)]
away = [p for p in points if int(p[0]) > 741986][::-1]
print(' '.join([road[0], '741986', '4374021'] + [v for p in away for v in p]))
loop = next(k for k, l in enumerate(out) if l[1:3] == road[1:3])
for l in out[loop:] + back: print(' '.join(l))
PY
"$nmeagen" "$work/back.path" "$work/back.nmea" "$work/back.truth" --mps 12 --sigma 0 --stop 0,40 --speed 46,2 \
  --speed 60,12 >/dev/null
fresh
run back 90000 --gps "$work/back.nmea" --gps-line-ms 0 < <(feeding;
  printf '6000 hold 2\n6500 hold enter\n13000 destination 7.41834,43.74012\n'
  for ((t = 14000; t < 90000; t += 1000)); do echo "$t state DIR/back-$t.txt"; done)
fed
timeline back >"$work/back.tl"
# Rerouted on the loop, a roundabout: its exit back onto the road, counted from the car.
has back '[A-Z]* EXIT: AVENUE DE VILLAINE|[0-9]* m|8|take the [a-z]* exit'
has back 'EXIT RIGHT: AVENUE DE VILLAINE|[0-9]* m|5|'
# Back on the road after the reroute, the distance shown is the real one left to drive (in tens of
# metres, a second behind the car), and the route ends only once the car is within about 80 m.
python3 - "$work/back.tl" "$work/back.truth" "$work/back.path" <<'PY' || fail "back: $(cat "$work/back.tl")"
import math, sys
road = open(sys.argv[3]).read().split('\n')[-2].split()
xy = [int(v) for v in road[1:]]
scale = (0.805, 1.113)  # metres per 1/100000 degree near 43.74 N
pts = [(xy[k] * scale[0], xy[k + 1] * scale[1]) for k in range(0, len(xy), 2)]
def left(x, y):  # metres along the road from the point nearest (x, y) to the destination
    x, y = x * scale[0], y * scale[1]
    best, rest = None, sum(math.dist(pts[k], pts[k + 1]) for k in range(len(pts) - 1))
    for k in range(len(pts) - 1):
        (ax, ay), (bx, by) = pts[k], pts[k + 1]
        n = math.dist(pts[k], pts[k + 1]) or 1
        t = max(0, min(1, ((x - ax) * (bx - ax) + (y - ay) * (by - ay)) / n / n))
        d = math.dist((x, y), (ax + t * (bx - ax), ay + t * (by - ay)))
        if best is None or d < best[0]: best = (d, rest - t * n)
        rest -= n
    return best[1]
truth = {int(l.split()[0]): l.split() for l in open(sys.argv[2]) if not l.startswith('#')}
rows = [l.rstrip('\n').split('|') for l in open(sys.argv[1])]
turned = next(int(r[0]) for r in rows if r[1].startswith('EXIT RIGHT: AVENUE DE VILLAINE'))
back = [r for r in rows if int(r[0]) > turned and int(r[0]) in truth and truth[int(r[0])][4] == road[0]]
bad = 0
for r in back:
    t = int(r[0])
    real = [left(float(truth[s][2]), float(truth[s][3])) for s in (t - 1, t)]
    if r[1].startswith('DESTINATION'):
        shown = int(r[2].split()[0])
        if not min(real) - 20 <= shown <= max(real) + 20:
            print('%d s: %d m shown, %.0f m left' % (t, shown, real[1])); bad = 1
    elif r[1] == '':
        if real[1] > 90: print('%d s: the route ended %.0f m before the destination' % (t, real[1])); bad = 1
        break
else:
    print('the route did not end back on the road'); bad = 1
shown = sum(r[1].startswith('DESTINATION') for r in back)
if shown < 5: print('only %d seconds back on the road with the destination shown' % shown); bad = 1
sys.exit(bad)
PY

# ---- Across Monaco through three roundabouts (Giratoire Aureglia by its second exit) to the Rue
# Augustin Vento: the cheapest way to the Boulevard Charles III no longer passes that roundabout.
drive across 43.7400 7.4200 43.73545 7.41763 320
timeline across >"$work/across.tl"
# Each roundabout: announced once ahead and once at it, with its exit number and the roundabout
# picture; its exit ("EXIT RIGHT") is shown a few metres on but never spoken.
has across 'SECOND EXIT: AVENUE DE VILLAINE|[0-9]* m|8|in two hundred metres at the roundabout take the second exit'
has across 'SECOND EXIT: AVENUE DE VILLAINE|[0-9]* m|8|take the second exit'
has across 'EXIT RIGHT: AVENUE DE VILLAINE|[0-9]* m|5|$'
has across 'SECOND EXIT: GIRATOIRE AUREGLIA|[0-9]* m|8|take the second exit'
! grep -q 'exit right\|#45\|#46' "$work/across.tl" || fail "a roundabout's exit was spoken: $(grep -i 'exit right' "$work/across.tl")"
# Every roundabout text shows the roundabout picture, every plain turn a turn picture.
awk -F'|' '$2 ~ /EXIT:/ && $4 != 8 || $2 ~ /^(RIGHT|LEFT):/ && $4 != 5 && $4 != 4 { print; bad = 1 } END { exit bad }' \
  "$work/across.tl" || fail "turn text and picture disagree"
has across 'DESTINATION: RUE AUGUSTIN VENTO|[0-9]* m|6|'
has across '|||you will arrive$'
grep -qx 'map.routeState 0' "$work/across-319000.txt" || fail "the route did not end at the destination"

# ---- 20 s without a fix (a tunnel) on the way to Fontvieille, on the demo unit's config.ini as
# shipped: "GPS signal has been lost." at once, the GPS icon without its fix, the box gone with the
# fix and guidance going on. With the warning unticked the status bar says it instead of the road,
# and the turn ahead shows without the distance from where the signal went.
"$route" "$demo/b" 43.73840 7.42460 43.72878 7.41527 --path "$work/tunnel.path" >/dev/null
"$nmeagen" "$work/tunnel.path" "$work/tunnel.nmea" "$work/tunnel.truth" --mps 12 --sigma 0 --stop 0,40 \
  --tunnel 70,20 >/dev/null
seen() { # STATE LINE...: each line is in the state dump
  local f=$work/$1.txt; shift
  for line in "$@"; do grep -aqxF -- "$line" "$f" || fail "$(basename "$f"): no '$line' in: $(grep -a '^focus\|^map.route\|^text' "$f" | tr '\n' ' ')"; done
}
tunnel() { # NAME: the unit in $work/unit
  run "$1" 96000 --gps "$work/tunnel.nmea" --gps-line-ms 0 <<KEYS
6000 hold 2
6500 hold enter
13000 destination 7.41527,43.72878
68000 state DIR/$1-before.txt
72000 state DIR/$1-lost.txt
80000 state DIR/$1-tunnel.txt
95000 state DIR/$1-back.txt
KEYS
}
icon=IDI_MAPNAVIGATION_MAPICON_BOTTOMBAR_GPSICON_GPS_ICON_RED
rm -rf "$work/unit"
cp -r "$demo" "$work/unit"
printf '[Guide]\r\nLanguageSelection=0\r\n[User]\r\nTutorial=0\r\n' >>"$work/unit/a/config.ini"
tunnel shipped
seen shipped-before 'focus IDW_MAPNAVIGATION' "image $icon 1 shown"
seen shipped-lost 'focus IDW_GPSWARNING' 'text IDI_GPSWARNING_MULTILINE "GPS signal has been lost." shown' \
  "image $icon 0 shown"
seen shipped-back 'focus IDW_MAPNAVIGATION' 'map.routeState 1' "image $icon 1 shown"
[[ $(grep -a DistToTurn "$work/shipped-tunnel.txt") != $(grep -a DistToTurn "$work/shipped-back.txt") ]] ||
  fail "guidance did not go on after the fix came back: $(grep -a DistToTurn "$work/shipped-back.txt")"
fresh
printf '[Guide]\r\nLanguageSelection=0\r\n[Gps]\r\nLockLostWarning=0\r\n[User]\r\nTutorial=0\r\n' >"$work/unit/a/config.ini"
tunnel unticked
seen unticked-tunnel 'focus IDW_MAPNAVIGATION' 'text IDI_MAPNAVIGATION_MAPICON_BOTTOMBAR_STREETLABEL "WAITING FOR GPS" shown' \
  "image $icon 0 shown"
# Through the loss the lock stands where the car was: the turn ahead still shows, but no distance
# from there (it froze, "0 m" when lost at a turn), in the top bar or the information field.
seen unticked-tunnel 'text IDI_MAPNAVIGATION_MAPICON_BOTTOMBAR_TOGGLEBIG "-" shown'
grep -aq '^text IDI_NEXTSTREETLABEL ".\+" shown$' "$work/unticked-tunnel.txt" || fail "no turn ahead through the loss"
! grep -aq '^text IDI_MAPNAVIGATION_DistToTurn' "$work/unticked-tunnel.txt" ||
  fail "a distance through the loss: $(grep -a DistToTurn "$work/unticked-tunnel.txt")"
for state in before back; do
  grep -aq '^text IDI_MAPNAVIGATION_DistToTurn "[0-9]* m" shown$' "$work/unticked-$state.txt" ||
    fail "no distance to the turn $state the loss"
done
echo "drive walk: all checks passed"
