# The opening the demo unit's key scripts share (sourced; call after $demo is set).
# python3 is the interpreter it starts, looked up once: a launcher in front of it (a version
# manager's shim) took about two seconds of CPU a call, most of a long script's time.
kx_python=$(python3 -c 'import sys; print(sys.executable)')
python3() { command "${kx_python:-python3}" "$@"; }
export kx_python
export -f python3
# work_folder [keep]: $work, a new folder removed when the script ends (with keep, left in place
# while KEEP is set, to look at after a failure), and fail. From then on unit_run serves the
# script's runs from one runner process, whose end (its leak check) the script's end waits for.
work_folder() {
  work=$(mktemp -d)
  kx_keep=
  [[ ${1:-} == keep && -n ${KEEP:-} ]] && kx_keep=1
  kx_serving=1
  trap 'work_end $?' EXIT
  fail() { echo "FAIL: $*"; exit 1; }
}
work_end() { # STATUS: the script's end, failed also when the runner serving it did not end well
  local status=$1
  runner_finish || status=1
  [[ -n $kx_keep ]] || rm -rf "$work"
  exit "$status"
}
# unit_run LOG ARG...: as `"$runner" ARG... >LOG 2>&1`, with its exit code. Each run starts from
# power-on as a new process would, in one runner process for all the script's runs (`--serve`):
# under the sanitizers a process's start and its leak check at exit cost more CPU than most runs.
# A run from a subshell, another folder or with arguments a line cannot carry is a process of its own.
unit_run() {
  local log=$1 arg code
  shift
  local own=
  [[ -n ${kx_serving:-} && $BASHPID == "$$" && ( -z ${kx_served_pid:-} || $PWD == "$kx_served_dir" ) ]] || own=1
  for arg in "$@"; do [[ -n $arg && $arg != *$'\n'* ]] || own=1; done
  if [[ -n $own ]]; then
    "$runner" "$@" >"$log" 2>&1
    return
  fi
  if [[ -z ${kx_served_pid:-} ]]; then
    rm -f "$work/runner.in" "$work/runner.out"
    mkfifo "$work/runner.in" "$work/runner.out"
    "$runner" --serve <"$work/runner.in" >"$work/runner.out" 2>"$work/runner-serve.log" &
    kx_served_pid=$! kx_served_dir=$PWD
    exec {kx_to_runner}>"$work/runner.in" {kx_from_runner}<"$work/runner.out"
  fi
  printf '%s\n' --log "$log" "$@" "" >&"$kx_to_runner" &&
    read -r code <&"$kx_from_runner" || {
    echo "the runner serving the runs ended before this one did: $(tail -3 "$work/runner-serve.log")" >>"$log"
    return 70
  }
  return "$code"
}
# runner_finish: the served runner's stdin closed and its end waited for; fails (after saying
# so) when it did not end with 0, e.g. when its leak check at exit found a leak in one of the runs.
runner_finish() {
  [[ -n ${kx_served_pid:-} ]] || return 0
  local pid=$kx_served_pid code=0
  kx_served_pid=
  exec {kx_to_runner}>&- {kx_from_runner}<&-
  wait "$pid" || code=$?
  ((code == 0)) && return 0
  echo "FAIL: the runner that served the runs ended with $code:"
  tail -40 "$work/runner-serve.log"
  return 1
}
# A feed `COMMAND < <(feeding; GENERATOR...)` and then `fed`: a process substitution drops its
# generator's status, so a generator that failed half way handed the runner half its keys and the
# script went on. feeding, first in the feed: its first failing command ends it, and its status is
# kept; fed, right after COMMAND: the script fails unless that status is 0.
feeding() {
  set -e
  trap 'echo $? >"$work/feed.status"' EXIT
}
fed() {
  local status= deadline=$((SECONDS + 120))
  # Written before the feed's end reaches COMMAND; a COMMAND that stops reading early waits here.
  until [[ -s $work/feed.status ]] || ((SECONDS > deadline)); do sleep 0.05; done
  [[ -s $work/feed.status ]] && status=$(<"$work/feed.status")
  rm -f "$work/feed.status"
  [[ $status == 0 ]] || fail "the feed before line ${BASH_LINENO[0]} of ${BASH_SOURCE[1]##*/}: its generator ended with ${status:-no status}"
}
# fresh_unit: the demo unit copied anew into $work/unit, its start-up pages, GPS log and lock-lost
# warning off, so that a script's run starts on the legal notice and then the map.
fresh_unit() {
  rm -rf "$work/unit"
  cp -r "$demo" "$work/unit"
  printf '[Guide]\r\nLanguageSelection=0\r\n[Gps]\r\nLoggingEnabled=0\r\nLockLostWarning=0\r\n[User]\r\nTutorial=0\r\nDriverWarning=0\r\n' \
    >"$work/unit/a/config.ini"
}
# import_card OSM: the card of $work/unit, a copy of the demo unit's just made, replaced by the
# demo card with the extract OSM imported by $osmimport (its log in $work/import.log). The import
# is made once for each extract's content and copied after: a script's cases import the same
# extract again and again.
import_card() {
  local key
  key=$(cksum <"$1")
  key=$work/card-${key// /-}
  if [[ ! -d $key ]]; then
    rm -rf "$key.part"
    cp -r "$demo/b" "$key.part"
    "$osmimport" "$1" "$key.part/korvex" >"$work/import.log"
    mv "$key.part" "$key"
  fi
  rm -rf "$work/unit/b"
  cp -r "$key" "$work/unit/b"
}
# wizard_country_keys N: the demo unit copied into $work/unit, language and tutorial pages off, and
# $work/keys begun with the keys to the wizard's options of the Nth country of its list (the
# legal notice accepted, Go To, Address or Place, down N-1 times, Enter at 11400 ms).
wizard_country_keys() {
  cp -r "$demo" "$work/unit"
  printf '[Guide]\r\nLanguageSelection=0\r\n[User]\r\nTutorial=0\r\n' >"$work/unit/a/config.ini"
  printf '%s\n' "8000 hold enter" "9500 hold enter" "10200 hold enter" >"$work/keys"
  for ((down = 1; down < $1; ++down)); do echo "$((10600 + 200 * down)) hold 2" >>"$work/keys"; done
  echo "11400 hold enter" >>"$work/keys"
}
# run_keys MS: $runner plays $work/keys on the copied unit for MS simulated ms in steps of 10 ms.
run_keys() {
  unit_run "$work/log" --drive-a "$work/unit/a" --drive-b "$work/unit/b" --keys "$work/keys" --run-ms "$1" --step-ms 10 ||
    fail "the runner: $(tail -3 "$work/log")"
}
# monaco_street_keys: those keys for MONACO, the second country, then Find street (below Find
# area); the caller's keys follow from 13600 ms on.
monaco_street_keys() {
  wizard_country_keys 2
  printf '%s\n' "12000 hold 2" "12600 hold enter" >>"$work/keys"
}
# monaco_work WHAT [keep]: the script skipped (77) unless $demo holds the Monaco card, the skip
# saying "no WHAT in $demo", then work_folder.
monaco_work() {
  [[ -f "$demo/b/korvex/maps/OSM.TXT" ]] || { echo "no $1 in $demo (build demo_unit): skipped"; exit 77; }
  work_folder "${2:-}"
}
# dump_rows SEP KEYS FILE...: one line per state dump, in the order given, of the values KEYS names
# (space-separated) joined by SEP: "text:NAME" what a shown text control reads, "image:NAME" a shown
# image's index, "#" the number that ends the dump's file name, any other key the rest of its line;
# empty where the dump has none, lines apart where it has several. One pass over all the dumps: a
# few forks per dump were most of a long script's time.
dump_rows() {
  local sep=$1 keys=$2
  shift 2
  (($#)) || return 0
  LC_ALL=C awk -v sep="$sep" -v keys="$keys" '
    BEGIN { n = split(keys, key, " ") }
    function row(  i, out) {
      out = ""
      for (i = 1; i <= n; ++i) out = out (i > 1 ? sep : "") val[i]
      print out
    }
    function put(i, v) { val[i] = count[i]++ ? val[i] "\n" v : v }
    FNR == 1 {
      if (NR > 1) row()
      num = FILENAME
      sub(/\.[^.\/]*$/, "", num)
      num = match(num, /[0-9]+$/) ? substr(num, RSTART) : ""
      for (i = 1; i <= n; ++i) { val[i] = ""; count[i] = 0; if (key[i] == "#") put(i, num) }
    }
    {
      for (i = 1; i <= n; ++i) {
        k = key[i]
        if (k == "#") continue
        if (k ~ /^text:/) {
          p = "text " substr(k, 6) " \""
          if (index($0, p) == 1 && length($0) >= length(p) + 7 && $0 ~ /" shown$/)
            put(i, substr($0, length(p) + 1, length($0) - length(p) - 7))
        } else if (k ~ /^image:/) {
          p = "image " substr(k, 7) " "
          if (index($0, p) == 1 && substr($0, length(p) + 1) ~ /^[0-9]* shown$/)
            put(i, substr($0, length(p) + 1, length($0) - length(p) - 6))
        } else if (index($0, k " ") == 1) put(i, substr($0, length(k) + 2))
      }
    }
    END { if (NR > 0) row() }' "$@"
}
