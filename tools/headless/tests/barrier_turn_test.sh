#!/usr/bin/env bash
# A place behind a bollard that stands where two open roads meet, reached by a turn just before
# the bollard, as a driver hears it: the car drives north on the Rue Sud, turns right at the
# junction onto the Rue de l'Est and stops 64 m on at the bollard; the place lies up the Impasse
# behind it. The turn is said together with the arrival after it, and that phrase says the rest is
# on foot (80 in English, 100 in German); the route never runs on past the bollard.
# Usage: barrier_turn_test.sh KX_HEADLESS OSMIMPORT ROUTE NMEAGEN DEMO_UNIT. Skips (77) without
# the demo unit's voices.
set -euo pipefail
runner=$1 osmimport=$2 route=$3 nmeagen=$4 demo=$5
here=$(cd "$(dirname "$0")" && pwd)
source "$here/monaco_keys.sh"
monaco_work "demo unit" keep
[[ -f "$demo/a/korvex/sound/DEUFEM.DAT" ]] || { echo "no voices on the demo unit (espeak-ng): skipped"; exit 77; }

card() {
  cat <<'OSM'
<?xml version="1.0" encoding="UTF-8"?>
<osm version="0.6" generator="barrier_turn">
  <bounds minlat="43.6950" minlon="7.3900" maxlat="43.7100" maxlon="7.4250"/>
  <node id="1" version="1" lat="43.6960" lon="7.4000"/>
  <node id="2" version="1" lat="43.7000" lon="7.4000"/>
  <node id="3" version="1" lat="43.7000" lon="7.4008"><tag k="barrier" v="bollard"/></node>
  <node id="4" version="1" lat="43.7000" lon="7.4100"/>
  <node id="5" version="1" lat="43.7020" lon="7.4008"/>
  <node id="6" version="1" lat="43.7000" lon="7.3950"/>
  <node id="7" version="1" lat="43.6960" lon="7.4100"/>
  <way id="11" version="1"><nd ref="1"/><nd ref="2"/><tag k="highway" v="residential"/><tag k="name" v="Rue Sud"/></way>
  <way id="12" version="1"><nd ref="2"/><nd ref="3"/><nd ref="4"/><tag k="highway" v="residential"/><tag k="name" v="Rue de l'Est"/></way>
  <way id="13" version="1"><nd ref="3"/><nd ref="5"/><tag k="highway" v="residential"/><tag k="name" v="Impasse"/></way>
  <way id="14" version="1"><nd ref="6"/><nd ref="2"/><tag k="highway" v="residential"/><tag k="name" v="Rue Ouest"/></way>
  <way id="15" version="1"><nd ref="4"/><nd ref="7"/><nd ref="1"/><tag k="highway" v="residential"/><tag k="name" v="Rue Basse"/></way>
</osm>
OSM
}
fresh_unit
card >"$work/card.osm"
"$osmimport" "$work/card.osm" "$work/unit/b/korvex" >"$work/import.log" || fail "the import: $(tail -3 "$work/import.log")"
card_root=$work/unit/b
"$route" "$card_root" 43.6965 7.4000 43.7015 7.4008 --path "$work/drive.path" >"$work/route.txt" ||
  fail "no route: $(head -5 "$work/route.txt")"
grep -q "Rue Basse" "$work/route.txt" && fail "the route goes round to the far side of the bollard"
"$nmeagen" "$work/drive.path" "$work/drive.nmea" "$work/drive.truth" --mps 8 --sigma 0 --stop 0,16 >/dev/null

for voice in UKFEM:80 DEUFEM:100; do
  name=${voice%%:*} phrase=${voice#*:}
  rm -rf "$work/unit/a"
  cp -r "$demo/a" "$work/unit/a"
  printf '[Guide]\r\nLanguageSelection=0\r\nVoiceScheme=%s.DAT\r\n[Gps]\r\nLoggingEnabled=0\r\nLockLostWarning=0\r\n[User]\r\nTutorial=0\r\nDriverWarning=0\r\n' \
    "$name" >"$work/unit/a/config.ini"
  cat >"$work/$name.keys" <<KEYS
5000 hold enter
$(keys 6000 2 enter)
12000 destination 7.4008,43.7015
$(for ((t = 14000; t < 80000; t += 1000)); do echo "$t state $work/$name-$t.txt"; done)
KEYS
  unit_run "$work/$name.log" --drive-a "$work/unit/a" --drive-b "$work/unit/b" --keys "$work/$name.keys" --gps "$work/drive.nmea" \
    --gps-line-ms 0 --step-ms 20 --run-ms 80500 || fail "$name: the runner ended with $?"
  grep -aqx 'map.routeState 1' "$work/$name-14000.txt" || fail "$name: no route planned"
  # Each utterance once, in the order said.
  said=$(cat "$work"/$name-*.txt | grep -a '^speech' | sort -u -k2,2n)
  echo "$name:"
  echo "$said"
  # The turn with the arrival after it ("turn right, then you will arrive"): one utterance of two
  # phrases or more before the one that says the rest is on foot.
  echo "$said" | grep -aqE "^speech [0-9]+ 1( [0-9]+){2,} $phrase\$" ||
    fail "$name: the turn said with the arrival does not say the rest is on foot"
done
echo "barrier turn: ok"
