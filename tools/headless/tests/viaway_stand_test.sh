#!/usr/bin/env bash
# A car standing on the far node of a via way, on a small card the importer makes from an extract
# written here: a dual carriageway (eastbound south, westbound north, 44 m apart) crossed by
# Rue Mediane A - C - B (C halfway, a lane west out of it), with no U-turn from the eastbound via
# Rue Mediane onto the westbound, inside a ring of streets. The receiver drives east, turns north
# across Rue Mediane and stands on B; a destination 480 m west along the westbound: the route goes
# round the ring (over 1.5 km in the summary), never the U-turn straight west from B.
# Usage: viaway_stand_test.sh KX_HEADLESS OSMIMPORT DEMO_UNIT. Skips (77) without the demo unit.
set -euo pipefail
runner=$1 osmimport=$2 demo=$3
source "$(dirname "$0")/monaco_keys.sh"
source "$(dirname "$0")/median_card.sh"
monaco_work "demo unit" keep

median_osm "$work/viaway.osm" lane '<relation id="1" version="1"><member type="way" ref="10" role="from"/><member type="way" ref="30" role="via"/><member type="way" ref="21" role="to"/><tag k="type" v="restriction"/><tag k="restriction" v="no_u_turn"/></relation>'
# 15 m/s east along the eastbound, 4 m/s north across Rue Mediane, then standing on B (its course
# none).
PYTHONPATH="$(dirname "$0")" python3 - "$work/stand.nmea" <<'PY'
import sys, destfiles as d
fixes = [(7.3920 + 0.000187 * i, 43.6998, 15.0, 90.0) for i in range(16)]
fixes += [(7.3950, 43.6998 + 0.0000360 * i, 4.0, 0.0) for i in range(1, 12)]
d.track_log(sys.argv[1], fixes + [(7.3950, 43.7002, 0.0, None)] * 270)
PY
fresh_unit
"$osmimport" "$work/viaway.osm" "$work/unit/b/korvex" >"$work/import.log"
cat >"$work/stand.keys" <<KEYS
$to_browse_map
33000 state $work/standing.txt
33500 destination 7.3890,43.7002
35500 state $work/planned.txt
$(echo "$route_summary" | awk '{ $1 += 16500; print }')
41000 state $work/summary.txt
KEYS
unit_run "$work/stand.log" --drive-a "$work/unit/a" --drive-b "$work/unit/b" --keys "$work/stand.keys" --gps "$work/stand.nmea" \
  --gps-line-ms 0 --run-ms 41500 || fail "the runner ended with $?"
has planned 'map.routeState 1'
has summary 'focus IDW_ROUTESUMMARY_WINDOW'
read -r low high <<<"$(metres summary)"
[[ $low != unread ]] || fail "summary distance $high"
echo "standing on the via way's far node: summary $low-$high m"
((low > 1500)) || fail "the route turns round through the banned via way ($low-$high m)"
echo "via way stand: ok"
