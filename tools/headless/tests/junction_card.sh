# The small card of the junction scripts (sourced): junction_osm FILE MIDDLE DETOUR [HALFWAY]
# writes an extract for osmimport of W -Rue de l'Ouest- A =middle road= B -Rue de l'Est- E along
# 43.7000 N (A at 7.4000 E, B at 7.4100 E, 800 m apart) and a way round A - D - F - B 333 m north,
# MIDDLE and DETOUR being each road's tags beyond "highway"; with HALFWAY, the middle road runs
# through a node M at 7.4050 E carrying those tags.
junction_osm() {
  local halfway=
  [[ -z ${4:-} ]] || halfway='<nd ref="7"/>'
  cat >"$1" <<OSM
<?xml version="1.0" encoding="UTF-8"?>
<osm version="0.6" generator="junction_card">
  <bounds minlat="43.6950" minlon="7.3900" maxlat="43.7100" maxlon="7.4250"/>
  <node id="1" version="1" lat="43.7000" lon="7.3950"/>
  <node id="2" version="1" lat="43.7000" lon="7.4000"/>
  <node id="3" version="1" lat="43.7000" lon="7.4100"/>
  <node id="4" version="1" lat="43.7000" lon="7.4150"/>
  <node id="5" version="1" lat="43.7030" lon="7.4000"/>
  <node id="6" version="1" lat="43.7030" lon="7.4100"/>
  <node id="7" version="1" lat="43.7000" lon="7.4050">${4:-}</node>
  <way id="11" version="1"><nd ref="1"/><nd ref="2"/><tag k="highway" v="residential"/><tag k="name" v="Rue de l'Ouest"/></way>
  <way id="12" version="1"><nd ref="2"/>$halfway<nd ref="3"/><tag k="highway" v="residential"/>$2</way>
  <way id="13" version="1"><nd ref="3"/><nd ref="4"/><tag k="highway" v="residential"/><tag k="name" v="Rue de l'Est"/></way>
  <way id="14" version="1"><nd ref="2"/><nd ref="5"/><nd ref="6"/><nd ref="3"/><tag k="highway" v="residential"/>$3</way>
</osm>
OSM
}

# junction_route NAME DESTINATION DISTANCE [RECEIVER]: a receiver standing on the Rue de l'Ouest
# 160 m west of A (or at RECEIVER, "lon,lat"), routed to DESTINATION ("lon,lat") on the card
# imported into $work/unit; the map screen routing (the top bar's text in $bar) and the route
# summary giving DISTANCE. Needs monaco_keys.sh.
junction_route() {
  local name=$1 dest=$2 distance=$3 receiver=${4:-7.3980,43.7000}
  PYTHONPATH="$here" python3 -c "import destfiles, sys; destfiles.fix_log(sys.argv[1], *map(float, sys.argv[2].split(',')))" \
    "$work/$name.nmea" "$receiver"
  cat >"$work/$name.keys" <<KEYS
5000 hold enter
$(keys 6000 2 enter)
12000 destination $dest
16000 state $work/$name-map.txt
$route_summary
24500 state $work/$name-summary.txt
KEYS
  unit_run "$work/$name.log" --drive-a "$work/unit/a" --drive-b "$work/unit/b" --keys "$work/$name.keys" --gps "$work/$name.nmea" \
    --gps-line-ms 0 --run-ms 25000 || fail "$name: the runner ended with $?"
  has "$name-map" 'map.routeState 1'
  has "$name-summary" 'focus IDW_ROUTESUMMARY_WINDOW' "text IDI_ROUTESUMMARY_DISTANCE \"$distance\" shown"
  bar=$(sed -n 's/^text IDI_NEXTSTREETLABEL "\(.*\)" shown$/\1/p' "$work/$name-map.txt")
}
