#!/usr/bin/env bash
# A car standing on NORDMARK's crossing at 6.00250 E 45.00250 N (straight on from the west banned),
# on the demo unit as shipped, through a power-off: the unit switched off by the held menu key, or
# its power cut with no power-off sequence, and started again on the same folders while the car
# stands there, its fix wandering 3-8 m about the crossing (a seeded walk). A car that drove in
# from the west is routed to a place 80 m east round the block, never straight through the ban; a
# car that never moved before the power-off, 100 m west of the crossing, routed 55 m east or west
# along its street, is not told to turn round. A cut in the middle of writing the stand leaves
# config.ini as it was and every setting in use; one right after it leaves the stand stored.
# Usage: power_cycle_crossing_test.sh KX_HEADLESS DEMO_UNIT [key|cut] (the held key and the car that
# never moved, or the power cuts; both without). Skips (77) without the demo unit.
set -euo pipefail
runner=$1 demo=$2 part=${3:-}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/monaco_keys.sh"
[[ -f "$demo/b/korvex/curmaps.ini" ]] || { echo "no demo unit in $demo (build demo_unit): skipped"; exit 77; }
work_folder keep
round=450 # metres: the way round is about 900 m, straight through the ban under 100 m

# track FILE SEED LON DRIVEN: a receiver standing at LON, 45.00250 with a fix wandering 3-8 m,
# after driving in from the west at 8 m/s when DRIVEN is 1; a standing receiver's course is noise
# or none.
track() {
  PYTHONPATH="$here" python3 - "$@" <<'PY'
import math, random, sys, destfiles as d
path, seed, lon, driven = sys.argv[1], int(sys.argv[2]), float(sys.argv[3]), sys.argv[4] == '1'
rnd, fixes = random.Random(seed), []
if driven:
    fixes = [(lon - 0.00100 + 0.0000112 * i, 45.00250, 8.0, 90.0) for i in range(6)]
    fixes += [(lon - 0.00028 + 0.0000042 * i, 45.00250, 3.0, 90.0) for i in range(7)]
while len(fixes) < 300:
    m, a = rnd.uniform(3, 8), rnd.uniform(0, 2 * math.pi)
    course = rnd.choice([None, rnd.uniform(0, 360)])
    fixes.append((lon + m * math.sin(a) / 78630, 45.00250 + m * math.cos(a) / 111320, 0.0, course))
d.track_log(path, fixes)
PY
}
run() { # name run-ms; keys on stdin; the runner's exit code in $ran (in this shell: the runs share a runner)
  ran=0
  cat >"$work/$1.keys"
  unit_run "$work/$1.log" --drive-a "$work/unit/a" --drive-b "$work/unit/b" --keys "$work/$1.keys" --gps "$work/$1.nmea" \
    --gps-line-ms 0 --run-ms "$2" || ran=$?
}
# switch_off NAME SEED LON DRIVEN [LINE]: a fresh unit on the map screen, the menu key held until it
# is off, or the key script's LINE instead (a power cut); LastPosition as config.ini then holds it.
switch_off() {
  fresh_unit
  track "$work/$1-off.nmea" "$2" "$3" "$4"
  local code line=${5:-16000 hold menu 4300}
  run "$1-off" 25000 < <(feeding; printf '%s\n%s\n' "$to_browse_map" "$line")
  fed
  code=$ran
  if [[ $line == *power-cut* ]]; then
    [[ $code == 3 ]] && grep -q '^power cut$' "$work/$1-off.log" || fail "$1: the power was not cut (exit $code)"
  else
    [[ $code == 2 ]] || fail "$1: the held menu key did not power the unit off (exit $code)"
  fi
  tr -d '\r' <"$work/unit/a/config.ini" | sed -n 's/^LastPosition=//p'
}
dumps() { for ((t = 19000; t <= 30000; t += 500)); do echo "$t state $work/$1-$t.txt"; done; }
topbar() {
  for ((t = 19000; t <= 30000; t += 500)); do
    sed -n 's/^text IDI_NEXTSTREETLABEL "\(.*\)" shown$/\1/p' "$work/$1-$t.txt"
  done | uniq | tr '\n' ';'
}

# routed_round NAME STORED: the unit on again with the car standing on the crossing, routed 80 m
# east: round the block at every dump.
routed_round() {
  local name=$1 code metres
  track "$work/$name.nmea" $((seed + 100)) 6.00250 0
  run "$name" 30500 < <(feeding; printf '%s\n17500 destination 6.00350,45.00250\n%s\n' "$to_browse_map" "$(dumps "$name")")
  fed
  code=$ran
  [[ $code == 0 ]] || fail "$name: the runner ended with $code"
  has "$name-20000" 'map.routeState 1'
  for ((t = 19000; t <= 30000; t += 500)); do
    metres=$(sed -n 's/^map.route.metres //p' "$work/$name-$t.txt")
    [[ -z $metres ]] || ((metres > round)) ||
      fail "$name: after the power-off a route of $metres m at $t ms goes through the ban: $(topbar "$name")"
  done
  echo "$name: stored $2, $(sed -n 's/^map.route.metres //p' "$work/$name-20000.txt") m: $(topbar "$name")"
}
east_way='^\+45002[0-9]{2}\+06002[0-9]{2}\ (08[0-9]|09[0-9]|100)$'

# ---- Drove in from the west and stands on the crossing; switched off by the key, or its power cut
# a little later than the key would have it off; on again, routed 80 m east.
hows=(key cut)
[[ -z $part ]] || hows=("$part")
for seed in 1 2 3 4 5; do
  for how in "${hows[@]}"; do
    name=drove-$how-$seed
    line='16000 hold menu 4300'
    [[ $how == key ]] || line='20300 power-cut'
    stored=$(switch_off "$name" "$seed" 6.00250 1 "$line")
    [[ $stored =~ $east_way ]] || fail "$name: switched off without the crossing and an eastward way: LastPosition=$stored"
    routed_round "$name" "$stored"
  done
done

# ---- The power cut in the middle of writing the stand (the first file change after 12 s, torn
# half-way): config.ini as it was, every setting in use on again; cut right after the write: the
# stand is stored and the car routed round.
if [[ $part != key ]]; then
  seed=1
  fresh_unit
  tr -d '\r' <"$work/unit/a/config.ini" >"$work/settings.txt"
  stored=$(switch_off cut-writing 1 6.00250 1 '12000 power-cut-after 1')
  [[ -z $stored ]] || fail "cut-writing: the torn write reached config.ini: LastPosition=$stored"
  tr -d '\r' <"$work/unit/a/config.ini" | cmp -s - "$work/settings.txt" || fail "cut-writing: config.ini changed by a torn write"
  [[ -s $work/unit/a/config.tmp ]] || fail "cut-writing: the cut fell outside the write of the stand"
  track "$work/cut-on.nmea" 101 6.00250 0
  run cut-on 20500 < <(feeding; printf '%s\n20000 state %s\n' "$to_browse_map" "$work/cut-on.txt")
  fed
  code=$ran
  [[ $code == 0 ]] || fail "cut-writing: on again, the runner ended with $code"
  has cut-on 'focus IDW_MAPBROWSER'
  [[ ! -e $work/unit/a/config.tmp ]] || fail "cut-writing: the torn temp file is still there on again"
  tr -d '\r' <"$work/unit/a/config.ini" | grep -v '^LastPosition=' | cmp -s - "$work/settings.txt" ||
    fail "cut-writing: on again, config.ini lost a setting: $(tr -d '\r' <"$work/unit/a/config.ini" | tr '\n' ' ')"
  echo "cut-writing: config.ini kept, the map on again"
  stored=$(switch_off cut-written 1 6.00250 1 '12000 power-cut-after 2')
  [[ $stored =~ $east_way ]] || fail "cut-written: the stand not stored by a write done: LastPosition=$stored"
  routed_round cut-written "$stored"
fi

[[ $part != cut ]] || { echo "power cut crossing: ok"; exit 0; }
# ---- Never moved before the power-off, 100 m west of the crossing; on again, routed along its street.
for to in 6.00220 6.00080; do
  name=still-$to
  stored=$(switch_off "$name" 7 6.00150 0)
  [[ $stored =~ ^\+45002[0-9]{2}\+06001[0-9]{2}$ ]] ||
    fail "$name: a car that never moved was stored other than by its place alone: LastPosition=$stored"
  track "$work/$name.nmea" 8 6.00150 0
  run "$name" 30500 < <(feeding; printf '%s\n17500 destination %s,45.00250\n%s\n' "$to_browse_map" "$to" "$(dumps "$name")")
  fed
  code=$ran
  [[ $code == 0 ]] || fail "$name: the runner ended with $code"
  bar=$(topbar "$name")
  said=$(sed -n 's/^speech [0-9]* 1 //p' "$work/$name-30000.txt" | tr '\n' ';')
  [[ $bar != *U-TURN* ]] || fail "$name: a car that never moved is told to turn round: $bar"
  grep -qE '(^|[ ;])64([ ;]|$)' <<<"$said" && fail "$name: a car that never moved hears a U-turn: $said"
  [[ $said == 63\;* ]] || fail "$name: not told it arrives: $said"
  echo "$name: stored $stored: $bar"
done
echo "power cycle crossing: ok"
