#!/usr/bin/env bash
# Receivers as they come: one that sends only RMC and GGA shows the fix it navigates on (the
# map's GPS icon and bars, the satellite window's title, fix, tracked and used counts), and one
# of four satellite systems lists the satellites of every system on the satellite window, each once.
# Usage: gps_receivers_test.sh KX_HEADLESS DEMO_UNIT. Skips (77) without the card.
set -euo pipefail
runner=$1 demo=$2
source "$(dirname "$0")/settings_common.sh"
monaco_work "Monaco card"
has() { # STATE LINE...: each line is in the state dump STATE
  local f=$work/$1.txt; shift
  for line in "$@"; do
    grep -aqxF -- "$line" "$f" || fail "$(basename "$f"): no '$line' in: $(grep -a 'GPS\|GPSS\|^satellite' "$f" | tr '\n' ' ')"
  done
}
# receiver KIND FILE: a minute on the Avenue de l'Hermitage at 35 km/h, heading 262 degrees.
receiver() {
  python3 - "$1" >"$2" <<'PY'
import sys
kind = sys.argv[1]
def line(body):
    s = 0
    for c in body: s ^= ord(c)
    return "$%s*%02X" % (body, s)
lat, lon = 43.7400, 7.4200
for t in range(60):
    hms = "1000%02d.000" % t
    la, lo = "%02d%07.4f" % (int(lat), (lat - int(lat)) * 60), "%03d%07.4f" % (int(lon), (lon - int(lon)) * 60)
    if kind == "rmcgga":
        print(line("GPGGA,%s,%s,N,%s,E,1,08,1.0,50.0,M,47.0,M,," % (hms, la, lo)))
    else:
        print(line("GNGGA,%s,%s,N,%s,E,1,09,0.9,50.0,M,47.0,M,," % (hms, la, lo)))
        for body in ["GNGSA,A,3,04,09,,,,,,,,,,,1.5,0.9,1.2,1", "GNGSA,A,3,65,72,,,,,,,,,,,1.5,0.9,1.2,2",
                     "GNGSA,A,3,04,11,,,,,,,,,,,1.5,0.9,1.2,3", "GNGSA,A,3,07,,,,,,,,,,,,1.5,0.9,1.2,4",
                     "GPGSV,2,1,05,04,40,100,44,09,30,200,38,12,10,300,,17,05,010,21,1",
                     "GPGSV,2,2,05,19,15,020,30,1", "GLGSV,1,1,02,65,50,150,40,72,20,250,35,1",
                     "GAGSV,1,1,02,04,60,060,41,11,25,160,36,7", "BDGSV,1,1,01,07,70,070,39,1",
                     "GPGSV,1,1,02,04,40,100,47,09,30,200,,8"]:
            print(line(body))
    print(line("GPRMC,%s,A,%s,N,%s,E,18.9,262.0,120626,,,A" % (hms, la, lo)))
    lon -= 0.00013
PY
}

# ---- RMC and GGA only: the fix of eight satellites shows as such everywhere.
receiver rmcgga "$work/rmcgga.nmea"
fresh
run rmcgga 11500 --gps "$work/rmcgga.nmea" --gps-line-ms 0 <<'KEYS'
6000 hold menu
6500 hold 2
7000 hold enter
8500 state DIR/rmcgga-map.txt
9000 tap IDI_MAPBROWSER_MAPICON_BOTTOMBAR_GPSICON_GPS_ICON_RED
11000 state DIR/rmcgga-satellites.txt
KEYS
has rmcgga-map 'image IDI_MAPBROWSER_MAPICON_BOTTOMBAR_GPSICON_GPS_ICON_RED 1 shown' \
  'image IDI_MAPBROWSER_MAPICON_BOTTOMBAR_GPSBARS_GPSBAR0 4 shown'
has rmcgga-satellites 'focus IDW_SATELLITEWIN' 'satellites.fixMode 3' 'satellites.used 8' 'satellites.tracked 8' \
  'text IDI_GPSS_SATWINDOW_TITLE "Satellite Signal Strengths" shown' 'text IDI_GPSS_FIXTEXT_TOP "3D" shown' \
  'text IDI_GPSS_TRACKING "Tracking 8" shown' 'text IDI_GPSS_USING "Using 8" shown'

# ---- GPS, GLONASS, Galileo and BeiDou: ten satellites in view, seven of them used, each once.
receiver systems "$work/systems.nmea"
fresh
run systems 11500 --gps "$work/systems.nmea" --gps-line-ms 0 <<'KEYS'
6000 hold menu
6500 hold 2
7000 hold enter
9000 tap IDI_MAPBROWSER_MAPICON_BOTTOMBAR_GPSICON_GPS_ICON_RED
11000 state DIR/systems-satellites.txt
KEYS
has systems-satellites 'focus IDW_SATELLITEWIN' 'satellites.fixMode 3' 'satellites.used 7' 'satellites.tracked 9' \
  'text IDI_GPSS_USING "Using 7" shown'
sats=$(grep -a '^satellite ' "$work/systems-satellites.txt" || true)
[[ $(grep -c . <<<"$sats") == 10 ]] || fail "ten satellites expected: $sats"
[[ $(grep -c ' used 1 ' <<<"$sats") == 7 ]] || fail "seven used satellites expected: $sats"
for prn in 65 72 11 7; do grep -q "^satellite $prn " <<<"$sats" || fail "no satellite $prn: $sats"; done
[[ $(grep -c '^satellite 4 ' <<<"$sats") == 2 ]] || fail "GPS 4 once and Galileo 4 once expected: $sats"
grep -q '^satellite 4 40 100 47 used 1' <<<"$sats" || fail "GPS 4 with its stronger signal expected: $sats"
echo "gps receivers: as expected"
