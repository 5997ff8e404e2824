#!/usr/bin/env bash
# POI alerts on a drive past the demo unit's Monaco samples: along Boulevard Princesse Charlotte
# past PRINCESSE CHARLOTTE and on past CASINO SQUARE at 10 m/s, the status bar read every half
# second. An alert's distance never grows while it is shown (its last 20 m read 0m, two seconds
# here), and it ends within a second of the car passing its POI.
# Usage: poi_alert_pass_test.sh KX_HEADLESS NMEAGEN DEMO_UNIT. Skips (77) without the demo unit.
set -euo pipefail
runner=$1 nmeagen=$2 demo=$3
[[ -f "$demo/a/korvex/mypoi/SIGHTS.MAP" ]] || { echo "no demo unit in $demo (build demo_unit): skipped"; exit 77; }
source "$(dirname "$0")/settings_common.sh"
work_folder

echo "1 742000 4374100 742415 4374020 742724 4373950 743000 4373900" >"$work/past.path"
"$nmeagen" "$work/past.path" "$work/past.nmea" "$work/past.truth" --mps 10 --sigma 0 --heading-sigma 0 >/dev/null ||
  fail "nmeagen failed"
fresh
run drive 75000 --gps "$work/past.nmea" --gps-line-ms 0 <<KEYS
6000 hold 2
6500 hold enter
$(for t in $(seq 8000 500 74500); do echo "$t state DIR/bar-$t.txt"; done)
KEYS
grep -qx 'focus IDW_MAPBROWSER' "$work/bar-8000.txt" || fail "the Map entry did not open the map"
python3 - "$work" <<'PY' || fail "the status bar check failed"
import glob, re, sys
states = sorted(glob.glob(sys.argv[1] + "/bar-*.txt"), key=lambda f: int(re.findall(r"-(\d+)\.txt$", f)[0]))
bar = []
for f in states:
    t = int(re.findall(r"-(\d+)\.txt$", f)[0])
    text = next((m.group(1) for m in (re.match(r'text [A-Z0-9_]*STREETLABEL "(.*)" shown$', l.rstrip("\n"))
                                      for l in open(f, encoding="latin-1")) if m), "")
    bar.append((t, text))
alerts = {}
for t, text in bar:
    m = re.match(r"\* (\d+)m (.*) \*$", text)
    if m: alerts.setdefault(m.group(2), []).append((t, int(m.group(1))))
timeline = " | ".join("%d %s" % (t, x) for t, x in bar if t >= 15000)
ok = True
for name in ("PRINCESSE CHARLOTTE", "CASINO SQUARE"):
    if name not in alerts:
        print("no alert for", name, ":", timeline); ok = False
for name, shown in alerts.items():
    for (t0, d0), (t1, d1) in zip(shown, shown[1:]):
        if d1 > d0:
            print("%s grew from %dm to %dm at %d ms: %s" % (name, d0, d1, t1, timeline)); ok = False
    # the car passes the POI two seconds after the first 0m; a second later the alert is gone
    nearest = min(d for _, d in shown)
    first_nearest = next(t for t, d in shown if d == nearest)
    if nearest != 0 or shown[-1][0] - first_nearest > 3000:
        print("%s still shown %d ms after its nearest %dm: %s" % (name, shown[-1][0] - first_nearest, nearest, timeline)); ok = False
sys.exit(0 if ok else 1)
PY
echo "POI alerts passed by: all checks passed"
