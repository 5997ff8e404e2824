// The language update: copies before it deletes, and where the new languages need the room of
// old ones, takes those off the list one at a time, so that the unit's list names a whole
// language at every step a pulled cable can end the run at.
#include "uSpeechLanguages.h"

#include "uDeviceSettings.h"
#include "uMapDownload.h"
#include "uNavRAPIImpl.h"
#include "uSpeechUnit.h"
#include "uUnitAnswer.h"
#include "uTrace.h"

#include <QFileInfo>
#include <algorithm>
#include <stdexcept>

namespace {

struct TSpeechCopy {
    int Language;
    TLanguageFile File;
    QString Source;
    qint64 Size;
};

class TSpeechUpdate {
  public:
    TSpeechUpdate(TNavRAPIImpl *session, const TLanguageSources &sources, const std::function<void(int)> &progress,
                  const std::function<bool()> &cancel)
        : session(session), sources(sources), unit(session, sources), progress(progress), cancel(cancel)
    {
    }
    TLanguageUpdateResult run(TLanguageChoice chosen);

  private:
    void plan();
    bool roomPlan();
    QString listOf(const std::function<bool(int)> &named) const;
    bool writeList(const QString &text);
    void removeLanguage(int language);
    bool copyLanguage(int language);
    bool lost() const { return r.Result == TLanguageUpdate::UnitLost || r.Result == TLanguageUpdate::Cancelled; }

    TNavRAPIImpl *session;
    const TLanguageSources &sources;
    TUnitSpeech unit;
    const std::function<void(int)> &progress;
    const std::function<bool()> &cancel;
    TLanguageUpdateResult r;
    TUnitLanguages before;
    TLanguageChoice chosen{};
    std::array<bool, kSpeechLanguageCount> failed{}, whole{}, named{}, removed{};
    std::array<int, kSpeechLanguageCount> waiting{};
    std::array<QList<TLanguageFile>, kSpeechLanguageCount> doomed; // the unchosen languages' files
    std::array<QList<int>, kSpeechLanguageCount> roomFrom;         // what goes before a language comes
    QList<TSpeechCopy> copies;
    QList<int> arriving; // languages to copy, in the order they come
    qint64 addSize = 0, copied = 0, freeBytes = 0;
};

void TSpeechUpdate::plan()
{
    QStringList kept; // device paths the chosen languages use
    for (int i = 0; i < kSpeechLanguageCount; ++i) {
        const QList<TLanguageFile> files = GetLangFileStrings(sources.SoundFilesIni, i);
        bool allWhole = !files.isEmpty();
        for (const TLanguageFile &f : files) allWhole = unit.fileWhole(i, f) && allWhole;
        whole[size_t(i)] = allWhole || before.States[size_t(i)] == TLanguageState::Installed;
        if (chosen[size_t(i)]) {
            for (const TLanguageFile &f : files) kept << f.DevicePath.toLower();
            if (before.States[size_t(i)] == TLanguageState::Installed) continue;
            if (files.isEmpty()) {
                r.Failed.append(
                    QString::fromLatin1(kSpeechLanguages[size_t(i)].Section)); // nothing to copy is no arrival
                failed[size_t(i)] = true;
            }
            for (const TLanguageFile &f : files) {
                if (unit.fileWhole(i, f)) continue;
                const QString source = sources.Source(f.PCName);
                if (source.isEmpty()) {
                    // a file the program lacks never reaches the unit: the list must not name it
                    r.Failed.append(f.DevicePath);
                    failed[size_t(i)] = true;
                } else {
                    copies.append({i, f, source, QFileInfo(source).size()});
                }
            }
        } else if (before.States[size_t(i)] != TLanguageState::Absent) {
            doomed[size_t(i)] = files;
            // a string file of another name that serves the language goes with it
            const QString text = before.TextFiles[size_t(i)];
            if (!text.isEmpty() && !SpeechTextPath(sources, i).endsWith(QLatin1Char('\\') + text, Qt::CaseInsensitive))
                doomed[size_t(i)].append({text, SpeechListedPath(text)});
        }
    }
    // a file the new languages also use stays
    for (QList<TLanguageFile> &files : doomed)
        files.removeIf([&](const TLanguageFile &f) { return kept.contains(f.DevicePath.toLower()); });
    for (const TSpeechCopy &c : copies) {
        ++waiting[size_t(c.Language)];
        if (!arriving.contains(c.Language)) arriving << c.Language;
    }
    for (int i = 0; i < kSpeechLanguageCount; ++i)
        named[size_t(i)] =
            before.States[size_t(i)] == TLanguageState::Installed || (chosen[size_t(i)] && whole[size_t(i)]);
}

qint64 speechCopyRoom(const QList<TSpeechCopy> &copies, TUnitSpeech &unit, int language)
{
    qint64 bytes = 0;
    for (const TSpeechCopy &c : copies)
        if (language < 0 || c.Language == language) bytes += c.Size - std::max<qint64>(0, unit.size(c.File.DevicePath));
    return bytes;
}

// Which old languages go before each new one comes: only as many as its room needs, the voice
// in use last, never the last language the list names while no new one is whole.
bool TSpeechUpdate::roomPlan()
{
    QList<int> order;
    const int inUse = unit.voiceInUse();
    for (int i = 0; i < kSpeechLanguageCount; ++i)
        if (!doomed[size_t(i)].isEmpty() && i != inUse) order << i;
    if (inUse >= 0 && !doomed[size_t(inUse)].isEmpty()) order << inUse;
    std::array<qint64, kSpeechLanguageCount> need{}, frees{};
    for (int i : arriving) need[size_t(i)] = speechCopyRoom(copies, unit, i);
    for (int i : order)
        for (const TLanguageFile &f : doomed[size_t(i)])
            frees[size_t(i)] += std::max<qint64>(0, unit.size(f.DevicePath)) +
                                std::max<qint64>(0, unit.size(SpeechTemporaryOf(f.DevicePath)));
    // the smallest new language first: it is the first that can stand in for the old ones
    std::stable_sort(arriving.begin(), arriving.end(), [&](int a, int b) { return need[size_t(a)] < need[size_t(b)]; });
    std::array<bool, kSpeechLanguageCount> listed = named;
    qint64 room = freeBytes;
    qsizetype next = 0;
    for (int language : arriving) {
        if (failed[size_t(language)]) continue;
        while (room < need[size_t(language)] && next < order.size()) {
            const int old = order[next++];
            if (listed[size_t(old)] && std::count(listed.begin(), listed.end(), true) == 1) return false;
            listed[size_t(old)] = false;
            room += frees[size_t(old)];
            roomFrom[size_t(language)] << old;
        }
        if (room < need[size_t(language)]) return false;
        room -= need[size_t(language)];
        listed[size_t(language)] = true;
    }
    return true;
}

QString TSpeechUpdate::listOf(const std::function<bool(int)> &include) const
{
    QString list;
    for (int i = 0; i < kSpeechLanguageCount; ++i)
        if (include(i))
            list = AddNameToStringsINI(list, before.TextFiles[size_t(i)].isEmpty()
                                                 ? QString::fromLatin1(kSpeechLanguages[size_t(i)].ResourceFile)
                                                 : before.TextFiles[size_t(i)]);
    return list;
}

bool TSpeechUpdate::writeList(const QString &text)
{
    if (CopyStringsINI(session, sources, text)) {
        r.ListText = text;
        return true;
    }
    r.Result = UnitGone(session, 0) ? TLanguageUpdate::UnitLost : TLanguageUpdate::ListFailed;
    return false;
}

void TSpeechUpdate::removeLanguage(int language)
{
    for (const TLanguageFile &f : doomed[size_t(language)])
        for (const QString &path : {f.DevicePath, SpeechTemporaryOf(f.DevicePath)}) {
            try {
                // a file the unit did not say it lacks may be there still: not taken for removed
                const TUnitAnswer there = UnitHasFile(*session, path, 0);
                if (there == TUnitAnswer::None) {
                    if (path == f.DevicePath) r.NotRemoved.append(path); // a temporary is seldom there
                }
                else if (there == TUnitAnswer::Yes && !session->DeleteFile(path, 0))
                    (UnitGone(session, 0) ? r.NotRemoved : r.Failed).append(path);
            } catch (const std::exception &) {
                r.Failed.append(path);
            }
        }
    removed[size_t(language)] = true;
}

// false when the run ends here (the unit lost or the user's Cancel).
bool TSpeechUpdate::copyLanguage(int language)
{
    for (const TSpeechCopy &c : copies) {
        if (c.Language != language || failed[size_t(language)]) continue;
        const QString folder = SpeechFolderOf(c.File.DevicePath);
        bool cancelled = false;
        try {
            if (!folder.isEmpty() && !session->DirectoryExists(folder, 0)) session->CreateDirectory(folder, 0);
        } catch (const std::exception &) {
            // the copy below finds out whether the unit is still there
        }
        const auto send = [&] {
            return ReplaceFileOnDevice(session, c.Source, c.File.DevicePath, 0, [&](int32_t, int32_t done) {
                if (progress && addSize > 0) progress(int(std::min<qint64>(100, (copied + done) * 100 / addSize)));
                if (cancel && cancel()) {
                    cancelled = true;
                    throw std::runtime_error("cancelled");
                }
            });
        };
        const int quiet = session->UnansweredConnects;
        bool sent = send();
        // a cable that slipped during the copy is back: the file goes once more
        if (!sent && !cancelled && !(cancel && cancel()) && !UnitGone(session, 0)) sent = send();
        copied += c.Size;
        if (progress && addSize > 0) progress(int(std::min<qint64>(100, copied * 100 / addSize)));
        if (cancelled || (!sent && cancel && cancel())) {
            r.Result = TLanguageUpdate::Cancelled;
            return false;
        }
        // a unit back by now was still away meanwhile: no file it refused
        if (!sent && (session->UnansweredConnects != quiet || UnitGone(session, 0))) {
            r.Result = TLanguageUpdate::UnitLost;
            return false;
        }
        if (!sent) {
            r.Failed.append(c.File.DevicePath);
            failed[size_t(language)] = true;
        } else {
            --waiting[size_t(language)];
        }
    }
    return true;
}

TLanguageUpdateResult TSpeechUpdate::run(TLanguageChoice wanted)
{
    before = unit.languages();
    chosen = ChosenOrKept(before.States, wanted);
    plan();
    addSize = speechCopyRoom(copies, unit, -1);
    qint64 removeSize = 0;
    for (const QList<TLanguageFile> &files : doomed)
        for (const TLanguageFile &f : files) removeSize += std::max<qint64>(0, unit.size(f.DevicePath));
    // what the unit did not answer for is no absent or cut language: nothing is written on it
    if (unit.unanswered()) {
        r.Result = TLanguageUpdate::Unread;
        return r;
    }
    TMemoryStatus memory;
    if (!UnitMemoryStatus(*session, 0, memory)) { // its room unsaid is no room to plan with
        r.Result = TLanguageUpdate::Unread;
        return r;
    }
    freeBytes = memory.Free - 1048576;
    if (addSize - removeSize > 0 && addSize - removeSize > freeBytes) {
        r.Result = TLanguageUpdate::TooLarge;
        return r;
    }
    // old languages make room only when the new ones do not fit beside them
    const bool needRoom = addSize > freeBytes;
    if (needRoom && !roomPlan()) {
        r.Result = TLanguageUpdate::NoLanguageLeft;
        return r;
    }
    if (unit.unanswered()) { // the room plan read the voice in use
        r.Result = TLanguageUpdate::Unread;
        return r;
    }
    const auto arrived = [&](int i) { return !failed[size_t(i)] && waiting[size_t(i)] == 0; };
    for (int language : arriving) {
        for (int old : roomFrom[size_t(language)]) {
            named[size_t(old)] = false;
            if (!writeList(listOf([&](int i) { return named[size_t(i)]; }))) break;
            removeLanguage(old);
            r.Removed << old;
            if (UnitGone(session, 0)) {
                r.Result = TLanguageUpdate::UnitLost;
                break;
            }
        }
        if (lost() || r.Result == TLanguageUpdate::ListFailed || !copyLanguage(language)) break;
        // while old languages make room, a new one is listed once whole, so that the next old one
        // may go; otherwise the list changes once, at the end
        if (needRoom && arrived(language)) {
            if (!writeList(listOf([&](int i) { return named[size_t(i)] || i == language; }))) break;
            named[size_t(language)] = true;
        }
    }
    std::sort(r.Removed.begin(), r.Removed.end());
    const auto done = [&](int i) { return whole[size_t(i)] || arrived(i); };
    // a lost unit keeps the list last written, which names only whole languages
    const bool ended = r.Result == TLanguageUpdate::UnitLost || r.Result == TLanguageUpdate::ListFailed;
    for (int i = 0; i < kSpeechLanguageCount; ++i)
        if (chosen[size_t(i)] && !(ended ? named[size_t(i)] : done(i))) r.Unfinished.append(i);
    if (ended) return r;
    if (r.Result == TLanguageUpdate::Done && !r.Failed.isEmpty()) r.Result = TLanguageUpdate::CopyFailed;
    // after a failed or cancelled copy the old languages stay: the unit is never left without one
    QString list = listOf([&](int i) { return chosen[size_t(i)] && done(i); });
    if (list.isEmpty())
        list =
            listOf([&](int i) { return before.States[size_t(i)] == TLanguageState::Installed && !removed[size_t(i)]; });
    if (!CopyStringsINI(session, sources, list)) {
        if (r.Result == TLanguageUpdate::Done || r.Result == TLanguageUpdate::CopyFailed)
            r.Result = TLanguageUpdate::ListFailed;
        return r;
    }
    r.ListText = list;
    if (r.Result == TLanguageUpdate::Done) {
        for (int i = 0; i < kSpeechLanguageCount; ++i)
            if (!doomed[size_t(i)].isEmpty() && !removed[size_t(i)]) removeLanguage(i);
        if (!r.Failed.isEmpty()) r.Result = TLanguageUpdate::CopyFailed;
        else if (!r.NotRemoved.isEmpty()) r.Result = TLanguageUpdate::NotRemoved;
    }
    return r;
}

} // namespace

TLanguageUpdateResult UpdateSpeechLanguages(TNavRAPIImpl *session, const TLanguageSources &sources,
                                            TLanguageChoice chosen, const std::function<void(int)> &progress,
                                            const std::function<bool()> &cancel)
{
    TTraceScope trace(QStringLiteral("TfrmMapDownloader.lblSelLangClick"));
    return TSpeechUpdate(session, sources, progress, cancel).run(chosen);
}
