#!/usr/bin/env bash
# A mini roundabout painted on a junction, as a driver meets it on the demo unit's Monaco card:
# where the Avenue Paul Doumer leaves the Avenue de la Côte d'Azur at Roquebrune-Cap-Martin. A
# receiver standing 500 m west of it (a right turn before it), a destination 100 m down the Avenue Paul Doumer, the drive
# simulated: the top bar shows the right turn with its road, and the prompts say it "at the
# roundabout" (UK phrases 39 and 55), before the turn and at it.
# Usage: mini_roundabout_test.sh KX_HEADLESS DEMO_UNIT. Skips (77) without the card.
set -euo pipefail
runner=$1 demo=$2
source "$(dirname "$0")/settings_common.sh"
monaco_work "Monaco card"
here=$(cd "$(dirname "$0")" && pwd)
PYTHONPATH="$here" python3 -c "import destfiles, sys; destfiles.fix_log(sys.argv[1], 7.45950, 43.76160)" "$work/fix.nmea"

fresh
printf '[Guide]\r\nVoiceScheme=UKFEM.DAT\r\n' >>"$work/unit/a/config.ini"
# Main menu, Map; the destination handed over; S once the route is planned.
run drive 60500 --gps "$work/fix.nmea" --gps-line-ms 0 --step-ms 20 < <(feeding; { printf '6000 hold 2\n6500 hold enter\n13000 destination 7.46430,43.75950\n20000 hold simulation\n'
  for ((ms = 20000; ms < 60000; ms += 500)); do echo "$ms state DIR/drive-$ms.txt"; done
  echo "60000 state DIR/drive-end.txt"; })
fed

dumps=()
for ((ms = 20000; ms < 60000; ms += 500)); do dumps+=("$work/drive-$ms.txt"); done
bars=$(dump_rows '' 'text:IDI_NEXTSTREETLABEL' "${dumps[@]}" | sed '/^$/d' | uniq | tr '\n' ';')
[[ $bars == *"RIGHT: D52/AVENUE PAUL DOUMER;"* ]] || fail "the turn at the mini roundabout not shown: $bars"
# Each prompt's phrases: the right turn is said with "at the roundabout", in preparation and now.
said=$(grep -a '^speech ' "$work/drive-end.txt" | cut -d' ' -f4- | tr '\n' ';')
turns=$(grep -a '^speech ' "$work/drive-end.txt" | cut -d' ' -f4- | grep -cE '(^| )39( .*)? 55( |$)|(^| )55 39( |$)' || true)
[[ $turns -ge 2 ]] || fail "the right turn not said at the roundabout, before it and at it: $said"
echo "mini roundabout: ok"
