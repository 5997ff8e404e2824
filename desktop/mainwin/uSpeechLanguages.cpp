#include "uSpeechLanguages.h"

#include "uDeviceSettings.h"
#include "uIniFile.h"
#include "uMapDownload.h"
#include "uNavRAPIImpl.h"
#include "uTrace.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <stdexcept>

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

constexpr const char *kVoiceFolder = "korvex\\sound";

QString deviceFolderOf(const QString &devicePath)
{
    const qsizetype slash = devicePath.lastIndexOf(QLatin1Char('\\'));
    return slash > 0 ? devicePath.left(slash) : QString();
}

// The name ReplaceFileOnDevice sends a file under before it moves it over.
QString temporaryOf(const QString &devicePath)
{
    const qsizetype dot = devicePath.lastIndexOf(QLatin1Char('.'));
    const qsizetype slash = devicePath.lastIndexOf(QLatin1Char('\\'));
    return (dot > slash ? devicePath.left(dot) : devicePath) + QStringLiteral(".tmp");
}

// The unit's device memory as its folder listings say, each folder read once.
class TUnitFiles {
  public:
    explicit TUnitFiles(TNavRAPIImpl *session) : session(session) {}
    // The file's size on the unit, -1 when it is not there.
    qint64 size(const QString &devicePath)
    {
        const QHash<QString, qint64> &names = folder(deviceFolderOf(devicePath));
        return names.value(devicePath.mid(devicePath.lastIndexOf(QLatin1Char('\\')) + 1).toLower(), -1);
    }
    const QHash<QString, qint64> &folder(const QString &path)
    {
        const QString key = path.toLower();
        if (auto it = folders.constFind(key); it != folders.constEnd()) return *it;
        QHash<QString, qint64> names;
        try {
            for (const TFileListItem &f : session->GetFileList(areaFolder(session, 0, path), QStringLiteral("*.*"), 0))
                names.insert(f.Name.toLower(), qint64(uint32_t(f.Size)));
        } catch (const std::exception &) {
            // an unreadable folder holds nothing the unit could use
        }
        return *folders.insert(key, names);
    }
    void forget() { folders.clear(); }

  private:
    TNavRAPIImpl *session;
    QHash<QString, QHash<QString, qint64>> folders;
};

// Whole: there, and as long as the copy it came from.
bool wholeOnUnit(TUnitFiles &unit, const TLanguageSources &sources, const TLanguageFile &f)
{
    const qint64 there = unit.size(f.DevicePath);
    if (there < 0) return false;
    const QString source = sources.Source(f.PCName);
    return source.isEmpty() || QFileInfo(source).size() == there;
}

TLanguageStates languageStates(TUnitFiles &unit, const TLanguageSources &sources, qint64 *installedBytes = nullptr)
{
    TLanguageStates states{};
    qint64 bytes = 0;
    for (int i = 0; i < kSpeechLanguageCount; ++i) {
        const QList<TLanguageFile> files = GetLangFileStrings(sources.SoundFilesIni, i);
        TLanguageState &state = states[size_t(i)];
        if (files.isEmpty()) {
            const QHash<QString, qint64> &voices = unit.folder(QLatin1String(kVoiceFolder));
            for (auto it = voices.begin(); it != voices.end(); ++it)
                if (VoiceLanguage(it.key()) == i) {
                    state = TLanguageState::Installed;
                    bytes += it.value();
                }
            continue;
        }
        qsizetype whole = 0;
        qint64 there = 0;
        bool some = false;
        for (const TLanguageFile &f : files) {
            if (wholeOnUnit(unit, sources, f)) ++whole;
            there += std::max<qint64>(0, unit.size(f.DevicePath));
            some = some || unit.size(f.DevicePath) >= 0 || unit.size(temporaryOf(f.DevicePath)) >= 0;
        }
        state = whole == files.size() ? TLanguageState::Installed
                : some                ? TLanguageState::Unfinished
                                      : TLanguageState::Absent;
        if (state == TLanguageState::Installed) bytes += there;
    }
    if (installedBytes) *installedBytes = bytes;
    return states;
}


} // namespace

int VoiceLanguage(const QString &fileName)
{
    const QString name = QLatin1Char('\\') + fileName.toUpper();
    int language = -1;
    for (int i = 0; i < kSpeechLanguageCount; ++i)
        if (name.contains(QLatin1Char('\\') + QLatin1String(kSpeechLanguages[size_t(i)].Tag)) &&
            name.contains(QLatin1String(".DAT")))
            language = i;
    return language;
}

TLanguageStates UnitLanguageStates(TNavRAPIImpl *session, const TLanguageSources &sources, qint64 *installedBytes)
{
    TUnitFiles unit(session);
    return languageStates(unit, sources, installedBytes);
}

int SpeechMegabytes(qint64 bytes) { return int(double(bytes) / 1048576 + 0.5); }

TLanguageUpdateResult UpdateSpeechLanguages(TNavRAPIImpl *session, const TLanguageSources &sources,
                                            std::array<bool, kSpeechLanguageCount> chosen,
                                            const std::function<void(int)> &progress,
                                            const std::function<bool()> &cancel)
{
    TTraceScope trace(QStringLiteral("TfrmMapDownloader.lblSelLangClick"));
    TLanguageUpdateResult r;
    TUnitFiles unit(session);
    const TLanguageStates states = languageStates(unit, sources);
    const auto installed = [&](int i) { return states[size_t(i)] == TLanguageState::Installed; };
    if (std::none_of(chosen.begin(), chosen.end(), [](bool b) { return b; })) {
        int keep = 0;
        for (int i = kSpeechLanguageCount - 1; i >= 0; --i)
            if (installed(i)) keep = i;
        chosen[size_t(keep)] = true;
    }
    struct TCopy {
        int Language;
        TLanguageFile File;
        QString Source;
        qint64 Size;
    };
    QList<TCopy> copies;
    QList<TLanguageFile> remove;
    std::array<bool, kSpeechLanguageCount> failed{};
    for (int i = 0; i < kSpeechLanguageCount; ++i) {
        const QList<TLanguageFile> files = GetLangFileStrings(sources.SoundFilesIni, i);
        if (chosen[size_t(i)] && !installed(i)) {
            if (files.isEmpty()) {
                r.Failed.append(QString::fromLatin1(kSpeechLanguages[size_t(i)].Section)); // nothing to copy is no arrival
                failed[size_t(i)] = true;
            }
            for (const TLanguageFile &f : files) {
                const QString source = sources.Source(f.PCName);
                if (source.isEmpty()) {
                    // a file the program lacks never reaches the unit: the list must not name it
                    r.Failed.append(f.DevicePath);
                    failed[size_t(i)] = true;
                } else if (!wholeOnUnit(unit, sources, f)) {
                    copies.append({i, f, source, QFileInfo(source).size()});
                }
            }
        } else if (!chosen[size_t(i)] && states[size_t(i)] != TLanguageState::Absent) {
            remove += files;
        }
    }
    // a file the new languages also use stays
    remove.removeIf([&](const TLanguageFile &f) {
        return std::any_of(copies.begin(), copies.end(), [&](const TCopy &c) {
            return c.File.DevicePath.compare(f.DevicePath, Qt::CaseInsensitive) == 0;
        });
    });
    qint64 addSize = 0, removeSize = 0;
    for (const TCopy &c : copies) addSize += c.Size - std::max<qint64>(0, unit.size(c.File.DevicePath));
    for (const TLanguageFile &f : remove) removeSize += std::max<qint64>(0, unit.size(f.DevicePath));
    const qint64 freeBytes = session->GetMemoryStatus(0).Free - 1048576;
    if (addSize - removeSize > 0 && addSize - removeSize > freeBytes) {
        r.Result = TLanguageUpdate::TooLarge;
        return r;
    }
    const auto listOf = [&](const std::function<bool(int)> &whole) {
        QString list;
        for (int i = 0; i < kSpeechLanguageCount; ++i)
            if (chosen[size_t(i)] && whole(i)) list = AddToStringsINI(list, i);
        return list;
    };
    const auto removeOld = [&] {
        for (const TLanguageFile &f : remove)
            for (const QString &path : {f.DevicePath, temporaryOf(f.DevicePath)}) {
                try {
                    if (session->FileExists(path, 0) && !session->DeleteFile(path, 0)) r.Failed.append(path);
                } catch (const std::exception &) {
                    r.Failed.append(path);
                }
            }
    };
    // the files that go are removed only after the new ones are there, unless only their
    // room makes the copy fit; then the list goes first, naming only languages that stay
    const bool deleteFirst = addSize > freeBytes;
    if (deleteFirst) {
        r.ListText = listOf(installed);
        if (!CopyStringsINI(session, sources, r.ListText)) {
            r.Result = TLanguageUpdate::ListFailed;
            return r;
        }
        removeOld();
    }
    std::array<int, kSpeechLanguageCount> waiting{};
    for (const TCopy &c : copies) ++waiting[size_t(c.Language)];
    qint64 copied = 0;
    for (const TCopy &c : copies) {
        if (failed[size_t(c.Language)]) continue;
        const QString folder = deviceFolderOf(c.File.DevicePath);
        bool cancelled = false;
        try {
            if (!folder.isEmpty() && !session->DirectoryExists(folder, 0)) session->CreateDirectory(folder, 0);
        } catch (const std::exception &) {
            // the copy below finds out whether the unit is still there
        }
        const bool sent = ReplaceFileOnDevice(session, c.Source, c.File.DevicePath, 0, [&](int32_t, int32_t done) {
            if (progress && addSize > 0) progress(int(std::min<qint64>(100, (copied + done) * 100 / addSize)));
            if (cancel && cancel()) {
                cancelled = true;
                throw std::runtime_error("cancelled");
            }
        });
        copied += c.Size;
        if (progress && addSize > 0) progress(int(std::min<qint64>(100, copied * 100 / addSize)));
        if (cancelled || (!sent && cancel && cancel())) {
            r.Result = TLanguageUpdate::Cancelled;
            break;
        }
        if (!sent && UnitGone(session, 0)) {
            r.Result = TLanguageUpdate::UnitLost;
            break;
        }
        if (!sent) {
            r.Failed.append(c.File.DevicePath);
            failed[size_t(c.Language)] = true;
        } else {
            --waiting[size_t(c.Language)];
        }
    }
    const auto whole = [&](int i) { return installed(i) || (!failed[size_t(i)] && waiting[size_t(i)] == 0); };
    for (int i = 0; i < kSpeechLanguageCount; ++i)
        if (chosen[size_t(i)] && !whole(i)) r.Unfinished.append(i);
    // a lost unit keeps its old list, which names only languages that were whole before
    if (r.Result == TLanguageUpdate::UnitLost) return r;
    if (r.Result == TLanguageUpdate::Done && !r.Failed.isEmpty()) r.Result = TLanguageUpdate::CopyFailed;
    // after a failed or cancelled copy the old languages stay: the unit is never left without one
    const bool removing = !deleteFirst && r.Result == TLanguageUpdate::Done;
    r.ListText = listOf(whole);
    if (r.ListText.isEmpty() && !deleteFirst && !removing)
        for (int i = 0; i < kSpeechLanguageCount && r.ListText.isEmpty(); ++i)
            if (installed(i)) r.ListText = AddToStringsINI(r.ListText, i);
    if (!CopyStringsINI(session, sources, r.ListText)) {
        if (r.Result == TLanguageUpdate::Done || r.Result == TLanguageUpdate::CopyFailed)
            r.Result = TLanguageUpdate::ListFailed;
        return r;
    }
    if (removing) {
        removeOld();
        if (!r.Failed.isEmpty()) r.Result = TLanguageUpdate::CopyFailed;
    }
    return r;
}
