#!/usr/bin/env bash
# Two destinations 40 m apart on the Allées des Boulingrins, closed to cars on the Monaco card,
# behave alike, as a driver sees it: each route is planned, and neither the top bar nor any row of
# the whole instruction list (paged to its end, each page's title and rows checked) names the
# closed street; the list ends with the arrival on another, named road, on foot for the street's
# places. A longer route past the street from the same place shows the list's paging over two
# pages. A car standing where the street's places are reached is told it has arrived, on foot.
# Usage: closed_street_test.sh KX_HEADLESS DEMO_UNIT. Skips (77) without the Monaco card.
set -euo pipefail
runner=$1 demo=$2
here=$(dirname "$0")
source "$here/settings_common.sh"
source "$here/monaco_keys.sh"
monaco_work "Monaco card"
pages=6 # more than any of these routes needs: the check fails if the list has more

# list_rows: the rows of every page of the instruction list dumped in $work/pageN.txt, joined by
# '|': each page starts where the one before ended, up to the last row; after it the list stays
# on its last page.
list_rows() {
  python3 - "$work" "$pages" <<'PY'
import re, sys
work, pages = sys.argv[1], int(sys.argv[2])
rows, seen = [], []
for p in range(1, pages + 1):
    text = open('%s/page%d.txt' % (work, p), encoding='latin-1').read()
    m = re.search(r'^text IDI_INSTLIST_BKGRD_THETITLE "Instruction \((\d+) - (\d+) of (\d+)\)" shown$', text, re.M)
    if not m:
        print('page %d has no title' % p)
        sys.exit(1)
    page = tuple(map(int, m.groups()))
    if seen and seen[-1][1] == seen[-1][2]:
        if page != seen[-1]:
            print('page %d is %s after the last page %s' % (p, page, seen[-1]))
            sys.exit(1)
        continue
    want = seen[-1][1] + 1 if seen else 1
    if page[0] != want or page[1] != min(want + 3, page[2]):
        print('page %d shows %d - %d of %d, not from %d on' % ((p,) + page + (want,)))
        sys.exit(1)
    shown = re.findall(r'^text IDI_INSTLIST_BKGRD_TURN[1-4]_TEXT[1-4] "(.*)" shown$', text, re.M)
    if len(shown) != page[1] - page[0] + 1:
        print('page %d shows %d rows: %s' % (p, len(shown), shown))
        sys.exit(1)
    rows += shown
    seen.append(page)
if seen[-1][1] != seen[-1][2]:
    print('paged to row %d of %d: %s' % (seen[-1][1], seen[-1][2], '|'.join(rows)))
    sys.exit(1)
print('|'.join(rows))
PY
}

# shown FILE NAME: the texts of the shown controls NAME (with %s: its row numbers 1-4, in order)
# of a state dump, joined by '|'.
shown() {
  python3 -c 'import re, sys
text = open(sys.argv[1], encoding="latin-1").read()
names = [sys.argv[2].replace("%s", r) for r in "1234"] if "%s" in sys.argv[2] else [sys.argv[2]]
print("|".join(t for n in names for t in re.findall(r"^text %s \"(.*)\" shown$" % n, text, re.M)))' "$1" "$2"
}

PYTHONPATH="$here" python3 -c "import destfiles, sys; destfiles.fix_log(sys.argv[1], 7.42700, 43.74050)" "$work/fix.nmea"
# The third route, to the Place d'Armes, passes by the closed street and fills two list pages.
for place in '7.42640,43.73968' '7.42610,43.73997' '7.4180,43.7320'; do
  # The instruction list from the route menu, then the next-page key once a page.
  fresh
  printf '[Gps]\r\nLockLostWarning=0\r\n' >>"$work/unit/a/config.ini"
  run list $((21500 + 700 * pages)) --gps "$work/fix.nmea" --gps-line-ms 0 < <(feeding; { printf '6000 hold 2\n6500 hold enter\n13000 destination %s\n16500 state DIR/nav.txt\n' "$place"
    printf '17000 hold options\n17500 hold options\n18000 state DIR/five.txt\n' # the big turn, the five turns
    keys 18500 menu 2 2 2 2 2 enter 2 enter
    for ((p = 1; p <= pages; ++p)); do
      echo "$((20500 + 700 * p)) state DIR/page$p.txt"
      echo "$((20800 + 700 * p)) hold options"
    done; })
  fed
  grep -aqx 'map.routeState 1' "$work/nav.txt" || fail "$place: no route"
  for ((p = 1; p <= pages; ++p)); do
    grep -aqx 'focus IDW_INSTLIST' "$work/page$p.txt" || fail "$place: no instruction list at page $p"
  done
  rows=$(list_rows) || fail "$place: the instruction list: $rows"
  echo "$place: $rows"
  turns="$rows|$(shown "$work/nav.txt" IDI_NEXTSTREETLABEL)"
  ! grep -aq 'BOULINGRINS' <<<"$turns" || fail "$place: a turn names the closed street: $turns"
  # The street's own places are reached on foot from there; the Place d'Armes by car.
  arrival='DESTINATION ON FOOT'
  [[ $place == 7.4180,43.7320 ]] && arrival=DESTINATION
  [[ ${rows##*|} =~ ^$arrival:\ [A-Z] ]] || fail "$place: the list does not end with an arrival ($arrival) on a named road: $rows"
  # The five turns' rows, top to bottom (the state dump lists them bottom up), are the list's.
  grep -aqx 'focus IDW_MAP5TURNS' "$work/five.txt" || fail "$place: no five turns"
  five=$(shown "$work/five.txt" 'IDI_MAP5TURNS_BKGRD_TURN%s_TEXT%s')
  [[ "$rows|" == "$five|"* ]] || fail "$place: the five turns read $five, the list $rows"
done

# ---- The car standing on the node of the Avenue des Beaux-Arts where the first place is reached:
# the route ends where it begins, so the arrival is said at once and the route ends (no silent
# route of no length, rerouted again and again), with the rest on foot.
PYTHONPATH="$here" python3 -c "import destfiles, sys; destfiles.fix_log(sys.argv[1], 7.42686, 43.73935)" "$work/node.nmea"
fresh
printf '6000 hold 2\n6500 hold enter\n13000 destination 7.42640,43.73968\n25000 state DIR/there.txt\n' |
  run there 25500 --gps "$work/node.nmea" --gps-line-ms 0
grep -aqx 'map.routeState 0' "$work/there.txt" || fail "a place reached where the car stands leaves a route"
grep -aq '^speech [0-9]* 1 63 80$' "$work/there.txt" ||
  fail "a place reached where the car stands is not said: $(grep -a '^speech' "$work/there.txt" | tr '\n' ' ')"
[[ $(grep -c 'Route Calculation Stats' "$work/there.log") == 1 ]] || fail "the route to where the car stands was rerouted"
echo "closed street: ok"
