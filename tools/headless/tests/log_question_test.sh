#!/usr/bin/env bash
# The GPS log question at start-up, in each language of the demo unit's voices: its words name the
# buttons the window has (Yes and No, as each language labels them), never a key or button "OK"
# that it does not have.
# Usage: log_question_test.sh KX_HEADLESS DEMO_UNIT. Skips (77) without the demo unit's voices.
set -euo pipefail
export LC_ALL=C # the texts are Windows-1252
runner=$1 demo=$2
source "$(dirname "$0")/unit_work.sh"
[[ -f "$demo/a/korvex/sound/DEUFEM.DAT" ]] || { echo "no voices on the demo unit (espeak-ng): skipped"; exit 77; }
work_folder

texts=()
cp -r "$demo/a" "$work/a"
for voice in USFEM UKFEM NLDFEM FRAFEM DEUFEM ITAFEM ESNFEM DANFEM SWEFEM; do
  printf '[Guide]\r\nLanguageSelection=0\r\nVoiceScheme=%s.DAT\r\n[Gps]\r\nLoggingEnabled=1\r\n[User]\r\nTutorial=0\r\n' \
    "$voice" >"$work/a/config.ini"
  printf '5000 hold enter\n6000 state %s\n' "$work/$voice.txt" >"$work/$voice.keys"
  unit_run "$work/$voice.log" --drive-a "$work/a" --drive-b "$work/b" --no-card --keys "$work/$voice.keys" --run-ms 6500 \
    --step-ms 50 || fail "$voice: the runner ended with $?"
  grep -aqx 'focus IDW_LOG_WINDOW' "$work/$voice.txt" || fail "$voice: no GPS log question at start-up"
  text() { sed -n "s/^text $1 \"\\(.*\\)\" shown\$/\\1/p" "$work/$voice.txt"; }
  question=$(text IDI_LOG_TEXT2) yes=$(text IDI_LOG_YES) no=$(text IDI_LOG_NO)
  shown=$(printf '%s' "$question" | iconv -f cp1252 -t utf-8)
  [[ -n "$yes" && -n "$no" ]] || fail "$voice: the window has no Yes and No buttons"
  grep -qw -- "$yes" <<<"$question" && grep -qw -- "$no" <<<"$question" ||
    fail "$voice: '$shown' does not name the buttons '$yes' and '$no'"
  grep -qiw 'OK' <<<"$question" && fail "$voice: '$shown' names an OK the window does not have"
  texts+=("$question")
done
# Each language's file gave its own words (US and UK English share theirs).
[[ $(printf '%s\n' "${texts[@]}" | sort -u | wc -l) == 8 ]] || fail "the languages' questions: $(printf '%s|' "${texts[@]}")"
echo "GPS log question: ok"
