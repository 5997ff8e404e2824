# The opening the demo unit's key scripts share (sourced; call after $demo is set).
# work_folder [keep]: $work, a new folder removed when the script ends (with keep, left in place
# while KEEP is set, to look at after a failure), and fail.
work_folder() {
  work=$(mktemp -d)
  [[ ${1:-} == keep && -n ${KEEP:-} ]] || trap 'rm -rf "$work"' EXIT
  fail() { echo "FAIL: $*"; exit 1; }
}
# monaco_street_keys: the demo unit copied into $work/unit, language and tutorial pages off, and
# $work/keys begun with the keys to the wizard's street keyboard in MONACO (the legal notice
# accepted, Go To, Address or Place, MONACO the second country, Find street below Find area);
# the caller's keys follow from 13600 ms on.
monaco_street_keys() {
  cp -r "$demo" "$work/unit"
  printf '[Guide]\r\nLanguageSelection=0\r\n[User]\r\nTutorial=0\r\n' >"$work/unit/a/config.ini"
  printf '%s\n' "8000 hold enter" "9500 hold enter" "10200 hold enter" "10800 hold 2" "11200 hold enter" \
    "12000 hold 2" "12600 hold enter" >"$work/keys"
}
# monaco_work WHAT [keep]: the script skipped (77) unless $demo holds the Monaco card, the skip
# saying "no WHAT in $demo", then work_folder.
monaco_work() {
  [[ -f "$demo/b/korvex/maps/OSM.TXT" ]] || { echo "no $1 in $demo (build demo_unit): skipped"; exit 77; }
  work_folder "${2:-}"
}
