// The main window's two whole-file transfers with a medium, named by folder and file as its
// callers name them; the waiting lies with the map download's transfers.
#include "ufrmMapDownloader.h"

#include "uMapDownload.h"

#include <QDir>

namespace {

QString joined(QString folder, const QString &name)
{
    if (folder.isEmpty())
        return name;
    if (!folder.endsWith(QLatin1Char('\\')) && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('\\');
    return folder + name;
}

} // namespace

int TfrmMapDownloader::SendFileToDevice(TNavRAPIImpl *session, const QString &fileName, const QString &localFolder,
                                        const QString &destFileName, const QString &deviceFolder, uint8_t area)
{
    return TransferToMedium(session, joined(localFolder, fileName), joined(deviceFolder, destFileName), area);
}

int TfrmMapDownloader::GetFileFromDevice(TNavRAPIImpl *session, const QString &fileName, const QString &deviceFolder,
                                         uint8_t area, const QString &localFileName, const QString &localFolder)
{
    QString folder = deviceFolder;
    if (folder.startsWith(QLatin1Char('\\')))
        folder.remove(0, 1);
    if (!localFolder.isEmpty())
        QDir().mkpath(localFolder);
    return TransferFromMedium(session, joined(folder, fileName), joined(localFolder, localFileName), area);
}
