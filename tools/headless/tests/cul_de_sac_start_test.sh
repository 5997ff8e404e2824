#!/usr/bin/env bash
# A car standing at the closed end of a cul-de-sac (W, the west end of the Rue de l'Ouest on the
# small junction card), routed up the Rue Principale that leaves it at A, 400 m east. The only way
# out is back along the street: a car that never moved is told the turn at A whatever course its
# standing receiver reports, never a U-turn; one that drove in to the closed end is told to turn
# round, the one turn that takes it out.
# Usage: cul_de_sac_start_test.sh KX_HEADLESS OSMIMPORT DEMO_UNIT. Skips (77) without the demo unit.
set -euo pipefail
runner=$1 osmimport=$2 demo=$3
here=$(cd "$(dirname "$0")" && pwd)
source "$here/monaco_keys.sh"
source "$here/junction_card.sh"
monaco_work "demo unit" keep

junction_osm "$work/card.osm" '<tag k="name" v="Rue du Milieu"/>' '<tag k="name" v="Rue Principale"/>'

# name|course of the standing receiver (none: empty)|driven in from the east at 8 m/s|first words
cases='still-west|270|0|LEFT: RUE PRINCIPALE
still-east|90|0|LEFT: RUE PRINCIPALE
still-north|0|0|LEFT: RUE PRINCIPALE
still-none|none|0|LEFT: RUE PRINCIPALE
drove-in|270|1|U-TURN'
while IFS='|' read -r name course driven words; do
  fresh_unit
  import_card "$work/card.osm"
  PYTHONPATH="$here" python3 - "$work/$name.nmea" "$course" "$driven" <<'PY'
import sys, destfiles as d
path, course, driven = sys.argv[1], sys.argv[2], sys.argv[3] == '1'
course = None if course == 'none' else float(course)
# the closed end at 7.3950 E; the car stands 16 m inside it
fixes = [(7.3980 - 0.0001 * i, 43.7000, 8.0, 270.0) for i in range(28)] if driven else []
fixes += [(7.3952, 43.7000, 0.0, course)] * (300 - len(fixes))
d.track_log(path, fixes)
PY
  {
    echo "5000 hold enter"; keys 6000 2 enter
    echo "40000 destination 7.4000,43.7015"
    for ((t = 41000; t <= 50000; t += 500)); do echo "$t state $work/$name-$t.txt"; done
  } >"$work/$name.keys"
  unit_run "$work/$name.log" --drive-a "$work/unit/a" --drive-b "$work/unit/b" --keys "$work/$name.keys" --gps "$work/$name.nmea" \
    --gps-line-ms 0 --run-ms 50500 || fail "$name: the runner ended with $?"
  has "$name-42000" 'map.routeState 1'
  bar=$(for ((t = 41000; t <= 50000; t += 500)); do
    sed -n 's/^text IDI_NEXTSTREETLABEL "\(.*\)" shown$/\1/p' "$work/$name-$t.txt"
  done | uniq | tr '\n' ';')
  first=${bar%%;*}
  [[ $first == *"$words"* ]] || fail "$name: first told '$first', not '$words': $bar"
  if [[ $words != U-TURN ]]; then
    [[ $bar != *U-TURN* ]] || fail "$name: a car that never moved is told to turn round: $bar"
  fi
  echo "$name: $bar"
done <<<"$cases"
echo "cul-de-sac start: ok"
