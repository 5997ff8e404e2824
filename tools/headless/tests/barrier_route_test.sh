#!/usr/bin/env bash
# A receiver standing on the Rue de l'Ouest of the junction scripts' small card
# (junction_card.sh), routed to the Rue de l'Est straight ahead across the Rue du Milieu, which has a
# barrier halfway: W -Rue de l'Ouest- A -Rue du Milieu, barrier at M- B -Rue de l'Est- E, and the
# way round A - D - F - B 333 m north. A bollard (no car passes it) or a gate closed to cars
# sends the route round: the summary reads 1.8 km and the top bar "LEFT: RUE DU DETOUR" at A;
# an open gate, or a bollard the tags open to cars, leaves it straight on: 1.2 km, and the
# way round named nowhere on the top bar.
# Usage: barrier_route_test.sh KX_HEADLESS OSMIMPORT DEMO_UNIT. Skips (77) without the demo unit.
set -euo pipefail
runner=$1 osmimport=$2 demo=$3
here=$(cd "$(dirname "$0")" && pwd)
source "$here/monaco_keys.sh"
source "$here/junction_card.sh"
monaco_work "demo unit" keep

# name|tags on M|the summary's distance|the way round taken (1) or not (0)
cases='bollard|<tag k="barrier" v="bollard"/>|1.8 km|1
closed-gate|<tag k="barrier" v="gate"/><tag k="motor_vehicle" v="no"/>|1.8 km|1
gate|<tag k="barrier" v="gate"/>|1.2 km|0
opened-bollard|<tag k="barrier" v="bollard"/><tag k="motorcar" v="yes"/>|1.2 km|0'
while IFS='|' read -r name tags distance round; do
  fresh_unit
  junction_osm "$work/$name.osm" '<tag k="name" v="Rue du Milieu"/>' '<tag k="name" v="Rue du Detour"/>' "$tags"
  "$osmimport" "$work/$name.osm" "$work/unit/b/korvex" >"$work/$name-import.log"
  # Standing on the Rue de l'Ouest 160 m west of A.
  junction_route "$name" 7.4130,43.7000 "$distance"
  if ((round)); then
    [[ $bar == "LEFT: RUE DU DETOUR" ]] || fail "$name: the top bar reads '$bar', not the turn onto the way round"
  else
    [[ $bar != *DETOUR* ]] || fail "$name: the top bar names the way round: '$bar'"
  fi
  echo "$name: $distance, top bar '$bar'"
done <<<"$cases"
echo "barrier route: ok"
