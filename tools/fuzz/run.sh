#!/usr/bin/env bash
# Runs one harness of a -DKX_FUZZ=ON build with libFuzzer and folds what it found into the
# committed seed corpus, kept small: the run's corpus is merged (only inputs that add coverage),
# a thin corpus topped up from it, and findings (crash-*, leak-*, timeout-*) copied in whole so
# that the replay keeps them.
#   tools/fuzz/run.sh BUILD_DIR HARNESS SECONDS [WORK_DIR]
# Prints the runs and the coverage (cov: edges, ft: features) of the last status line.
set -euo pipefail
build=$1 name=$2 seconds=$3
work=${4:-$build/fuzzwork/$name}
root=$(cd "$(dirname "$0")" && pwd)
exe=$(find "$build/tools/fuzz" -type f -name "$name" -perm -u+x | head -1)
[[ -n $exe ]] || { echo "no $name in $build" >&2; exit 2; }
# The committed seeds: corpus/<name> beside the harness, or the globe's corpus/<kind>.
seeds=$(dirname "$(find "$root" -name "$name.cpp" | head -1)")/corpus/$name
[[ $name == fuzz_orb_* ]] && seeds=$root/orb/corpus/${name#fuzz_orb_}
[[ $name == fuzz_map_* ]] && seeds=$root/mapdata/corpus/$name
[[ $name == fuzz_lzw ]] && seeds=$root/../../firmware/engine/general/tests/data/lzw
[[ $name == fuzz_display* || $name == fuzz_clip3d ]] && seeds=$root/display/corpus/$name
mkdir -p "$seeds" "$work/corpus" "$work/artifacts"
export LSAN_OPTIONS=suppressions=$root/desktop/lsan.supp
export QT_QPA_PLATFORM=offscreen
"$exe" -max_total_time="$seconds" -rss_limit_mb=4096 -timeout=30 -artifact_prefix="$work/artifacts/" \
  "$work/corpus" "$seeds" > "$work/run.log" 2>&1 || true
grep -E "^#[0-9]+" "$work/run.log" | tail -1 || true
# A small set that keeps the coverage (inputs over 4 KiB left out); a corpus of fewer than 40
# seeds is topped up with its largest inputs.
mkdir -p "$work/min"
"$exe" -merge=1 -max_len=4096 "$work/min" "$seeds" "$work/corpus" > "$work/merge.log" 2>&1 || true
room=$((40 - $(ls "$seeds" | wc -l)))
if ((room > 0)); then
  ls -S "$work/min" | head -n "$room" | while read -r f; do cp "$work/min/$f" "$seeds/${f:0:16}"; done
fi
# Slow units are only slow on a busy machine: findings are crashes, leaks, timeouts and OOMs.
for f in "$work/artifacts"/{crash,leak,timeout,oom}-*; do [[ -f $f ]] && cp "$f" "$seeds/"; done
echo "findings: $(ls "$work/artifacts" | grep -cv "^slow-unit" || true), minimal corpus: $(ls "$work/min" | wc -l)"
