#!/usr/bin/env bash
# A country whose towns' names are spelt with the accented forms of its first letters
# (NORDMARK, and \xD1ANDU, \xD8STERBY beside its towns): Go To, Address or Place, NORDMARK (the
# third country) offers its areas and streets, and "T" typed for an area lists TOWN 1 first.
# Usage: country_towns_test.sh KX_HEADLESS DEMO_UNIT. Skips (77) without the demo unit.
set -euo pipefail
runner=$1 demo=$2
source "$(dirname "$0")/unit_work.sh"
[[ -f "$demo/b/korvex/curmaps.ini" ]] || { echo "no demo unit in $demo (build demo_unit): skipped"; exit 77; }
work_folder
has() { grep -qF -- "$2" "$work/$1.txt" || fail "$3 (no '$2' in $1.txt: $(grep '^focus\|TITLE\|OPTIONBUTTON\|ITEM0' "$work/$1.txt" | tr '\n' ' '))"; }

# NORDMARK's options, Find area, "T".
wizard_country_keys 3
cat >>"$work/keys" <<KEYS
11800 state $work/options.txt
12600 hold enter
13600 type T
15000 state $work/town.txt
KEYS
run_keys 15200
has options 'SEARCHRESULTTEXTBOX "NORDMARK"' "the country chosen"
has options 'OPTIONBUTTON1 "Find area" shown' "its areas offered"
has options 'OPTIONBUTTON2 "Find street" shown' "its streets offered"
has town 'IDI_TEXT_ITEM01 "TOWN 1, REGION 1"' "its towns found"
echo "a country beside accented town names finds its towns"
