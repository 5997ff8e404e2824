#!/usr/bin/env bash
# Zones a car enters only to reach a place in them, on the junction scripts' small card
# (junction_card.sh) with an estate south of the Rue du Milieu: its road leaves the middle road at
# M (7.4050 E) through a gate G 55 m south, runs 170 m on south to P and 240 m east to Q. A receiver
# standing on the Rue de l'Ouest 160 m west of A:
# - the middle road closed to through traffic (access or motor_vehicle destination): a route to
#   the Rue de l'Est goes round by the Rue du Detour (1.8 km), one to a place on the middle road
#   drives it;
# - the estate behind a gate closed to through traffic, its roads untagged: a route to Q drives in,
#   also where seven more open roads meet at the gate, 40-90 m long, from a road round it that
#   joins A and B, and from a receiver on the south-east one of them, whose last metres into the
#   gate are the cheapest way in (440 m; 500 m round by the next road when the search ended on
#   the side that never enters the estate);
#   behind a private gate (lift gate or gate): a route is planned, to the gate (600 m), not "no route".
# Usage: zone_route_test.sh KX_HEADLESS OSMIMPORT DEMO_UNIT. Skips (77) without the demo unit.
set -euo pipefail
runner=$1 osmimport=$2 demo=$3
here=$(cd "$(dirname "$0")" && pwd)
source "$here/monaco_keys.sh"
source "$here/junction_card.sh"
monaco_work "demo unit" keep

# estate_osm FILE MIDDLE GATE [STAR]: the junction card with M on the middle road and the estate
# behind it; with STAR, the gate a junction of eight open roads.
estate_osm() {
  junction_osm "$1" "$2" '<tag k="name" v="Rue du Detour"/>' ' '
  local estate
  estate=$(cat <<OSM
  <node id="21" version="1" lat="43.6995" lon="7.4050">$3</node>
  <node id="22" version="1" lat="43.6980" lon="7.4050"/>
  <node id="23" version="1" lat="43.6980" lon="7.4080"/>
  <way id="31" version="1"><nd ref="7"/><nd ref="21"/><nd ref="22"/><tag k="highway" v="residential"/><tag k="name" v="Allee du Parc"/></way>
  <way id="32" version="1"><nd ref="22"/><nd ref="23"/><tag k="highway" v="residential"/><tag k="name" v="Allee du Parc"/></way>
OSM
)
  if [[ -n ${4:-} ]]; then
    local star='' ring id from rest i=0 at
    for at in "43.6995 7.4056" "43.6998 7.4058" "43.6999 7.4055" "43.6999 7.4045" "43.6995 7.4044" \
      "43.6991 7.4045" "43.6991 7.4055"; do
      star+="  <node id=\"$((41 + i))\" version=\"1\" lat=\"${at% *}\" lon=\"${at#* }\"/>
  <way id=\"$((51 + i))\" version=\"1\"><nd ref=\"21\"/><nd ref=\"$((41 + i))\"/><tag k=\"highway\" v=\"residential\"/></way>
"
      ((++i))
    done
    # Round it west from A and east from B, apart south of the gate, where the estate road runs.
    for ring in "60 2 3 4 5" "61 3 2 1 0 6"; do
      read -r id from rest <<<"$ring"
      star+="  <way id=\"$id\" version=\"1\"><nd ref=\"$from\"/>"
      for i in $rest; do star+="<nd ref=\"$((41 + i))\"/>"; done
      star+="<tag k=\"highway\" v=\"residential\"/><tag k=\"name\" v=\"Rue du Cercle\"/></way>
"
    done
    estate+=$'\n'"$star"
  fi
  python3 - "$1" "$estate" <<'PY'
import sys
path, extra = sys.argv[1], sys.argv[2]
text = open(path).read().replace('</osm>', extra + '\n</osm>')
open(path, 'w').write(text)
PY
}

# name|middle road's tags|gate's tags|destination|summary distance|top bar: way round (1), estate (2), neither (0)
middle='<tag k="name" v="Rue du Milieu"/>'
cases="through-destination|$middle<tag k=\"access\" v=\"destination\"/>||7.4130,43.7000|1.8 km|1
through-motor-vehicle|$middle<tag k=\"motor_vehicle\" v=\"destination\"/>||7.4130,43.7000|1.8 km|1
on-destination-road|$middle<tag k=\"access\" v=\"destination\"/>||7.4080,43.7000|800 m|0
estate-destination-gate|$middle|<tag k=\"barrier\" v=\"gate\"/><tag k=\"access\" v=\"destination\"/>|7.4080,43.6980|1.0 km|2
estate-destination-gate-star|$middle|<tag k=\"barrier\" v=\"gate\"/><tag k=\"access\" v=\"destination\"/>|7.4080,43.6980|1.0 km|0
estate-destination-gate-star-south-east|$middle|<tag k=\"barrier\" v=\"gate\"/><tag k=\"access\" v=\"destination\"/>|7.4080,43.6980|440 m|0|7.40525,43.6993
estate-private-lift-gate|$middle|<tag k=\"barrier\" v=\"lift_gate\"/><tag k=\"access\" v=\"private\"/>|7.4080,43.6980|600 m|2
estate-private-gate|$middle|<tag k=\"barrier\" v=\"gate\"/><tag k=\"motorcar\" v=\"private\"/>|7.4080,43.6980|600 m|2"
while IFS='|' read -r name tags gate dest distance bar_kind receiver; do
  fresh_unit
  estate_osm "$work/$name.osm" "$tags" "$gate" "$([[ $name != *-star* ]] || echo star)"
  "$osmimport" "$work/$name.osm" "$work/unit/b/korvex" >"$work/$name-import.log"
  junction_route "$name" "$dest" "$distance" "$receiver"
  case $bar_kind in
  1) [[ $bar == "LEFT: RUE DU DETOUR" ]] || fail "$name: the top bar reads '$bar', not the turn onto the way round" ;;
  2) [[ $bar == *"ALLEE DU PARC"* ]] || fail "$name: the top bar reads '$bar', not the turn into the estate" ;;
  *) [[ $bar != *DETOUR* ]] || fail "$name: the top bar names the way round: '$bar'" ;;
  esac
  echo "$name: $distance, top bar '$bar'"
done <<<"$cases"
echo "zone route: ok"
