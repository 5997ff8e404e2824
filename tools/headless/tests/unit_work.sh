# The opening the demo unit's key scripts share (sourced; call after $demo is set).
# work_folder [keep]: $work, a new folder removed when the script ends (with keep, left in place
# while KEEP is set, to look at after a failure), and fail.
work_folder() {
  work=$(mktemp -d)
  [[ ${1:-} == keep && -n ${KEEP:-} ]] || trap 'rm -rf "$work"' EXIT
  fail() { echo "FAIL: $*"; exit 1; }
}
# monaco_work WHAT [keep]: the script skipped (77) unless $demo holds the Monaco card, the skip
# saying "no WHAT in $demo", then work_folder.
monaco_work() {
  [[ -f "$demo/b/korvex/maps/OSM.TXT" ]] || { echo "no $1 in $demo (build demo_unit): skipped"; exit 77; }
  work_folder "${2:-}"
}
