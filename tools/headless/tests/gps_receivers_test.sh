#!/usr/bin/env bash
# Receivers as they come: one that sends only RMC and GGA shows the fix it navigates on (the
# map's GPS icon and bars, the satellite window's title, fix, tracked and used counts) and the
# satellite window follows its every fix as the car drives off; one of four satellite systems lists
# the satellites of every system on the satellite window, each once; and a sky of 28 satellites of
# four systems (tools/nmeagen) shows the twelve strongest of the fix's 17 as bars, each with its
# system's letter, and counts all 25 heard; five and six systems on two signals show every second
# whole, every system among the bars, and each satellite once where the receiver names it in a GSA
# per signal, the used ones whose GSV has not come yet tracked beside those heard; a receiver that
# stops sending GSV loses its bars.
# Usage: gps_receivers_test.sh KX_HEADLESS NMEAGEN DEMO_UNIT. Skips (77) without the card.
set -euo pipefail
runner=$1 nmeagen=$2 demo=$3
source "$(dirname "$0")/settings_common.sh"
monaco_work "Monaco card" keep
has() { # STATE LINE...: each line is in the state dump STATE
  local f=$work/$1.txt; shift
  for line in "$@"; do
    grep -aqxF -- "$line" "$f" || fail "$(basename "$f"): no '$line' in: $(grep -a 'GPS\|GPSS\|^satellite' "$f" | tr '\n' ' ')"
  done
}
# systems FILE: a minute on the Avenue de l'Hermitage at 35 km/h, heading 262 degrees, with the
# satellites of four systems and two signals of two GPS satellites.
systems() {
  python3 - >"$1" <<'PY'
def line(body):
    s = 0
    for c in body: s ^= ord(c)
    return "$%s*%02X" % (body, s)
lat, lon = 43.7400, 7.4200
for t in range(60):
    hms = "1000%02d.000" % t
    la, lo = "%02d%07.4f" % (int(lat), (lat - int(lat)) * 60), "%03d%07.4f" % (int(lon), (lon - int(lon)) * 60)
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

# The keys that open the satellite window from the map's GPS icon.
satellite_window() { printf '%s\n' '6000 hold menu' '6500 hold 2' '7000 hold enter' \
  '9000 tap IDI_MAPBROWSER_MAPICON_BOTTOMBAR_GPSICON_GPS_ICON_RED'; }

field() { LC_ALL=C sed -n "s/^text $2 \"\(.*\)\" shown$/\1/p" "$work/$1.txt"; }

# ---- RMC and GGA only (tools/nmeagen's drive without its GSA): standing 15 s on the Boulevard
# Princesse Charlotte, then driving at 10 m/s (35 km/h). The fix of eight satellites shows as such
# everywhere, and the satellite window, opened while the car stands, follows the drive.
echo "1 742000 4374100 742415 4374020 742724 4373950 743000 4373900" >"$work/drive.path"
"$nmeagen" "$work/drive.path" "$work/drive.nmea" "$work/drive.truth" --mps 10 --sigma 0 --heading-sigma 0 \
  --stop 0,15 >/dev/null || fail "nmeagen failed"
grep -v 'GSA' "$work/drive.nmea" >"$work/rmcgga.nmea"
fresh
run rmcgga 24500 --gps "$work/rmcgga.nmea" --gps-line-ms 0 --step-ms 20 <<'KEYS'
6000 hold menu
6500 hold 2
7000 hold enter
8500 state DIR/rmcgga-map.txt
9000 tap IDI_MAPBROWSER_MAPICON_BOTTOMBAR_GPSICON_GPS_ICON_RED
11000 state DIR/rmcgga-satellites.txt
24000 state DIR/rmcgga-driving.txt
KEYS
has rmcgga-map 'image IDI_MAPBROWSER_MAPICON_BOTTOMBAR_GPSICON_GPS_ICON_RED 1 shown' \
  'image IDI_MAPBROWSER_MAPICON_BOTTOMBAR_GPSBARS_GPSBAR0 4 shown'
has rmcgga-satellites 'focus IDW_SATELLITEWIN' 'satellites.fixMode 3' 'satellites.used 8' 'satellites.tracked 8' \
  'text IDI_GPSS_SATWINDOW_TITLE "Satellite Signal Strengths" shown' 'text IDI_GPSS_FIXTEXT_TOP "3D" shown' \
  'text IDI_GPSS_TRACKING "Tracking 8" shown' 'text IDI_GPSS_USING "Using 8" shown' \
  'text IDI_GPSS_SPEED "0 km/h" shown'
has rmcgga-driving 'focus IDW_SATELLITEWIN' 'text IDI_GPSS_SPEED "35 km/h" shown' 'text IDI_GPSS_USING "Using 8" shown'
for text in IDI_GPSS_LONGITUDE IDI_GPSS_HEADING; do
  [[ $(field rmcgga-satellites $text) != "$(field rmcgga-driving $text)" ]] ||
    fail "the satellite window's $text stayed $(field rmcgga-driving $text) while the car drove"
done

# ---- GPS, GLONASS, Galileo and BeiDou: ten satellites in view, seven of them used, each once.
systems "$work/systems.nmea"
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
# All fit the bars: they stand in the receiver's order, whatever their signals.
order=$(awk '{ printf "%s%s ", $14, $2 }' <<<"$sats")
[[ $order == 'G4 G9 G12 G17 G19 R65 R72 E4 E11 C7 ' ]] || fail "the bars are not in the receiver's order: $order"

# ---- 28 satellites of GPS, GLONASS, Galileo and BeiDou, 25 heard, 17 used: the bars show the
# twelve strongest of the fix, each with its system's letter (G, R, E, C), on both pages.
"$nmeagen" "$work/drive.path" "$work/systems4.nmea" "$work/systems4.truth" --mps 10 --sigma 0 --heading-sigma 0 \
  --systems 1 >/dev/null || fail "nmeagen failed"
fresh
run systems4 16500 --gps "$work/systems4.nmea" --gps-line-ms 0 --step-ms 20 <<'KEYS'
6000 hold menu
6500 hold 2
7000 hold enter
9000 tap IDI_MAPBROWSER_MAPICON_BOTTOMBAR_GPSICON_GPS_ICON_RED
13000 state DIR/systems4-1.txt
13500 shot DIR/systems4-1.png
14000 hold enter
16000 state DIR/systems4-2.txt
KEYS
for page in 1 2; do
  has "systems4-$page" 'focus IDW_SATELLITEWIN' "satellites.page $page" 'satellites.fixMode 3' 'satellites.used 17' \
    'satellites.tracked 25' 'text IDI_GPSS_TRACKING "Tracking 25" shown' 'text IDI_GPSS_USING "Using 17" shown'
  bars=$(grep -a '^satellite ' "$work/systems4-$page.txt" | awk '{ printf "%s%s:%s:%s ", $14, $2, $5, $7 }')
  [[ $bars == 'C5:48:1 G2:46:1 R65:45:1 G5:44:1 E2:43:1 G9:41:1 E9:40:1 R71:39:1 G12:38:1 C12:37:1 G16:36:1 E11:34:1 ' ]] ||
    fail "page $page: the bars (system, PRN, SNR, used) are $bars"
done
has systems4-2 'text IDI_GPSS_PRN "# 5" shown' 'text IDI_GPSS_SNR "SNR 48" shown'
# The letters drawn: dark ink in the rows over each bar of page 1 (bar i at x 13 + 20 i, 10 wide,
# its top at row 154 - 4 (SNR - 26)), where the bars of one system have none.
grep -a '^satellite ' "$work/systems4-1.txt" | awk '{ print $5 }' |
  PYTHONPATH="$(dirname "$0")" python3 -c 'import sys, pngread
image = pngread.load(sys.argv[1])
for i, snr in enumerate(int(v) for v in sys.stdin):
    top = 154 - 4 * (snr - 26)
    if not any(max(c[:3]) < 80 for c in pngread.region(image, 13 + 20 * i, top - 11, 10, 11)):
        sys.exit("no letter over bar %d" % i)' "$work/systems4-1.png" || fail "the system letters are not drawn"
# ---- Five and six systems on two signals (ten and twelve GSV sets a second): every second shows
# the whole sky, the twelve strongest of the fix as bars with every system among them, each
# satellite once with its stronger signal.
for n in 5 6; do
  "$nmeagen" "$work/drive.path" "$work/dual$n.nmea" "$work/dual$n.truth" --mps 10 --sigma 0 --heading-sigma 0 \
    --systems $n >/dev/null || fail "nmeagen --systems $n failed"
  fresh
  { satellite_window; printf '%s state DIR/dual%s-%s.txt\n' 12000 $n a 13000 $n b 14000 $n c; } |
    run dual$n 14500 --gps "$work/dual$n.nmea" --gps-line-ms 0 --step-ms 20
  if [[ $n == 5 ]]; then
    counts=('Tracking 37' 'Using 32') want='C6:50:1 G3:49:1 R66:48:1 C9:48:1 E3:47:1 J2:47:1 G8:46:1 E8:46:1 J1:46:1 R74:45:1 G11:43:1 C14:42:1 '
  else
    counts=('Tracking 42' 'Using 36') want='C6:50:1 G3:49:1 R66:48:1 C9:48:1 E3:47:1 J2:47:1 G8:46:1 E8:46:1 J1:46:1 I3:46:1 R74:45:1 I2:45:1 '
  fi
  for second in a b c; do
    has "dual$n-$second" 'focus IDW_SATELLITEWIN' 'satellites.fixMode 3' "text IDI_GPSS_TRACKING \"${counts[0]}\" shown" \
      "text IDI_GPSS_USING \"${counts[1]}\" shown"
    bars=$(grep -a '^satellite ' "$work/dual$n-$second.txt" | awk '{ printf "%s%s:%s:%s ", $14, $2, $5, $7 }')
    [[ $bars == "$want" ]] || fail "$n systems, state $second: the bars (system, PRN, SNR, used) are $bars"
  done
done
# ---- The six systems' lines spread over each second as a receiver's port delivers them: the page,
# read between any two sets, still shows the whole sky.
fresh
{ satellite_window; for read in 1 2 3 4 5; do echo "$((10900 + 1100 * read)) state DIR/spread-$read.txt"; done; } |
  run spread 16500 --gps "$work/dual6.nmea" --gps-line-ms 33 --step-ms 20
for read in 1 2 3 4 5; do
  has "spread-$read" 'text IDI_GPSS_TRACKING "Tracking 42" shown'
  bars=$(grep -a '^satellite ' "$work/spread-$read.txt" | awk '{ printf "%s%s:%s:%s ", $14, $2, $5, $7 }')
  [[ $bars == "$want" ]] || fail "lines spread over the second, read $read: the bars are $bars"
done

# ---- The second page's selection stays on its satellite: BeiDou 6, the strongest at first,
# weakens to 12 dB from the 14th second on, and the page goes on showing it.
python3 - "$work/dual6.nmea" "$work/weakening.nmea" <<'PY'
import sys
lines = open(sys.argv[1], newline='').read().split('\r\n')
out, second = [], -1
for line in lines:
    if line.startswith('$GNGGA'): second += 1
    if second >= 14 and line.startswith('$GBGSV') and ',06,72,140,50' in line:
        body = line[1:line.rindex('*')].replace(',06,72,140,50', ',06,72,140,12')
        s = 0
        for c in body: s ^= ord(c)
        line = '$%s*%02X' % (body, s)
    out.append(line)
open(sys.argv[2], 'w', newline='').write('\r\n'.join(out))
PY
fresh
{ satellite_window; printf '11000 hold enter\n13000 state DIR/weakening-before.txt\n18000 state DIR/weakening-after.txt\n'; } |
  run weakening 18500 --gps "$work/weakening.nmea" --gps-line-ms 0 --step-ms 20
has weakening-before 'satellites.page 2' 'text IDI_GPSS_PRN "# 6" shown' 'text IDI_GPSS_SNR "SNR 50" shown'
has weakening-after 'satellites.page 2' 'text IDI_GPSS_PRN "# 6" shown' 'text IDI_GPSS_SNR "SNR 12" shown'
# ---- Six systems whose receiver names a satellite used on both its signals in a GSA per signal,
# and whose sky comes only once the satellite window is open (10 s without a fix before): every
# satellite counts once, "Using 36" and "Tracking 42" from the fix's first second on, never the
# 72 of the two GSAs.
python3 - "$work/dual6.nmea" "$work/twosignals.nmea" <<'PY'
import sys
def line(body):
    s = 0
    for c in body: s ^= ord(c)
    return "$%s*%02X" % (body, s)
out = []
for t in range(10):
    hms = "0959%02d.000" % (50 + t)
    out += [line("GNGGA,%s,,,,,0,00,99.0,,M,,M,," % hms), line("GNRMC,%s,V,,,,,,,120626,,,N" % hms)]
for l in open(sys.argv[1], newline='').read().split('\r\n'):
    out.append(l)
    if l.startswith('$GNGSA'): out.append(l) # the same satellites on the second signal
open(sys.argv[2], 'w', newline='').write('\r\n'.join(out))
PY
fresh
{ satellite_window; for ((t = 10000; t <= 16000; t += 500)); do echo "$t state DIR/twosignals-$t.txt"; done; } |
  run twosignals 16500 --gps "$work/twosignals.nmea" --gps-line-ms 0 --step-ms 20
fixed=0
for ((t = 10000; t <= 16000; t += 500)); do
  grep -aqx 'satellites.fixMode 3' "$work/twosignals-$t.txt" || continue
  fixed=$((fixed + 1))
  has "twosignals-$t" 'focus IDW_SATELLITEWIN' 'text IDI_GPSS_TRACKING "Tracking 42" shown' 'text IDI_GPSS_USING "Using 36" shown'
done
((fixed >= 6)) || fail "two signals: the fix showed in $fixed of the window's states"
# The same sky, its first four seconds with the GSV of GPS and GLONASS only: tracked are the 15 of
# those two heard and the 22 used of the other four systems, 37, not the 36 used alone; then 42.
python3 - "$work/twosignals.nmea" "$work/lategsv.nmea" <<'PY'
import sys
out, second = [], -1
for l in open(sys.argv[1], newline='').read().split('\r\n'):
    if l.startswith('$GNGGA') and ',E,1,' in l: second += 1
    if 0 <= second < 4 and l[3:6] == 'GSV' and l[1:3] not in ('GP', 'GL'): continue
    out.append(l)
open(sys.argv[2], 'w', newline='').write('\r\n'.join(out))
PY
fresh
{ satellite_window; for ((t = 10000; t <= 17000; t += 500)); do echo "$t state DIR/lategsv-$t.txt"; done; } |
  run lategsv 17500 --gps "$work/lategsv.nmea" --gps-line-ms 0 --step-ms 20
counts=$(for ((t = 10000; t <= 17000; t += 500)); do
  grep -aqx 'satellites.fixMode 3' "$work/lategsv-$t.txt" && field "lategsv-$t" IDI_GPSS_TRACKING; done | uniq | tr '\n' ';')
[[ $counts == 'Tracking 37;Tracking 42;' ]] || fail "GSV coming late: the tracked counts were $counts"
# ---- A receiver that stops sending GSV 14 s in: its bars show while it reports its satellites and
# go once it no longer does, the fix's own count of satellites staying.
"$nmeagen" "$work/drive.path" "$work/sky.nmea" "$work/sky.truth" --mps 10 --sigma 0 --heading-sigma 0 \
  --satellites 12 --stop 0,60 >/dev/null || fail "nmeagen --satellites failed"
python3 - "$work/sky.nmea" "$work/nogsv.nmea" <<'PY'
import sys
lines = open(sys.argv[1], newline='').read().split('\r\n')
out, second = [], -1
for line in lines:
    if line[3:6] == 'GGA': second += 1
    if second < 14 or line[3:6] != 'GSV': out.append(line)
open(sys.argv[2], 'w', newline='').write('\r\n'.join(out))
PY
fresh
{ satellite_window; printf '12000 state DIR/nogsv-reported.txt\n30000 state DIR/nogsv-silent.txt\n'; } |
  run nogsv 30500 --gps "$work/nogsv.nmea" --gps-line-ms 0 --step-ms 20
[[ $(grep -ac '^satellite ' "$work/nogsv-reported.txt") -gt 0 ]] || fail "no bars while the receiver sends GSV"
has nogsv-silent 'focus IDW_SATELLITEWIN' 'satellites.fixMode 3' 'text IDI_GPSS_USING "Using 8" shown' \
  'text IDI_GPSS_TRACKING "Tracking 8" shown'
sats=$(grep -a '^satellite ' "$work/nogsv-silent.txt" || true)
[[ -z $sats ]] || fail "16 s after the receiver's last GSV the bars still show: $sats"
echo "gps receivers: as expected"
