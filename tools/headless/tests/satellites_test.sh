#!/usr/bin/env bash
# The satellite window on a receiver track with twelve satellites in view (tools/nmeagen), opened
# from Preferences > More Settings > GPS Status: both pages at 8 and 16 bits per pixel, the bars,
# the counts, the points below the satellites, and Back from page 2 to page 1 to the settings.
# Usage: satellites_test.sh KX_HEADLESS NMEAGEN DEMO_UNIT [OUT_DIR]. Skips (77) without the demo unit.
set -euo pipefail
runner=$1 nmeagen=$2 demo=$3 out=${4:-}
source "$(dirname "$0")/settings_common.sh"
monaco_work "demo unit"
[[ -n $out ]] && mkdir -p "$out"
has() { grep -q -- "$2" "$work/$1.txt"; }
field() { sed -n "s/^$2 //p" "$work/$1.txt"; }
sat() { grep "^satellite $2 " "$work/$1.txt"; } # state PRN: "satellite PRN elev az snr used U grey G cell ROW COL mark M"

# Along Boulevard Princesse Charlotte at 10 m/s (19 knots, 35 km/h).
echo "1 742000 4374100 742415 4374020 742724 4373950 743000 4373900" >"$work/drive.path"
"$nmeagen" "$work/drive.path" "$work/drive.nmea" "$work/drive.truth" --mps 10 --sigma 0 --heading-sigma 0 \
  --satellites 12 >/dev/null || fail "nmeagen failed"
[[ $(grep -c '^\$GPGSV,3,' "$work/drive.nmea") -gt 0 ]] || fail "nmeagen wrote no GSV sets"

for depth in 8 16; do
  fresh
  shots=$work
  [[ -n $out ]] && shots=$out
  # Preferences > More Settings > GPS Status; the window opens with Next focused.
  run "sat-$depth" 20000 --depth "$depth" --gps "$work/drive.nmea" <<KEYS
$toGpsStatus
14000 state DIR/p1-$depth.txt
14000 shot $shots/satellites-1-$depth.png
14500 hold enter
16000 state DIR/p2-$depth.txt
16000 shot $shots/satellites-2-$depth.png
16500 hold cancel
17500 state DIR/p3-$depth.txt
18000 hold cancel
19000 state DIR/p4-$depth.txt
KEYS
  p1=p1-$depth p2=p2-$depth
  has "$p1" '^focus IDW_SATELLITEWIN' || fail "$depth bpp: GPS Status did not open the satellites"
  [[ $(field "$p1" satellites.page) == 1 && $(field "$p1" satellites.fixMode) == 3 ]] || fail "$depth bpp: not page 1 with a 3D fix"
  # Twelve in view, eleven with a signal (PRN 22 has no SNR), the eight of the fix used.
  [[ $(field "$p1" satellites.tracked) == 11 ]] || fail "$depth bpp: tracked $(field "$p1" satellites.tracked), not 11"
  [[ $(field "$p1" satellites.used) == 8 ]] || fail "$depth bpp: used $(field "$p1" satellites.used), not 8"
  [[ $(grep -c '^satellite ' "$work/$p1.txt") == 12 ]] || fail "$depth bpp: not twelve slots"
  # Page 1 greys SNR 20 and the silent one; page 2's scale shows SNR 20 as a bar.
  sat "$p1" 17 | grep -q ' grey 1 ' || fail "$depth bpp: SNR 20 is not grey on page 1"
  sat "$p1" 22 | grep -q ' grey 1 ' || fail "$depth bpp: the silent satellite is not grey"
  sat "$p1" 31 | grep -q ' used 1 grey 0 ' || fail "$depth bpp: PRN 31 is not a used, lit bar"
  sat "$p1" 2 | grep -q ' used 0 ' || fail "$depth bpp: PRN 2 counted as used"
  has "$p1" '^control IDI_GPSS_NEXTBUTTON_BUTNEXTUP' || fail "$depth bpp: Next has not the focus"
  [[ $(field "$p2" satellites.page) == 2 ]] || fail "$depth bpp: Enter on Next did not turn to page 2"
  has "$p2" '^control IDI_GPSS_BACKBUTTON_BUTBACKUP' || fail "$depth bpp: Back has not the focus on page 2"
  sat "$p2" 17 | grep -q ' grey 0 ' || fail "$depth bpp: SNR 20 is grey on page 2"
  # The point below a satellite high in the sky (PRN 31, 76 deg) lies nearer the receiver's cell
  # (row 33 for 43.7 N, column 127) than that of one on the horizon (PRN 29, 8 deg).
  far() { sat "$p2" "$1" | awk '{ r = $12 - 33; c = $13 - 127; print (r < 0 ? -r : r) + (c < 0 ? -c : c) }'; }
  (($(far 31) < $(far 29))) || fail "$depth bpp: PRN 31's ground point ($(far 31)) not nearer than PRN 29's ($(far 29))"
  [[ $(field "p3-$depth" satellites.page) == 1 ]] || fail "$depth bpp: Back on page 2 did not return to page 1"
  has "p4-$depth" '^focus IDW_SETTINGS_GENERAL' || fail "$depth bpp: Back on page 1 did not close the window ($(grep '^focus' "$work/p4-$depth.txt"))"
  [[ -s $shots/satellites-1-$depth.png && -s $shots/satellites-2-$depth.png ]] || fail "$depth bpp: no screenshots"
done
echo "satellites: both pages at 8 and 16 bpp"
