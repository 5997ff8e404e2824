#!/usr/bin/env bash
# A destination told by its position exactly at a barrier where an open service road (Rue de
# l'Ouest, from the west) meets a private one (Allee Privee, on east to a dead end), the private
# road drawn first in the card: a gate for the owner's leave or a bollard. The receiver stands on
# the Rue de l'Ouest 240 m west of the barrier; the unit plans a route to it along that road.
# Usage: gate_meet_test.sh KX_HEADLESS OSMIMPORT DEMO_UNIT. Skips (77) without the demo unit.
set -euo pipefail
runner=$1 osmimport=$2 demo=$3
here=$(cd "$(dirname "$0")" && pwd)
source "$here/monaco_keys.sh"
monaco_work "demo unit" keep

# name|tags on the barrier
cases='private-gate|<tag k="barrier" v="gate"/><tag k="motorcar" v="private"/>
bollard|<tag k="barrier" v="bollard"/>'
while IFS='|' read -r name tags; do
  fresh_unit
  cat >"$work/$name.osm" <<OSM
<?xml version="1.0" encoding="UTF-8"?>
<osm version="0.6" generator="gate_meet">
  <bounds minlat="43.6950" minlon="7.3900" maxlat="43.7100" maxlon="7.4250"/>
  <node id="1" version="1" lat="43.7000" lon="7.3950"/>
  <node id="2" version="1" lat="43.7000" lon="7.4000">$tags</node>
  <node id="3" version="1" lat="43.7000" lon="7.4050"/>
  <way id="11" version="1"><nd ref="2"/><nd ref="3"/><tag k="highway" v="service"/><tag k="access" v="private"/><tag k="name" v="Allee Privee"/></way>
  <way id="12" version="1"><nd ref="1"/><nd ref="2"/><tag k="highway" v="service"/><tag k="name" v="Rue de l'Ouest"/></way>
</osm>
OSM
  "$osmimport" "$work/$name.osm" "$work/unit/b/korvex" >"$work/$name-import.log"
  PYTHONPATH="$here" python3 -c "import destfiles, sys; destfiles.fix_log(sys.argv[1], 7.3970, 43.7000)" "$work/$name.nmea"
  cat >"$work/$name.keys" <<KEYS
5000 hold enter
$(keys 6000 2 enter)
12000 destination 7.4000,43.7000
16000 state $work/$name-map.txt
KEYS
  unit_run "$work/$name.log" --drive-a "$work/unit/a" --drive-b "$work/unit/b" --keys "$work/$name.keys" --gps "$work/$name.nmea" \
    --gps-line-ms 0 --run-ms 16500 || fail "$name: the runner ended with $?"
  has "$name-map" 'map.routeState 1'
  echo "$name: routed"
done <<<"$cases"
echo "gate meet: ok"
