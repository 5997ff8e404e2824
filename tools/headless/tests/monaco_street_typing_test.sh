#!/usr/bin/env bash
# A street typed on the wizard's keyboard as its sign writes it, on the demo unit's Monaco card:
# MONACO, Find street, "AVENUE ALBERT II" typed whole (the generic word
# first), the street taken from the list, and its "Enter street number" reaches the number
# keyboard.
# Usage: monaco_street_typing_test.sh KX_HEADLESS DEMO_UNIT. Skips (77) without the card.
set -euo pipefail
runner=$1 demo=$2
source "$(dirname "$0")/unit_work.sh"
monaco_work "Monaco card"
has() { grep -qF -- "$2" "$work/$1.txt" || fail "$3 (no '$2' in $1.txt: $(grep '^focus\|IDI_TEXT_TITLE\|ITEM0\|SEARCHRESULT' "$work/$1.txt" | tr '\n' ' '))"; }

monaco_street_keys
# The name typed, the list opened and its first row taken, its first option.
cat >>"$work/keys" <<KEYS
13600 type AVENUE ALBERT II
18000 state $work/typed.txt
18500 hold options
19500 state $work/list.txt
20000 hold enter
21500 state $work/street.txt
22000 hold enter
23500 state $work/number.txt
KEYS
unit_run "$work/log" --drive-a "$work/unit/a" --drive-b "$work/unit/b" --keys "$work/keys" --run-ms 24500 ||
  fail "the runner: $(tail -3 "$work/log")"
has typed 'IDI_TEXT_ITEM01 "AVENUE ALBERT II' "the typed name finds the street under the keyboard"
has list 'IDI_TEXTLIST_ITEM01 "AVENUE ALBERT II' "the list shows it first"
has street 'SEARCHRESULTTEXTBOX "AVENUE ALBERT II' "the street's page"
has street 'OPTIONBUTTON2 "Enter street number" shown' "numbers offered"
has number 'IDI_TEXT_TITLE "Street no.' "the number keyboard"
echo "street typed whole reaches its street number"
