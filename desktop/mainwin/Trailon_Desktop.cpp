// The program entry: one instance per machine, the language library of the first
// argument, the main window for the product of the second.
#include "platform.h"
#include "uExceptions.h"
#include "uLanguageTransform.h"
#include "uNavRAPIImpl.h"
#include "ufrmCustomDialog.h"
#include "ufrmMapDownloader.h"

#include <QApplication>
#include <QMessageBox>

TfrmCustomDialog *frmCustomDialog = nullptr;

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
    app.setApplicationName(QStringLiteral("RDQ-71 Desktop"));

    int result = 0;
    try {
        TfrmMapDownloader mainWindow(TStartup{args, QCoreApplication::applicationDirPath() + QLatin1Char('/')});
        frmCustomDialog = new TfrmCustomDialog(&mainWindow);
        // ending the session closes the window the ordinary way, so its settings are kept
        InstallSessionEndHandler(&mainWindow, [](QObject *window) { static_cast<QWidget *>(window)->close(); });
        mainWindow.show();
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
