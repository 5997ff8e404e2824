#!/usr/bin/env bash
# Streets typed with an abbreviation and its dot, as street signs and letters write them, on the
# demo unit's Monaco card: MONACO, Find street, "AV. DE LA COSTA" finds AVENUE DE LA COSTA as
# "AV DE LA COSTA" does; cleared by holding Cancel, "AV.D'OSTENDE" (a dot and an apostrophe
# between words) finds AVENUE D'OSTENDE.
# Usage: monaco_abbreviations_test.sh KX_HEADLESS DEMO_UNIT. Skips (77) without the card.
set -euo pipefail
runner=$1 demo=$2
source "$(dirname "$0")/unit_work.sh"
monaco_work "Monaco card"
has() { grep -qF -- "$2" "$work/$1.txt" || fail "$3 (no '$2' in $1.txt: $(grep '^focus\|IDI_TEXT_TITLE\|ITEM0' "$work/$1.txt" | tr '\n' ' '))"; }

monaco_street_keys
cat >>"$work/keys" <<KEYS
13600 type AV. DE LA COSTA
16500 state $work/costa.txt
16800 hold cancel 1500
18800 type AV.D'OSTENDE
21000 state $work/ostende.txt
KEYS
run_keys 21200
has costa 'IDI_TEXT_TEXT "AV. DE LA COSTA' "the typed key"
has costa 'IDI_TEXT_ITEM01 "AVENUE DE LA COSTA' "the street under the keyboard"
has ostende 'IDI_TEXT_TEXT "AV.D'"'"'OSTENDE' "the second key, the first cleared"
has ostende 'IDI_TEXT_ITEM01 "AVENUE D'"'"'OSTENDE' "the street under the keyboard"
echo "abbreviations with their dot find their streets"
