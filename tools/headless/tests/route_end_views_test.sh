#!/usr/bin/env bash
# Every screen tells one story of a route's next turn and its end, wherever the route starts, stops
# or ends: exactly on a junction node, 2 m or 20 m along one of its roads, with and without Avoid
# Tolls. On a small card the importer makes from an extract written here, W -Rue de l'Ouest- A
# =Rue du Peage (toll)= B -Rue de l'Est- E and a free Rue du Detour A - D - F - B, a receiver stands
# where each route of the table begins; then the navigation map's top bar and information field
# (distance to go), the pop-up, the big turn, the five turns, the instruction list and the route
# summary are read. The next turn's text and distance are one in the top bar, the big turn, the
# five turns' first row and the list's first row; the summary's distance is the table's, and the
# list's last row, the information field and (on one-leg routes) the pop-up give the same figure.
# Usage: route_end_views_test.sh KX_HEADLESS OSMIMPORT DEMO_UNIT. Skips (77) without the demo unit.
set -euo pipefail
runner=$1 osmimport=$2 demo=$3
here=$(dirname "$0")
source "$here/monaco_keys.sh"
source "$here/junction_card.sh"
monaco_work "demo unit"

junction_osm "$work/card.osm" \
  '<tag k="toll" v="yes"/><tag k="name" v="Rue du Peage"/>' \
  '<tag k="name" v="Rue du Detour"/>'

# Places: the junctions A and B, 2 m and 20 m from them west (w), east (e) or north (n, the
# detour), and two receivers out on the end roads.
declare -A at=(
  [A]='7.4000 43.7000' [Aw2]='7.399975 43.7000' [Ae2]='7.400025 43.7000' [Ae20]='7.40025 43.7000'
  [An2]='7.4000 43.700018' [An20]='7.4000 43.70018'
  [B]='7.4100 43.7000' [Bw2]='7.409975 43.7000' [Bw20]='7.40975 43.7000' [Be2]='7.410025 43.7000'
  [Bn2]='7.4100 43.700018' [Bn20]='7.4100 43.70018'
  [W]='7.3970 43.7000' [E]='7.4140 43.7000'
)
# receiver, stop (- none), destination, Avoid Tolls, the summary's distance.
routes='
W  -  A    0 240 m
W  -  B    0 1.0 km
W  -  B    1 1.7 km
W  -  Be2  1 1.7 km
W  -  Bn20 0 1.0 km
E  -  A    0 1.1 km
E  -  A    1 1.8 km
E  -  Aw2  0 1.1 km
A  -  E    0 1.1 km
A  -  E    1 1.8 km
Aw2 - E    0 1.1 km
An2 - E    0 1.1 km
Ae20 - E   1 1.1 km
B  -  W    0 1.0 km
Be2 - W    0 1.0 km
Bn2 - W    1 1.7 km
B  -  A    0 800 m
A  -  B    1 1.4 km
W  A  E    0 1.3 km
W  B  E    1 2.0 km
E  Ae2 W   1 2.0 km'

# texts STATE...: shown[STATE NAME] is the text a shown control NAME holds in the state dump
# $work/STATE.txt (its first). Read by the shell, once a dump: a sed and a head per value were most
# of the script's time.
declare -A shown
texts() {
  local state line name
  shown=()
  for state in "$@"; do
    while IFS= read -r line || [[ -n $line ]]; do
      [[ $line == 'text '*' "'*'" shown' ]] || continue
      line=${line#text }
      name=${line%% *}
      [[ $line == "$name \""* && -z ${shown[$state $name]+x} ]] || continue
      line=${line#"$name \""}
      shown[$state $name]=${line%\" shown}
    done <"$work/$state.txt"
  done
}
same() { # WHAT VALUE...: every value is the first (none empty)
  local what=$1 first=$2
  shift
  for v in "$@"; do [[ -n $v && $v == "$first" ]] || fail "$case: $what differ: $(printf "'%s' " "$@")"; done
}

while read -r from stop to avoid km unit; do
  [[ -n $from ]] || continue
  case="$from${stop/-/}$to$avoid"
  rm -rf "$work/unit"
  cp -r "$demo" "$work/unit"
  import_card "$work/card.osm"
  printf '[Guide]\r\nLanguageSelection=0\r\n[Gps]\r\nLoggingEnabled=0\r\nLockLostWarning=0\r\n[User]\r\nTutorial=0\r\n[Display]\r\nNavTogglePos=1\r\n[Route]\r\nAvoidTolls=%s\r\n' \
    "$avoid" >"$work/unit/a/config.ini"
  read -r lon lat <<<"${at[$from]}"
  PYTHONPATH="$here" python3 -c "import destfiles, sys; destfiles.fix_log(sys.argv[1], $lon, $lat)" "$work/fix.nmea"
  if [[ $stop == - ]]; then
    # The legal notice, Map; the destination handed over as a destination screen does.
    plan="$(keys 6000 2 enter)
12000 destination $(tr ' ' , <<<"${at[$to]}")"
  else
    # The legal notice, Multistop Trip, Go.
    PYTHONPATH="$here" python3 - "$work/unit/a/tripPlan.dat" ${at[$stop]} ${at[$to]} <<'PY'
import sys, destfiles as d
a = sys.argv
stops = [d.trip_stop(d.destination(0, [n, 'TEST'], float(a[i]), float(a[i + 1]))) for n, i in (('STOP', 2), ('END', 4))]
open(a[1], 'wb').write(b''.join(stops) + d.trip_stop(d.cleared_destination()) * 12)
PY
    plan="$(keys 6000 2 2 enter enter)"
  fi
  # Navigation map, pop-up, big turn, five turns; the main menu's Current Route: Instruction List,
  # then from the menu it leads back to, Current Route: Summary.
  cat >"$work/keys" <<KEYS
5000 hold enter
$plan
18000 state $work/nav.txt
18500 hold enter
19000 state $work/popup.txt
19300 hold cancel
19600 hold options
20500 state $work/big.txt
20700 hold options
21500 state $work/five.txt
21700 hold options
$(keys 22000 menu 2 2 2 2 2 enter)
$(keys 25000 2 enter)
26000 state $work/list.txt
$(keys 26300 menu enter 2 2 enter)
28500 state $work/summary.txt
KEYS
  unit_run "$work/log" --drive-a "$work/unit/a" --drive-b "$work/unit/b" --keys "$work/keys" --gps "$work/fix.nmea" \
    --gps-line-ms 0 --run-ms 29000 || fail "$case: the runner ended with $?"
  has nav 'focus IDW_MAPNAVIGATION' 'map.routeState 1'
  has popup 'focus IDW_MAP_POPUP'
  has big 'focus IDW_MAPBIGTURN'
  has five 'focus IDW_MAP5TURNS'
  has list 'focus IDW_INSTLIST'
  has summary 'focus IDW_ROUTESUMMARY_WINDOW' "text IDI_ROUTESUMMARY_DISTANCE \"$km $unit\" shown"
  texts nav popup big five list
  # The next turn, on each screen that shows it.
  same "next turn texts" "${shown[nav IDI_NEXTSTREETLABEL]-}" "${shown[big IDI_MAPBIGTURN_LABEL_NEXTTURN]-}" \
    "${shown[five IDI_MAP5TURNS_BKGRD_TURN1_TEXT1]-}" "${shown[list IDI_INSTLIST_BKGRD_TURN1_TEXT1]-}"
  same "next turn distances" "${shown[nav IDI_MAPNAVIGATION_DistToTurn]-}" \
    "${shown[big IDI_MAPBIGTURN_TURNDIST]-} ${shown[big IDI_MAPBIGTURN_TURNDISTUNITS]-}" \
    "${shown[five IDI_MAP5TURNS_BKGRD_TURN1_DISTANCE1]-} ${shown[five IDI_MAP5TURNS_BKGRD_TURN1_UNITS1]-}" \
    "${shown[list IDI_INSTLIST_BKGRD_TURN1_DISTANCE1]-} ${shown[list IDI_INSTLIST_BKGRD_TURN1_UNITS1]-}"
  # The route's end: the list's last row (every route here fits its first page), the distance to go.
  rows=$(sed -nE 's/^text IDI_INSTLIST_BKGRD_THETITLE "Instruction \(1 - ([0-9]+) of [0-9]+\)" shown$/\1/p' "$work/list.txt")
  [[ ${shown[list IDI_INSTLIST_BKGRD_TURN${rows}_TEXT${rows}]-} == DESTINATION* ]] || fail "$case: the list ends with no arrival"
  ends=("$km $unit" "${shown[list IDI_INSTLIST_BKGRD_TURN${rows}_DISTANCE${rows}]-} ${shown[list IDI_INSTLIST_BKGRD_TURN${rows}_UNITS${rows}]-}"
    "${shown[nav IDI_MAPNAVIGATION_MAPICON_BOTTOMBAR_TOGGLEBIG]-} ${shown[nav IDI_MAPNAVIGATION_MAPICON_BOTTOMBAR_TOGGLESMALL]-}")
  # The pop-up gives the current leg's figures.
  dtg=${shown[popup IDI_MAP_POPUP_LABELDTG]-}
  [[ $stop != - ]] || ends+=("${dtg#DTG: }")
  same "distances to the end" "${ends[@]}"
  [[ $rows != 1 ]] || same "distances to the arrival" "$km $unit" "${shown[nav IDI_MAPNAVIGATION_DistToTurn]-}"
  echo "$case: ${shown[nav IDI_NEXTSTREETLABEL]-} ${shown[nav IDI_MAPNAVIGATION_DistToTurn]-}, $km $unit to the end"
done <<<"$routes"
echo "route end views: ok"
