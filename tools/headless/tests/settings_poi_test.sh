#!/usr/bin/env bash
# The POI settings and the Monaco user POI sample ("SIGHTS") of the demo unit, driven by keys:
# the My POI page switches the sample's set off (its file keeps every other key, the maps reload
# without its POI file, the choice survives a restart); the activation page changes its alert
# distance; the Points of Interest pages reach entry 7 on the continuation page and save it; a
# drive past a sample POI hands the set's own WAV to the sound sink; Back undoes a setting after a
# brightness key saved the preferences; declining the legal notice ends the unit with 2.
# Usage: settings_poi_test.sh KX_HEADLESS NMEAGEN DEMO_UNIT. Skips (77) without the demo unit.
set -euo pipefail
runner=$1 nmeagen=$2 demo=$3
[[ -f "$demo/a/korvex/mypoi/SIGHTS.MAP" ]] || { echo "no demo unit in $demo (build demo_unit): skipped"; exit 77; }
source "$(dirname "$0")/settings_common.sh"
work_folder
sights="$work/unit/a/korvex/mypoi/SIGHTS.INI"
has() { grep -aq "$2" "$work/$1.txt"; }
# The set's other keys, as written with the demo unit, are kept by every rewrite.
keptKeys() {
  [[ $(ini "$sights" SIGHTS soundfile) == sights.wav && $(ini "$sights" SIGHTS volume) == 100 &&
     $(ini "$sights" SIGHTS approachangle) == 360 && $(ini "$sights" SIGHTS active) == 1 ]] ||
    fail "$1: SIGHTS.INI lost a key: $(tr '\r\n' '  ' <"$sights")"
}

# Preferences (focus on Routing): Language, Maps, Alerts, My Data, More Settings below it.
toMyPoi="$toSetup
7500 hold 2
7800 hold 2
8100 hold 2
8400 hold 2
8800 hold enter
9300 hold enter"

# --- My POI: the sample's set switched off and saved, off after a restart ---
fresh
run mypoi 15000 <<KEYS
$toMyPoi
9800 state DIR/mypoi1.txt
10000 hold 2
10300 hold enter
10600 state DIR/mypoi2.txt
10800 hold 8
11000 hold 8
11200 state DIR/mypoi3.txt
11400 hold enter
13500 state DIR/mypoi4.txt
KEYS
has mypoi1 '^focus IDW_SETTINGS_MYPOI' || fail "My Data > My POI did not open the page"
has mypoi1 '^text IDI_SETTINGS_MYPOI_ENABLE_TYPE_2 "SIGHTS" shown' || fail "the Monaco sample is not listed second"
has mypoi1 '^check IDI_SETTINGS_MYPOI_ENABLE_TYPE_2 1' || fail "the sample's set is not shown on"
has mypoi2 '^control IDI_SETTINGS_MYPOI_ENABLE_TYPE_2' || fail "'2' did not move to the second box"
has mypoi2 '^check IDI_SETTINGS_MYPOI_ENABLE_TYPE_2 0' || fail "Enter did not switch the sample off"
has mypoi2 '^check IDI_SETTINGS_MYPOI_ENABLE_TYPE_1 1' || fail "the other set changed with it"
has mypoi3 '^control IDI_SETTINGS_MYPOI_SAVE' || fail "'8' from the first box did not reach Save"
has mypoi4 '^focus IDW_MAINMENU_' || fail "Save did not close the settings"
[[ $(ini "$sights" SIGHTS enabled) == 0 ]] || fail "SIGHTS.INI not switched off"
keptKeys mypoi
[[ $(ini "$work/unit/a/korvex/mypoi/MY POI.ini" "MY POI" enabled) == 1 ]] || fail "the other set was switched off"
reload=$(grep -an 'Arcs reloaded.' "$work/mypoi.log" | head -1 | cut -d: -f1)
[[ -n $reload ]] || fail "the save did not reload the maps"
sed -n "1,${reload}p" "$work/mypoi.log" | grep -aq 'cust poi, name=a:\\korvex\\mypoi\\SIGHTS.MAP, SKIPPED' ||
  fail "the reload still loaded the switched-off POI file"
run mypoi-again 11000 <<KEYS
$toMyPoi
9800 state DIR/mypoi5.txt
KEYS
has mypoi5 '^text IDI_SETTINGS_MYPOI_ENABLE_TYPE_2 "SIGHTS" shown' || fail "the sample vanished from the list"
has mypoi5 '^check IDI_SETTINGS_MYPOI_ENABLE_TYPE_2 0' || fail "the sample is on again after a restart"

# --- the activation page: the sample's alert distance from 100 m to 200 m ---
fresh
run active 14000 <<KEYS
$toActivePoi
9500 state DIR/active1.txt
9700 hold 2
10000 hold enter
10500 state DIR/active2.txt
10700 hold 2
11000 hold 2
11300 hold 6
11500 state DIR/active3.txt
11700 hold 2
12000 hold 2
12200 state DIR/active4.txt
12400 hold enter
13500 state DIR/active5.txt
KEYS
has active1 '^text IDI_TEXTLIST_ITEM02 "SIGHTS \[ACTIVE\]" shown' || fail "Active POI does not list the sample as active"
has active2 '^focus IDW_SETTINGS_ACTIVEPOI' || fail "choosing the sample did not open its activation page"
has active2 '^text IDI_SETTINGS_ACTIVEPOI_TITLE_DISPLAY "SIGHTS (m)" shown' || fail "no title with the unit"
has active2 '^text IDI_ACTIVEPOI_ACTIVEPOIBKGRD_ACTIVEPOIDISTANCE2VAL "100m" shown' || fail "the distance is not 100m"
has active2 '^text IDI_ACTIVEPOI_ACTIVEPOIBKGRD_ACTIVEPOITIME2VAL "0secs" shown' || fail "the time is not the sample's 0secs"
has active3 '^control IDI_ACTIVEPOISLIDER2' || fail "two '2' keys did not reach the distance slider"
has active3 '^text IDI_ACTIVEPOI_ACTIVEPOIBKGRD_ACTIVEPOIDISTANCE2VAL "200m" shown' || fail "'6' did not step to 200m"
has active4 '^control IDI_SETTINGS_ACTIVEPOI_SAVE' || fail "the keys did not reach Save"
has active5 '^focus IDW_MAINMENU_' || fail "Save did not close the settings"
[[ $(ini "$sights" SIGHTS distance) == 200 && $(ini "$sights" SIGHTS time) == 0 ]] || fail "the distance was not saved"
keptKeys active

# --- Points of Interest: entry 7 of the type list on the continuation page, switched and saved ---
toPoi="$toSetup
7500 hold 2
7800 hold 2
8200 hold enter
8600 hold 2
8900 hold 2
9300 hold enter"
fresh
run poipages 14000 <<KEYS
$toPoi
9800 state DIR/poi1.txt
10000 hold options
10500 state DIR/poi2.txt
10700 hold enter
11000 state DIR/poi3.txt
11200 hold 8
11400 state DIR/poi4.txt
11600 hold enter
12500 state DIR/poi5.txt
KEYS
name() { # state box: the box's text
  sed -n "s/^text $2 \"\(.*\)\" shown$/\1/p" "$work/$1.txt"
}
has poi1 '^focus IDW_SETTINGS_POI$' || fail "Maps > Points of Interest did not open the page"
first=()
for b in 1 2 3 4 5 6 7; do
  n=$(name poi1 "IDI_SETTINGS_POI_ENABLE_TYPE_$b")
  [[ -n $n ]] || fail "box $b of the first page is empty"
  first+=("$n")
done
has poi2 '^focus IDW_SETTINGS_POI2' || fail "Options did not open the continuation page"
entry7=$(name poi2 IDI_SETTINGS_POI2_ENABLE_TYPE_8)
entry8=$(name poi2 IDI_SETTINGS_POI2_ENABLE_TYPE_9)
[[ -n $entry7 && -n $entry8 ]] || fail "the continuation page shows no types"
for n in "${first[@]}"; do [[ $n != "$entry7" ]] || fail "entry 7 ($entry7) is also on the first page"; done
# The type list is sorted: entry 7 falls between the first page's last type and entry 8.
[[ "${first[6]}" < "$entry7" && "$entry7" < "$entry8" ]] || fail "entry 7 ($entry7) is not the next type of the list"
has poi2 '^check IDI_SETTINGS_POI2_ENABLE_TYPE_8 1' || fail "entry 7 is not shown on"
has poi3 '^check IDI_SETTINGS_POI2_ENABLE_TYPE_8 0' || fail "Enter did not switch entry 7 off"
has poi4 '^control IDI_SETTINGS_POI2_SAVE' || fail "'8' from the first box did not reach Save"
has poi5 '^focus IDW_MAINMENU_' || fail "Save did not close the settings"
grep -aq "$entry7" "$work/unit/a/poitypes.dat" || fail "poitypes.dat does not hide $entry7"
run poipages-again 11000 <<KEYS
$toPoi
9800 hold options
10300 state DIR/poi6.txt
KEYS
[[ $(name poi6 IDI_SETTINGS_POI2_ENABLE_TYPE_8) == "$entry7" ]] || fail "entry 7 moved after a restart"
has poi6 '^check IDI_SETTINGS_POI2_ENABLE_TYPE_8 0' || fail "entry 7 is on again after a restart"

# --- a drive past the sample: the set's own WAV reaches the sound sink ---
# From the west end of Boulevard Princesse Charlotte past two sample POIs at 10 m/s; the start
# is more than 300 m from every sample POI.
echo "1 742000 4374100 742415 4374020 742724 4373950 743000 4373900" >"$work/past.path"
"$nmeagen" "$work/past.path" "$work/past.nmea" "$work/past.truth" --mps 10 --sigma 0 --heading-sigma 0 >/dev/null ||
  fail "nmeagen failed"
fresh
run drive 40000 --gps "$work/past.nmea" --gps-line-ms 0 <<KEYS
6000 hold 2
6500 hold enter
8000 state DIR/drive1.txt
8000 sound DIR/before.raw
39000 sound DIR/after.raw
KEYS
has drive1 '^focus IDW_MAPBROWSER' || fail "the Map entry did not open the map"
grep -aq 'opened sound file a:\\korvex\\mypoi\\sights.wav' "$work/drive.log" || fail "the sample's sound was not opened"
# The sink holds 16-bit stereo frames, both channels alike, each (sample - 128) times the volume
# scale; look for the whole WAV's samples in that form.
python3 - "$demo/a/korvex/mypoi/sights.wav" "$work/before.raw" "$work/after.raw" <<'PY' || fail "the sink check failed"
import struct, sys
wav = open(sys.argv[1], "rb").read()
assert wav[:4] == b"RIFF" and wav[36:40] == b"data"
samples = [b - 128 for b in wav[44:44 + struct.unpack("<I", wav[40:44])[0]]]
pivot = next(i for i, d in enumerate(samples) if d != 0)
def found(path):
    raw = open(path, "rb").read()
    frames = struct.unpack("<%dh" % (len(raw) // 2), raw[:len(raw) // 4 * 4])
    left, right = frames[0::2], frames[1::2]
    for start in range(len(left) - len(samples) + 1):
        v = left[start + pivot]
        if v == 0 or v % samples[pivot] or (v // samples[pivot]) <= 0:
            continue
        k = v // samples[pivot]
        if all(left[start + i] == d * k and right[start + i] == d * k for i, d in enumerate(samples)):
            return True
    return False
if found(sys.argv[2]):
    sys.exit("the WAV was in the sink before the car came near a sample POI")
if not found(sys.argv[3]):
    sys.exit("the WAV never reached the sink")
PY

# --- Back undoes a setting after a brightness key saved the preferences ---
# More Settings > Start up and Tutorial: Tutorial Screen on; the zoom key held opens the
# brightness box, '+' raises the level and the box saves the preferences after 2 s; Back.
toStartup="$toSetup
7300 hold 2
7600 hold 2
7900 hold 2
8200 hold 2
8500 hold 2
8900 hold enter
9300 hold 2
9600 hold enter"
fresh
run bright 19000 <<KEYS
$toStartup
10100 hold enter
10400 state DIR/bright1.txt
10600 press 123
11800 release 123
12000 state DIR/bright2.txt
12200 hold 123
16000 state DIR/bright3.txt
16200 hold cancel
16600 state DIR/bright4.txt
KEYS
has bright1 '^focus IDW_SETTINGS_GENERAL_STARTUP' || fail "the Startup page did not open"
has bright1 '^check IDI_SETTINGS_GENERAL_STARTUP_CHECKBOX_TUTORIAL 1' || fail "Enter did not switch Tutorial Screen on"
has bright2 '^focus IDW_BRIGHT' || fail "holding the zoom key did not open the brightness box"
has bright3 '^focus IDW_SETTINGS_GENERAL_STARTUP' || fail "the brightness box did not close"
has bright4 '^focus IDW_SETTINGS_GENERAL$' || fail "Back did not leave the Startup page"
grep -aq 'Brightness=' "$work/unit/a/config.ini" || fail "the brightness box did not save"
[[ $(ini "$work/unit/a/config.ini" User Tutorial) == 0 ]] || fail "the brightness save wrote the unsaved Tutorial setting"
run bright-again 10500 <<KEYS
$toStartup
10100 state DIR/bright5.txt
KEYS
has bright5 '^check IDI_SETTINGS_GENERAL_STARTUP_CHECKBOX_TUTORIAL 0' || fail "Back did not undo Tutorial Screen"

# --- declining the legal notice ends the unit with exit code 2 ---
fresh
printf '5000 hold 4\n5500 hold enter\n' >"$work/decline.keys"
set +e
unit_run "$work/decline.log" --drive-a "$work/unit/a" --drive-b "$work/unit/b" --keys "$work/decline.keys" --run-ms 9000
code=$?
set -e
[[ $code -eq 2 ]] || fail "declining the legal notice ended with $code, not 2"

echo "POI settings: all checks passed"
