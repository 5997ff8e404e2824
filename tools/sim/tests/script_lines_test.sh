#!/usr/bin/env bash
# Key scripts in the simulator: "state" and "shot" lines write their files as in the headless
# runner (the simulator runs without a display here, through its own front end).
# Usage: script_lines_test.sh KX_SIM DEMO_UNIT. Skips (77) without the demo unit.
set -euo pipefail
sim=$1 demo=$2
[[ -d "$demo/a/korvex" ]] || { echo "no demo unit in $demo (build demo_unit): skipped"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
cp -r "$demo" "$work/unit"
cat >"$work/keys" <<KEYS
3000 state $work/start.txt
3500 shot $work/start.png
KEYS
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$sim" --drive-a "$work/unit/a" --drive-b "$work/unit/b" \
  --keys "$work/keys" --run-ms 4500 --shots "$work" --quiet >"$work/log" 2>&1 || fail "kx_sim: $(tail -3 "$work/log")"
[[ -s "$work/start.txt" ]] || fail "no state file from the script's state line"
grep -q '^focus ' "$work/start.txt" || fail "the state file names no focus window"
[[ "$(head -c 8 "$work/start.png" | od -An -tx1 | tr -d ' \n')" == 89504e470d0a1a0a ]] || fail "no PNG from the script's shot line"
echo "script lines: ok"
