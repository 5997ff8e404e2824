#!/usr/bin/env bash
# nmeadump on a receiver of four systems: each second's satellites of every system listed once
# (the second GPS signal only strengthens its satellites; in the next second, the second before stands
# in for the systems not come yet), the fix's mode and satellites used
# from its four GSA sentences. Usage: dump_test.sh NMEADUMP.
set -euo pipefail
here=$(dirname "$0")
diff -u "$here/four-systems.expected" <("$1" -s "$here/four-systems.nmea")
echo "nmeadump: four systems as expected"
