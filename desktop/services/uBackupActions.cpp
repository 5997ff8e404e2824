// Backup, restore and delete of the unit's memory as progress actions: transfers one
// file at a time through the shared session, polling its status with a pause and a
// cancel check every poll.
#include "uBackupActions.h"

#include "md5.h"
#include "uBackupOnUnit.h"
#include "uBackupRecord.h"
#include "uFormat.h"
#include "uIniFile.h"
#include "uNavRAPIImpl.h"
#include "uRestoreMark.h"
#include "uShowMessage.h"
#include "uTempFolder.h"
#include "uTransferError.h"
#include "uUnitAnswer.h"
#include "uUnitNames.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QStorageInfo>
#include <QThread>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr int kPullPollMs = 100;
// Beside the unit's files in the backup's folder; no catalogue group names it.
const QString kBackupUnitFile = QStringLiteral("BackupUnit.ini");
constexpr int kRestoreWaitMs = 200;
int pollScale = 100;

void pause(int ms) { QThread::msleep(ulong(ms * pollScale / 100)); }

bool transferSucceeded(int32_t exitCode) { return exitCode == 0 || exitCode == 1; }
// The session's code for a transfer the library gives no code of its own for.
constexpr int32_t kCutTransferCode = 3;

// Room for BackupUnit.ini and the record beside the files.
constexpr qint64 kRecordRoom = 64 * 1024;

std::function<qint64(const QString &)> &roomProbe()
{
    static std::function<qint64(const QString &)> probe;
    if (!probe)
        probe = [](const QString &folder) {
            const QStorageInfo disk(folder);
            return disk.isValid() ? disk.bytesAvailable() : std::numeric_limits<qint64>::max();
        };
    return probe;
}

QString unitName(TNavRAPIImpl &session)
{
    TDeviceInformation info;
    return UnitInformation(session, info) ? info.DeviceName : QString();
}

// Which unit a backup came from decides whether a restore onto another one asks first: a unit
// that does not say stops the backup (without the note a restore would ask nothing).
enum class TUnitNote { Written, NoAnswer, NotWritten };
TUnitNote writeUnitRecord(TNavRAPIImpl &session, const QString &folder)
{
    TBackupUnit unit;
    if (!ConnectedUnit(session, unit)) return TUnitNote::NoAnswer;
    TIniFile record(folder + QLatin1Char('/') + kBackupUnitFile);
    record.WriteString(QStringLiteral("Unit"), QStringLiteral("Id"), QString::number(unit.Id));
    record.WriteString(QStringLiteral("Unit"), QStringLiteral("Name"), unit.Name);
    return record.UpdateFile() ? TUnitNote::Written : TUnitNote::NotWritten;
}

// The device path's parent folders, made one by one where missing.
void makeDeviceParents(TNavRAPIImpl &session, const QString &devicePath)
{
    const QStringList parts = devicePath.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    QString folder;
    for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
        folder += (folder.isEmpty() ? QString() : QStringLiteral("\\")) + parts[i];
        if (!session.DirectoryExists(folder, 0)) session.CreateDirectory(folder, 0);
    }
}

// The other files of a refused file's group leave the backup: an earlier version, which reads no
// record of refusals, would restore them alone, and a group restored in part is split.
void leaveOutGroupsOfRefused(const TUnitNames &names, QStringList &copied, TBackupOutcome &out, const QString &catalogPath)
{
    const auto key = [](const QString &name) { return QString(name).replace(QLatin1Char('/'), QLatin1Char('\\')).toLower(); };
    QStringList refused;
    for (const QString &name : out.Refused + out.Unheld) refused << key(name);
    for (const TBackupGroup &g : ReadBackupGroups(TIniFile(catalogPath))) {
        const QStringList files = g.Spellings();
        if (!std::any_of(files.begin(), files.end(), [&](const QString &f) { return refused.contains(key(f)); }))
            continue;
        for (const QString &f : files) {
            for (qsizetype i = copied.size() - 1; i >= 0; --i) {
                if (key(copied[i]) != key(f)) continue;
                QString path;
                if (names.FindPcPath(copied[i], path)) QFile::remove(path);
                out.LeftOut << copied.takeAt(i);
            }
        }
    }
}

// The name of a unit's file as the unit has it, not its copy's (which may be a safe one).
QString ownName(const QString &unitPath)
{
    return unitPath.section(QLatin1Char('\\'), -1).section(QLatin1Char('/'), -1);
}

} // namespace

bool ConnectedUnit(TNavRAPIImpl &session, TBackupUnit &unit)
{
    TDeviceInformation info;
    if (!UnitId(session, unit.Id) || !UnitInformation(session, info)) return false;
    unit.Name = info.DeviceName;
    return true;
}

TBackupUnit ReadBackupUnit(const QString &backupFolder)
{
    const TIniFile ini(backupFolder + QLatin1Char('/') + kBackupUnitFile);
    return {uint32_t(ini.ReadString(QStringLiteral("Unit"), QStringLiteral("Id"), QString()).toUInt()),
            ini.ReadString(QStringLiteral("Unit"), QStringLiteral("Name"), QString())};
}

void SetBackupPollScale(int percent) { pollScale = percent > 0 ? percent : 100; }

void SetBackupRoomProbe(std::function<qint64(const QString &)> probe) { roomProbe() = std::move(probe); }

void TBackupActionBase::CloseDown()
{
    if (Job.NameForm) Job.NameForm->close();
}

void TBackupActionBase::initTitles(const QString &section, const QString &titleDefault, const QString &name)
{
    TProgressAction::Initialize();
    Dialog->SetCaptionText(LangText(section, QStringLiteral("ProgressDialog"), QStringLiteral("Title"),
                                    QStringLiteral("KORVEX Desktop - Backup/Restore")));
    Dialog->SetMajorTitle(FormatText(
        LangText(section, QStringLiteral("ProgressDialog"), QStringLiteral("MajorTitle"), titleDefault), name));
    Dialog->SetMinorTitle(QString());
    Dialog->SetStatusText(QString());
}

TNavRAPIImpl *TBackupActionBase::connectedSession()
{
    Dialog->SetMinorTitle(BackupFormText("lblConnect"));
    try {
        TNavRAPIImpl *session = TNavRAPIManager::GetInstance();
        if (session && UnitConnects(*session)) return session;
    } catch (const ENavRAPIException &) {
    }
    outcome().NoUnit = true; // no unit: the operation ends quietly, its form says so
    return nullptr;
}

void TBackupActionBase::showProgress(qint64 done, qint64 total)
{
    if (done > 0 && total > 0) Dialog->SetProgress(int(std::nearbyint(double(done) / double(total) * 100.0)));
}

void TBackupProgressAction::Initialize()
{
    initTitles(QStringLiteral("TBackupProgressAction"), QStringLiteral("Please wait while your Wyv is backed up as %s"),
               BackupName);
    Dialog->SetCancelVisible(true); // a stalled transfer must be leavable
}

void TBackupActionBase::stopIfCancelled()
{
    // a click still waiting in the queue counts too: the next file is never begun after it
    QCoreApplication::processEvents();
    TProgressAction::CheckCancel();
}

void TBackupProgressAction::Execute()
{
    QDir().mkpath(Job.BackupRoot);
    QString folder;
    if (!PathInside(Job.BackupRoot, FolderName, folder))
        throw Exception(QStringLiteral("Invalid backup folder: ") + FolderName);
    TBackupOutcome &out = outcome();
    out.Folder = QDir::cleanPath(Job.BackupRoot);
    TNavRAPIImpl *session = connectedSession();
    if (!session) return;
    out.UnitName = unitName(*session);
    Dialog->SetMinorTitle(BackupFormText("lblBuildFileList"));
    // Made under a work name and listed only once whole: a cut backup must never be offered
    // for a restore (the listing used to be written first).
    RemoveUnfinishedBackups(Job.BackupRoot);
    const QString work = UnfinishedBackupFolder(folder);
    QDir(work).removeRecursively();
    if (!QDir().mkpath(work)) {
        out.WriteFailed = true;
        return;
    }
    const auto giveUp = [&work, &out, session] {
        if (out.UnitLost) out.AnswersNow = UnitAnswers(*session); // the message says whether it is back
        QDir(work).removeRecursively();
    };
    switch (writeUnitRecord(*session, work)) {
    case TUnitNote::NoAnswer: out.UnitLost = true; return giveUp();
    case TUnitNote::NotWritten: out.WriteFailed = true; return giveUp();
    case TUnitNote::Written: break;
    }

    struct TItem {
        QString name, devicePath, destination;
        qint64 size; // as the unit lists it
    };
    QList<TItem> items;
    qint64 total = 0;
    // a name a PC cannot hold goes under a safe one, the unit's own recorded beside it
    TUnitNames names(work, {kBackupUnitFile, QLatin1String(kBackupRecordFile)});
    for (const QString &f : Job.FileList) {
        QString destination;
        const bool holds = names.PcPath(f, destination);
        const QString devicePath = Job.DevicePrefix + QString(f).replace(QLatin1Char('/'), QLatin1Char('\\'));
        qint64 size = 0;
        // missing only when the unit answered that it has none; a unit that does not answer
        // makes no backup that would lack the file without a word
        const TUnitAnswer has = UnitHasFile(*session, devicePath, 0, &size);
        if (has == TUnitAnswer::None) {
            out.UnitLost = true;
            return giveUp();
        }
        if (has == TUnitAnswer::No) continue;
        // a unit file the catalogue names as no copy below the backup's folder can take (absolute,
        // climbing) is named and its group left out, never left out without a word
        if (!holds) {
            out.Unheld << f;
            continue;
        }
        total += size;
        items.push_back({f, devicePath, destination, size});
    }
    // the record and the unit note come on top of the files
    if (roomProbe()(Job.BackupRoot) < total + kRecordRoom) {
        out.NoRoom = true;
        return giveUp();
    }

    qint64 done = 0;
    QStringList copied;
    try {
        for (TItem &item : items) {
            stopIfCancelled();
            Dialog->SetMinorTitle(BackupFormText("lblBackingUp") + QLatin1Char(' ') + ownName(item.name) +
                                  QStringLiteral("..."));
            int32_t exitCode = -1, refusal = -1;
            bool whole = false, gone = false, vanished = false;
            // a copy that failed is asked for again while the unit answers: a slipped cable is
            // back for the next try; only a unit that keeps refusing refuses the file
            for (int attempt = 0; attempt < kUnitAskTries && !whole && !gone; ++attempt) {
                if (attempt > 0) {
                    qint64 size = 0;
                    const TUnitAnswer has = UnitHasFile(*session, item.devicePath, 0, &size);
                    vanished = has == TUnitAnswer::No; // gone from the unit meanwhile: nothing to keep
                    if (vanished) break;
                    if (has == TUnitAnswer::None) gone = true;
                    else item.size = size;
                    if (gone) break;
                }
                whole = pullWhole(*session, item.devicePath, item.destination, item.size, done, total, exitCode);
                if (whole) break;
                // 3 is also how a copy the cable cut ends: the unit's own code for its refusal says more
                if (exitCode >= 0 && !transferSucceeded(exitCode) && (refusal < 0 || exitCode != kCutTransferCode))
                    refusal = exitCode;
                QFile::remove(item.destination); // a cut copy is no part of the backup
                // the PC's disk that filled is no fault of the unit's
                if (roomProbe()(Job.BackupRoot) < item.size + kRecordRoom) {
                    out.NoRoom = true;
                    break;
                }
                gone = !UnitAnswers(*session);
            }
            if (out.NoRoom) break;
            if (gone) {
                out.UnitLost = true; // one message for it, not an error form per file
                out.LostAt = item.name;
                break;
            }
            if (whole) {
                copied << item.name;
            } else if (!vanished) {
                // refused while the unit answers: named, recorded, and the backup goes on
                out.Refused << item.name;
                if (refusal >= 0) ShowTransferError(item.name, false, refusal);
            }
        }
        showProgress(done, total);
        if (!out.NoRoom && !out.UnitLost) stopIfCancelled();
    } catch (const EProgressCancelledException &) {
        session->CancelPull();
        out.Cancelled = true;
    }
    if (out.Cancelled || out.UnitLost || out.NoRoom) return giveUp();
    leaveOutGroupsOfRefused(names, copied, out, CatalogPath);
    if (!names.Save() || !WriteBackupRecord(work, copied, out.Refused + out.Unheld) || !QDir().rename(work, folder)) {
        out.WriteFailed = true;
        return giveUp();
    }
    TIniFile catalog(CatalogPath);
    catalog.WriteString(ListSection, BackupName, FolderName);
    if (!catalog.UpdateFile()) {
        QDir(folder).removeRecursively(); // no backup folder is left unlisted
        throw EInOutError(QStringLiteral("Cannot write ") + CatalogPath +
                          QStringLiteral(": the catalogue is kept as it was, without the new backup"));
    }
    out.Made = true;
}

bool TBackupProgressAction::pullWhole(TNavRAPIImpl &session, const QString &devicePath, const QString &destination,
                                      qint64 size, qint64 &done, qint64 total, int32_t &exitCode)
{
    exitCode = -1;
    try {
        QDir().mkpath(QFileInfo(destination).path());
        session.PullFile(devicePath, destination, 0);
        bool active = true;
        int32_t fileBytes = 0, doneBytes = 0;
        for (;;) {
            session.GetPullStatus(active, fileBytes, doneBytes);
            if (!active) break;
            if (fileBytes > 0) showProgress(done + doneBytes, total);
            pause(kPullPollMs); // a stall must neither spin nor freeze the dialog
            CheckCancel();
        }
        exitCode = session.GetPullExitStatus(0);
        if (!transferSucceeded(exitCode) || QFileInfo(destination).size() != size) return false;
        done += size;
        return true;
    } catch (const ENavRAPIException &) {
        return false; // refused by the library: whether the unit is still there decides what it was
    }
}

void TRestoreProgressAction::Initialize()
{
    initTitles(QStringLiteral("TRestoreProgressAction"), QStringLiteral("Please wait while %s is Restored"),
               ItemName());
    Dialog->SetCancelVisible(true);
}

void TRestoreProgressAction::CheckCancel()
{
    pause(kRestoreWaitMs);
    stopIfCancelled();
}

void TRestoreProgressAction::Execute()
{
    QString folder;
    if (!PathInside(Job.BackupRoot, ItemFolder(), folder))
        throw Exception(QStringLiteral("Invalid backup folder: ") + ItemFolder());
    TBackupOutcome &out = outcome();
    TNavRAPIImpl *session = connectedSession();
    if (!session) return;
    out.UnitName = unitName(*session);
    // nothing of a backup whose files are not as they were recorded goes to the unit
    out.NotWhole = UnwholeBackupFiles(folder, Job.FileList);
    if (!out.NotWhole.isEmpty()) return;
    struct TItem {
        QString name, source, devicePath;
        qint64 size;
    };
    QList<TItem> items;
    qint64 total = 0;
    const TUnitNames names(folder); // an earlier version's backup holds each file under its own name
    for (const QString &f : Job.FileList) {
        QString source;
        if (!names.FindPcPath(f, source) || !QFileInfo(source).isFile()) continue;
        const qint64 size = TTempFolder::GetFileSize(source);
        total += size;
        items.push_back({f, source, Job.DevicePrefix + QString(f).replace(QLatin1Char('/'), QLatin1Char('\\')), size});
    }
    QStringList devicePaths;
    for (const TItem &item : items) devicePaths << item.devicePath;
    const auto notRestored = [&] {
        for (const TItem &item : items)
            if (!out.Restored.contains(item.name) && !out.Pending.contains(item.name)) out.NotRestored << item.name;
    };
    const auto unitLost = [&] {
        out.UnitLost = true;
        out.AnswersNow = UnitAnswers(*session);
    };
    // Back before the run ends, the unit has what was sent removed at once; else at the next connection.
    const auto clearSent = [&] {
        if (!RemoveRestoreLeftovers(*session, devicePaths) || !DropRestoreMark(*session, Job.DevicePrefix))
            NoteRestoreCut();
    };
    const auto lostWhileSending = [&] {
        unitLost();
        if (out.AnswersNow) clearSent();
        else NoteRestoreCut(); // its temporaries and mark go when the window finds the unit again
        notRestored();
    };
    switch (SettleEarlierRestore(*session, Job.DevicePrefix)) {
    case TRestoreSettle::Clear: break;
    case TRestoreSettle::OtherWorks: out.OtherRestore = true; return notRestored();
    case TRestoreSettle::NoAnswer: // the earlier restore's mark stays for the next connection
        unitLost();
        NoteRestoreCut();
        return notRestored();
    case TRestoreSettle::Stuck: out.Refused << RestoreMarkPath(Job.DevicePrefix, true); return notRestored();
    }
    // from here this program's own mark is no leftover (an earlier run's, settled above, was)
    const TRestoreUnderWay underWay;
    // every file sits beside its old one until all are over, so the room is checked first
    TMemoryStatus memory;
    if (!UnitMemoryStatus(*session, 0, memory)) {
        unitLost(); // nothing sent yet
        return notRestored();
    }
    if (memory.Free < total) {
        out.NoRoom = true;
        return notRestored();
    }
    RemoveRestoreLeftovers(*session, devicePaths);
    // Marked on the unit itself, which every program reaching it sees, before anything is sent.
    TRestoreMark mark{ThisRestoreOwner(), QDateTime::currentDateTimeUtc(), {}, false, true};
    for (const TItem &item : items) {
        // what tells the backup's file from the unit's old one of the same size
        TMD5Digest digest{};
        mark.Files.append({item.devicePath, item.size, MD5File(item.source, digest) ? MD5DigestToHex(digest) : QString()});
    }
    // named should the restore be left for another program to finish and its copies there go
    mark.BackupName = ItemName();
    mark.BackupFolder = QDir::toNativeSeparators(QDir::cleanPath(folder));
    mark.Absent = out.Absent;
    const int quiet = session->UnansweredConnects;
    NoteOwnMoves(mark, {}); // none yet of this restore, whose mark may read as an earlier one's
    if (!WriteRestoreMark(*session, Job.DevicePrefix, mark)) {
        // a unit back by now was still away meanwhile: no mark it refused
        if (session->UnansweredConnects != quiet || !UnitAnswers(*session)) return lostWhileSending();
        out.Refused << RestoreMarkPath(Job.DevicePrefix, false);
        clearSent();
        return notRestored();
    }

    // Each file goes over under a temporary name; the unit's own are replaced only once every
    // one is there whole: a cut, a refusal or a full unit leaves all of them as they were.
    QList<const TItem *> arrived;
    qint64 done = 0;
    try {
        for (const TItem &item : items) {
            stopIfCancelled();
            Dialog->SetMinorTitle(
                FormatText(LangText(QStringLiteral("TRestoreProgressAction"), QStringLiteral("ProgressDialog"),
                                    QStringLiteral("MinorTitle"), QStringLiteral("%s...")),
                           ownName(item.name)));
            const QString temporary = RestoreTemporaryName(item.devicePath);
            bool whole = false;
            for (int attempt = 0; attempt < kUnitAskTries && !whole; ++attempt) {
                whole = pushWhole(*session, item.source, temporary, item.size, done, total);
                if (whole) break;
                if (!UnitAnswers(*session)) {
                    out.UnitLost = true;
                    break;
                }
                RemoveRestoreLeftovers(*session, {item.devicePath});
                // the backup's file changed since it was measured: no fault of the unit's
                if (!QFileInfo(item.source).isFile() || QFileInfo(item.source).size() != item.size) {
                    out.NotWhole << item.name;
                    break;
                }
                // a unit that filled meanwhile (it writes files of its own) is said to have no room
                if (UnitMemoryStatus(*session, 0, memory) && memory.Free < item.size) {
                    out.NoRoom = true;
                    break;
                }
            }
            if (out.UnitLost || out.NoRoom || !out.NotWhole.isEmpty()) break;
            if (whole) arrived << &item;
            else out.Refused << item.name;
            pause(kRestoreWaitMs);
        }
        showProgress(done, total);
        if (!out.UnitLost) stopIfCancelled(); // seen before anything takes its place
    } catch (const EProgressCancelledException &) {
        session->CancelPush(); // the library would go on writing to the unit
        out.Cancelled = true;
        clearSent();
        return notRestored();
    }
    if (out.UnitLost) return lostWhileSending();
    if (out.NoRoom || !out.Refused.isEmpty() || !out.NotWhole.isEmpty()) {
        clearSent();
        return notRestored();
    }
    // From here on the restore is finished, never undone: by this run, or from the whole
    // temporaries when a program next finds the unit.
    switch (CommitRestoreMark(*session, Job.DevicePrefix)) {
    case TUnitAnswer::Yes: break;
    case TUnitAnswer::None: return lostWhileSending();
    case TUnitAnswer::No:
        out.Refused << RestoreMarkPath(Job.DevicePrefix, true);
        clearSent();
        return notRestored();
    }
    QList<const TItem *> waiting = arrived;
    bool lost = false;
    QStringList moved;
    // a second round once a unit that did not answer is back: the rest need not wait
    for (int round = 0; round < 2 && !waiting.isEmpty(); ++round) {
        if (round > 0 && !UnitConnects(*session)) break;
        lost = false;
        for (qsizetype i = 0; i < waiting.size() && !lost;) {
            switch (MoveIntoPlace(*session, waiting[i]->devicePath, waiting[i]->size)) {
            case TUnitAnswer::Yes:
                moved << waiting[i]->devicePath;
                NoteOwnMoves(mark, moved);
                out.Restored << waiting[i]->name;
                waiting.removeAt(i);
                break;
            case TUnitAnswer::None: lost = true; break;
            case TUnitAnswer::No: ++i; break;
            }
        }
    }
    if (waiting.isEmpty()) {
        if (!DropRestoreMark(*session, Job.DevicePrefix)) NoteRestoreCut();
        return notRestored();
    }
    for (const TItem *item : waiting) out.Pending << item->name;
    if (lost) unitLost();
    NoteRestoreCut(); // the window puts the rest in place when it next finds the unit
    notRestored();
}

bool TRestoreProgressAction::pushWhole(TNavRAPIImpl &session, const QString &source, const QString &temporary,
                                       qint64 size, qint64 &done, qint64 total)
{
    try {
        makeDeviceParents(session, temporary);
        session.PushFile(source, temporary, 0);
        bool active = true;
        int32_t fileBytes = 0, doneBytes = 0;
        for (;;) {
            session.GetPushStatus(active, fileBytes, doneBytes);
            if (!active) break;
            showProgress(done + doneBytes, total);
            CheckCancel();
        }
        // the library's word alone is not enough: a cut file must never take the old one's place
        if (!transferSucceeded(session.GetPushExitStatus(0)) || UnitFileSize(session, temporary) != size) return false;
        done += size;
        return true;
    } catch (const ENavRAPIException &) {
        return false;
    }
}

void TDeleteProgressAction::Initialize()
{
    initTitles(QStringLiteral("TDeleteProgressAction"), QStringLiteral("Please wait while %s is Deleted"), ItemName());
}

void TDeleteProgressAction::Execute()
{
    QString folder;
    if (!PathInside(Job.BackupRoot, ItemFolder(), folder))
        throw Exception(QStringLiteral("Invalid backup folder: ") + ItemFolder());
    if (!QFileInfo(folder).isDir()) return; // already gone: only the listing is left to remove
    // the current folder stays as it is: every path here is absolute
    QStringList files;
    qint64 total = 0;
    for (QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
         it.hasNext();) {
        files << it.next();
        total += it.fileInfo().size();
    }
    try {
        for (const QString &file : files) {
            const qint64 size = QFileInfo(file).size();
            if (QFile::remove(file) && size > 0 && total > 0)
                Dialog->StepProgress(int(std::nearbyint(double(size) / double(total) * 100.0)));
            CheckCancel();
        }
        QDir(folder).removeRecursively();
    } catch (const EProgressCancelledException &e) {
        ShowMessage(e.Message);
    }
}
