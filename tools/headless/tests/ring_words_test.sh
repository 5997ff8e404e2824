#!/usr/bin/env bash
# Rings as a driver meets them on small cards the importer makes from the junction check's ring
# cards: a ring drawn clockwise (S, W, N, E: driven as drawn) and one tagged junction=circular
# (S, E, N, W). A receiver standing 190 m down the south avenue, the destination on the east
# avenue, a trip through the big turn screen:
# - clockwise: the top bar "THIRD EXIT: ROND-POINT HORAIRE" and "at the roundabout take the third
#   exit" (UK 55 49), not the fifth; the big turn's junction picture draws the route round the
#   left of the ring, the way its traffic goes, and none of it in the quarter between the
#   approach and the east exit;
# - circular: "FIRST EXIT: PLACE CIRCULAIRE", "... take the first exit" (55 47), and the route
#   drawn in that quarter only.
# Usage: ring_words_test.sh KX_HEADLESS OSMIMPORT DEMO_UNIT RING_CARDS. Skips (77) without the demo unit.
set -euo pipefail
runner=$1 osmimport=$2 demo=$3 cards=$4
here=$(cd "$(dirname "$0")" && pwd)
source "$here/monaco_keys.sh"
monaco_work "demo unit"

# ring CARD: the demo unit with the card, asking nothing at start-up, in UK English, a receiver
# standing on the south avenue, the destination on the east avenue handed over on the navigation
# map, the state there and in the big turn screen with its shot.
ring() {
  rm -rf "$work/unit"
  cp -r "$demo" "$work/unit"
  "$osmimport" "$cards/$1.osm" "$work/unit/b/korvex" >"$work/import.log"
  printf '[Guide]\r\nLanguageSelection=0\r\nVoiceScheme=UKFEM.DAT\r\n[Gps]\r\nLoggingEnabled=0\r\nLockLostWarning=0\r\n[User]\r\nTutorial=0\r\n' \
    >"$work/unit/a/config.ini"
  PYTHONPATH="$here" python3 -c "import destfiles, sys; destfiles.fix_log(sys.argv[1], 7.40000, 43.69775)" "$work/$1.nmea"
  cat >"$work/$1.keys" <<KEYS
5000 hold enter
$(keys 6000 2 enter)
12000 destination 7.40300,43.70000
18000 state $work/$1-nav.txt
18500 hold options
19500 state $work/$1-big.txt
19600 shot $work/$1-big.png
KEYS
  unit_run "$work/$1.log" --drive-a "$work/unit/a" --drive-b "$work/unit/b" --keys "$work/$1.keys" --gps "$work/$1.nmea" \
    --gps-line-ms 0 --run-ms 20000 || fail "$1: the runner ended with $?"
}
spoken() { sed -n 's/^speech [0-9]* 1 //p' "$work/$1.txt"; }
# route_sides SHOT: the route's pixels of the big turn's junction picture (its left box) left of
# the ring's centre and in the quarter between the approach and the east exit, as "LEFT QUARTER".
route_sides() {
  PYTHONPATH="$here" python3 - "$work/$1" <<'PY'
import sys, pngread
im = pngread.load(sys.argv[1])
box = [(x, y) for y in range(48, 162) for x in range(3, 146)]
centre = [p for p in box if pngread.pixel(im, *p) == (33, 170, 33)]  # the ring's green middle
cx = sum(x for x, _ in centre) / len(centre)
cy = sum(y for _, y in centre) / len(centre)
route = [p for p in box if pngread.pixel(im, *p) == (239, 170, 33)]
print(sum(1 for x, _ in route if x < cx - 12), sum(1 for x, y in route if x > cx + 6 and y > cy + 10))
PY
}

# told CARD TOP-BAR EXIT-PHRASE LEFT-SIDE: the top bar and "at the roundabout take the ... exit"
# (55, then the exit's phrase), the big turn screen up, and the route's pixels left of the ring
# (left or none) and none or some of them between the approach and the east exit.
told() {
  ring "$1"
  has "$1-nav" 'map.routeState 1' "text IDI_NEXTSTREETLABEL \"$2\" shown"
  spoken "$1-nav" | grep -qE "(^| )55 $3\$" || fail "$1: no 'at the roundabout' $3 in: $(spoken "$1-nav" | tr '\n' ';')"
  has "$1-big" 'focus IDW_MAPBIGTURN'
  read -r left quarter <<<"$(route_sides "$1-big.png")"
  if [[ $4 == left ]]; then
    [[ $left -gt 100 && $quarter == 0 ]] || fail "$1: the route not drawn round the left ($left pixels there, $quarter right)"
  else
    [[ $left == 0 && $quarter -gt 100 ]] || fail "$1: the route not drawn to the right ($left pixels left, $quarter there)"
  fi
}

told ringdrawnclockwise "THIRD EXIT: ROND-POINT HORAIRE" 49 left
told ringcircular "FIRST EXIT: PLACE CIRCULAIRE" 47 right
echo "ring words: ok"
