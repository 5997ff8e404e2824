// The map download of one zone: the CD's files by kind, the tracker, the medium's lists
// replaced through temporary files, and the removal of a failed zone.
#include "uMapDownload.h"

#include "platform.h"
#include "uDeviceSettings.h"
#include "uFormat.h"
#include "uIniFile.h"
#include "uNavRAPIImpl.h"
#include "uTransferError.h"
#include "uUnitAnswer.h"
#include "uWholeFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <cmath>
#include <limits>

int TransferPollMs = 100;

std::function<qint64(const QString &)> FolderRoom = [](const QString &folder) {
    const QStorageInfo disk(folder);
    return disk.isValid() ? disk.bytesAvailable() : std::numeric_limits<qint64>::max();
};

// Polls until the device link reports the transfer as finished; messages run meanwhile.
void WaitForTransfer(const std::function<void(bool &, int32_t &, int32_t &)> &status, const std::function<void()> &poll)
{
    bool active = true;
    int32_t fileBytes = 0, doneBytes = 0;
    for (;;) {
        status(active, fileBytes, doneBytes);
        if (!active)
            return;
        if (poll)
            poll();
        QElapsedTimer t;
        t.start();
        do
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        while (t.elapsed() < TransferPollMs);
    }
}

TMapDownloadProgressAction::TMapDownloadProgressAction(TNavRAPIImpl *session, TDownloadZone &zone, TDownloadTarget target,
                                                       QString cdDataFolder, std::array<bool, dcCount> copied,
                                                       TDownloadBatch &batch, QString workFolder)
    : Session(session), Zone(zone), Target(std::move(target)), CDDataFolder(std::move(cdDataFolder)), Copied(copied),
      Batch(batch), WorkFolder(std::move(workFolder))
{
}

void TMapDownloadProgressAction::Initialize()
{
    TProgressAction::Initialize();
    Dialog->SetCancelVisible(true);
    Dialog->SetCaptionText(LangText(QStringLiteral("TMapDownloadProgressAction"), QStringLiteral("ProgressDialog"),
                                    QStringLiteral("Title"), QStringLiteral("Map Downloading")));
    Dialog->SetMinorTitle(DownloadMinorTitle(Zone.Name, Target.DestinationName));
}

QString FormatTwo(QString text, const QString &first, const QString &second)
{
    const int a = int(text.indexOf(QLatin1String("%s")));
    if (a < 0)
        return text;
    text.replace(a, 2, first);
    const int b = int(text.indexOf(QLatin1String("%s"), a + first.size()));
    if (b >= 0)
        text.replace(b, 2, second);
    return text;
}

QString DownloadMinorTitle(const QString &zone, const QString &destination)
{
    return FormatTwo(LangText(QStringLiteral("TMapDownloadProgressAction"), QStringLiteral("ProgressDialog"),
                              QStringLiteral("MinorTitle"), QStringLiteral("%s is being transfered to your %s")),
                     zone, destination);
}

void TMapDownloadProgressAction::Execute()
{
    // the window's download page shows this copy: a dialog beside it would be a second one
    if (Dialog) Dialog->hide();
    Run();
}

// The medium filled while the zone copied (the unit writes files of its own): a failed push that
// no longer fits is no transfer fault.
bool TMapDownloadProgressAction::outOfRoom(int64_t fileSize)
{
    try {
        return !UnitGone(Session, Target.Area) && Session->GetMemoryStatus(Target.Area).Free < fileSize;
    } catch (const std::exception &) {
        return false;
    }
}

void TMapDownloadProgressAction::checkCancel()
{
    if (Batch.CancelRequested)
        throw EProgressCancelledException();
    if (Dialog)
        CheckCancel();
}

bool TMapDownloadProgressAction::Run()
{
    Batch.Failure.clear();
    Batch.UnitLost = false;
    Batch.Committed = false;
    RanOutOfRoom = false;
    ListUnread = false;
    SendUnanswered = false;
    ZoneBytesDone = 0;
    Zone.Size = 0;
    for (QStringList &l : Zone.Files)
        l.clear();
    // the zone's files on the CD by kind: the tracker names them all, the copy the non-empty
    // ones of the chosen kinds
    std::array<QStringList, dcCount> toCopy;
    for (int c = 0; c < dcCount; ++c) {
        const QDir folder(CDDataFolder + QLatin1Char('/') + DownloadCategoryName(c));
        for (const QFileInfo &f : folder.entryInfoList(QDir::Files, QDir::Name)) {
            const int kind = DownloadCategoryOf(f.fileName());
            if (!f.fileName().startsWith(Zone.Code) || kind < 0)
                continue;
            CDNames[size_t(kind)] << f.fileName();
            if (kind == c && Copied[size_t(c)] && f.size() > 0) {
                toCopy[size_t(c)] << f.fileName();
                Zone.Size += f.size();
            }
        }
    }
    const int tooLong = CategoryTooLongForUnit(Zone, toCopy);
    if (tooLong >= 0) {
        Batch.Failure = Zone.Name + QLatin1Char(' ') +
                        LangText(QStringLiteral("TMapDownloadProgressAction"), QStringLiteral("ErrorDialog"), QStringLiteral("Errortext5"),
                                 QStringLiteral("has too many map files for the unit:")) +
                        QLatin1Char(' ') + DownloadCategoryName(tooLong);
        Batch.RefreshAfterTransfer = false;
        Batch.Refused = true;
        return false; // refused before anything is copied
    }
    try {
        checkCancel();
        CreateDownloadTracker();
        for (int c = 0; c < dcCount; ++c)
            if (Copied[size_t(c)])
                CopyMapData(c);
        UpdateCurrentMapsOnMedia();
    } catch (const std::exception &e) {
        Batch.Failure = QString::fromUtf8(e.what());
        Batch.RefreshAfterTransfer = false;
        try {
            if (Target.Area < 2)
                Session->CancelPush();
            if (Target.Area >= 2 || Session->IsConnected())
                RemoveMapData();
            else
                Batch.UnitLost = true; // nothing on the unit says so: the caller must
        } catch (const std::exception &) {
            Batch.UnitLost = Target.Area < 2;
        }
        // unanswered for longer than the retries and back by now: the zone is said to be missing,
        // not left out without a word
        if (SendUnanswered && Target.Area < 2) Batch.UnitLost = true;
        // a list the unit did not answer for shows no transfer error: the zone's failure is said here
        if (ListUnread && !Batch.UnitLost) {
            Batch.Failure = FormatTwo(MessageText(QStringLiteral("MapListsUnreadDuringCopy"),
                                                  QStringLiteral("%s is not installed on %s: its list of maps could not be "
                                                                 "read. Choose the command again once the unit answers.")),
                                      Zone.Name, Target.DestinationName);
            Batch.Refused = true;
        }
        if (RanOutOfRoom && !Batch.UnitLost) {
            Batch.Failure =
                FormatTwo(LangText(QStringLiteral("TMapDownloadProgressAction"), QStringLiteral("ErrorDialog"),
                                   QStringLiteral("Errortext6"),
                                   QStringLiteral("%s is not installed: %s ran out of room while it was copied.")),
                          Zone.Name, Target.DestinationName);
            Batch.Refused = true;
        }
        return false;
    }
    Batch.BatchDoneBytes += Zone.Size;
    return true;
}

void TMapDownloadProgressAction::CreateDownloadTracker()
{
    const QString local = WorkFolder + QStringLiteral("/download.ini");
    QFile::remove(local);
    TIniFile tracker(local);
    WriteDownloadTracker(tracker, CDNames);
    if (!tracker.UpdateFile())
        throw EInOutError(QStringLiteral("Cannot write ") + local);
    const int status = TransferToMedium(Session, local, Target.RootFolder + QStringLiteral("download.ini"), Target.Area);
    QFile::remove(local);
    SendUnanswered = status < 0;
    if (!TransferSucceeded(status))
        throw ENavRAPITransferFileException(QStringLiteral("Error Copying File: %1").arg(status));
    checkCancel();
}

void TMapDownloadProgressAction::CopyMapData(int category)
{
    const QDir folder(CDDataFolder + QLatin1Char('/') + DownloadCategoryName(category));
    QStringList &list = Zone.Files[size_t(category)];
    for (const QFileInfo &f : folder.entryInfoList({Zone.Code + QStringLiteral("*")}, QDir::Files, QDir::Name)) {
        if (f.size() == 0 || !f.fileName().startsWith(Zone.Code))
            continue;
        // the road map first: the unit reads a zone's list in its order
        if (f.fileName().endsWith(QLatin1String(".map"), Qt::CaseInsensitive))
            list.prepend(f.fileName());
        else
            list.append(f.fileName());
        // listed before the push: a failure in the middle removes this file too
        try {
            Session->PushFile(f.filePath(), Target.Folders[size_t(category)] + f.fileName(), Target.Area);
        } catch (const std::exception &) {
            // refused before it began, the medium full by now: said as room running out, not left unsaid
            RanOutOfRoom = outOfRoom(f.size());
            throw;
        }
        WaitForTransfer([&](bool &a, int32_t &total, int32_t &done) { Session->GetPushStatus(a, total, done); },
                        [&] {
                            if (Batch.CancelRequested) {
                                Session->CancelPush();
                                throw EProgressCancelledException();
                            }
                        });
        const int status = Session->GetPushExitStatus(Target.Area);
        if (!TransferSucceeded(status)) {
            RanOutOfRoom = outOfRoom(f.size());
            if (!RanOutOfRoom && !UnitGone(Session, Target.Area)) ShowTransferError(f.fileName(), true, status);
            throw ENavRAPITransferFileException(QStringLiteral("Error Copying File: %1").arg(status));
        }
        ZoneBytesDone += f.size();
        if (Batch.Progress)
            Batch.Progress(ZoneBytesDone, Zone.Size);
        if (Dialog && Zone.Size > 0)
            Dialog->SetProgress(int(std::lround(double(ZoneBytesDone) / double(Zone.Size) * 100)));
        checkCancel();
    }
}

bool TMapDownloadProgressAction::replaceList(const QString &name, const std::function<void(TIniFile &)> &edit)
{
    const QString local = WorkFolder + QLatin1Char('/') + name;
    QFile::remove(local);
    if (!ReadListFromMedium(Session, Target.RootFolder + name, local, Target.Area)) {
        ListUnread = true;
        throw ENavRAPITransferFileException(QStringLiteral("Cannot read %1 of the medium").arg(name));
    }
    TIniFile ini(local);
    edit(ini);
    if (!ini.UpdateFile())
        throw EInOutError(QStringLiteral("Cannot write ") + local);
    const QString temporary = Target.RootFolder + QFileInfo(name).completeBaseName() + QStringLiteral(".tmp");
    const int sent = TransferToMedium(Session, local, temporary, Target.Area);
    QFile::remove(local);
    SendUnanswered = sent < 0;
    if (!TransferSucceeded(sent))
        throw ENavRAPITransferFileException(QStringLiteral("Cannot write %1 of the medium: %2").arg(name).arg(sent));
    return true;
}

void TMapDownloadProgressAction::UpdateCurrentMapsOnMedia()
{
    // both lists go over as temporary files first; the unit's own list is replaced last
    replaceList(QStringLiteral("DCA.ini"), [this](TIniFile &ini) { WriteDCASection(ini, Zone); });
    replaceList(QStringLiteral("curmaps.ini"), [this](TIniFile &ini) { WriteCurmapsSection(ini, Zone); });
    for (const char *name : {"DCA", "curmaps"})
        if (!Session->MoveFile(Target.RootFolder + QLatin1String(name) + QStringLiteral(".tmp"),
                               Target.RootFolder + QLatin1String(name) + QStringLiteral(".ini"), Target.Area))
            throw ENavRAPITransferFileException(QStringLiteral("Cannot replace %1.ini of the medium").arg(QLatin1String(name)));
    Batch.Committed = true; // listed: a tracker left behind now only waits to be cleared
    const QString tracker = Target.RootFolder + QStringLiteral("download.ini");
    if (Session->FileExists(tracker, Target.Area))
        Session->DeleteFile(tracker, Target.Area);
}

void TMapDownloadProgressAction::RemoveMapData()
{
    // every kind, the sounds too; the tracker goes last, so an interrupted clean-up is finished
    // at the next refresh; a file the unit did not answer for keeps the tracker too
    bool complete = true;
    for (int c = 0; c < dcCount; ++c)
        for (const QString &name : Zone.Files[size_t(c)]) {
            const QString path = Target.Folders[size_t(c)] + name;
            try {
                const TUnitAnswer there = UnitHasFile(*Session, path, Target.Area);
                if (there == TUnitAnswer::None || (there == TUnitAnswer::Yes && !Session->DeleteFile(path, Target.Area)))
                    complete = false;
            } catch (const std::exception &) {
                complete = false;
            }
        }
    for (const char *name : {"curmaps.tmp", "DCA.tmp"}) {
        const QString path = Target.RootFolder + QLatin1String(name);
        if (Session->FileExists(path, Target.Area))
            Session->DeleteFile(path, Target.Area);
    }
    const QString tracker = Target.RootFolder + QStringLiteral("download.ini");
    if (complete && Session->FileExists(tracker, Target.Area))
        Session->DeleteFile(tracker, Target.Area);
}

bool UnitGone(TNavRAPIImpl *session, uint8_t area)
{
    return area < 2 && !UnitAnswers(*session); // the PC card is no part of the unit
}

int TransferToMedium(TNavRAPIImpl *session, const QString &source, const QString &destination, uint8_t area,
                     const std::function<void(int32_t fileBytes, int32_t doneBytes)> &poll)
{
    int result = -1;
    try {
        session->PushFile(source, destination, area);
        int32_t fileBytes = 0, doneBytes = 0;
        WaitForTransfer(
            [&](bool &a, int32_t &f, int32_t &d) {
                session->GetPushStatus(a, f, d);
                fileBytes = f;
                doneBytes = d;
            },
            poll ? std::function<void()>([&] {
                try {
                    poll(fileBytes, doneBytes);
                } catch (...) {
                    session->CancelPush();
                    throw;
                }
            })
                 : std::function<void()>());
        result = session->GetPushExitStatus(area);
        if (!TransferSucceeded(result) && !UnitGone(session, area))
            ShowTransferError(source, true, result);
    } catch (const std::exception &) {
    }
    return result;
}

int TransferFromMedium(TNavRAPIImpl *session, const QString &devicePath, const QString &localPath, uint8_t area,
                       bool report)
{
    // the copy takes the local file's place only once whole: a pulled cable, a full disk or a
    // file the unit has not leaves the one there as it was
    const QString partial = PartialNameFor(HostPath(localPath));
    int result = -1;
    try {
        qint64 size = -1;
        if (UnitHasFile(*session, devicePath, area, &size) != TUnitAnswer::Yes) return -1;
        session->PullFile(devicePath, partial, area);
        WaitForTransfer([&](bool &a, int32_t &f, int32_t &d) { session->GetPullStatus(a, f, d); }, {});
        result = session->GetPullExitStatus(area);
        if (TransferSucceeded(result) &&
            (QFileInfo(partial).size() != size || !ReplaceWithWhole(partial, HostPath(localPath))))
            result = -1;
        // a copy the PC's disk could not hold is no fault of the transfer: the caller says so
        if (report && !TransferSucceeded(result) && !UnitGone(session, area) &&
            FolderRoom(QFileInfo(HostPath(localPath)).absolutePath()) >= size)
            ShowTransferError(devicePath, false, result);
    } catch (const std::exception &) {
    }
    QFile::remove(partial);
    return result;
}

bool ReadListFromMedium(TNavRAPIImpl *session, const QString &devicePath, const QString &localPath, uint8_t area)
{
    QFile::remove(HostPath(localPath));
    // absent only when a unit that answers says so: a failed call is no "no such file"
    switch (UnitHasFile(*session, devicePath, area)) {
    case TUnitAnswer::None: return false;
    case TUnitAnswer::No: return true;
    case TUnitAnswer::Yes: break;
    }
    return PullWhileAnswered(session, devicePath, localPath, area);
}

bool PullWhileAnswered(TNavRAPIImpl *session, const QString &devicePath, const QString &localPath, uint8_t area)
{
    int tries = 0;
    return AskArea(*session, area, [&] {
        // the transfer error is said once, for the last try
        const bool last = !TNavRAPIImpl::IsDeviceArea(area) || ++tries == kUnitAskTries;
        return TransferSucceeded(TransferFromMedium(session, devicePath, localPath, area, last)) &&
               QFileInfo::exists(HostPath(localPath));
    });
}

void RemoveLeftoverLists(TNavRAPIImpl &session, const QString &rootFolder, uint8_t area)
{
    for (const char *name : {"curmaps.tmp", "DCA.tmp"}) {
        const QString path = rootFolder + QLatin1String(name);
        try {
            if (session.FileExists(path, area))
                session.DeleteFile(path, area);
        } catch (const std::exception &) {
            // tried again at the next refresh
        }
    }
}
