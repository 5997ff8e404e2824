// The unit's speech and text languages: which files each language has (SoundFiles.ini
// beside the program), the unit's language list strings.ini, and a language update that
// copies before it deletes and lists only languages whose files reached the unit.
#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <functional>

class TNavRAPIImpl;

constexpr int kSpeechLanguageCount = 9;

// The desktop's language indexes (0 UK English ... 8 Swedish) against the firmware's
// LANGUAGE_CODE numbering (0 US English, 1 UK English, 2 Dutch ...): two tables.
struct TSpeechLanguage {
    const char *Section;      // of SoundFiles.ini
    const char *ResourceFile; // string resource file on the unit
    const char *Tag;          // in voice file names
    int FirmwareCode;         // the string file's LANGUAGE_CODE
};
extern const std::array<TSpeechLanguage, kSpeechLanguageCount> kSpeechLanguages;

// One voice or text file of a language: PC name, device path (backslashes, below the unit's root).
struct TLanguageFile {
    QString PCName, DevicePath;
};
// A SoundFiles.ini value "pc name,device path"; false for one without a comma, with an
// empty part, a ".." part or a PC name that is a path.
bool ParseLanguageFile(const QString &value, TLanguageFile &file);
// The language's section values in file order; refused values land in refused.
QList<TLanguageFile> GetLangFileStrings(const QString &soundFilesIni, int index, QStringList *refused = nullptr);
// The list text with the language's resource file added (once).
QString AddToStringsINI(const QString &listText, int index);
// The list text with a string file's name added (once).
QString AddNameToStringsINI(const QString &listText, const QString &name);
// strings.ini's whole content.
QByteArray StringsIniText(const QString &listText);

// Where the language files come from: the model folder's copy first.
struct TLanguageSources {
    QString SoundFilesIni;
    QString BinFolder;                           // DeviceBinFolder on the PC
    QString ModelFolder;                         // may be empty
    QString TempFolder;                          // the list is written here under a name of its own
    QString Source(const QString &pcName) const; // empty when neither has it
};
qint64 GetTotalSoundFileSize(const TLanguageSources &sources, const QList<TLanguageFile> &files);

// Writes the list in the temporary folder, under a name of its own, and replaces the unit's
// korvex\strings\strings.ini through a temporary file; false when any step failed (the unit's
// list is then unchanged).
bool CopyStringsINI(TNavRAPIImpl *session, const TLanguageSources &sources, const QString &listText);

// A language is installed when every file SoundFiles.ini names for it is whole on the unit and
// the unit's list names its string file; a language with some of its files there, a transfer's
// temporary file, or whole files the list does not name, is unfinished. Whole is what the file
// says of itself: a voice its header and size, a string file its language line, and a file
// reaches its own name on the unit only whole. A string file the list names under another name
// serves its language when it opens with that language's code. A language SoundFiles.ini does
// not describe counts as installed when a voice of its tag is in the unit's sound folder.
enum class TLanguageState { Absent, Unfinished, Installed };
using TLanguageStates = std::array<TLanguageState, kSpeechLanguageCount>;
struct TUnitLanguages {
    TLanguageStates States{};
    qint64 InstalledBytes = 0; // the unit's bytes of the installed languages' files
    // the string file the unit holds for each language (a name in its strings folder), empty for none
    std::array<QString, kSpeechLanguageCount> TextFiles;
};
TUnitLanguages ReadUnitLanguages(TNavRAPIImpl *session, const TLanguageSources &sources);
// installedBytes: what the page's size shows for the installed languages.
TLanguageStates UnitLanguageStates(TNavRAPIImpl *session, const TLanguageSources &sources,
                                   qint64 *installedBytes = nullptr);
// Removes what cut transfers left in the language folders (*.tmp): no other file of the unit
// goes there under that name.
void RemoveSpeechLeftovers(TNavRAPIImpl *session, const TLanguageSources &sources);
// A speech size as every page shows it: whole megabytes of 1048576 bytes, to the nearest.
int SpeechMegabytes(qint64 bytes);
// The language a voice file name belongs to, -1 for none: a .DAT file whose name begins
// with the language's tag (a later tag in the table wins).
int VoiceLanguage(const QString &fileName);
// The names a strings.ini lists: the Strings key of every section, as the firmware reads them.
QStringList StringsIniNames(const QByteArray &text);

using TLanguageChoice = std::array<bool, kSpeechLanguageCount>;
// What an Update aims for: the chosen languages, or with none chosen the first installed one
// (UK English when none is), as the unit always keeps a language.
TLanguageChoice ChosenOrKept(const TLanguageStates &states, TLanguageChoice chosen);

// Unread: the unit did not answer while its languages were read, and nothing was changed.
// NotRemoved: the chosen languages are on the unit and listed; files of languages taken off stay.
enum class TLanguageUpdate { Done, TooLarge, NoLanguageLeft, CopyFailed, ListFailed, UnitLost, Cancelled, Unread, NotRemoved };
struct TLanguageUpdateResult {
    TLanguageUpdate Result = TLanguageUpdate::Done;
    QString ListText;   // what strings.ini names
    QStringList Failed; // files that did not reach the unit or could not be removed
    QList<int> Unfinished; // chosen languages not whole on the unit after the run, for the next Update
    QList<int> Removed;    // unchosen languages removed to make room before the run ended
    QStringList NotRemoved; // files of unchosen languages the unit did not answer for
};
// Brings the unit to the chosen languages (the desktop's index order): the files of every
// chosen language not whole on the unit are copied, each through a temporary file, then the
// list names the chosen languages that are whole, then the unchosen ones' files go. When the
// copy fits only in the room of languages that go, they go one at a time as the next language
// needs their room, the voice in use last, each taken off the list first; every new language
// is listed once whole. The unit's list names a whole language at every step: a swap that
// would need the last one's room first is refused (NoLanguageLeft) before anything changes.
// A unit that stops answering, or cancel() returning true, ends the run where it is: the
// next run finishes the rest.
// progress: percent of the bytes to copy.
TLanguageUpdateResult UpdateSpeechLanguages(TNavRAPIImpl *session, const TLanguageSources &sources,
                                            TLanguageChoice chosen, const std::function<void(int)> &progress = {},
                                            const std::function<bool()> &cancel = {});
