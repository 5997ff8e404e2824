// Backup, restore and delete of the unit's memory as progress actions: transfers one
// file at a time through the shared session, polling its status with a pause and a
// cancel check every poll.
#include "uBackupActions.h"

#include "uBackupOnUnit.h"
#include "uBackupRecord.h"
#include "uFormat.h"
#include "uIniFile.h"
#include "uNavRAPIImpl.h"
#include "uShowMessage.h"
#include "uTempFolder.h"
#include "uTransferError.h"

#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QStorageInfo>
#include <QThread>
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
    try {
        return ConnectedUnit(session).Name;
    } catch (const ENavRAPIException &) {
        return QString();
    }
}

// A unit that does not tell its free memory is not stopped here: its own refusal is reported.
qint64 unitFreeBytes(TNavRAPIImpl &session)
{
    try {
        const TMemoryStatus status = session.GetMemoryStatus(0);
        return status.Free >= 0 ? status.Free : std::numeric_limits<qint64>::max();
    } catch (const ENavRAPIException &) {
        return std::numeric_limits<qint64>::max();
    }
}

// Which unit a backup came from, so that a restore onto another one can say so; without it the
// backup is still whole, only that question is lost.
void writeUnitRecord(TNavRAPIImpl &session, const QString &folder)
{
    try {
        const TBackupUnit unit = ConnectedUnit(session);
        TIniFile record(folder + QLatin1Char('/') + kBackupUnitFile);
        record.WriteString(QStringLiteral("Unit"), QStringLiteral("Id"), QString::number(unit.Id));
        record.WriteString(QStringLiteral("Unit"), QStringLiteral("Name"), unit.Name);
        record.UpdateFile();
    } catch (const ENavRAPIException &) {
    }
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

} // namespace

TBackupUnit ConnectedUnit(TNavRAPIImpl &session)
{
    TBackupUnit unit;
    TOstrabelDeviceId id{};
    if (session.GetDeviceID(id) == 1) unit.Id = id.deviceId;
    unit.Name = session.GetDeviceInformation().DeviceName;
    return unit;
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
        if (session && session->IsConnected()) return session;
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
    writeUnitRecord(*session, work);

    struct TItem {
        QString name, devicePath, destination;
        qint64 size; // as the unit lists it, -1 when it does not
    };
    QList<TItem> items;
    qint64 total = 0;
    try {
        for (const QString &f : Job.FileList) {
            out.LostAt = f;
            QString destination;
            if (!PathInside(work, f, destination)) continue; // a catalogue name that would leave the backup's folder
            const QString devicePath = Job.DevicePrefix + QString(f).replace(QLatin1Char('/'), QLatin1Char('\\'));
            if (!session->FileExists(devicePath, 0)) continue;
            const qint64 size = UnitFileSize(*session, devicePath);
            total += std::max<qint64>(size, 0);
            items.push_back({f, devicePath, destination, size});
        }
        out.LostAt.clear();
    } catch (const ENavRAPIException &) {
        out.UnitLost = true;
    }
    // a unit gone answers "no such file" too: its list is only believed while it still answers
    if (!UnitAnswers(*session)) out.UnitLost = true;
    // the record and the unit note come on top of the files
    if (!out.UnitLost && roomProbe()(Job.BackupRoot) < total + kRecordRoom) {
        out.NoRoom = true;
        QDir(work).removeRecursively();
        return;
    }

    qint64 done = 0;
    QStringList copied;
    try {
        for (const TItem &item : items) {
            if (out.UnitLost) break;
            Dialog->SetMinorTitle(BackupFormText("lblBackingUp") + QLatin1Char(' ') +
                                  QFileInfo(item.destination).fileName() + QStringLiteral("..."));
            int32_t exitCode = -1;
            if (pullWhole(*session, item.devicePath, item.destination, item.size, done, total, exitCode)) {
                copied << item.name;
            } else if (!UnitAnswers(*session)) {
                out.UnitLost = true; // one message for it, not an error form per file
                out.LostAt = item.name;
            } else {
                out.NotWhole << item.name;
                if (exitCode >= 0 && !transferSucceeded(exitCode)) ShowTransferError(item.name, false, exitCode);
            }
        }
        showProgress(done, total);
    } catch (const EProgressCancelledException &) {
        session->CancelPull();
        out.Cancelled = true;
    }
    if (out.Cancelled || out.UnitLost || !out.NotWhole.isEmpty()) {
        QDir(work).removeRecursively();
        return;
    }
    if (!WriteBackupRecord(work, copied) || !QDir().rename(work, folder)) {
        out.WriteFailed = true;
        QDir(work).removeRecursively();
        return;
    }
    TIniFile catalog(CatalogPath);
    catalog.WriteString(ListSection, BackupName, FolderName);
    if (!catalog.UpdateFile()) {
        QDir(folder).removeRecursively(); // no backup folder is left unlisted
        throw EInOutError(QStringLiteral("Cannot write ") + CatalogPath);
    }
    out.Made = true;
}

bool TBackupProgressAction::pullWhole(TNavRAPIImpl &session, const QString &devicePath, const QString &destination,
                                      qint64 size, qint64 &done, qint64 total, int32_t &exitCode)
{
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
        const qint64 expected = size >= 0 ? size : fileBytes;
        if (!transferSucceeded(exitCode) || QFileInfo(destination).size() != expected) return false;
        done += expected;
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
    TProgressAction::CheckCancel();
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
    for (const QString &f : Job.FileList) {
        QString source;
        if (!PathInside(folder, f, source) || !QFileInfo(source).isFile()) continue;
        const qint64 size = TTempFolder::GetFileSize(source);
        total += size;
        items.push_back({f, source, Job.DevicePrefix + QString(f).replace(QLatin1Char('/'), QLatin1Char('\\')), size});
    }
    QStringList devicePaths;
    for (const TItem &item : items) devicePaths << item.devicePath;
    const auto notRestored = [&] {
        for (const TItem &item : items)
            if (!out.Restored.contains(item.name)) out.NotRestored << item.name;
    };
    // every file sits beside its old one until all are over, so the room is checked first
    if (unitFreeBytes(*session) < total) {
        out.NoRoom = true;
        notRestored();
        return;
    }
    RemoveRestoreLeftovers(*session, devicePaths);

    // Each file goes over under a temporary name and replaces the unit's own only when the
    // unit holds it whole: a cut must leave the old file, never a part of the new one.
    QList<const TItem *> arrived;
    qint64 done = 0;
    try {
        for (const TItem &item : items) {
            Dialog->SetMinorTitle(
                FormatText(LangText(QStringLiteral("TRestoreProgressAction"), QStringLiteral("ProgressDialog"),
                                    QStringLiteral("MinorTitle"), QStringLiteral("%s...")),
                           QFileInfo(item.source).fileName()));
            if (pushWhole(*session, item.source, RestoreTemporaryName(item.devicePath), item.size, done, total)) {
                arrived << &item;
            } else if (!UnitAnswers(*session)) {
                out.UnitLost = true;
                break;
            } else {
                RemoveRestoreLeftovers(*session, {item.devicePath});
            }
            pause(kRestoreWaitMs);
        }
        showProgress(done, total);
    } catch (const EProgressCancelledException &e) {
        session->CancelPush(); // the library would go on writing to the unit
        out.Cancelled = true;
        RemoveRestoreLeftovers(*session, devicePaths);
        ShowMessage(e.Message);
        return;
    }
    if (!out.UnitLost) {
        for (const TItem *item : arrived) {
            const QString temporary = RestoreTemporaryName(item->devicePath);
            try {
                if (session->MoveFile(temporary, item->devicePath, 0)) {
                    out.Restored << item->name;
                    continue;
                }
            } catch (const ENavRAPIException &) {
            }
            if (!UnitAnswers(*session)) {
                out.UnitLost = true;
                break;
            }
            RemoveRestoreLeftovers(*session, {item->devicePath});
        }
    }
    if (out.UnitLost) NoteRestoreCut();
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
        done += fileBytes;
        CheckCancel();
        // the library's word alone is not enough: a cut file must never take the old one's place
        return transferSucceeded(session.GetPushExitStatus(0)) && UnitFileSize(session, temporary) == size;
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
