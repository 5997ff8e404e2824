# Key walks and checks shared by the Monaco scripts (sourced).
source "$(dirname "${BASH_SOURCE[0]}")/unit_work.sh" # monaco_work, work_folder
# The language, the legal notice, the tutorial ended, then Map in the main menu (browse).
to_browse_map='6000 hold options
7000 hold enter
8000 hold enter
8500 hold 2
9000 hold enter
10000 hold menu
10500 hold 2
11000 hold enter'
# Main menu, Current Route (sixth item), Summary (third item), from 20 s on.
route_summary='20000 hold menu
20500 hold 2
20800 hold 2
21100 hold 2
21400 hold 2
21700 hold 2
22300 hold enter
23000 hold 2
23300 hold 2
23600 hold enter'
# keys FIRST-MS KEY...: a key script's lines, one short press every 300 ms.
keys() {
  local at=$1
  shift
  for k in "$@"; do
    echo "$at hold $k"
    at=$((at + 300))
  done
}
# hermitage_fix FILE: a receiver standing on the Avenue de l'Hermitage in Monte-Carlo, one fix a second.
hermitage_fix() {
  PYTHONPATH="$(dirname "${BASH_SOURCE[0]}")" python3 -c \
    "import destfiles, sys; destfiles.fix_log(sys.argv[1], 7.42460, 43.73840)" "$1"
}
# has STATE LINE...: each line is in the state dump $work/STATE.txt (fail names the script's own).
# The dump is read by the shell: a grep per line was a process start per check, and starting
# processes was most of a long script's time. A dump holding a NUL byte, which the shell cannot
# hold in a line, is still searched by grep.
has() {
  local f=$work/$1.txt want line found nul= junk
  shift
  local -a lines=()
  if [[ -f $f ]]; then
    read -r -d '' junk <"$f" && nul=1
    [[ -n $nul ]] || mapfile -t lines <"$f"
  fi
  for want in "$@"; do
    found=
    if [[ -n $nul || ! -f $f ]]; then
      grep -aqxF -- "$want" "$f" && found=1
    else
      for line in "${lines[@]}"; do [[ $line == "$want" ]] && { found=1; break; }; done
    fi
    [[ -n $found ]] || fail "$(basename "$f"): no '$want' in: $(grep -a '^focus\|^map.topBar\|^control\|^text' "$f" | tr '\n' ' ')"
  done
}
# Go To, Address: MONACO, FONTVIEILLE, AVENUE ALBERT II, up to the keyboard of its house number
# (the legal notice accepted before 9.5 s).
to_albert_ii_number='9500 hold enter
10200 hold enter
10800 hold 2
11200 hold enter
12000 hold enter
13000 hold options
14000 hold enter
15500 hold enter
16500 hold options
17500 hold enter
19000 hold enter'
# ... number 11 typed, up to its details page.
albert_ii_details="8000 hold enter
$to_albert_ii_number
20200 type 1
21200 type 1
22000 hold options
23000 hold enter"
# metres NAME: the route summary's distance in the state dump $work/NAME.txt as a range "LOW HIGH"
# of the metres it stands for.
metres() {
  local text
  text=$(sed -nE 's/^text IDI_ROUTESUMMARY_DISTANCE "(.*)" shown$/\1/p' "$work/$1.txt")
  python3 - "$text" <<'PY'
import re, sys
t = sys.argv[1]
m = re.fullmatch(r'(\d+)\.(\d) km', t)
if m:
    low = int(m[1]) * 1000 + int(m[2]) * 100
    print(low, low + 100)
elif re.fullmatch(r'\d+ m', t):
    n = int(t.split()[0])
    step = 100 if n >= 500 else 10
    print(n - step // 2, n + step // 2)
else:
    print('unread', repr(t))
PY
}
