#!/usr/bin/env bash
# The unit walked in each of its languages, where a user of that language met English or cut
# texts: the colour scheme list names the unit's schemes in the language, the Active POI list and
# its title read in the language (and the chosen set still opens), the navigation map's
# information field names and the satellite screen's "tracked" count and "satellite data" heading
# are shown whole.
# Usage: language_walk_test.sh KX_HEADLESS NMEAGEN DEMO_UNIT. Skips (77) without the demo unit
# or its voices.
set -euo pipefail
runner=$1 nmeagen=$2 demo=$3
here=$(cd "$(dirname "$0")" && pwd)
source "$here/settings_common.sh"
monaco_work "demo unit"
[[ -f "$demo/a/korvex/sound/DEUFEM.DAT" ]] || { echo "no voices on the demo unit (espeak-ng): skipped"; exit 77; }

has() { # FILE LINE...: every line is in the state dump (texts are Windows-1252)
  local file=$1
  shift
  for line in "$@"; do
    grep -aqxF "$line" "$file" ||
      fail "$(basename "$file") lacks: $(printf '%s' "$line" | iconv -f cp1252 -t utf-8)"
  done
}
speak() { # VOICE: a fresh unit speaking and showing the language of that voice file
  fresh
  printf '[Guide]\r\nVoiceScheme=%s\r\n' "$1" >>"$work/unit/a/config.ini"
}
# The pictures are read once, after the walk (one interpreter, not three a language): per language
# the colour scheme cycle against the one without a description ("Unknown"), the yellow text of the
# navigation map's bottom bar, and for Spanish the "tracked" text left of the fix picture's column.
pictures() { # UNKNOWN_PNG NAME...: a line per fault, exit 1 after any
  PYTHONPATH="$here" python3 - "$work" "$@" <<'PY'
import sys, pngread
work, unknown, names = sys.argv[1], sys.argv[2], sys.argv[3:]
scheme = (10, 52, 300, 22)  # the cycle, from the top left
region = lambda png, *box: list(pngread.region(pngread.load(png), *box))
plain = region(unknown, *scheme)

def ellipsis(png):
    # The bottom bar's left label ends in an ellipsis, a glyph whose pixels stay on the baseline,
    # where the last letter of a whole text reaches cap height.
    image, yellow, rows = pngread.load(png), (255, 255, 0), range(214, 239)
    lit = lambda x, y: pngread.pixel(image, x, y) == yellow
    right = max(x for x in range(2, 178) for y in rows if lit(x, y))
    top = min(y for x in range(2, 178) for y in rows if lit(x, y))
    return not any(lit(x, y) for x in range(right - 7, right + 1) for y in range(top, top + 4))

faults = []
for name in names:
    if region("%s/%s-scheme.png" % (work, name), *scheme) == plain:
        faults.append('%s: the colour scheme has no name in the language ("Unknown")' % name)
    if ellipsis("%s/%s-nav.png" % (work, name)):
        label = [l.rstrip("\n") for l in open("%s/%s-nav.txt" % (work, name), encoding="cp1252")
                 if "BOTTOMBAR_STREETLABEL" in l]
        faults.append("%s: the information field's name is cut short (%s)" % (name, " ".join(label)))
    # The longest "tracked" text (Spanish) reaches left of the fix picture's column; nothing of it
    # is left out.
    if name == "ESNFEM" and len(set(region("%s/%s-sat1.png" % (work, name), 240, 124, 10, 16))) <= 1:
        faults.append('%s: "Siguiendo 11" is cut short on the satellite screen' % name)
print("\n".join(faults))
sys.exit(1 if faults else 0)
PY
}

# A drive in Monaco for a route, and twelve satellites in view along a Monaco street (eleven
# tracked).
echo "1 742000 4374000 741800 4373200" >"$work/route.path"
"$nmeagen" "$work/route.path" "$work/route.nmea" "$work/route.truth" --mps 12 --sigma 0 --stop 0,20 >/dev/null ||
  fail "nmeagen failed"
echo "1 742000 4374100 742415 4374020 742724 4373950 743000 4373900" >"$work/drive.path"
"$nmeagen" "$work/drive.path" "$work/drive.nmea" "$work/drive.truth" --mps 10 --sigma 0 --heading-sigma 0 \
  --satellites 12 >/dev/null || fail "nmeagen failed"

# The colour scheme cycle of Display (1/2) as a scheme without a description for the language
# shows it ("Unknown"): the picture every language's own description must differ from.
fresh
printf '; no descriptions\r\n[Day]\r\n' >"$work/unit/a/MapCols/plain.col"
printf '[Display]\r\nMapScheme=a:\\MapCols\\plain.col\r\n' >>"$work/unit/a/config.ini"
display="$toSetup
7500 hold 2
7800 hold 2
8100 hold enter
8500 hold enter"
run unknown 9500 <<KEYS
$display
9200 state DIR/unknown.txt
9200 shot DIR/unknown.png
KEYS
has "$work/unknown.txt" 'focus IDW_SETTINGS_DISPLAY0'

# voice | Active POI list title | the Active box's text upper-cased | satellite data heading
languages=$'USFEM.DAT|Active POI (1 - 2 of 2)|ACTIVE|Sat Data
UKFEM.DAT|Active POI (1 - 2 of 2)|ACTIVE|Sat Data
NLDFEM.DAT|Actieve POI (1 - 2 van 2)|ACTIEF|Satellietdata
FRAFEM.DAT|POI actifs (1 - 2 sur 2)|ACTIF|Donn\xe9es sat.
DEUFEM.DAT|Aktive POI (1 - 2 von 2)|AKTIV|Satellitdaten
ITAFEM.DAT|POI attivi (1 - 2 di 2)|ATTIVO|Dati satelliti
ESNFEM.DAT|PDI activos (1 - 2 de 2)|ACTIVO|Datos sat.
DANFEM.DAT|Aktive POI (1 - 2 af 2)|AKTIV|Satellitdata
SWEFEM.DAT|Aktiva POI (1 - 2 av 2)|AKTIV|Satellitdata'
walked=()
while IFS='|' read -r voice title active satdata; do
  name=${voice%.DAT}
  speak "$voice"
  run "$name-scheme" 9500 <<KEYS
$display
9200 state DIR/$name-scheme.txt
9200 shot DIR/$name-scheme.png
KEYS
  has "$work/$name-scheme.txt" 'focus IDW_SETTINGS_DISPLAY0'

  # Preferences, Alerts, Active POI: the list of the switched-on sets, then the second one chosen.
  run "$name-poi" 11000 <<KEYS
$toActivePoi
9800 state DIR/$name-poilist.txt
9900 hold 2
10200 hold enter
10800 state DIR/$name-poipage.txt
KEYS
  has "$work/$name-poilist.txt" 'focus IDW_TEXTLIST' "text IDI_TEXTLIST_TITLE \"$title\" shown" \
    "text IDI_TEXTLIST_ITEM01 \"MY POI [$active]\" shown" "text IDI_TEXTLIST_ITEM02 \"SIGHTS [$active]\" shown"
  has "$work/$name-poipage.txt" 'focus IDW_SETTINGS_ACTIVEPOI'
  grep -aq '^text IDI_SETTINGS_ACTIVEPOI_TITLE_DISPLAY "SIGHTS (' "$work/$name-poipage.txt" ||
    fail "$name: the chosen set did not open ($(grep -a ACTIVEPOI_TITLE_DISPLAY "$work/$name-poipage.txt" || true))"

  # The navigation map with a route, '6' for the information field after the road name: its name
  # (distance to go) is whole, not ended by an ellipsis.
  speak "$voice"
  run "$name-nav" 14500 --gps "$work/route.nmea" --gps-line-ms 0 <<KEYS
6000 hold 2
6500 hold enter
9000 destination 7.4180,43.7320
12000 hold 6
13500 state DIR/$name-nav.txt
13500 shot DIR/$name-nav.png
KEYS
  has "$work/$name-nav.txt" 'focus IDW_MAPNAVIGATION' 'map.info 1'

  # Preferences, More Settings, GPS Status: page 1, then page 2 with the satellite data.
  speak "$voice"
  run "$name-sat" 16500 --gps "$work/drive.nmea" <<KEYS
$toGpsStatus
14000 state DIR/$name-sat1.txt
14000 shot DIR/$name-sat1.png
14500 hold enter
16000 state DIR/$name-sat2.txt
KEYS
  has "$work/$name-sat1.txt" 'focus IDW_SATELLITEWIN' 'satellites.tracked 11'
  has "$work/$name-sat2.txt" 'satellites.page 2' "text IDI_GPSS_SATDATA_LABEL \"$satdata\" shown"
  walked+=("$name")
done <<<"$languages"
pictures "$work/unknown.png" "${walked[@]}" || fail "the pictures (above)"

# German on the Safety page, an alert set's activation page and the About page: the speed cycle's
# "off", the warning time's unit and the About labels read in German.
speak DEUFEM.DAT
run de-safety 11000 <<KEYS
$toSetup
7500 hold 2
7800 hold 2
8100 hold 2
8500 hold enter
8900 hold 2
9300 hold enter
10500 state DIR/de-safety.txt
KEYS
has "$work/de-safety.txt" 'cycle IDI_SETTINGS_ALERT_SPEED_CYCLE_SPEED_ITEM0 "aus"'
speak DEUFEM.DAT
run de-active 11000 <<KEYS
$toActivePoi
9700 hold 2
10000 hold enter
10500 state DIR/de-active.txt
KEYS
has "$work/de-active.txt" 'text IDI_ACTIVEPOI_ACTIVEPOIBKGRD_ACTIVEPOITIME2VAL "0Sek." shown'
speak DEUFEM.DAT
run de-about 11000 <<KEYS
$toSetup
7500 hold 2
7800 hold 2
8100 hold 2
8400 hold 2
8700 hold 2
9000 hold enter
9400 hold enter
10500 state DIR/de-about.txt
KEYS
LC_ALL=C grep -aq '^text IDI_ABOUT_HARDWARE_ID "Ger.te-ID: ' "$work/de-about.txt" &&
  grep -aq '^text IDI_ABOUT_VANTREL_VERSION "Kern: ' "$work/de-about.txt" ||
  fail "About: English labels in German ($(grep -a 'IDI_ABOUT_HARDWARE_ID\|IDI_ABOUT_VANTREL' "$work/de-about.txt" | tr '\n' ' '))"
echo "language walk: ok"
