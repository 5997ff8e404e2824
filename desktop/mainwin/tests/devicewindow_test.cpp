// The main window's device-settings sheet with a simulated unit: filled from the unit's
// config.ini when the unit is found, sent back by "Update Device Settings" and read by the
// firmware; pictures of the sheets for a look.
#include "mainwin_fixture.h"

#include "unitlayout.h"

#include <QCheckBox>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

namespace {

class DeviceWindow : public MainWindow {
  protected:
    void TearDown() override
    {
        MainWindow::TearDown();
        qunsetenv("KX_UNIT_ROOT");
    }
    QString plugUnit(const QByteArray &config)
    {
        const QString units = dir.filePath("units");
        qputenv("KX_UNIT_ROOT", units.toUtf8());
        EXPECT_TRUE(unitCreate(units.toStdString(), {}));
        EXPECT_TRUE(unitPlug(units.toStdString(), 0, true));
        const QString memory = QString::fromStdString(unitFolder(units.toStdString(), 0)) + "/a";
        QFile::remove(memory + "/config.ini");
        if (!config.isNull()) {
            QFile f(memory + "/config.ini");
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(config);
        }
        return memory;
    }
};

TEST_F(DeviceWindow, SettingsSheetGoesBackToTheUnit)
{
    const QString memory = plugUnit("[Guide]\r\nUnits=1\r\n[User]\r\nLastCountry=MONACO\r\n");
    TfrmMapDownloader &w = open({"eng", "WYV"});
    auto *pages = part<QTabWidget>(w, "PageControl7");
    QWidget *sheet = part<QWidget>(w, "tsTargetDevSettings");
    ASSERT_TRUE(pages->isTabVisible(pages->indexOf(sheet)));
    EXPECT_TRUE(part<QRadioButton>(w, "rbMiles")->isChecked());
    EXPECT_TRUE(part<QRadioButton>(w, "rbDay")->isChecked());
    part<QRadioButton>(w, "rbNight")->setChecked(true);
    part<QCheckBox>(w, "cbAvoidTollRoads")->setChecked(true);
    auto *update = part<QPushButton>(w, "bUpdateDeviceSettings");
    ASSERT_EQ(w.findChildren<QPushButton *>("bUpdateDeviceSettings").size(), 1);
    update->click();
    QProcess fw;
    fw.start(QStringLiteral(KX_UNITFWREAD), {memory, "prefs"});
    ASSERT_TRUE(fw.waitForFinished(20000));
    const QStringList prefs = QString::fromLatin1(fw.readAllStandardOutput()).split('\n');
    EXPECT_TRUE(prefs.contains("0 2 ")) << "night";
    EXPECT_TRUE(prefs.contains("16 1 ")) << "tolls avoided";
    EXPECT_TRUE(prefs.contains("28 1 ")) << "still miles";
    EXPECT_TRUE(prefs.contains("81 0 MONACO"));

    // pictures of the sheets
    w.resize(900, 640);
    w.show();
    part<QTabWidget>(w, "PageControl2")->setCurrentWidget(part<QWidget>(w, "tsOnDevice"));
    pages->setCurrentWidget(sheet);
    auto *sheets = part<QTabWidget>(w, "PageControl4");
    for (const char *name : {"tsRoute", "tsGuidance", "tsStartup", "tsLogging"}) {
        sheets->setCurrentWidget(part<QWidget>(w, name));
        QApplication::processEvents();
        EXPECT_TRUE(w.grab().save(screenshotFile(QString("devsettings-%1.png").arg(name))));
    }
}

TEST_F(DeviceWindow, NoConfigFileNoSheet)
{
    plugUnit(QByteArray());
    TfrmMapDownloader &w = open({"eng", "WYV"});
    auto *pages = part<QTabWidget>(w, "PageControl7");
    EXPECT_FALSE(pages->isTabVisible(pages->indexOf(part<QWidget>(w, "tsTargetDevSettings"))));
    part<QPushButton>(w, "bUpdateDeviceSettings")->click();
    EXPECT_FALSE(QFile::exists(dir.filePath("units/unit0/a/config.ini")));
}

} // namespace
