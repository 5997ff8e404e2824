// The software installation on a simulated unit: images loaded when needed, the unit back
// after its reset or never, the format when due, the user's files back byte for byte, the
// application files identical to their sources, and failures that keep what the unit had.
#include "unit_fixture.h"

#include "uInstallProgressAction.h"

#include <QDirIterator>
#include <QRegularExpression>
#include <stdexcept>

namespace {

class Install : public SimulatedUnit {
  protected:
    void SetUp() override
    {
        SimulatedUnit::SetUp();
        cd = dir.filePath("cd");
        context.ProductCode = "RDQ";
        context.LanguageCode = "UK";
        context.DeviceModel = "RDQ-71";
        context.CurrentFolder = cd;
        context.SettingsIni = cd + "/Settings.ini";
        context.BackupFolder = dir.filePath("temp/Installation");
        context.PollMs = 0;
        context.ResetWaitMs = 0;
        context.ResetTries = 5;
        context.FirmwareUpgradeNeeded = context.GPSFirmwareUpgradeNeeded = true;
        EXPECT_TRUE(unitSetValue(root(), 0, "Reset", "AwayPolls", "3")); // back after three attempts
        context.ConfirmFormat = [this] {
            formatQuestions++;
            return true;
        };
        putFile(cd + "/firmwareRDQ-71/firmware.ini",
                "[Firmware]\r\nImageFile=boot.img\r\nDescription=Boot loader 3.61\r\n"
                "[firmware]\r\nMajorVersion=3\r\nMinorVersion=61\r\nRevision=0\r\n"
                "[Format_REQUIRED]\r\nMajorVersion=3\r\nMinorVersion=61\r\n");
        putFile(cd + "/firmwareRDQ-71/boot.img", "VERSION 3.61.0\n" + QByteArray(300000, 'b'));
        putFile(cd + "/RCV1500Firmware/gpsfirmware.ini",
                "[Firmware]\r\nImageFile=rcv.bin\r\nDescription=Receiver 2.4\r\n");
        putFile(cd + "/RCV1500Firmware/rcv.bin", "VERSION 2.4.0\n" + QByteArray(50000, 'g'));
        appIni("[default]\r\nInstallTo=korvex\\\r\nDescription=Korvex\r\nAppVersion=3.61.0\r\nMinBootVersion=3.61.0\r\n"
               "[files]\r\nCount=2\r\nFile1=app.bin\r\nFile2=res\\engUK.res\r\nFile2_InstallTo=korvex\\strings\\\r\n"
               "File2_InstallName=engUK.res\r\n");
        putFile(cd + "/RDQ-71Bin/app.bin", QByteArray(2500000, 'a'));
        putFile(cd + "/RDQ-71Bin/res/engUK.res", "LANGUAGE_CODE:1\r\n");
        // the user's files, and a map that a format would erase
        user = {{"FavVer4.dat", QByteArray("\x04\x00\xff\x01 home", 10)},
                {"Recent.dat", "recent destinations"},
                {"config.ini", "[Guide]\r\nUnits=1\r\n[User]\r\nLastCountry=BELGIUM\r\n"}};
        for (auto it = user.begin(); it != user.end(); ++it) putFile(memory + "/" + it.key(), it.value());
        putFile(memory + "/korvex/maps/ABCDR01P.MAP", "map");
    }
    void appIni(const QByteArray &text) { putFile(cd + "/RDQ-71Bin/RDQApp_UK.ini", text); }
    // The copies a run keeps of this unit's files (the fixture's unit has the id 1).
    QString copies() const { return context.BackupFolder + "/Unit1"; }
    std::unique_ptr<TInstallProgressAction> action()
    {
        const TInstallFiles f = VerifyInstallDir(context, 6, cd);
        auto a = std::make_unique<TInstallProgressAction>(session, context);
        a->FirmwareImage = f.FirmwareImage;
        a->FirmwareIniFile = f.FirmwareIniFile;
        a->AppIniFile = f.AppIniFile;
        a->GPSFirmwareImage = f.GPSFirmwareImage;
        a->FirmwareDescription = f.FirmwareDescription;
        a->GPSFirmwareDescription = f.GPSFirmwareDescription;
        return a;
    }
    TDeviceInformation unitInfo()
    {
        TNavRAPIManager::ConnectWithRetry(session);
        return session->GetDeviceInformation();
    }
    QString cd;
    TInstallContext context;
    QMap<QString, QByteArray> user;
    int formatQuestions = 0;
};

TEST_F(Install, OneRunKeepsTheUsersFiles)
{
    auto a = action();
    EXPECT_TRUE(a->AppIniFile.endsWith("RDQ-71Bin/RDQApp_UK.ini")) << a->AppIniFile.toStdString();
    a->Execute();
    ASSERT_FALSE(a->Failed) << a->Failure.toStdString();
    EXPECT_FALSE(context.UpdateRequired);
    EXPECT_EQ(formatQuestions, 1) << "asked before the format";
    EXPECT_EQ(getFile(memory + "/korvex/maps/ABCDR01P.MAP"), "map") << "kept through the format";
    for (auto it = user.begin(); it != user.end(); ++it)
        EXPECT_EQ(getFile(memory + "/" + it.key()), it.value()) << it.key().toStdString();
    EXPECT_EQ(getFile(memory + "/korvex/app.bin"), getFile(cd + "/RDQ-71Bin/app.bin"));
    EXPECT_EQ(getFile(memory + "/korvex/strings/engUK.res"), getFile(cd + "/RDQ-71Bin/res/engUK.res"));
    EXPECT_TRUE(QDir(context.BackupFolder).entryList(QDir::Files).isEmpty()) << "the copies go once they are back";
    const TDeviceInformation info = unitInfo();
    EXPECT_EQ(SecBLVersionText(info), "03.61.0000");
    TOstrabelGpsVersion gps{};
    session->GetGpsDeviceVersion(gps);
    EXPECT_TRUE(gps.major == 2 && gps.minor == 4 && gps.build == 0);
    QStringList names;
    for (const TInstallPhase &p : a->Phases) names << p.Name;
    EXPECT_EQ(names.join(','), "backup,boot loader,receiver,reset,format,restore,applications");
    // every call of the run on the unit went within the device lock
    QStringList journal;
    for (QDirIterator it(dir.filePath("c"), {"*.log"}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        QFile f(it.next());
        if (f.open(QIODevice::ReadOnly)) journal += QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    }
    const QStringList calls = journal.filter(QRegularExpression("^Pellador(?!Disconnect|Reg|GetSystemMetrics)\\w+\\("));
    EXPECT_GT(calls.size(), 50);
    for (const QString &line : calls) EXPECT_TRUE(line.endsWith("[lock 1]")) << line.toStdString();
    EXPECT_EQ(journal.filter("PelladorGenericCommand(").size(), 1) << "one reset";
    EXPECT_EQ(journal.filter("PelladorFormatMedia(").size(), 1) << "one format";
    // the firmware reads the restored settings
    EXPECT_TRUE(firmwareReads("prefs").contains("81 0 BELGIUM"));
    EXPECT_TRUE(firmwareReads("prefs").contains("28 1 "));

    // a second run finds the boot loader current: no backup, reset or format, the files again
    context.FirmwareUpgradeNeeded = context.GPSFirmwareUpgradeNeeded = false;
    putFile(memory + "/korvex/app.bin", "old");
    auto again = action();
    again->Execute();
    EXPECT_FALSE(again->Failed);
    EXPECT_EQ(again->Phases.size(), 1);
    EXPECT_EQ(getFile(memory + "/korvex/app.bin"), getFile(cd + "/RDQ-71Bin/app.bin"));
}

TEST_F(Install, AUnitThatNeverComesBackFailsTheRun)
{
    ASSERT_TRUE(unitSetValue(root(), 0, "Reset", "AwayPolls", "-1"));
    auto a = action();
    a->Execute();
    EXPECT_TRUE(a->Failed);
    EXPECT_TRUE(context.UpdateRequired);
    EXPECT_EQ(a->Failure, "the unit did not come back after its reset");
    // the copies stay on the PC: they were never put back
    for (auto it = user.begin(); it != user.end(); ++it)
        EXPECT_EQ(getFile(copies() + "/" + it.key()), it.value()) << it.key().toStdString();
}

TEST_F(Install, TheResetMessageCanBeCancelled)
{
    context.DeviceModel = "Wyv210";
    putFile(cd + "/firmwareWyv210/firmware.ini", getFile(cd + "/firmwareRDQ-71/firmware.ini"));
    putFile(cd + "/firmwareWyv210/boot.img", getFile(cd + "/firmwareRDQ-71/boot.img"));
    putFile(cd + "/Wyv210Bin/RDQApp_UK.ini", getFile(cd + "/RDQ-71Bin/RDQApp_UK.ini"));
    // the files it names there too: a missing one stops the run before anything changes
    putFile(cd + "/Wyv210Bin/app.bin", getFile(cd + "/RDQ-71Bin/app.bin"));
    putFile(cd + "/Wyv210Bin/res/engUK.res", getFile(cd + "/RDQ-71Bin/res/engUK.res"));
    ASSERT_TRUE(unitSetValue(root(), 0, "Reset", "AwayPolls", "-1"));
    int asked = 0;
    context.ShowResetUnitMessage = [&] { return ++asked < 3; };
    auto a = action();
    a->Execute();
    EXPECT_EQ(asked, 3);
    EXPECT_TRUE(a->Failed);
    EXPECT_TRUE(context.UpdateRequired);
    EXPECT_EQ(a->Failure, "the update was cancelled while the unit was to be reset") << "the user's answer, not the unit's";
}

// A unit that has its files back from the first restore can still lose them to the reset
// or the format: a run that fails there keeps the copies on the PC.
TEST_F(Install, CopiesStayUntilTheLastRestoreHasPutThemBack)
{
    context.DeviceModel = "Wyv210"; // a model that restores before its reset too
    putFile(cd + "/firmwareWyv210/firmware.ini", getFile(cd + "/firmwareRDQ-71/firmware.ini"));
    putFile(cd + "/firmwareWyv210/boot.img", getFile(cd + "/firmwareRDQ-71/boot.img"));
    putFile(cd + "/Wyv210Bin/RDQApp_UK.ini", getFile(cd + "/RDQ-71Bin/RDQApp_UK.ini"));
    // the files it names there too: a missing one stops the run before anything changes
    putFile(cd + "/Wyv210Bin/app.bin", getFile(cd + "/RDQ-71Bin/app.bin"));
    putFile(cd + "/Wyv210Bin/res/engUK.res", getFile(cd + "/RDQ-71Bin/res/engUK.res"));
    struct {
        const char *name;
        int awayPolls;
        bool formatThrows;
        const char *failure;
    } const cases[] = {
        // in this order: a unit that never comes back stays away
        {"the format throws", 3, true, "the unit stopped answering"},
        {"the unit never comes back, the user gives up", -1, false,
         "the update was cancelled while the unit was to be reset"},
    };
    for (const auto &c : cases) {
        QDir(context.BackupFolder).removeRecursively();
        ASSERT_TRUE(unitSetValue(root(), 0, "Reset", "AwayPolls", std::to_string(c.awayPolls)));
        int asked = 0;
        context.ShowResetUnitMessage = [&] { return ++asked < 10; };
        const bool throws = c.formatThrows;
        context.ConfirmFormat = [throws] {
            if (throws) throw std::runtime_error("the unit stopped answering");
            return true;
        };
        putFile(memory + "/korvex/maps/ABCDR01P.MAP", "map");
        auto a = action();
        a->Execute();
        QStringList phases;
        for (const TInstallPhase &p : a->Phases) phases << p.Name;
        EXPECT_TRUE(a->Failed) << c.name << ": " << phases.join(',').toStdString();
        EXPECT_EQ(a->Failure, c.failure);
        for (auto it = user.begin(); it != user.end(); ++it)
            EXPECT_EQ(getFile(copies() + "/" + it.key()), it.value())
                << c.name << ": " << it.key().toStdString();
    }
}

// The user's files come back from a previous run's copies when the unit lacks them: the unit's
// own copies, and those an earlier version kept loose in the folder; another unit's stay its own.
TEST_F(Install, CopiesTheUnitLacksAreKeptAndRestored)
{
    struct {
        const char *name;
        const char *keptIn;  // below the backup folder
        const char *deviceId; // of the unit updated
        bool restored;
    } const cases[] = {
        {"this unit's copy", "/Unit1", "1", true},
        {"an earlier version's loose copy", "", "1", true},
        {"another unit's copy", "/Unit7", "1", false},
        {"this unit's copy, another unit updated", "/Unit1", "8", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(context.BackupFolder).removeRecursively();
        ASSERT_TRUE(unitSetValue(root(), 0, "Unit", "DeviceId", c.deviceId));
        putFile(context.BackupFolder + c.keptIn + "/Recent.dat", "saved by the run before");
        QFile::remove(memory + "/Recent.dat");
        context.ConfirmFormat = [] { return true; };
        auto a = action();
        a->Execute();
        ASSERT_FALSE(a->Failed) << a->Failure.toStdString();
        EXPECT_EQ(getFile(memory + "/Recent.dat"), c.restored ? "saved by the run before" : "(none)");
        if (!c.restored) {
            EXPECT_EQ(getFile(context.BackupFolder + c.keptIn + "/Recent.dat"), "saved by the run before")
                << "the other unit's copy stays for it";
        }
    }
}

TEST_F(Install, AFormatOfMemoryWithMapsIsAskedFirst)
{
    context.ConfirmFormat = [] { return false; };
    auto a = action();
    a->Execute();
    EXPECT_TRUE(a->Failed);
    EXPECT_TRUE(QFile::exists(memory + "/korvex/maps/ABCDR01P.MAP"));
    for (auto it = user.begin(); it != user.end(); ++it)
        EXPECT_EQ(getFile(memory + "/" + it.key()), it.value()) << it.key().toStdString();
}

TEST_F(Install, AFailedPushKeepsTheOldFile)
{
    context.FirmwareUpgradeNeeded = context.GPSFirmwareUpgradeNeeded = false;
    putFile(cd + "/firmwareRDQ-71/firmware.ini", "[firmware]\r\nMajorVersion=3\r\nMinorVersion=0\r\nRevision=0\r\n");
    appIni("[default]\r\nInstallTo=korvex\\\r\n[files]\r\nCount=1\r\nFile1=app.bin\r\n");
    putFile(memory + "/korvex/app.bin", "the old application");
    inject("a:\\korvex\\app.tmp", 7);
    auto a = action();
    a->Execute();
    EXPECT_TRUE(a->Failed);
    EXPECT_TRUE(context.UpdateRequired);
    EXPECT_EQ(getFile(memory + "/korvex/app.bin"), "the old application");
    EXPECT_FALSE(QFile::exists(memory + "/korvex/app.tmp"));
}

TEST_F(Install, ApplicationListsThatAreRefused)
{
    context.FirmwareUpgradeNeeded = context.GPSFirmwareUpgradeNeeded = false;
    struct Case {
        const char *files;
        bool ok;
        const char *what;
    } cases[] = {
        {"Count=-3\r\nFile1=app.bin\r\n", true, "negative count: nothing"},
        {"Count=two\r\nFile1=app.bin\r\n", true, "text count: nothing"},
        {"", true, "no count"},
        {"Count=2147483647\r\nFile1=app.bin\r\n", false, "huge count: the second file is missing"},
        {"Count=1\r\nFile1=missing.bin\r\n", false, "missing file"},
        {"Count=1\r\nFile1=..\\..\\secret.bin\r\n", false, "climbing source"},
        {"Count=1\r\nFile1=app.bin\r\nFile1_InstallTo=..\\..\\\r\n", false, "climbing target"},
        {"Count=1\r\nFile1=app.bin\r\nFile1_InstallTo=c:\\windows\\\r\n", false, "a drive"},
        {"Count=1\r\nFile1=app.bin\r\nFile1_InstallName=..\\x.bin\r\n", false, "climbing name"},
        {"Count=1\r\nFile1=app.bin\r\nFile1_InstallTo=\\\\server\\share\\\r\n", false, "a network path"},
    };
    putFile(dir.filePath("secret.bin"), "secret");
    for (const Case &c : cases) {
        appIni(QByteArray("[default]\r\nInstallTo=korvex\\\r\n[files]\r\n") + c.files);
        auto a = action();
        a->GetDeviceVersion();
        EXPECT_EQ(a->InstallApplications(), c.ok) << c.what;
    }
    EXPECT_FALSE(QFile::exists(memory + "/secret.bin"));
    EXPECT_FALSE(QFile::exists(dir.filePath("units/secret.bin")));
}

// The configuration fix goes into a copy: the installation's own file stays as it came.
TEST_F(Install, ConfigFixOnACopy)
{
    context.FirmwareUpgradeNeeded = context.GPSFirmwareUpgradeNeeded = false;
    appIni("[default]\r\n[files]\r\nCount=1\r\nFile1=config.ini\r\n");
    const QByteArray source = "[Guide]\r\nUnits=0\r\n";
    putFile(cd + "/RDQ-71Bin/config.ini", source);
    auto a = action();
    a->GetDeviceVersion();
    ASSERT_TRUE(a->InstallApplications()) << a->Failure.toStdString();
    EXPECT_EQ(getFile(cd + "/RDQ-71Bin/config.ini"), source);
    EXPECT_EQ(getFile(memory + "/config.ini"),
              source + "[DestWizard]\r\nForcedStateCountries=USA,CANADA,AUSTRALIA\r\n");
}

TEST_F(Install, BootLoaderRules)
{
    struct Case {
        const char *unit, *cd, *minBoot;
        bool can;
    } cases[] = {
        {"3.60.1026", "3.61.0", "3.61.0", true},  // needed and the CD has it
        {"3.60.1026", "3.61.0", "3.62.0", false}, // the CD's image is too old for the files
        {"3.62.0", "3.61.0", "3.0.0", false},     // the unit is newer than the CD
        {"3.61.0", "3.61.0", "3.0.0", true},      // equal: the backup, reset and restore still run
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(unitSetValue(root(), 0, "Unit", "Version", c.unit));
        const QStringList cdv = QString(c.cd).split('.');
        putFile(cd + "/firmwareRDQ-71/firmware.ini",
                QString("[firmware]\r\nMajorVersion=%1\r\nMinorVersion=%2\r\nRevision=%3\r\n")
                    .arg(cdv[0], cdv[1], cdv[2])
                    .toLatin1());
        appIni(QByteArray("[default]\r\nMinBootVersion=") + c.minBoot + "\r\n[files]\r\nCount=1\r\nFile1=app.bin\r\n");
        auto a = action();
        a->GetDeviceVersion();
        EXPECT_EQ(a->CanInstallFirmware(false), c.can) << c.unit << " " << c.cd << " " << c.minBoot;
    }
    // whether a boot loader goes at all: the image that would be installed is newer
    TInstallFiles files;
    files.FirmwareIniFile = cd + "/firmwareRDQ-71/firmware.ini";
    files.FirmwareImage = cd + "/firmwareRDQ-71/boot.img";
    putFile(files.FirmwareIniFile, "[Firmware]\r\nMajorVersion=3\r\nMinorVersion=60\r\nRevision=1026\r\n");
    const struct {
        TVersion unit;
        bool needed;
    } needs[] = {{{3, 50, 1000}, true}, {{3, 60, 1026}, false}, {{3, 61, 0}, false}};
    for (const auto &n : needs) EXPECT_EQ(BootLoaderUpdateNeeded(files, n.unit), n.needed) << n.unit.Minor;
    files.FirmwareImage.clear();
    EXPECT_FALSE(BootLoaderUpdateNeeded(files, {3, 50, 1000})) << "no image, nothing to load";
}

} // namespace

namespace {

// The whole run in the progress dialog, as the window starts it; a picture midway.
TEST_F(Install, InTheProgressDialog)
{
    ASSERT_TRUE(unitSetValue(root(), 0, "Unit", "BytesPerPoll", "65536"));
    context.PollMs = 5;
    QString title;
    QTimer grab;
    QObject::connect(&grab, &QTimer::timeout, [&] {
        auto *dialog = qobject_cast<TfrmProgressDialog *>(QApplication::activeWindow());
        for (QWidget *w : QApplication::topLevelWidgets())
            if (!dialog && w->isVisible()) dialog = qobject_cast<TfrmProgressDialog *>(w);
        if (dialog && title.isEmpty() && dialog->GetProgress() > 10) {
            title = dialog->lblMinorTitle->text();
            dialog->grab().save(
                QDir(qEnvironmentVariable("KX_SCREENSHOT_DIR", dir.path())).filePath("install-progress.png"));
        }
    });
    grab.start(20);
    TfrmProgressDialog::RunProgressAction(action());
    EXPECT_FALSE(context.UpdateRequired) << context.Failure.toStdString() << ", windows closed: " << closed;
    EXPECT_FALSE(title.isEmpty()) << "the dialog showed a step";
    EXPECT_EQ(getFile(memory + "/korvex/app.bin"), getFile(cd + "/RDQ-71Bin/app.bin"));
}

} // namespace
