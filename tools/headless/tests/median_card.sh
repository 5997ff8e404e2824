# The small card of the via-way scripts (sourced): median_osm FILE MEDIAN RELATION writes an
# extract for osmimport of a dual carriageway (eastbound 10, 11 along 43.6998 N, westbound 20, 21
# along 43.7002 N, A and B at 7.3950 E) crossed by Rue Mediane A - C - B (C, node 13, halfway),
# Rue Sud (31) and Rue Nord (32) beyond, inside a ring of streets, with RELATION (XML) as the
# restriction. MEDIAN: "lane" (one way 30 through C, a lane 33 west out of C), "split" (30 A-C and
# 34 C-B), "whole" (one way 30 through C) or "spur" (the ring alone with a dead end 47 north of
# node 8).
median_way() { # id highway name oneway node...
  local id=$1 highway=$2 name=$3 oneway=$4
  shift 4
  printf '  <way id="%s" version="1">' "$id"
  for n in "$@"; do printf '<nd ref="%s"/>' "$n"; done
  printf '<tag k="highway" v="%s"/><tag k="name" v="%s"/>' "$highway" "$name"
  [[ $oneway == yes ]] && printf '<tag k="oneway" v="yes"/>'
  printf '</way>\n'
}
median_osm() {
  {
    cat <<'OSM'
<?xml version="1.0" encoding="UTF-8"?>
<osm version="0.6" generator="median_card">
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
    if [[ $2 == spur ]]; then
      # The ring of streets alone, no node halfway along its south side, and a dead end north out
      # of node 8 (Impasse Nord, 89 m): turned away there, a car comes back round the ring.
      printf '  <node id="15" version="1" lat="43.7028" lon="7.395"/>\n'
      median_way 41 residential "Chemin Bas" no 9 10
      median_way 43 residential "Chemin Haut" no 11 8 12
      median_way 45 residential "Rue Ouest" no 9 11
      median_way 46 residential "Rue Est" no 10 12
      median_way 47 residential "Impasse Nord" no 8 15
      printf '  %s\n</osm>\n' "$3"
      return
    fi
    median_way 10 primary "Boulevard du Large" yes 1 2
    median_way 11 primary "Boulevard du Large" yes 2 3
    median_way 20 primary "Boulevard du Large" yes 4 5
    median_way 21 primary "Boulevard du Large" yes 5 6
    if [[ $2 == split ]]; then
      median_way 30 residential "Rue Mediane" no 2 13
      median_way 34 residential "Rue Mediane" no 13 5
    else
      median_way 30 residential "Rue Mediane" no 2 13 5
    fi
    [[ $2 == lane ]] && median_way 33 residential "Impasse Mediane" no 13 14
    median_way 31 residential "Rue Sud" no 7 2
    median_way 32 residential "Rue Nord" no 5 8
    median_way 41 residential "Chemin Bas" no 9 7 10
    median_way 43 residential "Chemin Haut" no 11 8 12
    median_way 45 residential "Rue Ouest" no 9 1 6 11
    median_way 46 residential "Rue Est" no 10 3 4 12
    printf '  %s\n</osm>\n' "$3"
  } >"$1"
}
