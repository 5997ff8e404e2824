#!/usr/bin/env bash
# A car crawling through a turn with a noisy receiver, on the demo unit as shipped: driving west on
# NORDMARK's street at 6.00700 E 45.00250 N, right into BIRCH AVENUE at 6.00500 E, the
# destination 340 m up it. The receiver slows to 2 m/s with 2 m of noise before the turn, where
# map matching keeps the lock on the street left behind for some 20 m: once the top bar shows the
# destination, the turn just made never comes back ("RIGHT ... 0 m" and the destination took turns
# for 13 s), for two seeds of the noise.
# Usage: crawl_turn_test.sh KX_HEADLESS ROUTE NMEAGEN DEMO_UNIT. Skips (77) without the demo unit.
set -euo pipefail
runner=$1 route=$2 nmeagen=$3 demo=$4
here=$(cd "$(dirname "$0")" && pwd)
source "$here/unit_work.sh"
[[ -f "$demo/b/korvex/curmaps.ini" ]] || { echo "no demo unit in $demo (build demo_unit): skipped"; exit 77; }
work_folder keep

"$route" "$demo/b" 45.00250 6.00900 45.00556 6.00500 --path "$work/crawl.path" >"$work/crawl.route" ||
  fail "tools/route failed: $(tail -2 "$work/crawl.route")"
crawl() { # seed: the drive planned at 11 s, the top bar read every half second through the turn
  local seed=$1 dir=$work/seed$1
  mkdir -p "$dir"
  cp -r "$demo" "$dir/unit"
  printf '[Guide]\r\nLanguageSelection=0\r\n[Gps]\r\nLoggingEnabled=0\r\nLockLostWarning=0\r\n[User]\r\nTutorial=0\r\nDriverWarning=0\r\n' \
    >"$dir/unit/a/config.ini"
  # 8 m/s for 30 s, some 75 m short of the turn, then 2 m/s.
  "$nmeagen" "$work/crawl.path" "$dir/crawl.nmea" "$dir/crawl.truth" --mps 8 --speed 30,2 --sigma 2 --seed "$seed" >/dev/null
  { printf '5000 hold enter\n6000 hold 2\n6500 hold enter\n11000 destination 6.00500,45.00556\n'
    for ((t = 50000; t <= 95000; t += 500)); do echo "$t state $dir/$t.txt"; done; } >"$dir/keys"
  unit_run "$dir/log" --drive-a "$dir/unit/a" --drive-b "$dir/unit/b" --keys "$dir/keys" --gps "$dir/crawl.nmea" \
    --gps-line-ms 0 --run-ms 95500
}
crawl 1 & one=$!
crawl 2 & two=$!
wait $one || fail "seed 1: the runner ended with $?"
wait $two || fail "seed 2: the runner ended with $?"

python3 - "$work" <<'PY' || fail "the turn came back"
import glob, re, sys
bad = 0
for seed in (1, 2):
    rows = []
    for f in glob.glob('%s/seed%d/[0-9]*.txt' % (sys.argv[1], seed)):
        d = open(f, encoding='latin-1').read()
        m = re.search(r'^text IDI_NEXTSTREETLABEL "(.*)" shown$', d, re.M)
        rows.append((int(re.findall(r'(\d+)\.txt$', f)[0]), m.group(1) if m else ''))
    rows.sort()
    texts = [t for _, t in rows]
    if 'RIGHT: BIRCH AVENUE' not in texts or 'DESTINATION: BIRCH AVENUE' not in texts:
        print('seed %d: not the turn and then the destination: %s' % (seed, sorted(set(texts)))); bad = 1; continue
    first = texts.index('DESTINATION: BIRCH AVENUE')
    back = [ms for ms, t in rows[first:] if t != 'DESTINATION: BIRCH AVENUE']
    if back:
        print('seed %d: the destination shown at %d ms, then "%s" again at %s ms'
              % (seed, rows[first][0], 'RIGHT: BIRCH AVENUE', back[:5])); bad = 1
    else:
        print('seed %d: the destination from %d ms on' % (seed, rows[first][0]))
sys.exit(bad)
PY
echo "crawl through a turn: ok"
