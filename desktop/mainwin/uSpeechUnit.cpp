/*
 * Finds out which speech and text files a unit holds, from folder listings and the first bytes of
 * files, and removes files of languages left out of a choice. TUnitSpeech caches listings, file
 * heads and the language list: size() rests on the listings, head() checks itself against size(),
 * and textFile(), fileWhole() and languages() build on both. After changing the unit, a caller has
 * to use forget() or setListed(), or later answers come from the old cache. Once a read goes
 * unanswered, the Unanswered flag stays set for the object's life, and RemoveLanguagesTakenOff
 * stops going on to further languages.
 */
#include "uSpeechUnit.h"

#include "uDeviceSettings.h"
#include "uMapDownload.h"
#include "uNavRAPIImpl.h"
#include "uUnitAnswer.h"
#include "uVoiceFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

namespace {

constexpr const char *kSpeechVoiceFolder = "korvex\\sound";
constexpr const char *kSpeechStringsFolder = "korvex\\strings\\";
// The most that is read of strings.ini and config.ini, 262144 bytes; a key beyond that is not
// seen.
constexpr int kSettingsHeadBytes = 1 << 18;

QString speechFileName(const QString &devicePath)
{
    // Without a backslash lastIndexOf gives -1, so the whole string is returned.
    return devicePath.mid(devicePath.lastIndexOf(QLatin1Char('\\')) + 1);
}

bool isVoicePath(const QString &devicePath) { return devicePath.endsWith(QLatin1String(".dat"), Qt::CaseInsensitive); }

// The value of a key in an INI text, sections and keys without regard to case.
QString speechIniValue(const QByteArray &text, const QString &section, const QString &key)
{
    // Lines before the first section header belong to the empty section name. The first matching
    // key wins, and a missing key gives the same empty result as an empty value.
    QString current;
    for (const QByteArray &raw : text.split('\n')) {
        const QString line = QString::fromLatin1(raw).trimmed();
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']')))
            current = line.mid(1, line.size() - 2).trimmed();
        else if (const qsizetype eq = line.indexOf(QLatin1Char('='));
                 eq > 0 && current.compare(section, Qt::CaseInsensitive) == 0 &&
                 line.left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1).trimmed();
    }
    return {};
}

} // namespace

QByteArray ReadDeviceFileHead(TNavRAPIImpl *session, const QString &devicePath, int bytes, const QString &tempFolder)
{
    // Opening creates the file and fixes its unique name; it is then closed so that PullFile can
    // write to that name. The file is deleted when this object goes.
    QTemporaryFile local(QDir(tempFolder).filePath(QStringLiteral("headXXXXXX.tmp")));
    if (!local.open()) return {};
    local.close();
    QByteArray head;
    const auto take = [&] {
        QFile f(local.fileName());
        if (f.open(QIODevice::ReadOnly)) head = f.read(bytes);
    };
    try {
        session->PullFile(devicePath, local.fileName(), 0);
        bool enough = false;
        WaitForTransfer(
            [&](bool &active, int32_t &fileBytes, int32_t &doneBytes) {
                session->GetPullStatus(active, fileBytes, doneBytes);
                // the rest of the file is not needed: the pull stops here
                enough = active && doneBytes >= bytes;
                if (enough) active = false;
            },
            {});
        // The bytes are taken before CancelPull, so nothing the cancel does to the local file can
        // affect the result. A file shorter than the wanted head never sets enough and has to end
        // with a successful exit status instead; otherwise the head stays empty.
        if (enough) {
            take();
            session->CancelPull();
        } else if (TransferSucceeded(session->GetPullExitStatus(0))) {
            take();
        }
    } catch (const std::exception &) {
        // an unreadable file is judged as one that is not whole
    }
    return head;
}

QString SpeechTextPath(const TLanguageSources &sources, int language)
{
    // The index is used unchecked, so language must be 0 to 8. SoundFiles.ini may place the string
    // file in another folder; the strings folder is only the fallback.
    const QString own = QLatin1String(kSpeechLanguages[size_t(language)].ResourceFile);
    for (const TLanguageFile &f : GetLangFileStrings(sources.SoundFilesIni, language))
        if (speechFileName(f.DevicePath).compare(own, Qt::CaseInsensitive) == 0) return f.DevicePath;
    return QLatin1String(kSpeechStringsFolder) + own;
}

QString SpeechListedPath(const QString &name) { return QLatin1String(kSpeechStringsFolder) + name; }

QString SpeechFolderOf(const QString &devicePath)
{
    const qsizetype slash = devicePath.lastIndexOf(QLatin1Char('\\'));
    // A name without a folder, such as config.ini, gives an empty path, and size() then looks it
    // up in the listing of that empty path.
    return slash > 0 ? devicePath.left(slash) : QString();
}

QString SpeechTemporaryOf(const QString &devicePath)
{
    const qsizetype dot = devicePath.lastIndexOf(QLatin1Char('.'));
    const qsizetype slash = devicePath.lastIndexOf(QLatin1Char('\\'));
    // The dot counts only after the last backslash, so a dot in a folder name is not taken for an
    // extension: "korvex\sound\UK_a.dat" becomes "korvex\sound\UK_a.tmp", and "korvex\v1.2\voice"
    // becomes "korvex\v1.2\voice.tmp".
    return (dot > slash ? devicePath.left(dot) : devicePath) + QStringLiteral(".tmp");
}

TUnitSpeech::TUnitSpeech(TNavRAPIImpl *session, const TLanguageSources &sources) : session(session), sources(sources) {}

qint64 TUnitSpeech::size(const QString &devicePath)
{
    // The default of -1 marks absence, so an empty file has size 0 and counts as there.
    return folder(SpeechFolderOf(devicePath)).value(speechFileName(devicePath).toLower(), -1);
}

const QHash<QString, qint64> &TUnitSpeech::folder(const QString &path)
{
    // Paths and names are kept in lower case, so lookups disregard case. The returned reference
    // points into the cache: do not hold it across another folder() or forget() call, which may
    // move or drop the entry.
    const QString key = path.toLower();
    if (auto it = folders.constFind(key); it != folders.constEnd()) return *it;
    QHash<QString, qint64> names;
    // a folder is empty or absent only when a listing the unit answered says so
    TFileList list;
    // A failed listing is cached as well, so its files look absent until forget() is called; only
    // Unanswered tells this from a folder that is really empty.
    if (!UnitFolderList(*session, path, QStringLiteral("*.*"), 0, list)) Unanswered = true;
    // Going through uint32_t keeps a 32-bit size with its top bit set from turning negative, which
    // callers would read as absent.
    for (const TFileListItem &item : list) names.insert(item.Name.toLower(), qint64(uint32_t(item.Size)));
    return *folders.insert(key, names);
}

QByteArray TUnitSpeech::head(const QString &devicePath, int bytes)
{
    const QString key = devicePath.toLower();
    // A cached head serves when it is long enough or already the whole file. For a 300-byte file,
    // a second request for 262144 bytes is met by the 300 bytes kept.
    if (auto it = heads.constFind(key);
        it != heads.constEnd() && (it->size() >= bytes || it->size() == size(devicePath)))
        return it->left(bytes);
    // a file the unit lists and then gives nothing of did not answer: asked once more
    const qint64 there = size(devicePath);
    // The read can give no more than the file has: 262144 bytes asked of a 300-byte file makes 300
    // the mark. An absent file makes it 0, so it is never taken for a unit that did not answer.
    const qsizetype want = there < 0 ? 0 : qsizetype(std::min<qint64>(bytes, there));
    QByteArray read = ReadDeviceFileHead(session, devicePath, bytes, sources.TempFolder);
    if (read.size() < want && !UnitGone(session, 0))
        read = ReadDeviceFileHead(session, devicePath, bytes, sources.TempFolder);
    if (read.size() < want) Unanswered = true;
    // A short read is kept too, but it fails the length test above when as many bytes are asked
    // for again, so the file is then pulled anew.
    heads.insert(key, read);
    return read;
}

const QStringList &TUnitSpeech::listed()
{
    if (!listRead) {
        // Set before the read, so strings.ini is tried once and an absent or unread file leaves an
        // empty list. forget() does not reset this; a caller that rewrote the list passes the new
        // one to setListed().
        listRead = true;
        const QString path = SpeechListedPath(QStringLiteral("strings.ini"));
        if (size(path) >= 0)
            for (const QString &name : StringsIniNames(head(path, kSettingsHeadBytes))) list << name.toLower();
    }
    return list;
}

void TUnitSpeech::setListed(const QString &listText)
{
    listRead = true;
    list = listText.toLower().split(QLatin1Char(','), Qt::SkipEmptyParts);
}

QString TUnitSpeech::textFile(int language)
{
    const int code = kSpeechLanguages[size_t(language)].FirmwareCode;
    const auto serves = [&](const QString &path, bool english) {
        if (size(path) < 0) return false;
        const QByteArray text = head(path, kStringHeadBytes);
        const int says = StringFileLanguage(text);
        // a file naming no language is read in every one: the unit's English texts, which are
        // UK English's (the program's engUK.res is they under its language line)
        return says == code || (english && says < 0 && !text.isEmpty());
    };
    // Under its own name a file has to state the language's code. One without a language line is
    // accepted only for index 0, and only through a name in the unit's list.
    const QString own = SpeechTextPath(sources, language);
    if (serves(own, false)) return own;
    // a string file of another name serves the language when the unit's list reads it
    for (const QString &name : listed())
        if (const QString path = SpeechListedPath(name); serves(path, language == 0)) return path;
    return {};
}

bool TUnitSpeech::fileWhole(int language, const TLanguageFile &f)
{
    // The string file is judged by textFile(), so a listed file of another name with the right
    // code makes this entry whole even when the named path is absent.
    if (speechFileName(f.DevicePath)
            .compare(QLatin1String(kSpeechLanguages[size_t(language)].ResourceFile), Qt::CaseInsensitive) == 0)
        return !textFile(language).isEmpty();
    const qint64 there = size(f.DevicePath);
    if (there < 0) return false;
    // Files other than voices have no check of their contents here; being listed on the unit is
    // enough.
    return !isVoicePath(f.DevicePath) || VoiceFileIsWhole(head(f.DevicePath, kVoiceHeadBytes), there);
}

TUnitLanguages TUnitSpeech::languages()
{
    TUnitLanguages u;
    for (int i = 0; i < kSpeechLanguageCount; ++i) {
        const QList<TLanguageFile> files = GetLangFileStrings(sources.SoundFilesIni, i);
        TLanguageState &state = u.States[size_t(i)];
        if (files.isEmpty()) {
            const QHash<QString, qint64> &voices = folder(QLatin1String(kSpeechVoiceFolder));
            for (auto it = voices.begin(); it != voices.end(); ++it)
                if (VoiceLanguage(it.key()) == i) {
                    state = TLanguageState::Installed;
                    u.InstalledBytes += it.value();
                }
            continue;
        }
        const QString text = textFile(i);
        u.TextFiles[size_t(i)] = speechFileName(text);
        bool whole = true, some = false, hasText = false;
        qint64 bytes = 0;
        for (const TLanguageFile &f : files) {
            const bool isText =
                speechFileName(f.DevicePath)
                    .compare(QLatin1String(kSpeechLanguages[size_t(i)].ResourceFile), Qt::CaseInsensitive) == 0;
            hasText = hasText || isText;
            whole = whole && fileWhole(i, f);
            // When another string file serves the language, its size is counted in place of the
            // named one's.
            const QString path = isText && !text.isEmpty() ? text : f.DevicePath;
            // An absent file has size -1, which must not lower the sum.
            bytes += std::max<qint64>(0, size(path));
            // Only the named paths and their temporary files count as traces. With the voice
            // missing and the text served solely by a file of another name, the language is
            // neither whole nor begun and stays Absent.
            some = some || size(f.DevicePath) >= 0 || size(SpeechTemporaryOf(f.DevicePath)) >= 0;
        }
        // whole files the list does not name are no language the unit reads yet
        const bool listedText = !hasText || listed().contains(speechFileName(text).toLower());
        state = whole && listedText ? TLanguageState::Installed
                : some              ? TLanguageState::Unfinished
                                    : TLanguageState::Absent;
        if (state == TLanguageState::Installed) u.InstalledBytes += bytes;
    }
    return u;
}

int TUnitSpeech::voiceInUse()
{
    if (size(QStringLiteral("config.ini")) < 0) return -1;
    QString scheme = speechIniValue(head(QStringLiteral("config.ini"), kSettingsHeadBytes), QStringLiteral("Guide"),
                                    QStringLiteral("VoiceScheme"));
    // Cuts the value to the bare file name: "2:\korvex\sound\UK_a.dat" and "2:UK_a.dat" both give
    // "UK_a.dat". With neither sign, -1 + 1 keeps the whole value.
    scheme = scheme.mid(std::max(scheme.lastIndexOf(QLatin1Char('\\')), scheme.lastIndexOf(QLatin1Char(':'))) + 1);
    if (scheme.isEmpty()) return -1;
    // An exact file name from SoundFiles.ini decides first; the tag in the name is only the
    // fallback, for voices no section describes.
    for (int i = 0; i < kSpeechLanguageCount; ++i)
        for (const TLanguageFile &f : GetLangFileStrings(sources.SoundFilesIni, i))
            if (speechFileName(f.DevicePath).compare(scheme, Qt::CaseInsensitive) == 0) return i;
    return VoiceLanguage(scheme);
}

void TUnitSpeech::forget(const QString &devicePath)
{
    // The whole folder listing goes, as a changed file alters its entry there. The language list
    // and Unanswered stay as they are.
    folders.remove(SpeechFolderOf(devicePath).toLower());
    heads.remove(devicePath.toLower());
}

void RemoveSpeechLeftovers(TNavRAPIImpl *session, const TLanguageSources &sources)
{
    // These two folders are searched even when SoundFiles.ini names nothing in them or is missing.
    QStringList folders{QLatin1String(kSpeechVoiceFolder), QStringLiteral("korvex\\strings")};
    for (int i = 0; i < kSpeechLanguageCount; ++i)
        for (const TLanguageFile &f : GetLangFileStrings(sources.SoundFilesIni, i))
            if (const QString folder = SpeechFolderOf(f.DevicePath); !folders.contains(folder, Qt::CaseInsensitive))
                folders << folder;
    for (const QString &folder : folders) {
        // The try covers one folder: an exception ends the work in that folder, and the next one
        // is still visited.
        try {
            for (const TFileListItem &f :
                 session->GetFileList(areaFolder(session, 0, folder), QStringLiteral("*.tmp"), 0))
                session->DeleteFile(folder + QLatin1Char('\\') + f.Name, 0);
        } catch (const std::exception &) {
            // a folder that cannot be read or a file that stays is looked at again next time
        }
    }
}

bool RemoveLanguagesTakenOff(TNavRAPIImpl *session, const TLanguageSources &sources, const TLanguageChoice &chosen)
{
    TUnitSpeech unit(session, sources);
    QStringList kept; // a file a chosen language uses too stays
    for (int i = 0; i < kSpeechLanguageCount; ++i)
        if (chosen[size_t(i)])
            for (const TLanguageFile &f : GetLangFileStrings(sources.SoundFilesIni, i)) kept << f.DevicePath.toLower();
    const QStringList &listed = unit.listed();
    // An unread list would look empty, and each language left out would seem to be off it. The
    // loop therefore does not start unless the list was answered for.
    bool answered = !unit.unanswered();
    for (int i = 0; i < kSpeechLanguageCount && answered; ++i) {
        if (chosen[size_t(i)]) continue;
        QStringList there;
        for (const TLanguageFile &f : GetLangFileStrings(sources.SoundFilesIni, i))
            for (const QString &path : {f.DevicePath, SpeechTemporaryOf(f.DevicePath)})
                if (!kept.contains(path.toLower()) && unit.size(path) >= 0) there << path;
        if (there.isEmpty()) continue;
        // a language the unit's list names is one it reads: only an Update takes it off, list first
        const QString text = unit.textFile(i);
        // Both the language's usual string file name and the file found to serve it are looked up
        // in the list. unanswered() is asked again because the size() and textFile() calls above
        // may have read more from the unit; files are deleted only when all those reads were
        // answered.
        if (listed.contains(speechFileName(SpeechTextPath(sources, i)).toLower()) ||
            (!text.isEmpty() && listed.contains(speechFileName(text).toLower())) || unit.unanswered()) {
            answered = !unit.unanswered();
            // A listed language is merely skipped, while a lost answer makes the loop condition
            // false and ends the pass.
            continue;
        }
        for (const QString &path : there) {
            try {
                // The unit is asked again because the cached sizes are not refreshed here: a file
                // shared by two languages left out is already gone at the second one's turn. An
                // answer other than None or Yes needs no deletion and is no failure.
                const TUnitAnswer answer = UnitHasFile(*session, path, 0);
                if (answer == TUnitAnswer::None || (answer == TUnitAnswer::Yes && !session->DeleteFile(path, 0)))
                    answered = false;
            } catch (const std::exception &) {
                // The remaining files of this language are still tried, but no further language is
                // begun.
                answered = false;
            }
        }
    }
    return answered;
}
