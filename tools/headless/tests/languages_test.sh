#!/usr/bin/env bash
# The unit's menus follow the language: a voice of another language chosen on the Language page
# relabels the page at once and the main menu after Save, the choice holds over a restart, the
# start-up language window's choice shows from the legal notice on, the keyboard follows, and an
# English voice brings the English menus back.
# Usage: languages_test.sh KX_HEADLESS DEMO_UNIT. Skips (77) without the demo unit or its voices.
set -euo pipefail
runner=$1 demo=$2
source "$(dirname "$0")/settings_common.sh"
monaco_work "demo unit"
[[ -f "$demo/a/korvex/sound/DEUFEM.DAT" ]] || { echo "no voices on the demo unit (espeak-ng): skipped"; exit 77; }

has() { # FILE LINE...: every line is in the state dump (texts are Windows-1252)
  local file=$1
  shift
  for line in "$@"; do grep -qxF "$line" "$file" || fail "$(basename "$file") lacks: $(printf '%s' "$line" | iconv -f cp1252 -t utf-8)"; done
}

# The voice list is in file-name order (DAN, DEU, ESN, FRA, ITA, NLD, SWE, UK, US) after the
# unit's default voice, so from a fresh unit '6' twice is Deutsch and four times Français.
voice() { # presses: Preferences, Language, down to the voice list, presses '6', down to Save
  echo "$toSetup"
  echo "7500 hold 2"
  echo "7800 hold enter"
  echo "8300 hold 2"
  local t=8300
  for ((i = 0; i < $1; i++)); do t=$((t + 400)); echo "$t hold 6"; done
  echo "$((t + 500)) state DIR/page.txt"
  echo "$((t + 600)) hold 2"
  echo "$((t + 900)) hold enter"
  echo "$((t + 1800)) state DIR/menu.txt"
  # Go To, Address: the country list, then the search options and the road keyboard.
  echo "$((t + 2100)) hold 8"
  echo "$((t + 2400)) hold 8"
  echo "$((t + 2700)) hold 8"
  echo "$((t + 3000)) hold enter"
  echo "$((t + 3800)) hold enter"
  echo "$((t + 5000)) hold enter"
  echo "$((t + 6000)) hold enter"
  echo "$((t + 7000)) hold enter"
  echo "$((t + 8200)) hold enter"
  echo "$((t + 9400)) state DIR/keyboard.txt"
}

fresh
run german 19000 < <(feeding; voice 2)
fed
has "$work/page.txt" 'text IDI_SETTINGS_LANGUAGE_TITLE "Sprache" shown' $'text IDI_SETTINGS_LANGUAGE_TITLE_VOICE_GUIDANCE "Sprachf\xfchrung" shown'
has "$work/menu.txt" 'focus IDW_MAINMENU_' $'text IDI_MAINMENU_TITLE "Hauptmen\xfc" shown' 'text IDI_MAINMENU_SETUP "Einstellungen" shown' \
  'text IDI_MAINMENU_MAP "Karte" shown'
has "$work/keyboard.txt" 'focus IDW_TEXT' 'text IDI_TEXT_KEY_SPACE "Leer" shown' 'text IDI_TEXT_KEY_BACKSPACE "Entf" shown'

# Restarted with the German voice: the menus are German from the start.
run restart 7000 <<KEYS
6500 state DIR/restart.txt
KEYS
has "$work/restart.txt" 'focus IDW_MAINMENU_' $'text IDI_MAINMENU_TITLE "Hauptmen\xfc" shown'

# Back to English: from Deutsch six presses of '6' reach the UK English voice.
run english 19000 < <(feeding; voice 6)
fed
has "$work/menu.txt" 'text IDI_MAINMENU_TITLE "Main Menu" shown' 'text IDI_MAINMENU_SETUP "Preferences" shown'
has "$work/keyboard.txt" 'text IDI_TEXT_KEY_SPACE "Space" shown'

# The start-up language window: Français chosen there; the legal notice that follows and the
# main menu are French.
fresh
printf '[Guide]\r\nLanguageSelection=1\r\n[Gps]\r\nLoggingEnabled=0\r\n[User]\r\nTutorial=0\r\n' >"$work/unit/a/config.ini"
cat >"$work/select.keys" <<KEYS
4000 state $work/select.txt
4200 tap IDI_LANGUAGESELECTRADIOFRA
4700 tap IDI_LANGUAGESELECT_LANGUAGESELECT_NEXT_BUTNEXTUP
5800 state $work/legal.txt
6000 hold enter
7000 state $work/menu.txt
KEYS
unit_run "$work/select.log" --drive-a "$work/unit/a" --drive-b "$work/unit/b" --keys "$work/select.keys" --run-ms 7500 || fail "select: the runner ended with $?"
has "$work/select.txt" 'focus IDW_LANGUAGESELECT'
has "$work/legal.txt" 'focus IDW_LEGAL_WINDOW' 'text IDI_LEGAL_ACCEPT "Accepter" shown' 'text IDI_LEGAL_DECLINE "Refuser" shown'
has "$work/menu.txt" 'text IDI_MAINMENU_TITLE "Menu principal" shown' $'text IDI_MAINMENU_SETUP "Pr\xe9f\xe9rences" shown'
echo "languages: ok"
