// The unit's language files as one look at the unit reads them: folder listings, the first
// bytes of voice and string files, its language list and the voice its settings name; each
// read once, and forgotten where the caller changed the unit.
#pragma once

#include "uSpeechLanguages.h"

#include <QHash>
#include <QMap>

// The first bytes of a file in device memory, at most `bytes`: the pull stops once they are
// on the PC. Empty when the file is not there or cannot be read.
QByteArray ReadDeviceFileHead(TNavRAPIImpl *session, const QString &devicePath, int bytes, const QString &tempFolder);

class TUnitSpeech {
  public:
    TUnitSpeech(TNavRAPIImpl *session, const TLanguageSources &sources);
    // The file's size on the unit, -1 when it is not there.
    qint64 size(const QString &devicePath);
    const QHash<QString, qint64> &folder(const QString &path);
    // Whole on the unit, as the file says of itself (see TLanguageState).
    bool fileWhole(int language, const TLanguageFile &f);
    // The string file the unit holds for the language, as a device path; empty for none.
    QString textFile(int language);
    // The unit's strings.ini names (lower case).
    const QStringList &listed();
    TUnitLanguages languages();
    // The language of the voice the unit's settings name, -1 for none of the nine.
    int voiceInUse();
    // After the caller changed a file: its folder and the file are read again when asked.
    void forget(const QString &devicePath);
    void setListed(const QString &listText);
    // A read the unit did not answer, asked again, was taken for nothing: what it decides is unknown.
    bool unanswered() const { return Unanswered; }

  private:
    QByteArray head(const QString &devicePath, int bytes);
    TNavRAPIImpl *session;
    const TLanguageSources &sources;
    QHash<QString, QHash<QString, qint64>> folders;
    QHash<QString, QByteArray> heads;
    QStringList list;
    bool listRead = false;
    bool Unanswered = false;
};

// The device path SoundFiles.ini gives a language's string file, or where its text would go.
QString SpeechTextPath(const TLanguageSources &sources, int language);
// The device path of a name the unit's list gives.
QString SpeechListedPath(const QString &name);
// The name ReplaceFileOnDevice sends a file under before it moves it over.
QString SpeechTemporaryOf(const QString &devicePath);
QString SpeechFolderOf(const QString &devicePath);

// What an Update cut short left of the languages the pending choice leaves out: the files of
// each such language the unit's list does not name go (a swap takes a language off the list
// before its files); a listed language, and a file a chosen language uses, stay. False when
// the unit did not answer a read or a file stayed.
bool RemoveLanguagesTakenOff(TNavRAPIImpl *session, const TLanguageSources &sources, const TLanguageChoice &chosen);
