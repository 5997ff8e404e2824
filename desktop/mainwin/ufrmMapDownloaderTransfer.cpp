// The main window's two whole-file transfers with a medium: each waits until the device link
// reports the end, shows the transfer-error form on a failure code and never raises.
#include "ufrmMapDownloader.h"

#include "uNavRAPIImpl.h"
#include "uTransferError.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

namespace {

QString joined(QString folder, const QString &name)
{
    if (folder.isEmpty())
        return name;
    if (!folder.endsWith(QLatin1Char('\\')) && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('\\');
    return folder + name;
}

// Polls every 100 ms until the transfer is no longer active; messages run meanwhile.
template <typename Status> void waitForTransfer(Status status)
{
    bool active = true;
    int32_t fileBytes = 0, doneBytes = 0;
    for (;;) {
        status(active, fileBytes, doneBytes);
        if (!active)
            return;
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < TfrmMapDownloader::TransferPollMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        if (TfrmMapDownloader::TransferPollMs <= 0)
            QThread::yieldCurrentThread();
    }
}

bool transferFailed(int32_t status) { return status != 0 && status != 1; }

} // namespace

int TfrmMapDownloader::TransferPollMs = 100;

int TfrmMapDownloader::SendFileToDevice(TNavRAPIImpl *session, const QString &fileName, const QString &localFolder,
                                        const QString &destFileName, const QString &deviceFolder, uint8_t area)
{
    const QString source = joined(localFolder, fileName);
    const QString destination = joined(deviceFolder, destFileName);
    int result = -1;
    try {
        session->PushFile(source, destination, area);
        waitForTransfer([&](bool &a, int32_t &f, int32_t &d) { session->GetPushStatus(a, f, d); });
        result = session->GetPushExitStatus(area);
        if (transferFailed(result))
            ShowTransferError(source, true, result);
    } catch (const std::exception &) {
    }
    return result;
}

int TfrmMapDownloader::GetFileFromDevice(TNavRAPIImpl *session, const QString &fileName, const QString &deviceFolder,
                                         uint8_t area, const QString &localFileName, const QString &localFolder)
{
    QString folder = deviceFolder;
    if (folder.startsWith(QLatin1Char('\\')))
        folder.remove(0, 1);
    const QString devicePath = joined(folder, fileName);
    if (!localFolder.isEmpty())
        QDir().mkpath(localFolder);
    const QString localPath = joined(localFolder, localFileName);
    QFile::remove(localPath); // an old copy never survives
    int result = -1;
    try {
        if (!session->FileExists(devicePath, area))
            return -1;
        session->PullFile(devicePath, localPath, area);
        waitForTransfer([&](bool &a, int32_t &f, int32_t &d) { session->GetPullStatus(a, f, d); });
        result = session->GetPullExitStatus(area);
        if (transferFailed(result))
            ShowTransferError(devicePath, false, result);
    } catch (const std::exception &) {
    }
    return result;
}
