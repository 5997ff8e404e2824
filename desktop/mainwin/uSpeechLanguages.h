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
// strings.ini's whole content.
QByteArray StringsIniText(const QString &listText);

// Where the language files come from: the model folder's copy first.
struct TLanguageSources {
    QString SoundFilesIni;
    QString BinFolder;                           // DeviceBinFolder on the PC
    QString ModelFolder;                         // may be empty
    QString TempFolder;                          // strings.ini is written here
    QString Source(const QString &pcName) const; // empty when neither has it
};
qint64 GetTotalSoundFileSize(const TLanguageSources &sources, const QList<TLanguageFile> &files);

// Writes strings.ini in the temporary folder and replaces the unit's korvex\strings\strings.ini
// through a temporary file; false when any step failed (the unit's list is then unchanged).
bool CopyStringsINI(TNavRAPIImpl *session, const TLanguageSources &sources, const QString &listText);

// A language is installed only when every file SoundFiles.ini names for it is whole on the
// unit (its size that of the PC's copy); a language with some of its files there, or a
// transfer's temporary file, is unfinished. A language SoundFiles.ini does not describe counts
// as installed when a voice of its tag is in the unit's sound folder.
enum class TLanguageState { Absent, Unfinished, Installed };
using TLanguageStates = std::array<TLanguageState, kSpeechLanguageCount>;
// installedBytes: the unit's bytes of the installed languages' files, what the page's size
// shows for them.
TLanguageStates UnitLanguageStates(TNavRAPIImpl *session, const TLanguageSources &sources,
                                   qint64 *installedBytes = nullptr);
// A speech size as every page shows it: whole megabytes of 1048576 bytes, to the nearest.
int SpeechMegabytes(qint64 bytes);
// The language a voice file name belongs to, -1 for none: a .DAT file whose name begins
// with the language's tag (a later tag in the table wins).
int VoiceLanguage(const QString &fileName);

enum class TLanguageUpdate { Done, TooLarge, CopyFailed, ListFailed, UnitLost, Cancelled };
struct TLanguageUpdateResult {
    TLanguageUpdate Result = TLanguageUpdate::Done;
    QString ListText;   // what strings.ini names
    QStringList Failed; // files that did not reach the unit or could not be removed
    QList<int> Unfinished; // chosen languages not whole on the unit after the run, for the next Update
};
// Brings the unit to the chosen languages (the desktop's index order): the files of every
// chosen language not whole on the unit are copied, each through a temporary file, then the
// list names the chosen languages that are whole, then the unchosen ones' files go. A unit
// that stops answering, or cancel() returning true, ends the run where it is: what is on the
// unit stays a working set, and the next run finishes the rest.
// progress: percent of the bytes to copy.
TLanguageUpdateResult UpdateSpeechLanguages(TNavRAPIImpl *session, const TLanguageSources &sources,
                                            std::array<bool, kSpeechLanguageCount> chosen,
                                            const std::function<void(int)> &progress = {},
                                            const std::function<bool()> &cancel = {});
