#!/usr/bin/env bash
# Each display setting changes the map picture as soon as its page is saved, on the demo unit's
# Monaco card: the browse map is shot, the box is switched by keys and the page saved, and the
# map is shot again from the main menu; the same walk with the box left alone keeps the picture.
# "Show Icons on Map" and "Topographic display" (areas, patterned fills);
# the navigation map in 3D shows no scale, and a zoom sets the grid spacing of its level.
# Names keep clear: over a simulated drive in 3D navigation, then the 2D maps of the next modes,
# no frame's placed name box overlaps the car's box, the GPS arrow's, a piece of a guidance arrow,
# the top bar, the screen below or right of the picture, the compass or the scale label and bar
# (all read back from the state dumps); on the browse map at two places and three zoom levels no
# name or shield lies on the scale label.
# Night: every colour scheme the unit ships shows the same view by day and by night; the night
# picture's mean luminance is at most 40 % of the day's, no two schemes look alike by night, and
# by day and night every road name's box keeps a contrast of 3:1 with its black text; on a unit
# as shipped (the scheme named without its folder) Night chosen on the page darkens too.
# Usage: map_display_settings_test.sh KX_HEADLESS DEMO_UNIT. Skips (77) without the card.
set -euo pipefail
source "$(dirname "$0")/monaco_keys.sh"
runner=$1 demo=$2
monaco_work "Monaco card"
hermitage_fix "$work/fix.nmea"

run() { # NAME RUN-MS CONFIG-EXTRA; keys on stdin
  rm -rf "$work/unit"
  cp -r "$demo" "$work/unit"
  printf '[Guide]\r\nLanguageSelection=0\r\n[User]\r\nTutorial=0\r\n%b' "$3" >"$work/unit/a/config.ini"
  { printf '%s\n' "$to_browse_map"; sed "s|DIR|$work|g"; } >"$work/$1.keys"
  unit_run "$work/$1.log" --drive-a "$work/unit/a" --drive-b "$work/unit/b" --keys "$work/$1.keys" --gps "$work/fix.nmea" \
    --run-ms "$2" || fail "$1: the runner ended with $?"
}

# NAME CONFIG-EXTRA TOGGLE-KEYS SAVE-KEYS PAGE-KEYS...: from the browse map to the page (Preferences
# opened from the main menu), the box toggled or not, Save, and back to the map from the main menu.
switched() {
  local name=$1 config=$2 toggle=$3 save=$4
  shift 4
  for turn in same switched; do
    local walk
    walk="$(keys 13500 menu 2 2 2 enter "$@")"
    [[ $turn == switched ]] && walk+=$'\n'"$(keys 18000 $toggle)"
    run "$name-$turn" 30000 "$config" <<KEYS
13000 shot DIR/$name-$turn-before.png
$walk
$(keys 19500 $save)
21500 state DIR/$name-$turn-page.txt
$(keys 25000 8 8 enter)
29000 state DIR/$name-$turn-map.txt
29000 shot DIR/$name-$turn-after.png
KEYS
    grep -aqx 'focus IDW_MAPBROWSER' "$work/$name-$turn-map.txt" || fail "$name ($turn): not back on the browse map"
  done
  cmp -s "$work/$name-same-before.png" "$work/$name-same-after.png" || fail "$name: the picture changed with the box left alone"
  cmp -s "$work/$name-switched-before.png" "$work/$name-switched-after.png" && fail "$name: the saved box left the picture as it was"
  echo "$name: the map changed when saved"
}

switched poi-icons '' enter '8 enter' 2 2 enter 2 2 enter
switched topographic '' enter '8 enter' 2 2 enter enter options

# The 3D navigation map hides the scale; zooms set the grid spacing of the level reached.
run nav3d 20000 '' <<KEYS
12000 hold options
14000 state DIR/nav.txt
$(keys 14500 zoom-out zoom-out zoom-out zoom-out zoom-out)
17000 state DIR/zoomed.txt
KEYS
grep -aqx 'map.3d 1' "$work/nav.txt" || fail "the navigation map is not in 3D"
scale=$(grep -a '^text IDI_MAPNAVIGATION_.*SCALE.* shown$' "$work/nav.txt" "$work/zoomed.txt" || true)
[[ -z $scale ]] || fail "the 3D map shows a scale: $scale"
grep -aqx 'map.zoom 2' "$work/nav.txt" && grep -aqx 'map.zoom 7' "$work/zoomed.txt" || fail "the zooms did not reach level 7"
grep -aqx 'map.gridSpacing 1000 1000' "$work/nav.txt" || fail "level 2: $(grep -a gridSpacing "$work/nav.txt")"
grep -aqx 'map.gridSpacing 20000 20000' "$work/zoomed.txt" || fail "level 7: $(grep -a gridSpacing "$work/zoomed.txt")"

# Names and the car over a drive: the wizard to 11 Avenue Albert II, simulated at once.
{
  printf '%s\n' "$albert_ii_details" "25500 hold enter" "41000 hold options" "50000 hold options" "53000 hold options"
  for t in $(seq 27000 250 60000); do echo "$t state DIR/drive-$t.txt"; done
} >"$work/drive.in"
rm -rf "$work/unit"
cp -r "$demo" "$work/unit"
printf '[Guide]\r\nLanguageSelection=0\r\n[User]\r\nTutorial=0\r\n[Simulator]\r\nAuto=1\r\n' >"$work/unit/a/config.ini"
sed "s|DIR|$work|g" "$work/drive.in" >"$work/drive.keys"
unit_run "$work/drive.log" --drive-a "$work/unit/a" --drive-b "$work/unit/b" --keys "$work/drive.keys" --gps "$work/fix.nmea" \
  --run-ms 61000 || fail "drive: the runner ended with $?"
python3 - "$work" <<'PY' || fail "name boxes over what the names keep clear of"
import glob, sys
frames = {"3d": 0, "2d": 0}
arrowFrames = {"3d": 0, "2d": 0}
overlaySeen = set()
barFrames = 0
bad = []
def over(b, c):
    return b[0] <= c[2] and c[0] <= b[2] and b[1] <= c[3] and c[1] <= b[3]
for path in sorted(glob.glob(sys.argv[1] + "/drive-*.txt")):
    lines = open(path, encoding="latin-1").read().splitlines()
    def boxes(prefix):
        return [list(map(int, l.split()[1:])) for l in lines if l.startswith(prefix + " ")]
    car, names = boxes("map.car"), boxes("map.nameBox")
    if not car or not names:
        continue
    view = "3d" if "map.3d 1" in lines else "2d"
    frames[view] += 1
    arrows = boxes("map.arrowBox")
    arrowFrames[view] += 1 if arrows else 0
    # slot 0 the compass, 1 the scale label ("200 m"), 2 the scale bar, 3 the top bar, 4 below the picture, 5 right of it
    overlays = {b[0]: b[1:] for b in boxes("map.overlayBox")}
    overlaySeen.update(overlays)
    bars = boxes("map.topBarBox")
    barFrames += 1 if bars else 0
    # Below the picture (the status bar) and right of it (the big turn's small map): a name there
    # is cut by the picture's edge.
    width, height = boxes("map.picture.size")[0]
    if height < 240:
        bars.append([0, -239, width - 1, -height])
    if width < 320:
        bars.append([width, -239, 319, 0])
    clear = [("the car", car[0])] + [("the GPS arrow", g) for g in boxes("map.gpsArrow")] + \
            [("a guidance arrow piece", a) for a in arrows] + [("the top bar or beyond the picture", t) for t in bars] + \
            [(("the compass", "the scale label", "the scale bar", "the top bar", "the status bar", "beyond the picture")[k], o)
             for k, o in overlays.items()]
    for b in names:
        for what, c in clear:
            if over(b, c):
                bad.append(f"{path.split('/')[-1]} ({view}): name box {b} over {what} {c}")
print(f"frames with the car and names: {frames['3d']} in 3D, {frames['2d']} in 2D; "
      f"with guidance arrows: {arrowFrames['3d']} in 3D, {arrowFrames['2d']} in 2D; overlay slots seen: {sorted(overlaySeen)}; "
      f"with the top bar: {barFrames}")
print("\n".join(bad[:8]))
sys.exit(1 if bad or frames["3d"] < 20 or frames["2d"] < 5 or arrowFrames["3d"] < 10 or arrowFrames["2d"] < 5
         or not {0, 1} <= overlaySeen or barFrames < 20 else 0)
PY

# Names and shields keep clear of the scale label ("200 m") on the browse map: standing at
# Sainte-Devote and in Fontvieille, at three zoom levels, no name box overlaps the label's box.
for place in "7.42140 43.73677" "7.41712 43.73144"; do
  tag=${place// /_}
  PYTHONPATH="$(dirname "$0")" python3 -c "import destfiles, sys; destfiles.fix_log(sys.argv[1], float(sys.argv[2]), float(sys.argv[3]))" \
    "$work/$tag.nmea" $place
  rm -rf "$work/unit"
  cp -r "$demo" "$work/unit"
  printf '[Guide]\r\nLanguageSelection=0\r\n[User]\r\nTutorial=0\r\n' >"$work/unit/a/config.ini"
  { printf '%s\n' "$to_browse_map"; for z in 0 1 2; do echo "$((13000 + z * 1500)) state $work/scale-$tag-$z.txt"; echo "$((13200 + z * 1500)) hold zoom-out"; done; } >"$work/scale.keys"
  unit_run "$work/scale.log" --drive-a "$work/unit/a" --drive-b "$work/unit/b" --keys "$work/scale.keys" --gps "$work/$tag.nmea" \
    --run-ms 17000 || fail "scale at $place: the runner ended with $?"
done
python3 - "$work" <<'PY' || fail "name boxes over the scale label"
import glob, sys
frames, bad = 0, []
for path in sorted(glob.glob(sys.argv[1] + "/scale-*.txt")):
    lines = open(path, encoding="latin-1").read().splitlines()
    label = [list(map(int, l.split()[2:])) for l in lines if l.startswith("map.overlayBox 1 ")]
    names = [list(map(int, l.split()[1:])) for l in lines if l.startswith("map.nameBox ")]
    if not label or not names:
        continue
    frames += 1
    c = label[0]
    bad += [f"{path.split('/')[-1]}: name box {b} over the scale label {c}" for b in names
            if b[0] <= c[2] and c[0] <= b[2] and b[1] <= c[3] and c[1] <= b[3]]
print(f"browse frames with the scale label and names: {frames}")
print("\n".join(bad[:5]))
sys.exit(1 if bad or frames < 5 else 0)
PY

# Night: the browse view in each scheme, by day and by night.
schemes=()
for path in "$demo"/a/MapCols/*.col; do schemes+=("$(basename "$path")"); done
[[ ${#schemes[@]} -ge 2 ]] || fail "the demo unit ships ${#schemes[@]} colour schemes"
for s in "${schemes[@]}"; do
  for daynight in 1 2; do
    run "scheme-$daynight-$s" 15000 "[Display]\r\nMapScheme=a:\\\\MapCols\\\\$s\r\nDayNight=$daynight\r\n" \
      <<<"14000 shot DIR/$daynight-$s.png"$'\n'"14000 state DIR/$daynight-$s.txt"
  done
done

PYTHONPATH="$(dirname "$0")" python3 - "$work" "${schemes[@]}" <<'PY' || fail "night pictures"
import itertools, sys
import pngread
from pngread import luminance
work, schemes = sys.argv[1], sys.argv[2:]
ok = True
for s in schemes:
    day, night = luminance(f"{work}/1-{s}.png"), luminance(f"{work}/2-{s}.png")
    print(f"{s}: day {day:.1f}, night {night:.1f} ({100 * night / day:.0f} %)")
    if night > 0.4 * day:
        print(f"{s}: the night picture is not dark enough"); ok = False
# Road names are black on the scheme's label fill laid over the map: by night too they stay
# readable (a contrast of 3:1 at least between the box's fill and the text).
def linear(c):
    c /= 255
    return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4
def relative(p):
    return 0.2126 * linear(p[0]) + 0.7152 * linear(p[1]) + 0.0722 * linear(p[2])
for s in schemes:
    for daynight in (1, 2):
        image = pngread.load(f"{work}/{daynight}-{s}.png")
        boxes = [tuple(map(int, line.split()[1:])) for line in open(f"{work}/{daynight}-{s}.txt", encoding="latin-1")
                 if line.startswith("map.nameBox ")]
        if not boxes:
            print(f"{s} ({daynight}): no road name on the map"); ok = False
        for l, b, r, t in boxes:
            # Inside the frame: the fill, without the text's black and the frame's red.
            fill = sorted(relative(p) for p in pngread.region(image, l + 2, -t + 2, r - l - 3, t - b - 3)
                          if max(p) > 24 and not (p[0] > 180 and p[1] < 60))
            contrast = (fill[len(fill) // 2] + 0.05) / 0.05
            if contrast < 3:
                print(f"{s} ({daynight}): the name box {l} {b} {r} {t} has a contrast of {contrast:.1f}"); ok = False
for a, b in itertools.combinations(schemes, 2):
    if pngread.load(f"{work}/2-{a}.png") == pngread.load(f"{work}/2-{b}.png"):
        print(f"{a} and {b} look the same by night"); ok = False
sys.exit(0 if ok else 1)
PY
echo "${#schemes[@]} schemes dark by night and apart, their road names readable"

# A unit as shipped names its scheme without a folder: Night chosen on the Display page and
# saved makes the map dark all the same.
run night-fresh 30000 '' <<KEYS
13000 shot DIR/night-fresh-before.png
$(keys 13500 menu 2 2 2 enter 2 2 enter enter)
$(keys 17000 6 enter)
$(keys 18500 2 2 2 2 enter)
$(keys 25000 8 8 enter)
29000 state DIR/night-fresh-map.txt
29000 shot DIR/night-fresh-after.png
KEYS
grep -aqx 'focus IDW_MAPBROWSER' "$work/night-fresh-map.txt" || fail "night-fresh: not back on the browse map"
PYTHONPATH="$(dirname "$0")" python3 - "$work" <<'PY' || fail "Night on a unit as shipped"
import sys
from pngread import luminance
day, night = (luminance(f"{sys.argv[1]}/night-fresh-{t}.png") for t in ("before", "after"))
print(f"as shipped: day {day:.1f}, night chosen on the page {night:.1f} ({100 * night / day:.0f} %)")
sys.exit(0 if night <= 0.4 * day else 1)
PY
echo "map_display_settings: every switch took effect"
