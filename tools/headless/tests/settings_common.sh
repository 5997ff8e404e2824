# Helpers of the settings key scripts (settings_*_test.sh), sourced after they set $runner (the
# headless runner) and $demo (the demo unit). The scripts' state dumps and logs go to $work, made
# by monaco_work or work_folder (unit_work.sh), which each script calls after sourcing this.
source "$(dirname "${BASH_SOURCE[0]}")/unit_work.sh"
ini() { # FILE SECTION KEY: the value as an independent INI reader sees it
  python3 -c 'import configparser, sys
c = configparser.ConfigParser(interpolation=None, strict=False)
c.optionxform = str
c.read(sys.argv[1], encoding="latin-1")
print(c.get(sys.argv[2], sys.argv[3], fallback="<missing>"))' "$@"
}

fresh() { # a copy of the demo unit that asks nothing at start-up
  rm -rf "$work/unit"
  cp -r "$demo" "$work/unit"
  printf '[Guide]\r\nLanguageSelection=0\r\n[Gps]\r\nLoggingEnabled=0\r\n[User]\r\nTutorial=0\r\n' >"$work/unit/a/config.ini"
}
run() { # name run-ms [runner options...]; keys from stdin, after the legal notice is accepted at 5 s
  local name=$1 ms=$2
  shift 2
  { echo "5000 hold enter"; sed "s|DIR|$work|g"; } >"$work/$name.keys"
  unit_run "$work/$name.log" --drive-a "$work/unit/a" --drive-b "$work/unit/b" --keys "$work/$name.keys" --run-ms "$ms" "$@" || fail "$name: the runner ended with $?"
}
# NMEA standing at a position (degrees) for a minute, one receiver cycle a second.
standing() {
  python3 - "$1" "$2" >"$3" <<'PY'
import sys
lat, lon = float(sys.argv[1]), float(sys.argv[2])
def dm(v, width):
    d = int(abs(v)); return "%0*d%07.4f" % (width, d, (abs(v) - d) * 60)
def line(body):
    s = 0
    for c in body: s ^= ord(c)
    return "$%s*%02X" % (body, s)
for t in range(60):
    hms = "1000%02d.000" % t
    print(line("GPGGA,%s,%s,N,%s,E,1,08,1.0,50.0,M,47.0,M,," % (hms, dm(lat, 2), dm(lon, 3))))
    print(line("GPGSA,A,3,04,05,09,12,24,25,29,31,,,,,1.8,1.0,1.5"))
    print(line("GPRMC,%s,A,%s,N,%s,E,0.0,0.0,120626,,,A" % (hms, dm(lat, 2), dm(lon, 3))))
PY
}

# Main menu: Go To, Map, Multistop Trip, Preferences, Show Tutorial. Preferences: Routing,
# Language, Maps, Alerts, My Data, More Settings.
toSetup='6000 hold 2
6300 hold 2
6600 hold 2
7000 hold enter'
# Preferences, Alerts, Active POI: the list of the switched-on alert sets (shown at 9.5 s).
toActivePoi="$toSetup
7500 hold 2
7800 hold 2
8100 hold 2
8500 hold enter
9000 hold enter"
# Preferences, More Settings, GPS Status: the satellite window (open at 10.5 s).
toGpsStatus="$toSetup
7500 hold 2
7800 hold 2
8100 hold 2
8400 hold 2
8700 hold 2
9000 hold enter
9300 hold 2
9600 hold 2
9900 hold 2
10200 hold enter"
