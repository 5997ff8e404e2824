#!/usr/bin/env bash
# Runs the Windows test program under 64-bit Wine, with no display, in a prefix of its own
# below <work dir> that is booted on the first run and reused afterwards. The prefix's HOME
# is there too, so that Wine's desktop folder is not the user's own.
# A machine where Wine cannot run fails this test; it never passes without running.
# Usage: run_under_wine.sh <quillet_test.exe> <work dir>
set -uo pipefail
exe=$1 work=$2
fail() { echo "FAIL: $*" >&2; exit 1; }

wine64=$(command -v wine64 || true)
[[ -n $wine64 ]] || wine64=/usr/lib/wine/wine64 # Debian keeps it off PATH
[[ -x $wine64 ]] || fail "64-bit Wine (wine64) is not installed, so the installer helper cannot be tested:" \
  "install the packages of setup/packages/installer.txt"
wineserver=$(dirname "$wine64")/wineserver
[[ -x $wineserver ]] || wineserver=$(command -v wineserver || true)
[[ -n $wineserver ]] || fail "Wine's wineserver is not installed: install the packages of setup/packages/installer.txt"
[[ -f $exe ]] || fail "$exe is not built"

export WINEPREFIX=$work/prefix HOME=$work/home WINEDEBUG=-all
# No prompts for the optional add-ons, and no desktop menu entries for the shortcuts we write.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
unset DISPLAY WAYLAND_DISPLAY
mkdir -p "$HOME"

stop() { "$wineserver" -k >/dev/null 2>&1; }
trap stop EXIT

if [[ ! -f $WINEPREFIX/.booted ]]; then
  rm -rf "$WINEPREFIX" # a boot that was cut short leaves a prefix that cannot be trusted
  start=$SECONDS
  log=$("$wine64" wineboot --init 2>&1)
  rc=$?
  "$wineserver" -w >/dev/null 2>&1
  [[ $rc -eq 0 && -d $WINEPREFIX/drive_c/windows ]] ||
    fail "Wine cannot run on this machine: wineboot exited with $rc"$'\n'"$log"
  touch "$WINEPREFIX/.booted"
  echo "new Wine prefix booted in $((SECONDS - start)) s"
fi

# Each shortcut the shell's link object saves starts winemenubuilder.exe and waits for it to end,
# even with the override above that keeps it from doing anything: about 0.1 s a shortcut, most
# of the test program's time. An empty file there cannot be started: the shortcut is written as
# before and the save returns at once.
: >"$WINEPREFIX/drive_c/windows/system32/winemenubuilder.exe"

# Once as a Western machine, once with the double-byte Japanese code page. Wine takes its code
# page from the locale, which glibc must know: it is built here rather than on the machine.
if [[ ! -d $work/locale/ja_JP.UTF-8 ]]; then
  mkdir -p "$work/locale"
  rm -rf "$work/locale/new"
  localedef -i ja_JP -f UTF-8 "$work/locale/new" && mv "$work/locale/new" "$work/locale/ja_JP.UTF-8" ||
    fail "cannot build the ja_JP.UTF-8 locale for the double-byte run (package locales)"
fi
run() { # <code page> <environment...>
  local codepage=$1 start=$SECONDS out rc
  shift
  out=$(env "$@" "$wine64" "$exe" 2>&1)
  rc=$?
  echo "$out"
  echo "code page $codepage: test program ran in $((SECONDS - start)) s"
  [[ $rc -eq 0 ]] || fail "the test program exited with $rc in code page $codepage"
  grep -q "^all checks passed (code page $codepage)" <<<"$out" ||
    fail "the test program did not report its checks in code page $codepage"
}
run 1252 LC_ALL=C.UTF-8
run 932 LOCPATH="$work/locale" LC_ALL=ja_JP.UTF-8
