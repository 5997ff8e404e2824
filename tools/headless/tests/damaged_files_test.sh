#!/usr/bin/env bash
# A favourites file with one damaged record on the demo unit's Monaco card: the list shows every
# good favourite, the damaged file stays in place, the log says what was left out, and the next
# start shows the same list; so does a favourites file cut in the middle of a record.
# Usage: damaged_files_test.sh KX_HEADLESS DEMO_UNIT. Skips (77) without the card.
set -euo pipefail
export LC_ALL=C
runner=$1 demo=$2
here=$(cd "$(dirname "$0")" && pwd)
source "$(dirname "$0")/unit_work.sh"
monaco_work "Monaco card" keep
has() { grep -aqF -- "$2" "$1" || fail "$3 (no '$2' in $(basename "$1"))"; }

cp -r "$demo" "$work/unit"
printf '[Guide]\r\nLanguageSelection=0\r\n[User]\r\nTutorial=0\r\n' >"$work/unit/a/config.ini"
PYTHONPATH="$here" python3 - "$work/unit/a" <<'PY'
import sys, destfiles as d
a = sys.argv[1]
damaged = bytearray(d.favourite('BROKEN', [(0, 7.4200, 43.7300)]))
damaged[0:272] = b'Z' * 272  # a name without its end
open(a + '/FavVer4.dat', 'wb').write(d.favourite('HOME', [(0, 7.4160, 43.7290)]) +
                                     d.favourite('CASINO', [(0, 7.4275, 43.7396)]) + bytes(damaged) +
                                     d.favourite('HARBOUR', [(0, 7.4212, 43.7347)]) + d.favourite('', []) * 4)
PY
cp "$work/unit/a/FavVer4.dat" "$work/original.dat"

# Main menu past the legal notice, Go To, Favourites; the list's state twice; then off.
for start in 1 2; do
  cat >"$work/keys$start" <<KEYS
8000 hold enter
9500 hold enter
10200 hold 2
10500 hold 2
10800 hold enter
11800 state $work/list$start.txt
12800 state $work/again$start.txt
KEYS
done
# starts WHAT ORIGINAL: two starts, each listing HOME, CASINO and HARBOUR, the file as ORIGINAL.
starts() {
  for start in 1 2; do
    unit_run "$work/run$start.log" --drive-a "$work/unit/a" --drive-b "$work/unit/b" --keys "$work/keys$start" --run-ms 13500 || fail "$1, start $start: the runner stopped (see its log)"
    for state in "$work/list$start.txt" "$work/again$start.txt"; do
      has "$state" 'focus IDW_FAVLIST' "$1, start $start: the favourites list"
      has "$state" 'IDI_FAVLIST_TITLE "Favourite (1 - 3 of 3)"' "$1, start $start: the good favourites are counted"
      has "$state" 'IDI_FAVLIST2 "CASINO" shown' "$1, start $start: a good favourite"
      has "$state" 'IDI_FAVLIST3 "HARBOUR" shown' "$1, start $start: the last good favourite"
    done
    cmp -s "$work/unit/a/FavVer4.dat" "$2" || fail "$1, start $start: the file changed while only read"
    [[ ! -e "$work/unit/a/FavVer4.bad" ]] || fail "$1, start $start: the file was set aside while only read"
  done
}
starts "damaged file" "$work/original.dat"
for start in 1 2; do
  has "$work/run$start.log" "'FavVer4.dat' is damaged: 1 damaged records" "start $start: the log says what was left out"
done

# The same favourites cut in the middle of a fourth one, as a restore cut short may leave them.
PYTHONPATH="$here" python3 - "$work/unit/a" <<'PY'
import sys, destfiles as d
a = sys.argv[1]
whole = d.favourite('HOME', [(0, 7.4160, 43.7290)]) + d.favourite('CASINO', [(0, 7.4275, 43.7396)]) + \
        d.favourite('HARBOUR', [(0, 7.4212, 43.7347)])
open(a + '/FavVer4.dat', 'wb').write(whole + d.favourite('MARINA', [(0, 7.4240, 43.7330)])[:700])
PY
cp "$work/unit/a/FavVer4.dat" "$work/cut.dat"
starts "cut file" "$work/cut.dat"
echo "damaged favourites: every good one shown at both starts, of a damaged file and of a cut one"
