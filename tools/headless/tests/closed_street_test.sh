#!/usr/bin/env bash
# Two destinations 40 m apart on the Allées des Boulingrins, closed to cars on the Monaco card,
# behave alike: each route is planned and none of its turns (the navigation map's top bar, the
# instruction list's pages) leads into the closed street.
# Usage: closed_street_test.sh KX_HEADLESS DEMO_UNIT. Skips (77) without the Monaco card.
set -euo pipefail
runner=$1 demo=$2
here=$(dirname "$0")
source "$here/settings_common.sh"
source "$here/monaco_keys.sh"
monaco_work "Monaco card"

PYTHONPATH="$here" python3 -c "import destfiles, sys; destfiles.fix_log(sys.argv[1], 7.42700, 43.74050)" "$work/fix.nmea"
for place in '7.42640,43.73968' '7.42610,43.73997'; do
  fresh
  printf '[Gps]\r\nLockLostWarning=0\r\n' >>"$work/unit/a/config.ini"
  run closed 22500 --gps "$work/fix.nmea" --gps-line-ms 0 <<KEYS
6000 hold 2
6500 hold enter
13000 destination $place
18000 state DIR/nav.txt
$(keys 18500 menu 2 2 2 2 2 enter 2 enter)
21000 state DIR/list1.txt
21200 hold options
21500 state DIR/list2.txt
KEYS
  grep -aqx 'map.routeState 1' "$work/nav.txt" || fail "$place: no route"
  grep -aqx 'focus IDW_INSTLIST' "$work/list1.txt" || fail "$place: no instruction list"
  turns=$(grep -ah '^text IDI_\(NEXTSTREETLABEL\|INSTLIST_BKGRD_TURN[1-4]_TEXT[1-4]\) ".*" shown$' "$work/nav.txt" \
    "$work/list1.txt" "$work/list2.txt")
  grep -aq 'TEXT[1-4] "DESTINATION' <<<"$turns" || fail "$place: no arrival in the list: $turns"
  [[ -n $turns ]] || fail "$place: no turn shown"
  ! grep -aq 'BOULINGRINS' <<<"$turns" || fail "$place: a turn into the closed street: $turns"
  echo "$place: $(sed -nE 's/^text IDI_INSTLIST_BKGRD_TURN[1-4]_TEXT[1-4] "(.*)" shown$/\1/p' "$work/list1.txt" "$work/list2.txt" | tr '\n' '|')"
done
echo "closed street: ok"
