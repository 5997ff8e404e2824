#!/usr/bin/env bash
# A place on the Allées des Boulingrins, closed to cars on the Monaco card, as a driver sees and
# hears it: the route is planned to where a car may go and the status bar says at once that the
# last part is on foot; the instruction list's last row is the arrival on foot; a car standing
# where the route ends hears the arrival with the phrase that the rest is on foot, in English and
# in German. A place on an open street nearby gets none of those words.
# Usage: on_foot_test.sh KX_HEADLESS DEMO_UNIT. Skips (77) without the Monaco card.
set -euo pipefail
runner=$1 demo=$2
here=$(dirname "$0")
source "$here/settings_common.sh"
source "$here/monaco_keys.sh"
monaco_work "Monaco card"
[[ -f "$demo/a/korvex/sound/DEUFEM.DAT" ]] || { echo "no voices on the demo unit (espeak-ng): skipped"; exit 77; }

# The last row of the instruction list on the page shown.
last_row() {
  python3 -c 'import re, sys
rows = re.findall(r"^text IDI_INSTLIST_BKGRD_TURN[1-4]_TEXT[1-4] \"(.*)\" shown$", open(sys.argv[1], encoding="latin-1").read(), re.M)
print(rows[-1] if rows else "")' "$1"
}

PYTHONPATH="$here" python3 -c "import destfiles, sys; destfiles.fix_log(sys.argv[1], 7.42700, 43.74050)" "$work/fix.nmea"
# closed: the Boulingrins; open: the Place d'Armes.
for place in closed:7.42640,43.73968 open:7.4180,43.7320; do
  kind=${place%%:*} at=${place#*:}
  fresh
  printf '[Gps]\r\nLockLostWarning=0\r\n' >>"$work/unit/a/config.ini"
  run "list-$kind" 23000 --gps "$work/fix.nmea" --gps-line-ms 0 < <(feeding; { printf '6000 hold 2\n6500 hold enter\n13000 destination %s\n' "$at"
    for t in 13500 14000 14500 15000 15500 16000; do echo "$t state DIR/plan-$kind-$t.txt"; done
    keys 18500 menu 2 2 2 2 2 enter 2 enter
    # Paged on to the list's last page, where it stays.
    echo "21000 hold options"; echo "21500 hold options"
    echo "22500 state DIR/list-$kind.txt"; })
  fed
  grep -aqx 'map.routeState 1' "$work/list-$kind.txt" || fail "$kind: no route"
  grep -aqx 'focus IDW_INSTLIST' "$work/list-$kind.txt" || fail "$kind: no instruction list"
  row=$(last_row "$work/list-$kind.txt")
  told=$(cat "$work"/plan-"$kind"-*.txt | grep -ac 'LAST PART ON FOOT' || true)
  echo "$kind: last row '$row', status bar told on foot in $told dumps"
  if [[ $kind == closed ]]; then
    [[ $row =~ ^DESTINATION\ ON\ FOOT:\ [A-Z] ]] || fail "closed: the list does not end with the arrival on foot: $row"
    ((told > 0)) || fail "closed: the status bar never said the last stretch is on foot when the route was planned"
  else
    [[ $row =~ ^DESTINATION:\ [A-Z] ]] || fail "open: the list does not end with a plain arrival: $row"
    ((told == 0)) || fail "open: a place a car may drive to told on foot"
  fi
done

# A car standing on the node of the Avenue des Beaux-Arts where the Boulingrins' place is reached:
# the arrival is said at once, with the on-foot phrase after it (80 in English, 100 in German).
PYTHONPATH="$here" python3 -c "import destfiles, sys; destfiles.fix_log(sys.argv[1], 7.42686, 43.73935)" "$work/node.nmea"
for voice in UKFEM:80 DEUFEM:100; do
  name=${voice%%:*} phrase=${voice#*:}
  fresh
  printf '[Guide]\r\nVoiceScheme=%s.DAT\r\n' "$name" >>"$work/unit/a/config.ini"
  printf '6000 hold 2\n6500 hold enter\n13000 destination 7.42640,43.73968\n25000 state DIR/there.txt\n' |
    run "there-$name" 25500 --gps "$work/node.nmea" --gps-line-ms 0
  said=$(grep -a '^speech' "$work/there.txt" | tr '\n' ' ')
  echo "$name: $said"
  grep -aqE "^speech [0-9]+ 1 .* $phrase\$" "$work/there.txt" || fail "$name: the arrival does not say the rest is on foot: $said"
done
echo "on foot: ok"
