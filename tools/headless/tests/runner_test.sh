#!/usr/bin/env bash
# The headless runner on a fixture unit: start-up banner, main loop, version.ini written once,
# a USB connection during start-up ends with exit code 1; runs served by one process end as in
# processes of their own (with DEMO_UNIT, also on its Monaco card).
# Usage: runner_test.sh KX_HEADLESS [DEMO_UNIT]
set -euo pipefail
runner=$1 demo=${2:-}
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
cp "$keys" "$unit/first2.txt"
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
# --serve: runs one after the other in one process, each from power-on. served_alike A B CODES makes
# each run of the table `runs` (its arguments; STATE, TEXTS, SHOT and FIRST become files of its own)
# once in a process of its own and once served, on two copies of the unit A B: the exit codes (CODES),
# the logs (but for where the map cache lies), the state dumps, frame texts and shots, and the unit's
# files end alike.
run_args() { # MODE N: run N's arguments for the unit of MODE, one a line
  local arg
  for arg in ${runs[$2]}; do
    arg=${arg//@/ }
    arg=${arg//STATE/$unit/$1/state$2.txt}
    arg=${arg//TEXTS/$unit/$1/texts$2.txt}
    arg=${arg//SHOT/$unit/$1/shot$2.png}
    arg=${arg//FIRST/$unit/first2.txt}
    arg=${arg//NOWHERE/$unit/nowhere}
    echo "$arg"
  done
  printf '%s\n' --drive-a "$unit/$1/a" --drive-b "$unit/$1/b"
}
served_alike() {
  local n f code own_codes=() served_codes args
  rm -rf "$unit/own" "$unit/served"
  mkdir -p "$unit/own" "$unit/served"
  cp -r "$1" "$unit/own/a" && cp -r "$2" "$unit/own/b"
  cp -r "$1" "$unit/served/a" && cp -r "$2" "$unit/served/b"
  for n in "${!runs[@]}"; do
    run_args own "$n" >"$unit/args.txt" # a plain command, not a feed: its failure ends the script
    mapfile -t args <"$unit/args.txt"
    code=0
    "$runner" "${args[@]}" >"$unit/own/log$n.txt" 2>&1 || code=$?
    own_codes+=("$code")
  done
  [[ ${own_codes[*]} == "$3" ]] || fail "the table's own processes ended with ${own_codes[*]}, not $3"
  # Written whole first, as a plain command: a feed's generator failing half way would go unseen.
  for n in "${!runs[@]}"; do
    printf '%s\n' --log "$unit/served/log$n.txt"
    run_args served "$n"
    echo
  done >"$unit/serve.in"
  served_codes=$("$runner" --serve <"$unit/serve.in" 2>"$unit/serve.log" | tr '\n' ' ') ||
    fail "the serving runner ended with $?: $(tail -5 "$unit/serve.log")"
  [[ $served_codes == "$3 " ]] || fail "served runs ended with $served_codes, in their own processes with $3"
  for n in "${!runs[@]}"; do
    for f in state$n.txt texts$n.txt shot$n.png; do
      [[ -f $unit/own/$f ]] || continue
      cmp -s "$unit/own/$f" "$unit/served/$f" ||
        fail "run $n (${runs[$n]}): its served $f differs: $(diff "$unit/own/$f" "$unit/served/$f" | head -5)"
    done
    cmp -s <(grep -v '^os_init: Mapcache' "$unit/own/log$n.txt") <(grep -v '^os_init: Mapcache' "$unit/served/log$n.txt") ||
      fail "run $n (${runs[$n]}): its served log differs: $(diff <(grep -v Mapcache "$unit/own/log$n.txt") <(grep -v Mapcache "$unit/served/log$n.txt") | head -5)"
  done
  diff -r "$unit/own/a" "$unit/served/a" >/dev/null || fail "the served unit's files differ: $(diff -r "$unit/own/a" "$unit/served/a" | head -5)"
  diff -r "$unit/own/b" "$unit/served/b" >/dev/null || fail "the served card's files differ"
}
runs=(
  '--run-ms 2000 --key 1900@state@STATE'
  '--key 3000@event@usb --run-ms 5000 --key 2900@state@STATE'
  '--keys FIRST --run-ms 15000 --key 5800@state@STATE'
  '--run-ms 4000 --frame-texts TEXTS --key 3000@hold@enter --key 3900@state@STATE'
  '--frames NOWHERE --run-ms 100'
  '--run-ms 6000 --key 5000@event@card-out --key 5900@state@STATE --depth 8'
  '--run-ms 3000 --key 2900@state@STATE --frame-texts TEXTS'
)
printf '[Guide]\r\nLanguageSelection=1\r\n[Gps]\r\nLoggingEnabled=1\r\n' >"$unit/a/config.ini"
served_alike "$unit/a" "$unit/b" '0 1 2 0 64 0 0'
[[ $(ls "$unit"/own/state*.txt | wc -l) == 6 && -s $unit/own/texts3.txt ]] || fail "the table's runs wrote too few dumps"

# The same on the demo unit's Monaco card when it is built: the browse map before any destination,
# a route planned from a standing receiver, the unit started again on it, and a run without the
# receiver after it.
if [[ -n $demo && -f $demo/b/korvex/maps/OSM.TXT ]]; then
  toMap='--key 5000@hold@enter --key 6000@hold@2 --key 6500@hold@enter'
  runs=(
    "--run-ms 9000 $toMap --key 8900@state@STATE"
    "--run-ms 20000 --receiver $toMap --key 13000@destination@7.42985,43.73900 --key 19900@state@STATE --key 19900@shot@SHOT"
    "--run-ms 14000 --receiver --depth 8 --key 5000@hold@enter --key 13900@state@STATE --key 13900@shot@SHOT"
    "--run-ms 9000 $toMap --key 8900@state@STATE"
  )
  cp -r "$demo/a" "$unit/demo-a"
  printf '[Guide]\r\nLanguageSelection=0\r\n[Gps]\r\nLoggingEnabled=0\r\n[User]\r\nTutorial=0\r\n' >"$unit/demo-a/config.ini"
  served_alike "$unit/demo-a" "$demo/b" '0 0 0 0'
  grep -aqx 'map.routeState 1' "$unit/own/state1.txt" || fail "the demo unit's table planned no route"
  grep -aqx 'focus IDW_MAPBROWSER' "$unit/own/state0.txt" || fail "the demo unit's table did not reach the map"
fi
echo "headless runner: all checks passed"
