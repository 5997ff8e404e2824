// Backup, restore and delete of the unit's memory as progress actions: transfers one
// file at a time through the shared session, polling its status with a pause and a
// cancel check every poll.
#include "uBackupActions.h"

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
#include <QThread>
#include <cmath>

namespace {

constexpr int kPullPollMs = 100;
// Beside the unit's files in the backup's folder; no catalogue group names it.
const QString kBackupUnitFile = QStringLiteral("BackupUnit.ini");
constexpr int kRestoreWaitMs = 200;
int pollScale = 100;

void pause(int ms) { QThread::msleep(ulong(ms * pollScale / 100)); }

bool transferSucceeded(int32_t exitCode) { return exitCode == 0 || exitCode == 1; }

// The device path's parent folders, made one by one where missing.
void makeDeviceParents(TNavRAPIImpl &session, const QString &devicePath)
{
    const QStringList parts = devicePath.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    QString folder;
    for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
        folder += (folder.isEmpty() ? QString() : QStringLiteral("\\")) + parts[i];
        if (!session.DirectoryExists(folder, 0))
            session.CreateDirectory(folder, 0);
    }
}

} // namespace

QString BackupFormText(const char *ident, const char *def)
{
    return LangText(QStringLiteral("frmBackup"), QString::fromLatin1(ident), QStringLiteral("Caption"),
                    QString::fromLatin1(def));
}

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

void TBackupActionBase::CloseDown()
{
    if (Job.NameForm)
        Job.NameForm->close();
}

void TBackupActionBase::initTitles(const QString &section, const QString &titleDefault, const QString &name)
{
    TProgressAction::Initialize();
    Dialog->SetCaptionText(LangText(section, QStringLiteral("ProgressDialog"), QStringLiteral("Title"),
                                    QStringLiteral("KORVEX Desktop - Backup/Restore")));
    Dialog->SetMajorTitle(
        FormatText(LangText(section, QStringLiteral("ProgressDialog"), QStringLiteral("MajorTitle"), titleDefault), name));
    Dialog->SetMinorTitle(QString());
    Dialog->SetStatusText(QString());
}

TNavRAPIImpl *TBackupActionBase::connectedSession()
{
    Dialog->SetMinorTitle(BackupFormText("lblConnect"));
    try {
        TNavRAPIImpl *session = TNavRAPIManager::GetInstance();
        if (session && session->IsConnected())
            return session;
    } catch (const ENavRAPIException &) {
    }
    if (Outcome)
        Outcome->NoUnit = true; // no unit: the operation ends quietly, its form says so
    return nullptr;
}

void TBackupActionBase::showProgress(qint64 done, qint64 total)
{
    if (done > 0 && total > 0)
        Dialog->SetProgress(int(std::nearbyint(double(done) / double(total) * 100.0)));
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
    TNavRAPIImpl *session = connectedSession();
    if (!session)
        return;
    Dialog->SetMinorTitle(BackupFormText("lblBuildFileList"));
    if (!QDir().mkpath(folder))
        throw EInOutError(QStringLiteral("Cannot create ") + folder);
    TIniFile catalog(CatalogPath);
    catalog.WriteString(ListSection, BackupName, FolderName);
    if (!catalog.UpdateFile())
        throw EInOutError(QStringLiteral("Cannot write ") + CatalogPath);
    // which unit it came from, so that a restore onto another one can say so
    try {
        const TBackupUnit unit = ConnectedUnit(*session);
        TIniFile record(folder + QLatin1Char('/') + kBackupUnitFile);
        record.WriteString(QStringLiteral("Unit"), QStringLiteral("Id"), QString::number(unit.Id));
        record.WriteString(QStringLiteral("Unit"), QStringLiteral("Name"), unit.Name);
        record.UpdateFile(); // without it the backup is still whole: only the question is lost
    } catch (const ENavRAPIException &) {
    }

    struct TItem {
        QString name, devicePath, destination;
    };
    QList<TItem> items;
    qint64 total = 0;
    for (const QString &f : Job.FileList) {
        QString destination;
        if (!PathInside(folder, f, destination))
            continue; // a catalogue name that would leave the backup's folder
        const QString devicePath = Job.DevicePrefix + f;
        if (!session->FileExists(devicePath, 0))
            continue;
        const TFileList entries = session->GetFileList(QString(), devicePath, 0);
        if (!entries.empty())
            total += entries.front().Size;
        items.push_back({f, devicePath, destination});
    }

    qint64 done = 0;
    try {
        for (const TItem &item : items) {
            Dialog->SetMinorTitle(BackupFormText("lblBackingUp") + QLatin1Char(' ') +
                                  QFileInfo(item.destination).fileName() + QStringLiteral("..."));
            QDir().mkpath(QFileInfo(item.destination).path());
            session->PullFile(item.devicePath, item.destination, 0);
            bool active = true;
            int32_t fileBytes = 0, doneBytes = 0;
            for (;;) {
                session->GetPullStatus(active, fileBytes, doneBytes);
                if (!active)
                    break;
                if (fileBytes > 0)
                    showProgress(done + doneBytes, total);
                pause(kPullPollMs); // a stall must neither spin nor freeze the dialog
                CheckCancel();
            }
            const int32_t exitCode = session->GetPullExitStatus(0);
            if (transferSucceeded(exitCode)) {
                done += fileBytes;
            } else {
                if (Outcome)
                    Outcome->FailedFiles++;
                ShowTransferError(item.name, false, exitCode);
            }
        }
        showProgress(done, total);
    } catch (const EProgressCancelledException &) {
        session->CancelPull(); // what was copied and the catalogue entry stay
        if (Outcome)
            Outcome->Cancelled = true;
    }
}

void TRestoreProgressAction::Initialize()
{
    initTitles(QStringLiteral("TRestoreProgressAction"), QStringLiteral("Please wait while %s is Restored"), ItemName());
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
    TNavRAPIImpl *session = connectedSession();
    if (!session)
        return;
    QStringList sources;
    qint64 total = 0;
    for (const QString &f : Job.FileList) {
        QString source;
        if (!PathInside(folder, f, source))
            source.clear();
        sources << source;
        if (QFileInfo(source).isFile())
            total += TTempFolder::GetFileSize(source);
    }
    qint64 done = 0;
    try {
        for (qsizetype i = 0; i < Job.FileList.size(); ++i) {
            const QString &source = sources[i];
            Dialog->SetMinorTitle(FormatText(LangText(QStringLiteral("TRestoreProgressAction"),
                                                      QStringLiteral("ProgressDialog"), QStringLiteral("MinorTitle"),
                                                      QStringLiteral("%s...")),
                                             QFileInfo(source.isEmpty() ? Job.FileList[i] : source).fileName()));
            if (source.isEmpty() || !QFileInfo(source).isFile())
                continue;
            const QString devicePath = Job.DevicePrefix + QString(Job.FileList[i]).replace(QLatin1Char('/'), QLatin1Char('\\'));
            makeDeviceParents(*session, devicePath);
            session->PushFile(source, devicePath, 0);
            bool active = true;
            int32_t fileBytes = 0, doneBytes = 0;
            for (;;) {
                session->GetPushStatus(active, fileBytes, doneBytes);
                if (!active)
                    break;
                showProgress(done + doneBytes, total);
                CheckCancel();
            }
            done += fileBytes;
            CheckCancel();
            const int32_t exitCode = session->GetPushExitStatus(0);
            if (!transferSucceeded(exitCode)) {
                if (Outcome)
                    Outcome->FailedFiles++;
                ShowTransferError(source, true, exitCode);
            }
            pause(kRestoreWaitMs);
        }
        showProgress(done, total);
    } catch (const EProgressCancelledException &e) {
        session->CancelPush(); // the library would go on writing to the unit
        if (Outcome)
            Outcome->Cancelled = true;
        ShowMessage(e.Message);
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
    if (!QFileInfo(folder).isDir())
        return; // already gone: only the listing is left to remove
    // the current folder stays as it is: every path here is absolute
    QStringList files;
    qint64 total = 0;
    for (QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories); it.hasNext();) {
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
