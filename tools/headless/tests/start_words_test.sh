#!/usr/bin/env bash
# A start's first words, on the demo unit as shipped, are the same whichever way the destination
# was chosen: typed as an address through the destination wizard, or picked on the browse map at
# the same place (the cursor put there by a touch, Navigate To in its location menu). For each standing car
# of the table both ways give one first turn text and the same route metres; a car that never
# moved is never told to turn round, one that drove in at 8 m/s is, where the road asks it.
# The cars: inside NORDMARK's PRIVATE DRIVE (a closed dead end off 6.00500 E 45.00250 N, never
# moved or driven in, its course then steady or wandering), and at 6.00150 E 45.00250 N with
# course 0, 90, 270 or none, or driven there east.
# Usage: start_words_test.sh KX_HEADLESS DEMO_UNIT. Skips (77) without the demo unit.
set -euo pipefail
runner=$1 demo=$2
here=$(cd "$(dirname "$0")" && pwd)
source "$here/monaco_keys.sh"
[[ -f "$demo/b/korvex/curmaps.ini" ]] || { echo "no demo unit in $demo (build demo_unit): skipped"; exit 77; }
work_folder keep

unit() {
  fresh_unit
}
# The start-up to the main menu (language, legal notice, the tutorial's box, its page left).
opening='6000 hold options
7000 hold enter
8000 hold enter
8500 hold 2
9000 hold enter
10000 hold menu'
t=0
press() { for k in "$@"; do echo "$t hold $k"; t=$((t + 300)); done; }
typed() { echo "$t type $1"; t=$((t + 150 * ${#1} + 500)); }
pick() { press enter; t=$((t + 700)); typed "$1"; press options; t=$((t + 500)); press enter; t=$((t + 1000)); }
# wizard_keys STREET NUMBER: Go To, Address or Place, NORDMARK, the town, street and number picked, Go.
wizard_keys() {
  echo "$opening"
  t=10600
  press enter
  t=$((t + 700))
  press enter
  t=$((t + 1000))
  press 2 2 enter
  t=$((t + 1000))
  pick ECOLE
  pick "$1"
  pick "$2"
  press enter
}
# map_keys AT LON,LAT: Map (browse), one zoom out, a touch held on the place (its location menu),
# Navigate To (the menu's first item) at AT ms.
map_keys() {
  printf '%s\n' "$opening" '10500 hold 2' '11000 hold enter' "$(($1 - 3000)) hold zoom-out" \
    "$(($1 - 1500)) touch-hold-at $2" "$1 hold enter"
}
run() { # name; keys on stdin, the state read 6 s after the destination was chosen
  cat >"$work/$1.keys"
  unit_run "$work/$1.log" --drive-a "$work/unit/a" --drive-b "$work/unit/b" --keys "$work/$1.keys" --gps "$work/$1.nmea" \
    --gps-line-ms 0 --run-ms 36500 || fail "$1: the runner ended with $?"
}
field() { sed -n "s/^$2 \\(.*\\)\$/\\1/p" "$work/$1.txt" | head -1; }
bar() { sed -n 's/^text IDI_NEXTSTREETLABEL "\(.*\)" shown$/\1/p' "$work/$1.txt"; }

# name|fixes before standing (python)|where it stands and its course (None: none; noise: wandering)|street|number|U-turn
gate=6.005617,45.003117
# 8 m/s up the drive from its gate: 5.88 units of 1/100000 degree a second each way.
drive_in='[(6.00500, 45.00250, 0.0, 45.0)] * 12 + [(6.00500 + 0.0000588 * k, 45.00250 + 0.0000588 * k, 8.0, 45.0) for k in range(1, 11)]'
cases="gate-still||$gate,45.0|N12|14|0
gate-still-noise||$gate,noise|N12|14|0
gate-drove|$drive_in|$gate,45.0|N12|14|1
gate-drove-noise|$drive_in|$gate,noise|N12|14|1
street-drove|[(6.00038 + 0.0001017 * i, 45.00250, 8.0, 90.0) for i in range(11)]|6.00150,45.00250,90.0|AVENUE DE GAULLE|4|1
street-north||6.00150,45.00250,0.0|AVENUE DE GAULLE|10|0
street-none||6.00150,45.00250,None|AVENUE DE GAULLE|10|0
street-east||6.00150,45.00250,90.0|AVENUE DE GAULLE|4|0
street-west||6.00150,45.00250,270.0|AVENUE DE GAULLE|10|0"
while IFS='|' read -r name before stand street number uturn; do
  IFS=, read -r lon lat course <<<"$stand"
  [[ $course == noise ]] && course='random.uniform(0, 360)'
  for way in wizard map; do
    PYTHONPATH="$here" python3 - "$work/$name-$way.nmea" <<PY
import random, sys, destfiles as d
random.seed(7)
d.track_log(sys.argv[1], (${before:-[]}) + [($lon, $lat, 0.0, $course) for _ in range(300)])
PY
  done
  wizard_keys "$street" "$number" >"$work/wizard.keys" # here, not in a pipe: $t goes on
  unit
  run "$name-wizard" < <(feeding; { cat "$work/wizard.keys"; echo "$((t + 6000)) state $work/$name-wizard.txt"; })
  fed
  at=$(field "$name-wizard" map.destination.at)
  [[ -n $at ]] || fail "$name: the wizard handed no destination: $(grep -a '^focus' "$work/$name-wizard.txt")"
  read -r x y <<<"$at"
  chosen=$((t - 300)) # when the wizard's Go was pressed
  unit # afresh: the wizard's run left its journey in route.dat, which the map screen would plan again
  run "$name-map" < <(feeding; { map_keys "$chosen" "$(printf '%d.%05d,%d.%05d' $((x / 100000)) $((x % 100000)) $((y / 100000)) $((y % 100000)))"
    echo "$((chosen + 6000)) state $work/$name-map.txt"; })
  fed
  for way in wizard map; do
    grep -aqx 'map.routeState 1' "$work/$name-$way.txt" || fail "$name ($way): no route: $(grep -a '^focus\|^map.routeState' "$work/$name-$way.txt" | tr '\n' ' ')"
    [[ $(grep -ac 'Route Calculation Stats' "$work/$name-$way.log") == 1 ]] || fail "$name ($way): not one route calculation"
  done
  read -r mx my <<<"$(field "$name-map" map.destination.at)"
  # A touch lands within two pixels of the place: 5 units of 1/100000 degree at that zoom.
  ((${mx:-0} - x <= 5 && x - ${mx:-0} <= 5 && ${my:-0} - y <= 5 && y - ${my:-0} <= 5)) ||
    fail "$name: the map's destination $mx $my is not the wizard's $x $y"
  w=$(bar "$name-wizard") m=$(bar "$name-map")
  [[ $w == "$m" ]] || fail "$name: the wizard's first words '$w', the map's '$m'"
  mw=$(field "$name-wizard" map.route.metres) mm=$(field "$name-map" map.route.metres)
  # The cursor's place lies up to 4 m from the wizard's, and the car's fix in the two runs a second apart.
  ((mw - mm <= 8 && mm - mw <= 8)) || fail "$name: the wizard's route is $mw m, the map's $mm m"
  if ((uturn)); then
    [[ $w == 'PERFORM A LEGAL U-TURN' ]] || fail "$name: a car that drove in is not told to turn round: $w"
  else
    [[ $w != *U-TURN* ]] || fail "$name: a car that never moved is told to turn round: $w"
    for way in wizard map; do
      said=$(sed -n 's/^speech [0-9]* 1 //p' "$work/$name-$way.txt" | tr '\n' ';')
      grep -qE '(^|[ ;])64([ ;]|$)' <<<"$said" && fail "$name ($way): a car that never moved hears a U-turn: $said"
    done
  fi
  echo "$name: '$w', $mw m (map $mm m)"
done <<<"$cases"
echo "start words: ok"
