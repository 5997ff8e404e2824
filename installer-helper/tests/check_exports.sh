#!/usr/bin/env bash
# Proves from the file alone what the installer relies on in a built Quillet.dll: the DLL
# name, exactly the three exports with their names and ordinals, no mingw runtime DLL to ship
# beside it, and on 32-bit the standard calling convention (each export removes its own
# arguments: "ret $bytes").
# Usage: check_exports.sh <objdump> <nm> <Quillet.dll> <32|64>
set -euo pipefail
objdump=$1 nm=$2 dll=$3 bits=$4
fail() { echo "FAIL: $dll: $*" >&2; exit 1; }

[[ -f $dll ]] || fail "not built"
headers=$("$objdump" -p "$dll")

grep -qE '^Name[[:space:]]+[0-9a-f]+ Quillet\.dll$' <<<"$headers" || fail "the export directory does not name Quillet.dll"
grep -qE 'Export Address Table[[:space:]]+00000003$' <<<"$headers" || fail "not exactly three exported addresses"

base=$(awk '/^Ordinal Base/ {print $3}' <<<"$headers")
# "[   i] Name" lines; the ordinal is i + base.
exports=$(awk -v base="$base" '/^\[Ordinal\/Name Pointer\] Table/ {on = 1; next}
  on && /^$/ {on = 0} on {gsub(/[][]/, " "); print $1 + base, $2}' <<<"$headers" | sort -n)
expected=$'1 DeleteShortcuts\n2 GetUserLanguage2\n3 GetUserLanguage'
[[ $exports == "$expected" ]] || fail $'exports are\n'"$exports"$'\nexpected\n'"$expected"

imports=$(awk '/DLL Name:/ {print $3}' <<<"$headers")
[[ -n $imports ]] || fail "no imports found"
runtime=$(grep -iE '^lib' <<<"$imports" || true)
[[ -z $runtime ]] || fail "needs mingw runtime DLLs: $runtime"

if [[ $bits == 32 ]]; then
  imagebase=$(awk '/^ImageBase/ {print $2}' <<<"$headers")
  symbols=$("$nm" "$dll")
  declare -A argBytes=([1]=12 [2]=16 [3]=12)
  declare -A names=([1]=DeleteShortcuts [2]=GetUserLanguage2 [3]=GetUserLanguage)
  # "[   0] +base[   1] 1bc0 Export RVA"
  while read -r ordinal rva; do
    bytes=${argBytes[$ordinal]}
    symbol="_${names[$ordinal]}@$bytes"
    address=$(printf '%08x' $((0x$imagebase + 0x$rva)))
    grep -qE "^$address T $symbol\$" <<<"$symbols" || fail "ordinal $ordinal is not $symbol (at $address)"
    code=$("$objdump" -d --disassemble="$symbol" "$dll" | awk -v s="<$symbol>:" 'index($0, s) {on = 1; next} /^$/ {on = 0} on')
    rets=$(grep -E $'\tret' <<<"$code" || true)
    [[ -n $rets ]] || fail "$symbol has no return"
    wanted=$(printf 'ret    $0x%x' "$bytes")
    if grep -vqF "$wanted" <<<"$rets"; then fail "$symbol does not remove its $bytes argument bytes:"$'\n'"$rets"; fi
  done < <(awk '/^Export Address Table -- Ordinal Base/ {on = 1; next} on && /^$/ {on = 0}
    on {gsub(/[][]/, " "); print $3, $4}' <<<"$headers")
fi
echo "OK: $dll: Quillet.dll exports DeleteShortcuts @1, GetUserLanguage2 @2, GetUserLanguage @3 ($bits-bit); imports: $(tr '\n' ' ' <<<"$imports")"
