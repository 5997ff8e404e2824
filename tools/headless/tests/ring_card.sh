# The small card of the ring scripts (sourced): ring_osm FILE writes an extract for osmimport of a
# one-way ring N-W-S-E of 50 m radius about 7.4000 E 43.7000 N (N 43.70045, W 7.39938, S 43.69955,
# E 7.40062), "Rond-Point", with an avenue out of each node (Avenue du Nord, de l'Ouest, du Sud,
# de l'Est), and 1 km north a quay road (Rue du Port) to a landing at 7.3900 E 43.7100 N, a ferry
# (Bac du Lac) 480 m east to an island road (Rue de l'Ile) and a pier north of the landing.
ring_osm() {
  cat >"$1" <<OSM
<?xml version="1.0" encoding="UTF-8"?>
<osm version="0.6" generator="ring_card">
  <bounds minlat="43.6900" minlon="7.3800" maxlat="43.7150" maxlon="7.4150"/>
  <node id="1" version="1" lat="43.70045" lon="7.40000"/>
  <node id="2" version="1" lat="43.70000" lon="7.39938"/>
  <node id="3" version="1" lat="43.69955" lon="7.40000"/>
  <node id="4" version="1" lat="43.70000" lon="7.40062"/>
  <node id="5" version="1" lat="43.70300" lon="7.40000"/>
  <node id="6" version="1" lat="43.70000" lon="7.39600"/>
  <node id="7" version="1" lat="43.69700" lon="7.40000"/>
  <node id="8" version="1" lat="43.70000" lon="7.40500"/>
  <node id="9" version="1" lat="43.71000" lon="7.38500"/>
  <node id="10" version="1" lat="43.71000" lon="7.39000"/>
  <node id="11" version="1" lat="43.71000" lon="7.39600"/>
  <node id="12" version="1" lat="43.71000" lon="7.40100"/>
  <node id="13" version="1" lat="43.71200" lon="7.39000"/>
  <way id="11" version="1"><nd ref="1"/><nd ref="2"/><tag k="highway" v="primary"/><tag k="junction" v="roundabout"/><tag k="name" v="Rond-Point"/></way>
  <way id="12" version="1"><nd ref="2"/><nd ref="3"/><tag k="highway" v="primary"/><tag k="junction" v="roundabout"/><tag k="name" v="Rond-Point"/></way>
  <way id="13" version="1"><nd ref="3"/><nd ref="4"/><tag k="highway" v="primary"/><tag k="junction" v="roundabout"/><tag k="name" v="Rond-Point"/></way>
  <way id="14" version="1"><nd ref="4"/><nd ref="1"/><tag k="highway" v="primary"/><tag k="junction" v="roundabout"/><tag k="name" v="Rond-Point"/></way>
  <way id="21" version="1"><nd ref="1"/><nd ref="5"/><tag k="highway" v="residential"/><tag k="name" v="Avenue du Nord"/></way>
  <way id="22" version="1"><nd ref="2"/><nd ref="6"/><tag k="highway" v="residential"/><tag k="name" v="Avenue de l'Ouest"/></way>
  <way id="23" version="1"><nd ref="3"/><nd ref="7"/><tag k="highway" v="residential"/><tag k="name" v="Avenue du Sud"/></way>
  <way id="24" version="1"><nd ref="4"/><nd ref="8"/><tag k="highway" v="residential"/><tag k="name" v="Avenue de l'Est"/></way>
  <way id="31" version="1"><nd ref="9"/><nd ref="10"/><tag k="highway" v="residential"/><tag k="name" v="Rue du Port"/></way>
  <way id="32" version="1"><nd ref="10"/><nd ref="11"/><tag k="route" v="ferry"/><tag k="name" v="Bac du Lac"/></way>
  <way id="33" version="1"><nd ref="11"/><nd ref="12"/><tag k="highway" v="residential"/><tag k="name" v="Rue de l'Ile"/></way>
  <way id="34" version="1"><nd ref="10"/><nd ref="13"/><tag k="highway" v="residential"/><tag k="name" v="Rue du Quai"/></way>
</osm>
OSM
}
