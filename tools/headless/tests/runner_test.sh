#!/usr/bin/env bash
# The headless runner on a fixture unit: start-up banner, main loop, version.ini written once,
# a USB connection during start-up ends with exit code 1.
set -euo pipefail
runner=$1
unit=$(mktemp -d)
trap 'rm -rf "$unit"' EXIT
mkdir -p "$unit/a" "$unit/b"
fail() { echo "FAIL: $*"; exit 1; }

out=$("$runner" --drive-a "$unit/a" --drive-b "$unit/b" --run-ms 2000)
grep -q '\*\*\*\*\*  Application RDQ-71 starting \*\*\*\*' <<<"$out" || fail "no banner"
grep -q 'Main: Entering Main Loop' <<<"$out" || fail "no main loop"
[[ -f "$unit/a/version.ini" ]] || fail "no version.ini"
grep -q 'VersionID = 3.60.1026' "$unit/a/version.ini" || fail "wrong version.ini"

touch -d '2001-01-01' "$unit/a/version.ini"
"$runner" --drive-a "$unit/a" --drive-b "$unit/b" --run-ms 1000 --quiet
[[ $(stat -c %Y "$unit/a/version.ini") == $(date -d '2001-01-01' +%s) ]] \
  || fail "version.ini rewritten on the second run"

set +e
out=$("$runner" --drive-a "$unit/a" --drive-b "$unit/b" --key "0 event usb" --run-ms 5000)
code=$?
set -e
[[ $code == 1 ]] || fail "USB during start-up gave exit code $code"
grep -q 'Main: Entering Main Loop' <<<"$out" && fail "USB start-up entered the main loop"

set +e
"$runner" --drive-a "$unit/a" --drive-b "$unit/b" --key "3000 event usb" --quiet --run-ms 5000
code=$?
set -e
[[ $code == 1 ]] || fail "USB in the main loop gave exit code $code"
echo "headless runner: all checks passed"
