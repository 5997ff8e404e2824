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
set +e
"$runner" --drive-a "$unit/a" --drive-b "$unit/b" --frames "$unit/no-such-folder" --run-ms 100 2>/dev/null
code=$?
set -e
[[ $code == 64 ]] || fail "a missing --frames folder gave exit code $code"

# The first start's questions are answered once: a key script answers them (legal, GPS log)
# and powers off; the next start shows only the legal notice and the main menu. Without voice
# files the language window has nothing to offer and ends at once.
printf '[Guide]\r\nLanguageSelection=1\r\n[Gps]\r\nLoggingEnabled=1\r\n' >"$unit/a/config.ini"
keys="$unit/first.txt"
cat >"$keys" <<'KEYS'
# legal notice (Accept), GPS log window (focus Yes, left to No), the tutorial's "do not show"
# box, its Next (which saves the box) and the menu key (which ends the tutorial)
3000 hold enter
3500 hold 4
3800 hold enter
4300 hold enter
4600 hold 6
4900 hold enter
5300 hold menu
# hold the menu key: power off
6000 hold menu 6000
KEYS
set +e
"$runner" --drive-a "$unit/a" --drive-b "$unit/b" --keys "$keys" --quiet --run-ms 15000
code=$?
set -e
[[ $code == 2 ]] || fail "powering off gave exit code $code"
for answer in Tutorial=0; do
  grep -q "$answer" "$unit/a/config.ini" || fail "$answer not saved"
done
grep -q 'LoggingEnabled=1' "$unit/a/config.ini" && fail "the GPS log answer not saved"

# The next start shows only the legal notice; then the volume and brightness holds and a card
# event work the third time, and the Map entry leads to the browse map, whose menu key opens
# the main menu again.
cat >"$keys" <<'KEYS'
3000 hold enter
4000 hold volume-up 1500
6000 hold enter
7000 hold zoom-in 1500
9000 hold enter
10000 hold volume-up 1500
12000 hold enter
13000 hold zoom-in 1500
15000 hold enter
16000 hold volume-up 1500
18000 hold enter
19000 hold zoom-in 1500
21000 hold enter
22000 event card-in
23000 hold enter
24000 hold 2
24500 hold enter
25000 hold enter
25500 state STATE1
26000 hold cancel
26500 hold menu
27000 hold 2
27500 hold enter
27900 state STATE2
KEYS
sed -i "s|STATE1|$unit/state1.txt|; s|STATE2|$unit/state2.txt|" "$keys"
out=$("$runner" --drive-a "$unit/a" --drive-b "$unit/b" --keys "$keys" --run-ms 28000)
closed=$(grep -c 'Message dialogue window closed' <<<"$out" || true)
# as the fixture card holds no maps, the Map entry and Esc on the main menu each say there is
# no map data (legal, volume, brightness and the card's map reload are windows of their own)
[[ $closed == 2 ]] || fail "$closed boxes closed, expected 2"
grep -q 'Arcs reloaded.' <<<"$out" || fail "the card event did not reload the maps"
[[ $(grep -c 'Initial map display initialised' <<<"$out") == 0 ]] || fail "a map screen opened without maps"
grep -q '^focus ' "$unit/state1.txt" || fail "the state dump named no focus window"
grep -q 'gui_focusWindow == NULL' <<<"$out" && fail "a key found no window"
echo "headless runner: all checks passed"
