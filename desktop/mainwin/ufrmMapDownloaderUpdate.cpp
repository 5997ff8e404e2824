// The update question, the software update per product type, and the sibling programs,
// manuals and web pages the window starts.
#include "ufrmMapDownloader.h"
#include "uFormat.h"

#include "Commons.h"
#include "platform.h"
#include "uCardUpgrade.h"
#include "uDeviceComm.h"
#include "uDeviceSettings.h"
#include "uIniFile.h"
#include "uNavRAPIImpl.h"
#include "uMapDownload.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>
#include <QToolButton>
#include <QTimer>
#include <QUrl>

namespace {

// Asks whether the connected unit needs newer software, runs the installers that renew it, and
// starts the window's other programs, manuals and web pages. IsUpdateRequired fills the flags and
// versions that UpdateQuestionText puts into words, and UAYesClick and UANoClick take the answer.
// A typical update disconnects the session, starts a child program, waits for it in
// WaitStartStopApp, then connects again and repeats the check. The timer timConnected is stopped
// around much of this work, so code that stops it must also see that it starts again. ChildHooks
// can replace the clock, the sleep and the opening of documents.
TNavRAPIImpl &sessionOrManager(TNavRAPIImpl *session) { return session ? *session : *TNavRAPIManager::GetInstance(); }

// A document or web page through the desktop's handler, in the shell's terms: above 32 opened.
int shellOpen(const QString &target)
{
    // Only a target containing "://" is taken as a web address; anything else is treated as a file
    // path.
    const QUrl url = target.contains(QStringLiteral("://")) ? QUrl(target) : QUrl::fromLocalFile(HostPath(target));
    // A missing file is answered here with a value below the limit of 32, without asking the
    // desktop at all.
    if (url.isLocalFile() && !QFileInfo::exists(url.toLocalFile())) return 2;
    return QDesktopServices::openUrl(url) ? 42 : 31;
}

} // namespace

// Connects the window's labels, menu items and buttons to their handlers. The widgets must exist
// by then, and running it twice would connect each handler twice, so that one click would run it
// two times.
void TfrmMapDownloader::buildUpdateCommands()
{
    const std::pair<const char *, void (TfrmMapDownloader::*)()> clicks[] = {
        {"UAYes", &TfrmMapDownloader::UAYesClick},
        {"UANo", &TfrmMapDownloader::UANoClick},
        {"lblTRPNIYes", &TfrmMapDownloader::lblTRPNIYesClick},
        {"lblPPCNDNext", &TfrmMapDownloader::lblPPCNDNextClick},
        {"lblNoConnNext", &TfrmMapDownloader::lblPPCNDNextClick},
        {"lblTRPRunsNext", &TfrmMapDownloader::lblPPCNDNextClick},
    };
    // handler = handler: clang 14 (the fuzz build) cannot capture a structured binding itself.
    for (const auto &[name, handler] : clicks) {
        // The label is found by its object name, so renaming it in the form without changing the
        // table above breaks the connection.
        auto *label = findChild<TClickLabel *>(QLatin1String(name));
        connect(label, &TClickLabel::Click, this,
                [this, handler = handler] { recovering([this, handler] { (this->*handler)(); }); });
    }
    const std::pair<QAction *, void (TfrmMapDownloader::*)()> items[] = {
        {mEditPOIs, &TfrmMapDownloader::mEditPOIsClick},
        {mBaseMaps, &TfrmMapDownloader::mBaseMapsClick},
        {pBaseMaps, &TfrmMapDownloader::mBaseMapsClick},
        {mToolTests, &TfrmMapDownloader::mToolTestsClick},
        {mInstallAcrobat, &TfrmMapDownloader::InstallAdobe},
        {mCheckForUpdatesOnTheWeb, &TfrmMapDownloader::mCheckForUpdatesOnTheWebClick},
        {mOnlineSupport, &TfrmMapDownloader::mOnlineSupportClick},
        {mVoiceEditor, &TfrmMapDownloader::mVoiceEditorClick},
        {mRecoverLostMemory, &TfrmMapDownloader::mRecoverLostMemoryClick},
        {mLogNAVRAPI, &TfrmMapDownloader::mLogNAVRAPIClick},
    };
    // Menu items in this table may be null and are then skipped. The manual items and the button
    // below are connected without that test.
    for (const auto &[item, handler] : items)
        if (item)
            connect(item, &QAction::triggered, this,
                    [this, handler = handler] { recovering([this, handler] { (this->*handler)(); }); });
    connect(mReadUserManual, &QAction::triggered, this, [this] { launchAcrobat(QStringLiteral("UserManual")); });
    connect(mReadQuickStartGuide, &QAction::triggered, this, [this] { launchAcrobat(QStringLiteral("QuickStartGuide")); });
    connect(iNetButton, &QToolButton::clicked, this, [this] { recovering([this] { iNetButtonClick(); }); });
    useWebClient(MakeHostWebClient());
    // tInstallingAcrobatTimer works out the elapsed time from this interval, so a change here
    // alters the number of tries but hardly the total wait.
    tInstallingAcrobat->setInterval(5000);
    connect(tInstallingAcrobat, &QTimer::timeout, this, [this] { tInstallingAcrobatTimer(); });
}

// Only differences between two results mean anything: the built-in clock starts at zero on its
// first call. QElapsedTimer is used rather than the time of day, so setting the PC's clock does
// not upset a wait.
qint64 TfrmMapDownloader::childNow() const
{
    if (ChildHooks.NowMs) return ChildHooks.NowMs();
    static QElapsedTimer clock;
    if (!clock.isValid()) clock.start();
    return clock.elapsed();
}

// Without a hook this blocks the calling thread, which is why WaitStartStopApp handles pending
// events before each sleep. A hook that returns at once should come with a matching NowMs, or the
// wait for a program's start becomes a busy loop.
void TfrmMapDownloader::childSleep(int ms)
{
    if (ChildHooks.Sleep)
        ChildHooks.Sleep(ms);
    else
        QThread::msleep(ulong(ms));
}

// Hands one check per component to RunUpgradeChecks together with the product type. Each check
// also stores its result in a member, because UpdateQuestionText later needs to know which part is
// out of date.
bool TfrmMapDownloader::IsUpdateRequired()
{
    const uint8_t type = GetProductType();
    const TVersionSources s{type, QDir::cleanPath(ProgramFolder), DeviceModel, LanguageCode, ProgramFolder, VersionFilePath};
    TNavRAPIImpl &session = sessionOrManager(NavRAPIImpl);
    // The checks hold references to the local variables s and session, so they must not be kept
    // beyond this call.
    TUpgradeChecks checks;
    checks.Firmware = [&] {
        TTraceScope trace(QStringLiteral("TfrmMapDownloader.IsFirmwareUpgradeRequired"));
        // Cleared before the unit is asked: if the query throws, the flag does not keep the answer
        // from an earlier check. The GPS check does the same.
        FirmwareUpgradeNeeded = false;
        FirmwareUpgradeNeeded = IsGreaterVersion(SplitVersion(GetRequiredFirmwareVersion(s)),
                                                 SplitVersion(SecBLVersionText(session.GetDeviceInformation())), 0);
        return FirmwareUpgradeNeeded;
    };
    checks.GPSFirmware = [&] {
        TTraceScope trace(QStringLiteral("TfrmMapDownloader.IsGPSFirmwareUpgradeRequired"));
        GPSFirmwareUpgradeNeeded = false;
        TOstrabelGpsVersion gps{};
        session.GetGpsDeviceVersion(gps);
        GPSFirmwareUpgradeNeeded = IsGreaterVersion(GetRequiredGPSVersion(s), {gps.major, gps.minor, gps.build}, 0);
        return GPSFirmwareUpgradeNeeded;
    };
    checks.Application = [&] {
        // Also fills the installed and required versions that UpdateQuestionText quotes. The
        // callback lets the check fetch the unit's version file when it wants it.
        AppUpgradeNeeded = ApplicationUpgradeRequired(s, 0, [this] { ReadVersionFileFromDevice(); },
                                                      &InstalledAppVersion, &RequiredAppVersion);
        return AppUpgradeNeeded;
    };
    const TUpgradeFlags flags = RunUpgradeChecks(type, checks);
    // A refusal silences only the overall answer; the separate flags still show what the checks
    // found.
    UpdateRequired = flags.Any() && !UpdateDeclined;
    return UpdateRequired;
}

// Builds the question from the flags and versions left by IsUpdateRequired, so that has to run
// first. The closing sentence is added in every case, even when no flag is set.
QString TfrmMapDownloader::UpdateQuestionText() const
{
    QStringList parts;
    if (AppUpgradeNeeded) {
        // A required version of 0.0 means there is nothing to compare with. With 3.9 installed and
        // 4.2 required, the text names 3.9 as %1.%2 and 4.2 as %3.%4; a translation must keep that
        // numbering.
        if (RequiredAppVersion.Major || RequiredAppVersion.Minor)
            parts << MessageText(
                         QStringLiteral("UpdateOlderSoftware"),
                         QStringLiteral("The unit's software (version %1.%2) is older than the software of this "
                                        "program (version %3.%4)."))
                         .arg(InstalledAppVersion.Major)
                         .arg(InstalledAppVersion.Minor)
                         .arg(RequiredAppVersion.Major)
                         .arg(RequiredAppVersion.Minor);
        else
            parts << MessageText(QStringLiteral("UpdateUnknownSoftware"),
                                 QStringLiteral("The unit's software could not be identified."));
    }
    if (FirmwareUpgradeNeeded)
        parts << MessageText(QStringLiteral("UpdateBootLoader"),
                             QStringLiteral("The unit's boot loader needs renewing."));
    if (GPSFirmwareUpgradeNeeded)
        parts << MessageText(QStringLiteral("UpdateReceiver"),
                             QStringLiteral("The firmware of the unit's GPS receiver needs renewing."));
    parts << MessageText(
        QStringLiteral("UpdateKeepsFiles"),
        QStringLiteral("Your favourites, recent destinations and settings are kept. Update the unit now?"));
    return parts.join(QLatin1Char(' '));
}

// Fetches the unit's version file to VersionFilePath, from a folder and under a name that depend
// on the product type. A failed connection is not reported here, since the read below then
// decides. For an unknown type the method returns and leaves the local file as it was.
void TfrmMapDownloader::ReadVersionFileFromDevice()
{
    TTraceScope trace(QStringLiteral("TfrmMapDownloader.ReadVersionFileFromDevice"));
    TNavRAPIImpl *session = TNavRAPIManager::GetInstance();
    try {
        session->Connect();
    } catch (const std::exception &) {
    }
    QString file = QStringLiteral("version.ini"), folder;
    switch (GetProductType()) {
    case 1:
        file = QStringLiteral("config.ini");
        folder = GetPathToTrailon();
        break;
    case 2: folder = QStringLiteral("PALM\\Programs\\KORVEX\\Trailon_Pro\\"); break;
    case 3: case 4: case 6: break;
    case 5: folder = GetPathToTrailon(); break;
    default: return;
    }
    // Brings the folder into the form the read uses: one leading backslash goes and a trailing one
    // is added if missing, so "\Apps" with version.ini becomes "Apps\version.ini". An empty folder
    // stays empty and the bare file name is used.
    if (folder.startsWith(QLatin1Char('\\'))) folder.remove(0, 1);
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('\\'))) folder += QLatin1Char('\\');
    // Whether the read returns false or throws, the local copy is deleted, so that a file from an
    // earlier read is not taken for this unit's version.
    try {
        // read again across a slipped cable, as the unit's lists are: no transfer error for a slip
        if (!ReadListFromMedium(session, folder + file, VersionFilePath, 0)) QFile::remove(HostPath(VersionFilePath));
    } catch (const std::exception &) {
        QFile::remove(HostPath(VersionFilePath));
    }
}

// From here on IsUpdateRequired answers false until UAYesClick clears the refusal. The time of the
// refusal is kept beside it.
void TfrmMapDownloader::UANoClick()
{
    UpdateDeclined = true;
    UpdateDeclinedAt = QTime::currentTime();
    RefreshMessageAndTimer();
}

void TfrmMapDownloader::UAYesClick()
{
    // The refusal has to be cleared before the update starts, because the update ends with another
    // IsUpdateRequired, which would otherwise answer false whatever the unit reports.
    UpdateDeclined = false;
    UpdateAccepted = true;
    HideMessageAndRefresh();
    mUpdateSoftwareonDeviceClick();
    if (GetProductType() == 1) {
        // The timer rests while the message box is open, because a modal box still lets timer
        // events through.
        timConnected->stop();
        QString text;
        GetTranslatedString(QStringLiteral("Messages"), QStringLiteral("TellUserAllMapCardsNeedUpgrade"), QString(),
                            QString(), text);
        ShowMessageBox(text, QMessageBox::Ok);
        timConnected->start();
        // Must be cleared before the call below: while UpdateAccepted is set,
        // UpgradeDeviceDirectoryStructure skips UpgradeCard and moves nothing.
        UpdateAccepted = false;
        if (!UpgradeList.empty()) UpgradeDeviceDirectoryStructure();
    }
}

// Collects the values ChildProgram needs as they are now. Code that changes one of them, such as
// DeviceModel in lblTRPNIYesClick, must do so before calling this.
TChildContext TfrmMapDownloader::childContext() const
{
    TChildContext c;
    c.ProductType = GetProductType();
    c.ProgramFolder = ProgramFolder;
    c.ProductCode = ProductCode;
    c.LanguageCode = LanguageCode;
    c.Model = DeviceModel;
    c.DisplayClass = DisplayClass;
    c.ForceBootLoader = mForceSBLupdate && mForceSBLupdate->isChecked();
    return c;
}

// Gives up this window's session before the child starts, so that the two do not hold the unit at
// once. A failed disconnect does not stop the start. Waiting for the program is left to the
// caller.
void TfrmMapDownloader::startChild(const TChildProgram &p)
{
    try {
        sessionOrManager(NavRAPIImpl).Disconnect();
    } catch (const std::exception &) {
    }
    TPatchTasks tasks;
    tasks.RunProgramInFolder(p.CommandLine, p.Folder, p.Show, false);
}

// Runs the installer for the product type, then connects again and checks whether the unit is up
// to date. If it is still behind, the question page comes back.
void TfrmMapDownloader::mUpdateSoftwareonDeviceClick()
{
    TTraceScope trace(QStringLiteral("TfrmMapDownloader.mUpdateSoftwareonDeviceClick"));
    SoftwareUpdateRunning = true;
    DisableButtons();
    // The destructor runs on every way out, exceptions included, so the buttons, the timer and the
    // running flag are restored even when an installer step throws.
    struct TEnd {
        TfrmMapDownloader &w;
        ~TEnd()
        {
            w.EnableButtons();
            w.timConnected->start();
            w.SoftwareUpdateRunning = false;
        }
    } end{*this};
    QApplication::processEvents();
    TNavRAPIImpl *session = TNavRAPIManager::GetInstance();
    // Types 1 and 5 share the handler of the lblTRPNIYes label, which tells them apart itself.
    // Types 3 and 6 are installed from within this program, and 2 and 4 through a child program.
    switch (GetProductType()) {
    case 1: case 5: lblTRPNIYesClick(); break;
    case 2: {
        const TChildProgram p = ChildProgram(TChild::PalmInstaller, childContext());
        startChild(p);
        WaitStartStopApp(p.Watch, {});
        break;
    }
    case 3: case 6: installInProcess(); break;
    case 4: {
        const TChildProgram p = ChildProgram(TChild::UnitInstaller, childContext());
        timConnected->stop();
        startChild(p);
        WaitStartStopApp(p.Watch, {});
        break;
    }
    default: break;
    }
    repaint();
    QApplication::processEvents();
    DeviceConnected = false;
    RefreshOnConnect = true;
    DetectTick = 4;
    TNavRAPIManager::ConnectWithRetry(session);
    NavRAPIImpl = session;
    RefreshAll();
    // The local version file still dates from before the installation, so it is fetched again
    // before the check that follows.
    ReadVersionFileFromDevice();
    if (IsUpdateRequired()) ShowUAPage();
}

// Class 0 is for sides of 480 or 640, class 1 for sides of 240 or 320, and class 2 for the rest. A
// 240 by 320 screen first gets 2 and is then corrected to 1; 800 by 480 stays at 2, which
// lblTRPNIYesClick reports as unsupported.
int TfrmMapDownloader::GetDisplayClass()
{
    // Set before the unit is asked, so that a query that throws leaves the class at unsupported.
    DisplayClass = 2;
    const int x = DeviceCommInstance->GetDeviceMetric(0);
    const int y = DeviceCommInstance->GetDeviceMetric(1);
    int c = ((x != 640 && x != 480) || (y != 640 && y != 480)) ? 2 : 0;
    if ((x == 320 || x == 240) && (y == 320 || y == 240)) c = 1;
    DisplayClass = c;
    return c;
}

// Updates types 1 and 5; for other types it does nothing. Type 1 runs the handheld setup, while
// type 5 renews the boot loader first and then the application, each only when its version check
// asks for it.
void TfrmMapDownloader::lblTRPNIYesClick()
{
    const uint8_t type = GetProductType();
    if (type == 1) {
        timConnected->stop();
        QApplication::setOverrideCursor(Qt::WaitCursor);
        UpgradeOldProgramFolder(0);
        QApplication::restoreOverrideCursor();
        // The display is measured while the session is still open; further down it is disconnected
        // for the setup.
        if (GetDisplayClass() == 2) {
            QString text;
            GetTranslatedString(QStringLiteral("Messages"), QStringLiteral("UnsupportedDisplay"), QString(), QString(),
                                text);
            ShowMessageBox(text, QMessageBox::Ok);
            // the handler ends without starting the setup; outside the update nothing was half done
            if (!SoftwareUpdateRunning) timConnected->start();
            return;
        }
        const TChildProgram p = ChildProgram(TChild::HandheldSetup, childContext());
        try {
            sessionOrManager(NavRAPIImpl).Disconnect();
        } catch (const std::exception &) {
        }
        // If the program file is missing nothing is started, and the wait below ends by itself
        // once its start window has passed.
        if (QFileInfo::exists(HostPath(p.Program))) TPatchTasks().RunProgramInFolder(p.CommandLine, p.Folder, p.Show, false);
        HidePageControl();
        WaitStartStopApp(p.Watch, p.SecondWatch);
        timConnected->start();
    } else if (type == 5) {
        // The model must be known before the version sources and the child context are filled,
        // since both carry it.
        DeviceModel = GetWyv2xxModel();
        timConnected->stop();
        const TVersionSources s{type, QDir::cleanPath(ProgramFolder), DeviceModel, LanguageCode, ProgramFolder, VersionFilePath};
        // Stays false when the unit cannot be asked, so a failed query skips the boot loader and
        // goes on to the application.
        bool bootLoader = false;
        try {
            bootLoader = IsGreaterVersion(SplitVersion(GetRequiredFirmwareVersion(s)),
                                          SplitVersion(SecBLVersionText(sessionOrManager(NavRAPIImpl).GetDeviceInformation())), 0);
        } catch (const std::exception &) {
        }
        FirmwareUpgradeNeeded = bootLoader;
        if (bootLoader) {
            const TChildProgram p = ChildProgram(TChild::BootLoaderTool, childContext());
            startChild(p);
            WaitStartStopApp(p.Watch, {});
        }
        if (ApplicationUpgradeRequired(s, 1, [this] { ReadVersionFileFromDevice(); })) {
            const TChildProgram p = ChildProgram(TChild::ModelSetup, childContext());
            try {
                sessionOrManager(NavRAPIImpl).Disconnect();
            } catch (const std::exception &) {
            }
            if (QFileInfo::exists(HostPath(p.Program)))
                TPatchTasks().RunProgramInFolder(p.CommandLine, p.Folder, p.Show, false);
            HidePageControl();
            WaitStartStopApp(p.Watch, p.SecondWatch);
            // Runs only after the wait, when the setup is no longer busy with the unit's files.
            FixDeviceConfigIni();
        }
        timConnected->start();
    }
}

// Fetches the unit's config.ini, corrects the local copy with ConfigFix and sends it back to the
// same folder. TempFolder3Path must end in a separator, because the file name is appended to it
// directly.
void TfrmMapDownloader::FixDeviceConfigIni()
{
    // the window's own folder: another program's config.ini in the shared one is never sent
    const QString temp = TempFolder3Path;
    const QString local = temp + QStringLiteral("config.ini");
    TNavRAPIImpl *session = TNavRAPIManager::GetInstance();
    // Deletes the local copy on every way out, the early return included.
    struct TEnd {
        QString file;
        ~TEnd()
        {
            QFile::remove(HostPath(file));
            QApplication::processEvents();
        }
    } end{local};
    // The full local path is passed as the file name with an empty folder, which leaves it
    // unchanged and creates no folder.
    const int got = GetFileFromDevice(session, QStringLiteral("config.ini"), QStringLiteral("My Flash Disk\\"), 0, local, {});
    if (got != 0 && got != 1) return; // nothing to fix, and nothing half-written goes back
    ConfigFix(local, settingsFile());
    SendFileToDevice(session, QStringLiteral("config.ini"), temp, QStringLiteral("config.ini"),
                     QStringLiteral("My Flash Disk\\"), 0);
}

// Waits in two stages: up to five seconds for the program to appear, then for as long as it runs.
// Events are handled meanwhile, so the window stays alive; the buttons are disabled because a
// click could otherwise start a second action in the middle of the wait.
void TfrmMapDownloader::WaitStartStopApp(const QString &name, const QString &secondName)
{
    TTraceScope trace(QStringLiteral("TfrmMapDownloader.WaitStartStopApp"));
    ChildAppRunning = true;
    DisableButtons();
    const qint64 start = childNow();
    ShowPleaseWaitPage();
    TPatchTasks tasks;
    do {
        repaint();
        QApplication::processEvents();
        childSleep(100);
    } while (!tasks.IsProcessRunning(name) && childNow() - start <= 5000);
    HidePageControl();
    DisableButtons();
    showMinimized();
    do {
        repaint();
        QApplication::processEvents();
        childSleep(1000);
    } while (tasks.IsProcessRunning(name) || (!secondName.isEmpty() && tasks.IsProcessRunning(secondName)));
    showNormal();
    EnableButtons();
    ChildAppRunning = false;
}

// Callers ask this before they stop the timer or set a flag, so after a false answer they can
// return with nothing to undo. The %s in the message becomes the bare file name, without its
// folder.
bool TfrmMapDownloader::childProgramInstalled(const TChildProgram &p, const QString &key, const QString &def)
{
    if (QFileInfo::exists(HostPath(p.Program))) return true;
    // said at once: a missing program would only flash the please-wait page
    ShowMessageBox(FormatText(MessageText(key, def), QFileInfo(HostPath(p.Program)).fileName()), QMessageBox::Ok);
    return false;
}

void TfrmMapDownloader::mEditPOIsClick()
{
    TTraceScope trace(QStringLiteral("RunSpotwright"));
    const TChildProgram p = ChildProgram(TChild::POIEditor, childContext());
    if (!childProgramInstalled(p, QStringLiteral("NoPOIEditor"),
                               QStringLiteral("The POI editor (%s) is not installed beside this program.")))
        return;
    timConnected->stop();
    try {
        startChild(p);
    } catch (const std::exception &) {
        // the wait below ends after its start window
    }
    WaitStartStopApp(p.Watch, {});
    timConnected->start();
}

void TfrmMapDownloader::mBaseMapsClick()
{
    const TChildProgram p = ChildProgram(TChild::BaseLoader, childContext());
    if (!childProgramInstalled(p, QStringLiteral("NoBaseMapLoader"),
                               QStringLiteral("The base-map loader (%s) is not installed beside this program.")))
        return;
    // Set before the start, not just by WaitStartStopApp. If the start throws, that method is
    // never reached to clear the flag, so the handler below does it and passes the exception on.
    ChildAppRunning = true;
    try {
        startChild(p);
    } catch (...) {
        ChildAppRunning = false;
        throw;
    }
    WaitStartStopApp(p.Watch, {});
    RefreshAll();
    UpdateMapPresenters(DCALayerIndex);
}

// Releases the session first so that the cleaner can reach the unit, and refreshes the window once
// the cleaner has ended.
void TfrmMapDownloader::mRecoverLostMemoryClick()
{
    const TChildProgram p = ChildProgram(TChild::Cleaner, childContext());
    try {
        sessionOrManager(NavRAPIImpl).Disconnect();
    } catch (const std::exception &) {
    }
    TPatchTasks().RunProgramInFolder(p.CommandLine, p.Folder, p.Show, true);
    WaitStartStopApp(p.Watch, {});
    RefreshAll();
}

void TfrmMapDownloader::mToolTestsClick()
{
    const int result = ChildHooks.ShellOpen ? ChildHooks.ShellOpen(ProgramFolder + QStringLiteral("tests.exe"))
                                            : shellOpen(ProgramFolder + QStringLiteral("tests.exe"));
    if (result <= 32)
        ShowMessageBox(
            MessageText(QStringLiteral("NoTestProgram"), QStringLiteral("The test program could not be opened.")),
            QMessageBox::Ok);
}

// Opens a manual. If that fails, it starts the reader's installer and lets a timer try again, the
// first time at once. PendingDocument carries the path to those later tries, and a new request
// replaces it.
void TfrmMapDownloader::launchAcrobat(const QString &name)
{
    timConnected->stop();
    OutputDebugString(QStringLiteral("*** FUNCTION ***** launch Adobe"));
    PendingDocument = ManualPath(ProgramFolder, name, ManualLanguage);
    const int result = ChildHooks.ShellOpen ? ChildHooks.ShellOpen(PendingDocument) : shellOpen(PendingDocument);
    if (result <= 32) {
        InstallAdobe();
        AcrobatWaitTicks = 0;
        tInstallingAcrobat->start();
        tInstallingAcrobatTimer();
    }
    timConnected->start();
}

void TfrmMapDownloader::InstallAdobe()
{
    OutputDebugString(QStringLiteral("*** FUNCTION ***** install Adobe"));
    const TChildProgram p = ChildProgram(TChild::PDFReaderInstaller, childContext());
    if (!QFileInfo::exists(HostPath(p.Program))) {
        QString text;
        GetTranslatedString(
            QStringLiteral("Messages"), QStringLiteral("NoPDFReader"), QStringLiteral("Caption"),
            QStringLiteral("No program on this PC opens the manuals, and the PDF reader's installer is missing."),
            text);
        ShowMessageBox(text, QMessageBox::Ok);
        return;
    }
    TPatchTasks().RunProgramInFolder(p.CommandLine, p.Folder, p.Show, false);
    // Set once the installer has been launched, without looking at its outcome.
    SetAdobeInstalled();
}

void TfrmMapDownloader::SetAdobeInstalled()
{
    TIniFile settings(settingsFile());
    settings.WriteBool(QStringLiteral("Acrobat"), QStringLiteral("Installed"), true);
    settings.UpdateFile();
}

// Reports what SetAdobeInstalled wrote and does not look for a reader on the PC. A missing entry
// counts as false.
bool TfrmMapDownloader::IsAdobeInstalled()
{
    return TIniFile(settingsFile())
        .ReadBool(QStringLiteral("Acrobat"), QStringLiteral("Installed"), false);
}

void TfrmMapDownloader::tInstallingAcrobatTimer()
{
    ++AcrobatWaitTicks;
    // With the interval of 5000 ms the ninth tick gives 45, which is above 40, and ends the tries.
    // The first tick is called directly by launchAcrobat, so eight tries spread over about 35
    // seconds come before it.
    if (AcrobatWaitTicks * tInstallingAcrobat->interval() / 1000 > 40) {
        AcrobatWaitTicks = 0;
        tInstallingAcrobat->stop();
        return;
    }
    // An exception counts as a failed try: the timer keeps running and the next tick tries again.
    try {
        const int result = ChildHooks.ShellOpen ? ChildHooks.ShellOpen(PendingDocument) : shellOpen(PendingDocument);
        if (result > 32) {
            PendingDocument.clear();
            tInstallingAcrobat->stop();
        }
    } catch (...) {
    }
}

// The address must contain "://", or shellOpen takes it for a local file and reports a failure.
void TfrmMapDownloader::openWebPage(const QString &url)
{
    const int result = ChildHooks.ShellOpen ? ChildHooks.ShellOpen(url) : shellOpen(url);
    if (result <= 32)
        ShowMessageBox(FormatText(MessageText(QStringLiteral("WebPageNotOpened"),
                                              QStringLiteral("The page %s could not be opened: no web browser on this "
                                                             "PC took it.")),
                                  url),
                       QMessageBox::Ok);
}

void TfrmMapDownloader::mCheckForUpdatesOnTheWebClick() { openWebPage(UpdatesURL); }

void TfrmMapDownloader::mOnlineSupportClick() { openWebPage(SupportURL); }

void TfrmMapDownloader::mVoiceEditorClick()
{
    ShowMessageBox(MessageText(QStringLiteral("NoVoiceEditor"),
                               QStringLiteral("The voice editor is a program of its own, and it is not installed "
                                              "with this one.")),
                   QMessageBox::Ok);
}

// Takes ownership of the client and drops the one before it. The client must not be null, as its
// callback is set at once, and that callback holds this window, so it must not fire after the
// window is gone.
void TfrmMapDownloader::useWebClient(std::unique_ptr<IWebClient> client)
{
    WebClient = std::move(client);
    WebClient->OnConnected = [this] { WebClientConnected(); };
}

// One button serves both ways: the client's present state decides whether a click connects or
// disconnects.
void TfrmMapDownloader::iNetButtonClick()
{
    if (WebClient->Connected())
        WebClient->Disconnect();
    else
        WebClient->Connect();
}

void TfrmMapDownloader::WebClientConnected() { iNetButton->setEnabled(true); }

// Ends the old session, sets the new parameters and only then fetches the instance, in that order,
// so that the refreshed window works with the changed logging.
void TfrmMapDownloader::mLogNAVRAPIClick()
{
    const uint8_t kind = mLogNAVRAPI->isChecked() ? 1 : 0; // the item toggles itself
    try {
        sessionOrManager(NavRAPIImpl).Disconnect();
    } catch (const std::exception &) {
    }
    TNavRAPIManager::SetSessionParameters(QStringLiteral("Trailon Desktop"), QStringLiteral("ostrabel.dll"), 2000, 0,
                                          kind, QStringLiteral("c:\\debugTRD.txt"), false);
    NavRAPIImpl = TNavRAPIManager::GetInstance();
    RefreshAll();
    UpdateMapPresenters(DCALayerIndex);
}

// Runs the separate file installer if it is present, acts on the result it leaves, and connects
// again. The reconnection also takes place when the installer is missing, since the connected flag
// was already cleared above.
void TfrmMapDownloader::RunParcelbay()
{
    TNavRAPIImpl *session = TNavRAPIManager::GetInstance();
    ChildAppRunning = true;
    timConnected->stop();
    DeviceConnected = false;
    const QString lang = Convert_ParamStr1(13);
    if (QFileInfo::exists(fileInstaller())) {
        try {
            session->Disconnect();
        } catch (const std::exception &) {
        }
        startFileInstaller(false);
        WaitStartStopApp(QStringLiteral("Parcelbay"), {});
        const QString result = ProgramFolder + QStringLiteral("Parcelbay_") + lang + QStringLiteral(".ini");
        if (QFileInfo::exists(result)) {
            // A missing entry reads as 0, which like other codes not named below starts nothing.
            // Codes 1 and 4 lead to the software update, 3 to the updates page.
            const int code = TIniFile(result).ReadInteger(QStringLiteral("ErrorMessage"), QStringLiteral("ReturnCode"), 0);
            if (code == 1 || code == 4)
                mUpdateSoftwareonDeviceClick();
            else if (code == 3)
                mCheckForUpdatesOnTheWebClick();
        }
    }
    // A failed reconnection is swallowed, so the flag below is still cleared and the timer still
    // started.
    try {
        session = TNavRAPIManager::GetInstance();
        session->Connect();
        DeviceConnected = session->IsConnected();
        RefreshAll();
        UpdateMapPresenters(DCALayerIndex);
    } catch (...) {
    }
    ChildAppRunning = false;
    DetectTick = 4;
    timConnected->start();
}

// The leading :: selects the global function; without it the name would refer to this member. The
// session member is set first because that function takes a reference to it.
void TfrmMapDownloader::UpgradeOldProgramFolder(uint8_t area)
{
    NavRAPIImpl = TNavRAPIManager::GetInstance();
    ::UpgradeOldProgramFolder(*NavRAPIImpl, area);
}

void TfrmMapDownloader::ShowCardUpgradeFailed()
{
    QString text;
    GetTranslatedString(
        QStringLiteral("Messages"), QStringLiteral("CardUpgradeFailed"), QStringLiteral("Caption"),
        QStringLiteral("The card could not be moved to the new folder layout completely; what could not be "
                       "moved is still in its old place."),
        text);
    ShowMessageBox(text, QMessageBox::Ok);
}

// Goes through UpgradeList card by card and moves the maps to the current folders. It stops at the
// first card that fails, so cards after that one are not touched.
void TfrmMapDownloader::UpgradeDeviceDirectoryStructure()
{
    TTraceScope trace(QStringLiteral("TfrmMapDownloader.UpgradeDeviceDirectoryStructure"));
    try {
        QString text;
        GetTranslatedString(
            QStringLiteral("Messages"), QStringLiteral("DoYouWishToUpgradeThisCard"), QStringLiteral("Caption"),
            QStringLiteral("This card holds maps in the folders of an earlier version. Move them to the "
                           "current folders now?"),
            text);
        if (ShowMessageBox(text, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel)) {
            TNavRAPIImpl &session = sessionOrManager(NavRAPIImpl);
            const QString temp = TempFolder3Path; // the window's own: two programs never merge each other's lists
            bool ok = true;
            for (const TUpgradeDeviceDirectoryRecord &r : UpgradeList) {
                // The session must be pointed at the right medium before UpgradeCard works through
                // it: a card in the unit is chosen by its index, a card in a PC drive by its root
                // path.
                if (r.StorageArea == 1)
                    session.SelectStorageCard(r.CardIndex);
                else
                    session.SetPCCardDrive(r.RootPath);
                ok = UpdateAccepted || UpgradeCard(session, r.StorageArea == 1 ? 1 : 2, temp + QStringLiteral("CardUpgrade"));
                if (!ok) {
                    ShowCardUpgradeFailed();
                    break;
                }
            }
            // An empty list would also get here with ok still true and report success; UAYesClick
            // calls this only with a filled list.
            if (ok) {
                GetTranslatedString(QStringLiteral("Messages"), QStringLiteral("CardUpgradeSuccessful"),
                                    QStringLiteral("Caption"), QStringLiteral("The card now has the current folders."),
                                    text);
                ShowMessageBox(text, QMessageBox::Ok);
            }
            // The list is cleared after a failure too, so the same entries are not worked through
            // again on a later call.
            UpgradeList.clear();
            CardNeedsUpgrade = PCCardNeedsUpgrade = false;
        }
    } catch (const std::exception &) {
        ShowCardUpgradeFailed();
        UpgradeList.clear();
    }
    RefreshMem();
}
