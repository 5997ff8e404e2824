#!/usr/bin/env bash
# Random use of the demo unit under the focus watch: fixed seeds with and without a receiver
# standing in Monte-Carlo, with card pulls, a few simulated minutes each. No run may crash, halt
# or end early, no window may be without the focus for over half a second, and every state dump
# (one each 30 s) names the window holding the focus. First the held menu key over the volume
# window and over the navigation map's pop-up, where random runs lost the focus for seconds.
# Usage: random_run_test.sh KX_HEADLESS DEMO_UNIT. Skips (77) without the Monaco card.
# A failing seed replays with the command it prints; --print-keys writes its key script.
set -euo pipefail
runner=$1 demo=$2
source "$(dirname "$0")/unit_work.sh"
monaco_work "Monaco card"

run() { # name kx_headless-arguments...: on a fresh copy of the demo unit, under the focus watch
  local name=$1; shift
  rm -rf "$work/unit"
  cp -r "$demo" "$work/unit"
  local args=(--drive-a "$work/unit/a" --drive-b "$work/unit/b" --quiet --focus-gap-ms 500 "$@")
  local code=0
  unit_run "$work/$name.log" "${args[@]}" || code=$?
  ((code == 0)) || fail "$name: exit code $code: $(tail -4 "$work/$name.log" | tr '\n' ' ')
replay: $runner ${args[*]}"
}

# The start-up to the browse map, then the volume window opened by a held key and the menu key
# held over it at moments around the window's own two seconds, released before the power-off.
to_map='6000 hold options
7000 hold enter
8000 hold enter
8500 hold 2
9000 hold enter
10000 hold menu
10500 hold 2
11000 hold enter'
{
  echo "$to_map"
  t=14000
  for offset in 0 600 1000 1500 1900 2400; do
    for held in 1200 2500; do
      echo "$t hold volume-up 1500"
      echo "$((t + 1500 + offset)) hold menu $held"
      echo "$((t + 1500 + offset + held + 300)) state $work/volume-menu-$t.txt"
      t=$((t + 9000))
    done
  done
} >"$work/volume-menu.keys"
run volume-menu --receiver --keys "$work/volume-menu.keys" --run-ms 130000
for f in "$work"/volume-menu-*.txt; do
  grep -qx 'focus -' "$f" && fail "no focus after the menu key over the volume window: $(basename "$f")"
done

# The menu key held over the navigation map's pop-up (a random run's find): once the power-off
# hint is let go, the pop-up holds the keys again and Cancel closes it.
{
  echo "$to_map"
  echo "13000 destination 7.4200,43.7310"
  echo "20000 state $work/popup-nav.txt"
  echo "21000 hold enter"
  echo "22000 hold menu 2000"
  echo "24300 state $work/popup-after.txt"
  echo "24500 hold cancel"
  echo "24900 state $work/popup-cancelled.txt"
} >"$work/popup-menu.keys"
run popup-menu --receiver --keys "$work/popup-menu.keys" --run-ms 26000
grep -qx 'focus IDW_MAPNAVIGATION' "$work/popup-nav.txt" || fail "no navigation map for the pop-up: $(grep '^focus' "$work/popup-nav.txt")"
grep -qx 'focus IDW_MAP_POPUP' "$work/popup-after.txt" || fail "the pop-up lost the keys after the power-off hint: $(grep '^focus' "$work/popup-after.txt")"
grep -qx 'focus IDW_MAPNAVIGATION' "$work/popup-cancelled.txt" || fail "Cancel did not reach the pop-up: $(grep '^focus' "$work/popup-cancelled.txt")"

for seed in 2 3 4 5; do
  receiver=(); ((seed % 2)) && receiver=(--receiver)
  mkdir -p "$work/seed$seed"
  run "seed$seed" --random "$seed" --card-pulls 3 "${receiver[@]}" --run-ms 180000 --states "$work/seed$seed"
  dumps=("$work/seed$seed"/state-*.txt)
  ((${#dumps[@]} == 6)) || fail "seed $seed: ${#dumps[@]} state dumps, not 6"
  for f in "${dumps[@]}"; do
    grep -q '^focus ' "$f" || fail "seed $seed: no focus line in $(basename "$f")"
    grep -qx 'focus -' "$f" && fail "seed $seed: no window has the focus in $(basename "$f")"
  done
  pulls=$("$runner" --random "$seed" --card-pulls 3 --run-ms 180000 --print-keys | grep -c 'card-out' || true)
  echo "seed $seed ${receiver[*]:-(no receiver)}: ${#dumps[@]} dumps, $pulls card pulls, $(grep -a 'longest' "$work/seed$seed.log")"
done
echo "random runs: all seeds clean"
