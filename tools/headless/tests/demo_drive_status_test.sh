#!/usr/bin/env bash
# The road name holds the status bar over the shop demonstration's whole drive on the demo unit
# as shipped (its two favourites, its POI alerts), only ShopDemo switched on: the status bar is
# read every second from the plan to the arrival, and it shows the road the car is on (the state
# dump's map.road at that reading or the one before, as the bar is renewed every two seconds) in
# at least two thirds of the readings, while the sights' alerts still show on the way.
# Usage: demo_drive_status_test.sh KX_HEADLESS DEMO_UNIT. Skips (77) without the demo unit.
set -euo pipefail
runner=$1 demo=$2
[[ -f "$demo/a/korvex/mypoi/SIGHTS.MAP" && -f "$demo/b/korvex/maps/OSM.TXT" ]] ||
  { echo "no demo unit in $demo (build demo_unit): skipped"; exit 77; }
source "$(dirname "$0")/settings_common.sh"
work_folder

rm -rf "$work/unit"
cp -r "$demo" "$work/unit"
printf '[Guide]\r\nLanguageSelection=0\r\n[User]\r\nTutorial=0\r\n[Simulator]\r\nShopDemo=1\r\n' >>"$work/unit/a/config.ini"
run drive 240000 <<KEYS
$(for t in $(seq 8000 1000 239000); do echo "$t state DIR/bar-$t.txt"; done)
KEYS
grep -aq 'simulating and at destination' "$work/drive.log" || fail "the demonstration drive did not arrive"
python3 - "$work" <<'PY' || fail "the road name held the status bar too little"
import glob, re, sys
def fields(path):
    label, road, state = None, None, None
    for l in open(path, encoding="latin-1"):
        l = l.rstrip("\n")
        m = re.match(r'text [A-Z0-9_]*STREETLABEL "(.*)" shown$', l)
        if m: label = m.group(1)
        m = re.match(r'map\.road "(.*)"$', l)
        if m: road = m.group(1)
        if l.startswith("map.routeState "): state = int(l.split()[1])
    return label, road, state
samples = sorted((int(re.findall(r"-(\d+)\.txt$", f)[0]), fields(f)) for f in glob.glob(sys.argv[1] + "/bar-*.txt"))
# The first drive: from the first reading with the route until the route ends.
drive, started = [], False
for t, (label, road, state) in samples:
    if state == 1: started = True
    elif started: break
    if started: drive.append((t, label, road))
if len(drive) < 20:
    print("a drive of %d readings" % len(drive)); sys.exit(1)
shown, named, others = 0, 0, []
for i, (t, label, road) in enumerate(drive):
    before = drive[i - 1][2] if i > 0 else None
    named += 1 if road else 0
    if label is not None and label in (road, before): shown += 1
    else: others.append("%d %s" % (t, label))
share = shown / len(drive)
print("the road name showed in %d of %d readings (%.0f %%)" % (shown, len(drive), 100 * share))
print("other readings: " + " | ".join(others[:40]))
# the shipped alerts still show on the way
alerts = sum(1 for _, label, _ in drive if label and re.match(r"\* \d+m .* \*$", label))
print("%d readings of a POI alert" % alerts)
sys.exit(0 if share >= 2 / 3 and named >= len(drive) / 2 and alerts > 0 else 1)
PY
echo "demo drive status bar: all checks passed"
