#!/usr/bin/env bash
# Places on a roundabout's ring node and on a ferry's landing, as a driver meets them on a small
# card the importer makes from an extract written here (ring_card.sh): a one-way ring N-W-S-E with
# four avenues, and a ferry from a landing. The top bar and the voice:
# - a receiver 190 m out on the east avenue, the destination on the ring node S: "THIRD EXIT"
#   (N, W, S), said "at the roundabout take the third exit", not the first;
# - the same receiver, a trip stopping on S and going on to the west avenue, simulated: the stop's
#   arrival said once, and after it the exit counted from S, S's own avenue the first: "FOURTH EXIT";
# - a receiver standing on the ferry's landing, the destination across it: "ENTER FERRY" at once.
# Usage: ring_places_test.sh KX_HEADLESS OSMIMPORT DEMO_UNIT. Skips (77) without the demo unit.
set -euo pipefail
runner=$1 osmimport=$2 demo=$3
here=$(dirname "$0")
source "$here/monaco_keys.sh"
source "$here/ring_card.sh"
monaco_work "demo unit"
ring_osm "$work/ring.osm"

# unit NAME LON LAT: a copy of the demo unit with the ring card, asking nothing at start-up, and a
# receiver standing at LON LAT ($work/NAME.nmea).
unit() {
  rm -rf "$work/unit"
  cp -r "$demo" "$work/unit"
  import_card "$work/ring.osm"
  printf '[Guide]\r\nLanguageSelection=0\r\n[Gps]\r\nLoggingEnabled=0\r\nLockLostWarning=0\r\n[User]\r\nTutorial=0\r\n' \
    >"$work/unit/a/config.ini"
  PYTHONPATH="$here" python3 -c "import destfiles, sys; destfiles.fix_log(sys.argv[1], $2, $3)" "$work/$1.nmea"
}
# play NAME MS: the runner on the unit with $work/NAME.keys and the receiver.
play() {
  unit_run "$work/$1.log" --drive-a "$work/unit/a" --drive-b "$work/unit/b" --keys "$work/$1.keys" --gps "$work/$1.nmea" \
    --gps-line-ms 0 --run-ms "$2" || fail "$1: the runner ended with $?"
}
# planned NAME LON LAT TO: a receiver standing at LON LAT, the destination TO (LON,LAT) handed over
# on the navigation map, and the state 6 s on in $work/NAME.txt.
planned() {
  unit "$1" "$2" "$3"
  cat >"$work/$1.keys" <<KEYS
5000 hold enter
$(keys 6000 2 enter)
12000 destination $4
18000 state $work/$1.txt
KEYS
  play "$1" 18500
}
# spoken STATE: the phrase numbers of each utterance played so far, one line each.
spoken() { sed -n 's/^speech [0-9]* 1 //p' "$work/$1.txt"; }
bar() { sed -n 's/^text IDI_NEXTSTREETLABEL "\(.*\)" shown$/\1/p' "$work/$1.txt"; }

# ---- The destination on S, from the east avenue.
planned dest 7.40300 43.70000 7.40000,43.69955
has dest 'map.routeState 1' 'text IDI_NEXTSTREETLABEL "THIRD EXIT: ROND-POINT" shown'
# In 150 m at the roundabout (55) take the third exit (49).
spoken dest | grep -qE '(^| )55 49$' || fail "dest: no 'at the roundabout take the third exit' in: $(spoken dest | tr '\n' ';')"

# ---- The trip: a stop on S, then on to the west avenue, simulated.
unit trip 7.40300 43.70000
PYTHONPATH="$here" python3 - "$work/unit/a/tripPlan.dat" <<'PY'
import sys, destfiles as d
stops = [d.trip_stop(d.destination(0, [n, 'TEST'], lon, lat)) for n, lon, lat in
         (('STOP', 7.40000, 43.69955), ('END', 7.39700, 43.70000))]
open(sys.argv[1], 'wb').write(b''.join(stops) + d.trip_stop(d.cleared_destination()) * 12)
PY
{ echo "5000 hold enter"; keys 6000 2 2 enter enter; echo "12000 hold simulation"
  for ((t = 12500; t <= 60000; t += 500)); do echo "$t state $work/trip-$t.txt"; done; } >"$work/trip.keys"
play trip 60500
for ((t = 12500; t <= 60000; t += 500)); do printf '%s|%s\n' "$(bar "trip-$t")" \
  "$(sed -n 's/^text IDI_MAPNAVIGATION_MAPICON_BOTTOMBAR_STREETLABEL "\(.*\)" shown$/\1/p' "$work/trip-$t.txt")"; done |
  uniq >"$work/trip.tl"
grep -q '^THIRD EXIT: ROND-POINT|' "$work/trip.tl" || fail "trip: no third exit to the stop: $(tr '\n' ';' <"$work/trip.tl")"
grep -q '^FOURTH EXIT: ROND-POINT|STOP REACHED$' "$work/trip.tl" ||
  fail "trip: no fourth exit from the stop: $(tr '\n' ';' <"$work/trip.tl")"
grep -qx 'map.routeState 0' "$work/trip-60000.txt" || fail "trip: the trip did not end"
# The stop's arrival (78 63, "your waypoint is near, you will arrive") as the car comes to it: once.
said=$(spoken trip-60000)
[[ $(grep -cE '^78 63( 60)?$' <<<"$said") == 1 ]] || fail "trip: the stop's arrival not said once: $(tr '\n' ';' <<<"$said")"
grep -qE '(^| )49$' <<<"$said" && grep -qE '(^| )50$' <<<"$said" ||
  fail "trip: not the third exit, then the fourth: $(tr '\n' ';' <<<"$said")"

# ---- Standing on the ferry's landing, the destination across it.
planned ferry 7.39000 43.71000 7.40000,43.71000
has ferry 'map.routeState 1' 'text IDI_NEXTSTREETLABEL "ENTER FERRY: BAC DU LAC" shown'
spoken ferry | grep -qE '(^| )68$' || fail "ferry: no 'take the ferry' in: $(spoken ferry | tr '\n' ';')"
echo "ring places: ok"
