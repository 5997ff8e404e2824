#!/usr/bin/env bash
# A car that drove in from the west and stands on NORDMARK's crossing at 6.00250 E 45.00250 N
# (straight on from the west banned), on the demo unit as shipped, routed to a place 80 m east of
# it: the route goes round, never the 80 m straight through the ban. The receiver's fix wanders
# 3-8 m about the crossing (a seeded walk), and the memory card is taken out and put back while
# the route runs: the route planned again when the maps are back still goes round. Beside them, the
# same without the card and with an exact fix.
# Usage: crossing_card_test.sh KX_HEADLESS DEMO_UNIT. Skips (77) without the demo unit.
set -euo pipefail
runner=$1 demo=$2
here=$(cd "$(dirname "$0")" && pwd)
source "$here/monaco_keys.sh"
[[ -f "$demo/b/korvex/curmaps.ini" ]] || { echo "no demo unit in $demo (build demo_unit): skipped"; exit 77; }
work_folder keep
round=450 # metres: the way round is about 900 m, straight through the ban under 100 m

# name|seed|metres the fix wanders (from-to)|after the first route: card (out and in) or none
cases='wander-1|1|3-8|card
wander-2|2|3-8|card
wander-3|3|3-8|card
wander-4|4|3-8|card
wander-5|5|3-8|card
wander-6|6|3-8|card
wander-7|7|3-8|card
wander-none|2|3-8|none
exact-card|1|0-0|card'
while IFS='|' read -r name seed wander after; do
  rm -rf "$work/unit"
  cp -r "$demo" "$work/unit"
  printf '[Guide]\r\nLanguageSelection=0\r\n[Gps]\r\nLoggingEnabled=0\r\nLockLostWarning=0\r\n[User]\r\nTutorial=0\r\nDriverWarning=0\r\n' \
    >"$work/unit/a/config.ini"
  PYTHONPATH="$here" python3 - "$work/$name.nmea" "$seed" "${wander%-*}" "${wander#*-}" <<'PY'
import math, random, sys, destfiles as d
rnd, near, far = random.Random(int(sys.argv[2])), float(sys.argv[3]), float(sys.argv[4])
# 8 m/s east, slowing to 3 m/s 20 m before the crossing, then standing on it; a standing
# receiver's course is noise or none.
fixes = [(6.00150 + 0.0000112 * i, 45.00250, 8.0, 90.0) for i in range(6)]
fixes += [(6.00222 + 0.0000042 * i, 45.00250, 3.0, 90.0) for i in range(7)]
for _ in range(287):
    m, a = rnd.uniform(near, far), rnd.uniform(0, 2 * math.pi)
    course = rnd.choice([None, rnd.uniform(0, 360)])
    fixes.append((6.00250 + m * math.sin(a) / 78630, 45.00250 + m * math.cos(a) / 111320, 0.0, course))
d.track_log(sys.argv[1], fixes)
PY
  {
    echo "$to_browse_map"
    echo "17500 destination 6.00350,45.00250"
    if [[ $after == card ]]; then printf '21000 event card-out\n24000 event card-in\n'; fi
    for ((t = 19000; t <= 36000; t += 500)); do echo "$t state $work/$name-$t.txt"; done
  } >"$work/$name.keys"
  unit_run "$work/$name.log" --drive-a "$work/unit/a" --drive-b "$work/unit/b" --keys "$work/$name.keys" --gps "$work/$name.nmea" \
    --gps-line-ms 0 --run-ms 36500 || fail "$name: the runner ended with $?"
  # Each dump's route state, the route's metres and the top bar, each change once.
  dumps=()
  for ((t = 19000; t <= 36000; t += 500)); do dumps+=("$work/$name-$t.txt"); done
  rows=$(dump_rows / '# map.routeState map.route.metres text:IDI_NEXTSTREETLABEL' "${dumps[@]}")
  seen=$(cut -d/ -f2- <<<"$rows" | uniq | tr '\n' ';')
  has "$name-20000" 'map.routeState 1'
  has "$name-36000" 'map.routeState 1'
  while IFS=/ read -r t _ metres _; do
    [[ -z $metres ]] || ((metres > round)) || fail "$name: a route of $metres m at $t ms goes through the ban: $seen"
  done <<<"$rows"
  echo "$name: $seen"
done <<<"$cases"
echo "crossing card: ok"
