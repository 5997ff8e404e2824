#!/usr/bin/env bash
# A car standing on the far node of a via way, on a small card the importer makes from an extract
# written here: a dual carriageway (eastbound south, westbound north, 44 m apart) crossed by
# Rue Mediane A - C - B (C halfway, a lane west out of it), with no U-turn from the eastbound via
# Rue Mediane onto the westbound, inside a ring of streets. The receiver drives east, turns north
# across Rue Mediane and stands on B; a destination 480 m west along the westbound: the route goes
# round the ring (over 1.5 km in the summary), never the U-turn straight west from B.
# Usage: viaway_stand_test.sh KX_HEADLESS OSMIMPORT DEMO_UNIT. Skips (77) without the demo unit.
set -euo pipefail
runner=$1 osmimport=$2 demo=$3
source "$(dirname "$0")/monaco_keys.sh"
monaco_work "demo unit" keep

way() { # id highway name oneway node...
  local id=$1 highway=$2 name=$3 oneway=$4
  shift 4
  printf '  <way id="%s" version="1">' "$id"
  for n in "$@"; do printf '<nd ref="%s"/>' "$n"; done
  printf '<tag k="highway" v="%s"/><tag k="name" v="%s"/>' "$highway" "$name"
  [[ $oneway == yes ]] && printf '<tag k="oneway" v="yes"/>'
  printf '</way>\n'
}
{
  cat <<'OSM'
<?xml version="1.0" encoding="UTF-8"?>
<osm version="0.6" generator="viaway_stand">
  <bounds minlat="43.6970" minlon="7.3750" maxlat="43.7030" maxlon="7.4150"/>
  <node id="1" version="1" lat="43.6998" lon="7.380"/>
  <node id="2" version="1" lat="43.6998" lon="7.395"/>
  <node id="3" version="1" lat="43.6998" lon="7.410"/>
  <node id="4" version="1" lat="43.7002" lon="7.410"/>
  <node id="5" version="1" lat="43.7002" lon="7.395"/>
  <node id="6" version="1" lat="43.7002" lon="7.380"/>
  <node id="7" version="1" lat="43.6980" lon="7.395"/>
  <node id="8" version="1" lat="43.7020" lon="7.395"/>
  <node id="9" version="1" lat="43.6980" lon="7.380"/>
  <node id="10" version="1" lat="43.6980" lon="7.410"/>
  <node id="11" version="1" lat="43.7020" lon="7.380"/>
  <node id="12" version="1" lat="43.7020" lon="7.410"/>
  <node id="13" version="1" lat="43.7000" lon="7.395"/>
  <node id="14" version="1" lat="43.7000" lon="7.392"/>
OSM
  way 10 primary "Boulevard du Large" yes 1 2
  way 11 primary "Boulevard du Large" yes 2 3
  way 20 primary "Boulevard du Large" yes 4 5
  way 21 primary "Boulevard du Large" yes 5 6
  way 30 residential "Rue Mediane" no 2 13 5
  way 33 residential "Impasse Mediane" no 13 14
  way 31 residential "Rue Sud" no 7 2
  way 32 residential "Rue Nord" no 5 8
  way 41 residential "Chemin Bas" no 9 7 10
  way 43 residential "Chemin Haut" no 11 8 12
  way 45 residential "Rue Ouest" no 9 1 6 11
  way 46 residential "Rue Est" no 10 3 4 12
  cat <<'OSM'
  <relation id="1" version="1"><member type="way" ref="10" role="from"/><member type="way" ref="30" role="via"/><member type="way" ref="21" role="to"/><tag k="type" v="restriction"/><tag k="restriction" v="no_u_turn"/></relation>
</osm>
OSM
} >"$work/viaway.osm"
# 15 m/s east along the eastbound, 4 m/s north across Rue Mediane, then standing on B (its course
# none).
PYTHONPATH="$(dirname "$0")" python3 - "$work/stand.nmea" <<'PY'
import sys, destfiles as d
fixes = [(7.3920 + 0.000187 * i, 43.6998, 15.0, 90.0) for i in range(16)]
fixes += [(7.3950, 43.6998 + 0.0000360 * i, 4.0, 0.0) for i in range(1, 12)]
d.track_log(sys.argv[1], fixes + [(7.3950, 43.7002, 0.0, None)] * 270)
PY
fresh_unit
"$osmimport" "$work/viaway.osm" "$work/unit/b/korvex" >"$work/import.log"
cat >"$work/stand.keys" <<KEYS
$to_browse_map
33000 state $work/standing.txt
33500 destination 7.3890,43.7002
35500 state $work/planned.txt
$(echo "$route_summary" | awk '{ $1 += 16500; print }')
41000 state $work/summary.txt
KEYS
"$runner" --drive-a "$work/unit/a" --drive-b "$work/unit/b" --keys "$work/stand.keys" --gps "$work/stand.nmea" \
  --gps-line-ms 0 --run-ms 41500 >"$work/stand.log" 2>&1 || fail "the runner ended with $?"
has planned 'map.routeState 1'
has summary 'focus IDW_ROUTESUMMARY_WINDOW'
read -r low high <<<"$(metres summary)"
[[ $low != unread ]] || fail "summary distance $high"
echo "standing on the via way's far node: summary $low-$high m"
((low > 1500)) || fail "the route turns round through the banned via way ($low-$high m)"
echo "via way stand: ok"
