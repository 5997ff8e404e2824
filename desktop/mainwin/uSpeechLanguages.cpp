/*
 * Holds the table of nine speech languages and the text handling around it: parsing the file
 * values of SoundFiles.ini, building and reading the list in strings.ini, and sending that list to
 * the unit. Positions in kSpeechLanguages tie this together, since states, choices and file lists
 * are looked up by the same index. Questions about what the unit holds go to a TUnitSpeech made
 * for the one call.
 */
#include "uSpeechLanguages.h"

#include "uDeviceSettings.h"
#include "uIniFile.h"
#include "uMapDownload.h"
#include "uNavRAPIImpl.h"
#include "uSpeechUnit.h"
#include "uTrace.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>
#include <algorithm>

// The row order is the language index, so moving a row changes what every stored index means;
// ChosenOrKept also relies on row 0 as its fallback. The last column is numbered separately:
// englishUS is index 5 but code 0.
const std::array<TSpeechLanguage, kSpeechLanguageCount> kSpeechLanguages = {{
    {"englishUK", "engUK.res", "UK", 1},
    {"german", "german.res", "DEU", 4},
    {"italian", "italian.res", "ITA", 5},
    {"spanish", "spanish.res", "ESN", 6},
    {"danish", "danish.res", "DAN", 7},
    {"englishUS", "engUS.res", "US", 0},
    {"french", "french.res", "FRA", 3},
    {"dutch", "dutch.res", "NLD", 2},
    {"swedish", "swedish.res", "SWE", 8},
}};

bool ParseLanguageFile(const QString &value, TLanguageFile &file)
{
    // The first comma splits the value, so a further comma stays in the device path.
    const qsizetype comma = value.indexOf(QLatin1Char(','));
    if (comma < 0) return false;
    file.PCName = value.left(comma).trimmed();
    file.DevicePath = value.mid(comma + 1).trimmed();
    if (file.PCName.isEmpty() || file.DevicePath.isEmpty()) return false;
    if (file.PCName.contains(QLatin1Char('/')) || file.PCName.contains(QLatin1Char('\\')) || file.PCName == "..")
        return false;
    // Slashes become backslashes only in this copy, for the check; DevicePath keeps its spelling.
    // "korvex/../x.dat" is refused for its ".." part, and "korvex\sound\" because its last part is
    // empty.
    const QStringList parts =
        QString(file.DevicePath).replace(QLatin1Char('/'), QLatin1Char('\\')).split(QLatin1Char('\\'));
    return !parts.contains(QStringLiteral("..")) && !parts.last().isEmpty() &&
           !file.DevicePath.contains(QLatin1Char(':'));
}

QList<TLanguageFile> GetLangFileStrings(const QString &soundFilesIni, int index, QStringList *refused)
{
    QList<TLanguageFile> files;
    // A bad index or a missing file gives an empty list, which callers take as a language
    // SoundFiles.ini does not describe.
    if (index < 0 || index >= kSpeechLanguageCount || !QFileInfo(soundFilesIni).isFile()) return files;
    for (const QString &line :
         TIniFile(soundFilesIni).ReadSectionLines(QLatin1String(kSpeechLanguages[size_t(index)].Section))) {
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals < 0) continue;
        TLanguageFile f;
        if (ParseLanguageFile(line.mid(equals + 1), f)) files.append(f);
        else if (refused) refused->append(line.mid(equals + 1));
    }
    return files;
}

QString AddToStringsINI(const QString &listText, int index)
{
    if (index < 0 || index >= kSpeechLanguageCount) return listText;
    return AddNameToStringsINI(listText, QLatin1String(kSpeechLanguages[size_t(index)].ResourceFile));
}

QString AddNameToStringsINI(const QString &listText, const QString &name)
{
    // Whole names are compared, with regard to case, so a name that is only part of a listed one
    // is still added.
    if (listText.split(QLatin1Char(',')).contains(name)) return listText;
    return listText.isEmpty() ? name : listText + QLatin1Char(',') + name;
}

QByteArray StringsIniText(const QString &listText) { return "[Strings]\r\nStrings=" + listText.toLatin1() + "\r\n"; }

QString TLanguageSources::Source(const QString &pcName) const
{
    // The choice is made file by file, so one language may draw on both folders.
    if (!ModelFolder.isEmpty() && QFileInfo(ModelFolder + QLatin1Char('/') + pcName).isFile())
        return ModelFolder + QLatin1Char('/') + pcName;
    if (QFileInfo(BinFolder + QLatin1Char('/') + pcName).isFile()) return BinFolder + QLatin1Char('/') + pcName;
    return {};
}

qint64 GetTotalSoundFileSize(const TLanguageSources &sources, const QList<TLanguageFile> &files)
{
    qint64 total = 0;
    for (const TLanguageFile &f : files) total += QFileInfo(sources.BinFolder + QLatin1Char('/') + f.PCName).size();
    return total;
}

bool CopyStringsINI(TNavRAPIImpl *session, const TLanguageSources &sources, const QString &listText)
{
    TTraceScope trace(QStringLiteral("TfrmMapDownloader.CopyStringsINI"));
    // a name of its own: the shared temporary folder may hold another program's strings.ini,
    // which a fixed name would send to the unit or remove halfway through the transfer
    QTemporaryFile file(QDir(sources.TempFolder).filePath(QStringLiteral("stringsXXXXXX.ini")));
    // The text is flushed and closed before the transfer reads the file by name. QTemporaryFile
    // deletes it only when the object goes, so it is still there for the second send.
    const QByteArray text = StringsIniText(listText);
    if (!file.open() || file.write(text) != text.size() || !file.flush()) return false;
    file.close();
    session->CreateDirectory(QStringLiteral("korvex\\strings"), 0);
    const auto send = [&] {
        return ReplaceFileOnDevice(session, file.fileName(), QStringLiteral("korvex\\strings\\strings.ini"), 0);
    };
    // a cable that slipped while the list went over is back: the list goes once more
    return send() || (!UnitGone(session, 0) && send());
}

int VoiceLanguage(const QString &fileName)
{
    // The added backslash lets a tag match only at the start of the name or of a path part:
    // "us_anna.dat" gives 5, while "guide_uk.dat" gives -1.
    const QString name = QLatin1Char('\\') + fileName.toUpper();
    int language = -1;
    for (int i = 0; i < kSpeechLanguageCount; ++i)
        if (name.contains(QLatin1Char('\\') + QLatin1String(kSpeechLanguages[size_t(i)].Tag)) &&
            name.contains(QLatin1String(".DAT")))
            language = i;
    return language;
}

TUnitLanguages ReadUnitLanguages(TNavRAPIImpl *session, const TLanguageSources &sources)
{
    // A new object starts with empty caches, so each call reads the unit afresh.
    TUnitSpeech unit(session, sources);
    return unit.languages();
}

TLanguageStates UnitLanguageStates(TNavRAPIImpl *session, const TLanguageSources &sources, qint64 *installedBytes)
{
    const TUnitLanguages u = ReadUnitLanguages(session, sources);
    if (installedBytes) *installedBytes = u.InstalledBytes;
    return u.States;
}

// The cast cuts off the fraction, so the added half rounds: 1572864 bytes is 1.5 and shows as 2,
// while 500000 bytes shows as 0.
int SpeechMegabytes(qint64 bytes) { return int(double(bytes) / 1048576 + 0.5); }

QStringList StringsIniNames(const QByteArray &text)
{
    QStringList names;
    for (const QByteArray &raw : text.split('\n')) {
        const QString line = QString::fromLatin1(raw);
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0 || line.left(eq).trimmed().compare(QLatin1String("Strings"), Qt::CaseInsensitive) != 0) continue;
        // Trimming also removes the carriage return that splitting at the line feed leaves on the
        // last name.
        for (const QString &name : line.mid(eq + 1).split(QLatin1Char(',')))
            if (!name.trimmed().isEmpty()) names << name.trimmed();
    }
    return names;
}

TLanguageChoice ChosenOrKept(const TLanguageStates &states, TLanguageChoice chosen)
{
    if (std::any_of(chosen.begin(), chosen.end(), [](bool b) { return b; })) return chosen;
    // Only Installed counts here; an Unfinished language is passed over.
    const auto first = std::find(states.begin(), states.end(), TLanguageState::Installed);
    chosen[first == states.end() ? 0 : size_t(first - states.begin())] = true;
    return chosen;
}
