#!/usr/bin/env bash
# A car standing inside a turn restriction (it drove in along the restriction's first road and
# stands on a node of it), on small cards the importer makes from an extract written here
# (`median_card.sh`): a dual carriageway (eastbound south, westbound north, 44 m apart) crossed by
# Rue Mediane A - C - B (C halfway; one way, or two meeting at C), inside a ring of streets. Each
# car drives in, creeps the last metres, stands, and is given a destination; its route keeps the
# restriction and its first words (the top bar and the first prompt) are the route's first
# instruction, not one of a later pass of the same place.
# - two-ways: no U-turn from the eastbound via Rue Mediane's two ways (A-C, C-B) onto the westbound;
#   standing on C, 480 m east of a destination on the westbound: turn round, never west from B.
# - itself: no U-turn from Rue Nord back onto itself at B; standing on B come down Rue Nord, its
#   destination 100 m back up it: right onto the westbound and round, never back up Rue Nord.
# - only-left: only left from Rue Sud via Rue Mediane onto the westbound; standing on B, its
#   destination 100 m up Rue Nord straight ahead: left onto the westbound and round.
# - spur: no U-turn from Impasse Nord, a dead end off the ring of streets alone, back onto itself
#   where it meets the ring; standing there come down it, its destination 55 m back up it: out onto
#   the ring, round it either way (both are as long), and back into the dead end past where it
#   stood, never "no route".
# Usage: restriction_stand_test.sh KX_HEADLESS OSMIMPORT DEMO_UNIT. Skips (77) without the demo unit.
set -euo pipefail
runner=$1 osmimport=$2 demo=$3
here=$(cd "$(dirname "$0")" && pwd)
source "$here/monaco_keys.sh"
source "$here/median_card.sh"
monaco_work "demo unit" keep

card() { # FILE KIND FROM VIA TO: VIA is "n:NODE" or way ids "w:ID,ID"; Rue Mediane two ways only where
  # the via names the second
  local members=''
  case $4 in
  n:*) members="<member type=\"node\" ref=\"${4#n:}\" role=\"via\"/>" ;;
  w:*) for v in ${4#w:}; do members+="<member type=\"way\" ref=\"$v\" role=\"via\"/>"; done ;;
  esac
  local median=whole
  [[ $4 == *34* ]] && median=split
  [[ $3 == 47 ]] && median=spur
  median_osm "$1" "$median" "<relation id=\"1\" version=\"1\"><member type=\"way\" ref=\"$3\" role=\"from\"/>$members<member type=\"way\" ref=\"$5\" role=\"to\"/><tag k=\"type\" v=\"restriction\"/><tag k=\"restriction\" v=\"$2\"/></relation>"
}

# name|kind|from|via|to|drive: lon,lat,m/s on from there;... to where it stands|destination|first words|phrase
# (each of the last two may name alternatives, with / between them)
cases='two-ways|no_u_turn|10|w:30 34|21|7.3920,43.6998,15;7.3950,43.6998,4;7.3950,43.7000,0|7.3890,43.7002|PERFORM A LEGAL U-TURN|64
itself|no_u_turn|32|n:5|32|7.3950,43.7019,12;7.3950,43.7004,4;7.3950,43.7002,0|7.3950,43.7011|RIGHT: BOULEVARD DU LARGE|39
only-left|only_left_turn|31|w:30|21|7.3950,43.6984,12;7.3950,43.6998,4;7.3950,43.7002,0|7.3950,43.7011|LEFT: BOULEVARD DU LARGE|42
spur|no_u_turn|47|n:8|47|7.3950,43.7027,8;7.3950,43.7021,4;7.3950,43.7020,0|7.3950,43.7025|LEFT: CHEMIN HAUT/RIGHT: CHEMIN HAUT|39/42'
while IFS='|' read -r name kind from via to drive dest words phrase; do
  card "$work/$name.osm" "$kind" "$from" "${via//,/ }" "$to"
  fresh_unit
  "$osmimport" "$work/$name.osm" "$work/unit/b/korvex" >"$work/$name-import.log"
  grep -q ' 0 report lines' "$work/$name-import.log" || fail "$name: the importer left something out: $(cat "$work/$name-import.log")"
  # Standing at the drive's start until the map screen is up (map matching runs with it), then
  # one fix a second along the drive, each piece at the speed of its start, then standing (course
  # none) until the end.
  PYTHONPATH="$here" python3 - "$work/$name.nmea" "$drive" <<'PY'
import math, sys, destfiles as d
points = [tuple(float(v) for v in p.split(',')) for p in sys.argv[2].split(';')]
fixes = [(points[0][0], points[0][1], 0.0, None)] * 14
for (x0, y0, v), (x1, y1, _) in zip(points, points[1:]):
    east, north = (x1 - x0) * 80464, (y1 - y0) * 111319
    metres = math.hypot(east, north)
    course = math.degrees(math.atan2(east, north)) % 360
    n = max(1, round(metres / v))
    fixes += [(x0 + (x1 - x0) * i / n, y0 + (y1 - y0) * i / n, v, course) for i in range(1, n + 1)]
x, y, _ = points[-1]
d.track_log(sys.argv[1], fixes + [(x, y, 0.0, None)] * (300 - len(fixes)))
PY
  {
    echo "$to_browse_map"
    echo "48000 destination $dest"
    for ((t = 49000; t <= 59000; t += 500)); do echo "$t state $work/$name-$t.txt"; done
    echo "$route_summary" | awk '{ $1 += 40000; print }'
    echo "64500 state $work/$name-summary.txt"
  } >"$work/$name.keys"
  unit_run "$work/$name.log" --drive-a "$work/unit/a" --drive-b "$work/unit/b" --keys "$work/$name.keys" --gps "$work/$name.nmea" \
    --gps-line-ms 0 --run-ms 65000 || fail "$name: the runner ended with $?"
  has "$name-50000" 'map.routeState 1'
  bar=$(for ((t = 49000; t <= 59000; t += 500)); do
    sed -n 's/^text IDI_NEXTSTREETLABEL "\(.*\)" shown$/\1/p' "$work/$name-$t.txt"
  done | uniq | tr '\n' ';')
  first=${bar%%;*}
  [[ /$words/ == */"$first"/* ]] || fail "$name: first told '$first', not '$words': $bar"
  metres=$(sed -n 's/^text IDI_MAPNAVIGATION_DistToTurn "\(.*\) m" shown$/\1/p' "$work/$name-50000.txt")
  [[ -n $metres ]] && ((metres <= 20)) || fail "$name: the first turn shown $metres m away"
  said=$(sed -n 's/^speech [0-9]* [01] \([0-9]*\).*/\1/p' "$work/$name-59000.txt" | head -1)
  [[ /$phrase/ == */"$said"/* ]] || fail "$name: the first prompt began with phrase $said, not $phrase"
  has "$name-summary" 'focus IDW_ROUTESUMMARY_WINDOW'
  read -r low high <<<"$(metres "$name-summary")"
  [[ $low != unread ]] || fail "$name: summary distance $high"
  ((low > 1500)) || fail "$name: the route goes through the restriction ($low-$high m)"
  echo "$name: $bar route $low-$high m, first phrase $said"
done <<<"$cases"
echo "restriction stand: ok"
