// The speech languages the user chose for a unit, kept in Settings.ini (section SpeechChoice,
// one key per unit) from Update until the unit has them all: an update cut short and a new
// start of the program keep the choice for the next Update.
#pragma once

#include "uSpeechLanguages.h"

// The key of the connected unit: its device ID, or its name when it gives none; empty when
// no unit answers.
QString SpeechChoiceUnit(TNavRAPIImpl &session);
// False when nothing is kept for the unit.
bool ReadSpeechChoice(const QString &settingsIni, const QString &unit, TLanguageChoice &choice);
// choice null: the unit's entry goes. False when Settings.ini cannot be written.
bool WriteSpeechChoice(const QString &settingsIni, const QString &unit, const TLanguageChoice *choice);
// Whether Settings.ini keeps a choice for any unit (no unit need be asked otherwise).
bool AnySpeechChoice(const QString &settingsIni);
// Whether the unit has what the choice asks: every chosen language installed, and nothing left
// of a language SoundFiles.ini describes that it leaves out.
bool SpeechChoiceReached(const TLanguageStates &states, const TLanguageChoice &chosen, const QString &soundFilesIni);
