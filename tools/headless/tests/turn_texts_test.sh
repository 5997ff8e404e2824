#!/usr/bin/env bash
# The turn texts a driver reads on the demo unit's Monaco card. A two-stop trip simulated from the
# Boulevard Charles III: through two roundabouts (the second's ring and the first metres of its
# exit are unnamed, the exit leads into the Tunnel Rainier III), to a stop on the Moyenne Corniche,
# then right onto the Route de la Turbie by its short one-way link. Each roundabout names its exit
# road, the right turn is told once with the road's full name, and once "STOP REACHED" shows the top
# bar no longer reads the stop's arrival. Beside it: the road signed "Bretelle Vistaero" reads as
# two words in the status bar, and straight on reads "TOUT DROIT" in French and "DIRITTO" in Italian.
# Usage: turn_texts_test.sh KX_HEADLESS DEMO_UNIT. Skips (77) without the card.
set -euo pipefail
runner=$1 demo=$2
source "$(dirname "$0")/settings_common.sh"
monaco_work "Monaco card"
here=$(cd "$(dirname "$0")" && pwd)
bar=IDI_NEXTSTREETLABEL status=IDI_MAPNAVIGATION_MAPICON_BOTTOMBAR_STREETLABEL

# ---- The trip: the favourite's Go from the main menu, then the simulation.
fresh
PYTHONPATH="$here" python3 - "$work/unit/a" "$work/start.nmea" <<'PY'
import sys, destfiles as d
trip = d.favourite('TURBIE TRIP', [(0, 7.40445, 43.72450), (0, 7.39724, 43.72699)])
open(sys.argv[1] + '/FavVer4.dat', 'wb').write(d.favourite('<EMPTY>', []) + trip + d.favourite('', []) * 6)
d.fix_log(sys.argv[2], 7.4180, 43.7320)
PY
{ printf '9500 hold enter\n10200 hold 2\n10800 hold enter\n11800 hold enter\n13500 hold enter\n19000 hold simulation\n'
  for ((ms = 20000; ms <= 400000; ms += 500)); do echo "$ms state DIR/trip-$ms.txt"; done; } |
  run trip 400500 --gps "$work/start.nmea" --gps-line-ms 0
# One line per dump: time|top bar|status bar|leg.
dumps=()
for ((ms = 20000; ms <= 400000; ms += 500)); do [[ ! -f $work/trip-$ms.txt ]] || dumps+=("$work/trip-$ms.txt"); done
dump_rows '|' "# text:$bar text:$status map.leg" "${dumps[@]}" >"$work/trip.tl"
seen() { grep -aq -- "$1" "$work/trip.tl" || fail "no '$1' on the way: $(cut -d'|' -f2 "$work/trip.tl" | uniq | tr '\n' ';')"; }
seen '|FIRST EXIT: ROND-POINT CANTON|'
seen '|THIRD EXIT: TUNNEL RAINIER III|'
seen '|RIGHT: M37/ROUTE DE LA TURBIE|'
seen '|DESTINATION: M37/ROUTE DE LA TURBIE|'
seen '|STOP REACHED|'
# A roundabout whose exit road has a name never goes without it.
! grep -aE '\|[A-Z]+ EXIT\|' "$work/trip.tl" || fail "a roundabout's exit without its road"
# One manoeuvre, one text: not the link's number first and the road's full name after it.
! grep -a '|RIGHT: M37|' "$work/trip.tl" || fail "the right turn onto the Route de la Turbie was told twice"
# Once the stop is said to be reached, the top bar shows what comes after it.
! grep -a '|DESTINATION: M6007/ROUTE DE LA MOYENNE CORNICHE|STOP REACHED|' "$work/trip.tl" ||
  fail "the reached stop's arrival stayed beside STOP REACHED"
grep -a '|STOP REACHED|' "$work/trip.tl" | grep -aq '|RIGHT: M37/ROUTE DE LA TURBIE|' ||
  fail "the next turn did not show with STOP REACHED: $(grep -a 'STOP REACHED' "$work/trip.tl" | head -3)"
grep -aqx 'map.routeState 0' "$work/trip-400000.txt" || fail "the trip did not end at its last stop"

# ---- Standing on the way signed "Bretelle Vistaero": its words as written.
fresh
standing 43.75252 7.42985 "$work/vistaero.nmea"
run vistaero 16000 --gps "$work/vistaero.nmea" --gps-line-ms 0 <<KEYS
6000 hold 2
6500 hold enter
15000 state DIR/vistaero.txt
KEYS
grep -aq '^text [A-Z0-9_]*STREETLABEL "BRETELLE VISTAERO" shown' "$work/vistaero.txt" ||
  fail "no \"BRETELLE VISTAERO\" on the status bar: $(grep -a 'STREETLABEL' "$work/vistaero.txt")"

# ---- Straight on in French and Italian, on the way from the Avenue de l'Hermitage down to the
# Boulevard Louis II (the top bar's "STRAIGHT: AVENUE JOHN F. KENNEDY" in English).
PYTHONPATH="$here" python3 -c "import destfiles, sys; destfiles.fix_log(sys.argv[1], 7.42460, 43.73840)" "$work/hermitage.nmea"
for lang in 'FRAFEM.DAT|TOUT DROIT: AVENUE JOHN F. KENNEDY' 'ITAFEM.DAT|DIRITTO: AVENUE JOHN F. KENNEDY'; do
  voice=${lang%%|*} text=${lang#*|}
  fresh
  printf '[Guide]\r\nVoiceScheme=%s\r\n' "$voice" >>"$work/unit/a/config.ini"
  { printf '6000 hold 2\n6500 hold enter\n12000 destination 7.4310,43.7380\n15000 hold simulation\n'
    for ((ms = 20000; ms <= 50000; ms += 1000)); do echo "$ms state DIR/$voice-$ms.txt"; done; } |
    run "$voice" 50500 --gps "$work/hermitage.nmea" --gps-line-ms 0
  grep -alxF "text $bar \"$text\" shown" "$work/$voice"-*.txt >/dev/null ||
    fail "$voice: no '$text' on the way: $(cat "$work/$voice"-*.txt | sed -n "s/^text $bar //p" | sort -u | tr '\n' ';')"
done
echo "turn texts: all checks passed"
