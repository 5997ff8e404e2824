// The program entry: one instance per machine, the language library of the first
// argument, the splash, then the forms in their fixed order and the message loop.
#include "platform.h"
#include "uAbout.h"
#include "uBackup.h"
#include "uExceptions.h"
#include "uLanguageTransform.h"
#include "uNavRAPIImpl.h"
#include "uOldUserFiles.h"
#include "uTransferError.h"
#include "uUserFolder.h"
#include "ufrmCustomDialog.h"
#include "ufrmFindCity.h"
#include "ufrmMapDownloader.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>

TfrmCustomDialog *frmCustomDialog = nullptr;
TfrmTransferError *frmTransferError = nullptr;
TfrmBackup *frmBackup = nullptr; // it creates the backup-name and restore-selection forms

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    TLanguageTransformManager::CreateManager(args.value(0));
    TLanguageTransformManager::TransformManager().SetLibraryPrefix(QStringLiteral("mi"));

    // a second start ends at once, without a window and without a message
    const std::shared_ptr<ISingleInstance> mutex = Platform().makeMutex(QStringLiteral("RodEzazezozu"));
    if (!mutex->acquire())
        return 0;

    int result = 0;
    try {
        auto splash = std::make_unique<TfrmAbout>();
        splash->SetSplashMode(true);
        splash->show();
        app.setApplicationName(QStringLiteral("RDQ-71 Desktop"));
        splash->repaint();
        QCoreApplication::processEvents();

        // the user's files go to the user's own folder, never beside the program; what an
        // earlier version kept beside it or below the current folder comes along once
        const QString programFolder = QCoreApplication::applicationDirPath() + QLatin1Char('/');
        const QString userFolder = StandardUserFolder();
        PrepareUserFolder(programFolder, QDir::currentPath(), userFolder);
        // the splash goes once the main window exists, also when creating it raised
        std::unique_ptr<TfrmMapDownloader> mainWindow;
        try {
            mainWindow = std::make_unique<TfrmMapDownloader>(TStartup{args, programFolder, userFolder});
        } catch (...) {
            splash.reset();
            throw;
        }
        splash.reset();

        // the other forms in their fixed order
        new TfrmFindCity(mainWindow.get(), HostPath(userFolder + QStringLiteral("Presenters.ini")));
        frmCustomDialog = new TfrmCustomDialog(mainWindow.get());
        frmAbout = new TfrmAbout(mainWindow.get());
        frmTransferError = new TfrmTransferError(mainWindow.get());
        frmSoftwareUpdateSuccess = new TfrmSoftwareUpdateSuccess(mainWindow.get());
        frmSoftwareUpdateFail = new TfrmSoftwareUpdateFail(mainWindow.get());
        frmBackup = new TfrmBackup(mainWindow.get());

        // ending the session closes the window the ordinary way, so its settings are kept
        InstallSessionEndHandler(mainWindow.get(), [](QObject *window) { static_cast<QWidget *>(window)->close(); });
        mainWindow->show();
        result = app.exec();
    } catch (const std::exception &e) {
        // nothing of the program caught it: the framework's plain error box
        QMessageBox::critical(nullptr, app.applicationName(), QString::fromLocal8Bit(e.what()));
        result = 1;
    }
    TNavRAPIManager::FreeInstance();
    TLanguageTransformManager::FreeManager();
    return result;
}
