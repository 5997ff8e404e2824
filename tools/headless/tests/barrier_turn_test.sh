#!/usr/bin/env bash
# A place behind a bollard that stands where two open roads meet, reached by a turn just before
# the bollard, as a driver hears it: the car drives north on the Rue Sud, turns right at the
# junction onto the Rue de l'Est and stops 64 m on at the bollard; the place lies up the Impasse
# behind it. The turn is said together with the arrival after it, and that phrase says the rest is
# on foot (80 in English, 100 in German); the route never runs on past the bollard. Then the same
# with five open roads at the bollard (three more from it to the roads round): the same words, and
# a car on one of them bound for another is sent round, never across the bollard.
# Usage: barrier_turn_test.sh KX_HEADLESS OSMIMPORT ROUTE NMEAGEN DEMO_UNIT. Skips (77) without
# the demo unit's voices.
set -euo pipefail
runner=$1 osmimport=$2 route=$3 nmeagen=$4 demo=$5
here=$(cd "$(dirname "$0")" && pwd)
source "$here/monaco_keys.sh"
monaco_work "demo unit" keep
[[ -f "$demo/a/korvex/sound/DEUFEM.DAT" ]] || { echo "no voices on the demo unit (espeak-ng): skipped"; exit 77; }

# card [five]: the card, with five open roads at the bollard when asked.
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
OSM
  [[ ${1:-} == five ]] && cat <<'OSM'
  <node id="8" version="1" lat="43.6985" lon="7.4030"/>
  <node id="9" version="1" lat="43.6985" lon="7.3990"/>
  <node id="10" version="1" lat="43.7012" lon="7.4030"/>
  <way id="16" version="1"><nd ref="3"/><nd ref="8"/><nd ref="7"/><tag k="highway" v="residential"/><tag k="name" v="Rue Oblique"/></way>
  <way id="17" version="1"><nd ref="3"/><nd ref="9"/><nd ref="1"/><tag k="highway" v="residential"/><tag k="name" v="Rue du Coin"/></way>
  <way id="18" version="1"><nd ref="3"/><nd ref="10"/><nd ref="4"/><tag k="highway" v="residential"/><tag k="name" v="Rue Haute"/></way>
OSM
  echo '</osm>'
}
for roads in two:UKFEM:80,DEUFEM:100 five:UKFEM:80; do
kind=${roads%%:*} voices=${roads#*:}
fresh_unit
card "$kind" >"$work/card.osm"
"$osmimport" "$work/card.osm" "$work/unit/b/korvex" >"$work/import.log" || fail "the import: $(tail -3 "$work/import.log")"
card_root=$work/unit/b
"$route" "$card_root" 43.6965 7.4000 43.7015 7.4008 --path "$work/drive.path" >"$work/route.txt" ||
  fail "$kind: no route: $(head -5 "$work/route.txt")"
grep -q "BASSE" "$work/route.txt" && fail "$kind: the route goes round to the far side of the bollard"
if [[ $kind == five ]]; then
  # From the Rue Oblique to the Rue Haute, both at the bollard: round by the Rue Basse, at the cost
  # of the exact search, never the turn across.
  "$route" "$card_root" 43.6990 7.4025 43.7005 7.4060 --oracle >"$work/across.txt" || fail "five: no route across"
  grep -q "BASSE" "$work/across.txt" || fail "five: the route across passes the bollard: $(cat "$work/across.txt")"
  grep -q "exact optimum under the engine's costs: [0-9]*, ratio 1.0000" "$work/across.txt" ||
    fail "five: the route across is not the exact optimum"
  # From the Rue Oblique to the place behind: brought to the bollard along it, the rest on foot.
  "$route" "$card_root" 43.6990 7.4025 43.7015 7.4008 --guide >"$work/behind.txt" || fail "five: no route behind"
  grep -q "Destination on foot: RUE OBLIQUE" "$work/behind.txt" || fail "five: not told on foot: $(cat "$work/behind.txt")"
fi
"$nmeagen" "$work/drive.path" "$work/drive.nmea" "$work/drive.truth" --mps 8 --sigma 0 --stop 0,16 >/dev/null

for voice in ${voices//,/ }; do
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
    --gps-line-ms 0 --step-ms 20 --run-ms 80500 || fail "$kind, $name: the runner ended with $?"
  grep -aqx 'map.routeState 1' "$work/$name-14000.txt" || fail "$kind, $name: no route planned"
  # Each utterance once, in the order said.
  said=$(cat "$work"/$name-*.txt | grep -a '^speech' | sort -u -k2,2n)
  echo "$kind, $name:"
  echo "$said"
  # The turn with the arrival after it ("turn right, then you will arrive"): one utterance of two
  # phrases or more before the one that says the rest is on foot.
  echo "$said" | grep -aqE "^speech [0-9]+ 1( [0-9]+){2,} $phrase\$" ||
    fail "$kind, $name: the turn said with the arrival does not say the rest is on foot"
done
done
echo "barrier turn: ok"
