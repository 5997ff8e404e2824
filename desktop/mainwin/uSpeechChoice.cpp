/*
 * Keeps a pending set of speech languages per unit as one INI value, a comma-separated list of
 * section names from kSpeechLanguages, and judges whether a unit already matches such a set. The
 * string from SpeechChoiceUnit serves as the key for reading and writing. An empty key reads as
 * nothing kept and writes as success without touching the file.
 */
#include "uSpeechChoice.h"

#include "uBackupActions.h"
#include "uIniFile.h"

namespace {
const QString kSpeechChoiceSection = QStringLiteral("SpeechChoice");
}

QString SpeechChoiceUnit(TNavRAPIImpl &session)
{
    try {
        TBackupUnit unit;
        if (!ConnectedUnit(session, unit)) return {};
        return unit.Id != 0 ? QString::number(unit.Id) : unit.Name;
    } catch (const std::exception &) {
        return {};
    }
}

bool ReadSpeechChoice(const QString &settingsIni, const QString &unit, TLanguageChoice &choice)
{
    if (unit.isEmpty()) return false;
    const TIniFile ini(settingsIni);
    if (!ini.ValueExists(kSpeechChoiceSection, unit)) return false;
    // The array is cleared only once an entry is known to exist, so a false return leaves the
    // caller's choice untouched. An entry with an empty value still returns true, with no language
    // set.
    choice = {};
    const QStringList names = ini.ReadString(kSpeechChoiceSection, unit, QString()).split(QLatin1Char(','));
    for (int i = 0; i < kSpeechLanguageCount; ++i)
        choice[size_t(i)] = names.contains(QLatin1String(kSpeechLanguages[size_t(i)].Section), Qt::CaseInsensitive);
    return true;
}

bool WriteSpeechChoice(const QString &settingsIni, const QString &unit, const TLanguageChoice *choice)
{
    if (unit.isEmpty()) return true;
    TIniFile ini(settingsIni);
    if (!choice) {
        if (!ini.ValueExists(kSpeechChoiceSection, unit)) return true;
        ini.DeleteKey(kSpeechChoiceSection, unit);
        if (ini.ReadSection(kSpeechChoiceSection).isEmpty()) ini.EraseSection(kSpeechChoiceSection);
    } else {
        QStringList names;
        for (int i = 0; i < kSpeechLanguageCount; ++i)
            if ((*choice)[size_t(i)]) names << QLatin1String(kSpeechLanguages[size_t(i)].Section);
        ini.WriteString(kSpeechChoiceSection, unit, names.join(QLatin1Char(',')));
    }
    return ini.UpdateFile();
}

bool AnySpeechChoice(const QString &settingsIni)
{
    return !TIniFile(settingsIni).ReadSection(kSpeechChoiceSection).isEmpty();
}

bool SpeechChoiceReached(const TLanguageStates &states, const TLanguageChoice &chosen, const QString &soundFilesIni)
{
    for (int i = 0; i < kSpeechLanguageCount; ++i) {
        const TLanguageState state = states[size_t(i)];
        // A chosen language that is Unfinished fails the test. A language left out may stay when
        // SoundFiles.ini gives no usable files for it, whatever its state.
        if (chosen[size_t(i)] ? state != TLanguageState::Installed
                              : state != TLanguageState::Absent && !GetLangFileStrings(soundFilesIni, i).isEmpty())
            return false;
    }
    return true;
}

