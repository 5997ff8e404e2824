#include "uSpeechLanguages.h"

#include "uDeviceSettings.h"
#include "uIniFile.h"
#include "uMapDownload.h"
#include "uNavRAPIImpl.h"
#include "uTrace.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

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
    const qsizetype comma = value.indexOf(QLatin1Char(','));
    if (comma < 0) return false;
    file.PCName = value.left(comma).trimmed();
    file.DevicePath = value.mid(comma + 1).trimmed();
    if (file.PCName.isEmpty() || file.DevicePath.isEmpty()) return false;
    if (file.PCName.contains(QLatin1Char('/')) || file.PCName.contains(QLatin1Char('\\')) || file.PCName == "..")
        return false;
    const QStringList parts =
        QString(file.DevicePath).replace(QLatin1Char('/'), QLatin1Char('\\')).split(QLatin1Char('\\'));
    return !parts.contains(QStringLiteral("..")) && !parts.last().isEmpty() &&
           !file.DevicePath.contains(QLatin1Char(':'));
}

QList<TLanguageFile> GetLangFileStrings(const QString &soundFilesIni, int index, QStringList *refused)
{
    QList<TLanguageFile> files;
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
    const QString name = QLatin1String(kSpeechLanguages[size_t(index)].ResourceFile);
    if (listText.split(QLatin1Char(',')).contains(name)) return listText;
    return listText.isEmpty() ? name : listText + QLatin1Char(',') + name;
}

QByteArray StringsIniText(const QString &listText) { return "[Strings]\r\nStrings=" + listText.toLatin1() + "\r\n"; }

QString TLanguageSources::Source(const QString &pcName) const
{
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
    const QString local = QDir(sources.TempFolder).filePath(QStringLiteral("strings.ini"));
    QSaveFile file(local);
    const QByteArray text = StringsIniText(listText);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) return false;
    session->CreateDirectory(QStringLiteral("korvex\\strings"), 0);
    const bool sent = ReplaceFileOnDevice(session, local, QStringLiteral("korvex\\strings\\strings.ini"), 0);
    QFile::remove(local);
    return sent;
}

namespace {

QString deviceFolderOf(const QString &devicePath)
{
    const qsizetype slash = devicePath.lastIndexOf(QLatin1Char('\\'));
    return slash > 0 ? devicePath.left(slash) : QString();
}

} // namespace

TLanguageUpdateResult UpdateSpeechLanguages(TNavRAPIImpl *session, const TLanguageSources &sources,
                                            std::array<bool, kSpeechLanguageCount> chosen,
                                            const std::array<bool, kSpeechLanguageCount> &present,
                                            const std::function<void(int)> &progress)
{
    TTraceScope trace(QStringLiteral("TfrmMapDownloader.lblSelLangClick"));
    TLanguageUpdateResult r;
    if (std::none_of(chosen.begin(), chosen.end(), [](bool b) { return b; })) {
        const auto first = std::find(present.begin(), present.end(), true);
        chosen[first == present.end() ? 0 : size_t(first - present.begin())] = true;
    }
    QList<TLanguageFile> add, remove;
    std::array<bool, kSpeechLanguageCount> adding{};
    for (int i = 0; i < kSpeechLanguageCount; ++i) {
        if (chosen[size_t(i)] && !present[size_t(i)]) {
            add += GetLangFileStrings(sources.SoundFilesIni, i);
            adding[size_t(i)] = true;
        } else if (!chosen[size_t(i)] && present[size_t(i)]) {
            remove += GetLangFileStrings(sources.SoundFilesIni, i);
        }
    }
    const qint64 addSize = GetTotalSoundFileSize(sources, add);
    const qint64 needed = addSize - GetTotalSoundFileSize(sources, remove);
    const TMemoryStatus memory = session->GetMemoryStatus(0);
    const qint64 freeBytes = memory.Free - 1048576;
    if (needed > 0 && needed > freeBytes) {
        r.Result = TLanguageUpdate::TooLarge;
        return r;
    }
    // the files that go are removed only after the new ones are there, unless only
    // their room makes the copy fit
    const bool deleteFirst = addSize > freeBytes;
    auto removeOld = [&] {
        for (const TLanguageFile &f : remove) {
            // a file the new languages also use stays
            if (std::any_of(add.begin(), add.end(), [&](const TLanguageFile &a) {
                    return a.DevicePath.compare(f.DevicePath, Qt::CaseInsensitive) == 0;
                }))
                continue;
            try {
                if (session->FileExists(f.DevicePath, 0) && !session->DeleteFile(f.DevicePath, 0))
                    r.Failed.append(f.DevicePath);
            } catch (const std::exception &) {
                r.Failed.append(f.DevicePath);
            }
        }
    };
    if (deleteFirst) removeOld();
    std::array<bool, kSpeechLanguageCount> arrived = adding;
    qint64 copied = 0;
    for (int i = 0; i < kSpeechLanguageCount; ++i) {
        if (!adding[size_t(i)]) continue;
        const QList<TLanguageFile> files = GetLangFileStrings(sources.SoundFilesIni, i);
        if (files.isEmpty()) {
            r.Failed.append(QString::fromLatin1(kSpeechLanguages[size_t(i)].Section)); // nothing to copy is no arrival
            arrived[size_t(i)] = false;
        }
        for (const TLanguageFile &f : files) {
            const QString source = sources.Source(f.PCName);
            if (source.isEmpty()) {
                // a file the program lacks never reaches the unit: the list must not name it
                r.Failed.append(f.DevicePath);
                arrived[size_t(i)] = false;
                continue;
            }
            const QString folder = deviceFolderOf(f.DevicePath);
            if (!folder.isEmpty() && !session->DirectoryExists(folder, 0)) session->CreateDirectory(folder, 0);
            const int status = TransferToMedium(session, source, f.DevicePath, 0);
            copied += QFileInfo(source).size();
            if (progress && addSize > 0) progress(int(copied * 100 / addSize));
            if (status != 0 && status != 1) {
                r.Failed.append(f.DevicePath);
                arrived[size_t(i)] = false;
            }
        }
    }
    // after a failed copy the old languages stay: the unit is never left without one
    const bool removed = deleteFirst || r.Failed.isEmpty();
    if (!deleteFirst && removed) removeOld();
    for (int i = 0; i < kSpeechLanguageCount; ++i)
        if (chosen[size_t(i)] && (present[size_t(i)] || arrived[size_t(i)]))
            r.ListText = AddToStringsINI(r.ListText, i);
    for (int i = 0; i < kSpeechLanguageCount && r.ListText.isEmpty() && !removed; ++i)
        if (present[size_t(i)]) r.ListText = AddToStringsINI(r.ListText, i);
    if (!r.Failed.isEmpty()) r.Result = TLanguageUpdate::CopyFailed;
    if (!CopyStringsINI(session, sources, r.ListText)) r.Result = TLanguageUpdate::ListFailed;
    return r;
}
