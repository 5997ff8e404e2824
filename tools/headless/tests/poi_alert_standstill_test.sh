#!/usr/bin/env bash
# A POI alert shows once per approach: a receiver standing 40 m from the demo unit's "CASINO SQUARE"
# sample POI (its set alerts from 100 m), still and with a fix wandering some 10 m about, reading the
# status bar every half second for 40 s: the alert shows in one stretch only, which ends within 15 s
# (the road name back), and does not come again while the car stays within reach; nor while a fix
# wanders about its edge, 90 to 140 m off (the alert holds 50 m past its reach).
# Usage: poi_alert_standstill_test.sh KX_HEADLESS DEMO_UNIT. Skips (77) without the demo unit.
set -euo pipefail
runner=$1 demo=$2
[[ -f "$demo/a/korvex/mypoi/SIGHTS.MAP" ]] || { echo "no demo unit in $demo (build demo_unit): skipped"; exit 77; }
source "$(dirname "$0")/settings_common.sh"
work_folder

# receiver FILE WANDER NORTH: standing 36 + NORTH m north of the Casino, the fix off by up to WANDER
# metres.
receiver() {
  python3 - "$1" "$2" "$3" <<'PY'
import math, sys
path, wander, north = sys.argv[1], float(sys.argv[2]), float(sys.argv[3])
def dm(v, width):
    d = int(v); return "%0*d%07.4f" % (width, d, (v - d) * 60)
def line(body):
    s = 0
    for c in body: s ^= ord(c)
    return "$%s*%02X\r\n" % (body, s)
with open(path, 'w') as f:
    for t in range(90):
        lat = 43.73964 + (north + wander * math.sin(t * 1.7)) / 111200
        lon = 7.42724 + wander * math.cos(t * 2.3) / 80600
        hms = "10%02d%02d.000" % (t // 60, t % 60)
        f.write(line("GPGGA,%s,%s,N,%s,E,1,08,1.0,50.0,M,47.0,M,," % (hms, dm(lat, 2), dm(lon, 3))))
        f.write(line("GPRMC,%s,A,%s,N,%s,E,%.1f,%.1f,010125,,," % (hms, dm(lat, 2), dm(lon, 3),
                                                             0.4 if wander else 0.0, (t * 97) % 360)))
PY
}

for place in "0 0" "10 0" "25 79"; do
  read -r wander north <<<"$place"
  fresh
  receiver "$work/fix$wander.nmea" "$wander" "$north"
  run "stand$wander" 50000 --gps "$work/fix$wander.nmea" --gps-line-ms 0 --step-ms 50 <<KEYS
6000 hold 2
6500 hold enter
$(for t in $(seq 9000 500 49000); do echo "$t state DIR/stand$wander-$t.txt"; done)
KEYS
  python3 - "$work" "$wander" <<'PY' || fail "the Casino's alert with the fix wandering ${wander} m"
import glob, re, sys
work, wander = sys.argv[1:]
readings = []
for f in glob.glob('%s/stand%s-*.txt' % (work, wander)):
    d = open(f, encoding='latin-1').read()
    label = re.search(r'^text [A-Z0-9_]*STREETLABEL "(.*)" shown$', d, re.M)
    readings.append((int(re.findall(r'-(\d+)\.txt$', f)[0]), label.group(1) if label else ''))
readings.sort()
alert = [bool(re.match(r'\* \d+m CASINO SQUARE \*$', label)) for _, label in readings]
stretches = [i for i in range(len(alert)) if alert[i] and (i == 0 or not alert[i - 1])]
print('the alert showed in %d of %d readings, in %d stretches; readings: %s' % (
    sum(alert), len(alert), len(stretches), ' | '.join(sorted(set(l for _, l in readings)))))
sys.exit(0 if len(stretches) == 1 and sum(alert) <= 30 and not alert[-1] else 1)
PY
done
echo "POI alert at a standstill: all checks passed"
