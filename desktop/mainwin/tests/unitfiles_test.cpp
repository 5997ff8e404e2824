// The files the unit's firmware makes for its user, made by the headless firmware on a simulated
// unit and fetched through the window's menus and page buttons: the GPS log and the screen
// capture.
#include "mainwin_fixture.h"

#include "uLogsAndCaptures.h"
#include "unitlayout.h"

#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QProcess>
#include <QTest>

namespace {

class UnitFiles : public UnitWindow {
protected:
    void SetUp() override
    {
        UnitWindow::SetUp();
        ASSERT_TRUE(unitCreate(units.toStdString(), {}));
        ASSERT_TRUE(unitPlug(units.toStdString(), 0, true));
        unit = QString::fromStdString(unitFolder(units.toStdString(), 0));
        saved = AskSaveFileName;
    }
    void TearDown() override
    {
        AskSaveFileName = saved;
        UnitWindow::TearDown();
    }
    // The firmware on the unit's two drives, answering its start-up questions by keys.
    void runFirmware(const QString &config, const QString &keys, const QStringList &extra = {})
    {
        writeFile("units/unit0/a/config.ini", config.toLatin1());
        writeFile("keys.txt", keys.toLatin1());
        QProcess p;
        p.start(QStringLiteral(KX_HEADLESS), QStringList{"--drive-a", unit + "/a", "--drive-b", unit + "/b", "--keys",
                                                         dir.filePath("keys.txt"), "--quiet"} + extra);
        ASSERT_TRUE(p.waitForFinished(180000));
        ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    }
    static void clickLine(QListWidget *list, int row)
    {
        list->scrollToItem(list->item(row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
    }
    static void click(QWidget *widget) { QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center()); }
    static int rowOf(QListWidget *list, const QString &text)
    {
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->text() == text) return i;
        return -1;
    }
    TDeviceTimerMuffler muffler;
    QString unit;
    std::function<QString(const QString &, const QString &)> saved;
};

// The log the firmware writes at the root of device memory is listed and fetched whole.
TEST_F(UnitFiles, GPSLogMadeByTheFirmwareFetchedThroughTheMenu)
{
    // legal notice accepted, then the log window's Yes
    runFirmware("[Guide]\r\nLanguageSelection=0\r\n[Gps]\r\nLoggingEnabled=1\r\nLoggingFilename=LOG0001\r\n"
                "[User]\r\nTutorial=0\r\n",
                "3000 hold enter\n3800 hold enter\n",
                {"--gps", QStringLiteral(KX_TEST_DATA "/nmea/ublox-lea-5h.log"), "--gps-line-ms", "50", "--run-ms", "9000"});
    QFile made(unit + "/a/LOG0001.log");
    ASSERT_TRUE(made.open(QIODevice::ReadOnly)) << "the firmware wrote no log";
    const QByteArray log = made.readAll();
    ASSERT_TRUE(log.contains("$GP")) << log.left(200).toStdString();

    for (const char *product : {"WYV", "MRW"}) {
        SCOPED_TRACE(product);
        TfrmMapDownloader &w = shown(product);
        QAction *item = w.MenuItem("mGet_NMEA_LogFileFromDevice");
        ASSERT_NE(item, nullptr);
        ASSERT_TRUE(item->isVisible() && item->isEnabled());
        item->trigger();
        auto *list = part<QListWidget>(w, "GPSLogList");
        const int row = rowOf(list, "A:\\LOG0001.log");
        ASSERT_GE(row, 0);
        clickLine(list, row);
        QString proposed;
        const QString target = dir.filePath(QString("fetched-%1.GPS").arg(product));
        AskSaveFileName = [&](const QString &proposal, const QString &) {
            proposed = proposal;
            return target;
        };
        click(part(w, "lblDnldLog"));
        EXPECT_EQ(proposed, "LOG0001.log");
        QFile fetched(target);
        ASSERT_TRUE(fetched.open(QIODevice::ReadOnly));
        EXPECT_EQ(fetched.readAll(), log);
    }
}

// A capture the unit made while unplugged: Tools > Screen Captures is there once the unit is
// plugged in, a chosen capture shows whole at once, and its download is the unit's file.
TEST_F(UnitFiles, ScreenCaptureMadeByTheFirmwareShownWhole)
{
    writeFile("units/unit0/a/korvex/captures/capture.ini", "[Screen Capture]\r\nEnabled=1\r\n");
    // legal notice accepted, then the menu key held until the power-off question (a capture)
    runFirmware("[Guide]\r\nLanguageSelection=0\r\n[User]\r\nTutorial=0\r\n", "3000 hold enter\n5000 hold menu 1500\n",
                {"--run-ms", "8000"});
    const QString made = unit + "/a/korvex/captures/00000000.bmp";
    const QImage capture(made);
    ASSERT_FALSE(capture.isNull()) << "the firmware made no capture";

    ASSERT_TRUE(unitPlug(units.toStdString(), 0, false));
    TfrmMapDownloader &w = shown("WYV");
    QAction *item = w.MenuItem("mBMPFiles");
    ASSERT_NE(item, nullptr);
    EXPECT_FALSE(item->isVisible() && item->isEnabled());
    ASSERT_TRUE(unitPlug(units.toStdString(), 0, true));
    for (int tick = 0; tick < 5 && !w.deviceConnected(); ++tick)
        w.timConnectedTimer(nullptr); // the device query finds the unit
    ASSERT_TRUE(w.deviceConnected());
    ASSERT_TRUE(item->isVisible() && item->isEnabled()) << "no refresh needed";
    item->trigger();
    auto *list = part<QListWidget>(w, "BMPList");
    const int row = rowOf(list, "A:\\korvex\\captures\\00000000");
    ASSERT_GE(row, 0);
    clickLine(list, row);
    auto *image = part<QLabel>(w, "Image2");
    const QPixmap shown = image->pixmap();
    ASSERT_FALSE(shown.isNull()) << "shown before any download";
    EXPECT_LE(shown.width(), image->width());
    EXPECT_LE(shown.height(), image->height());
    EXPECT_NEAR(double(shown.width()) / shown.height(), double(capture.width()) / capture.height(), 0.02) << "the whole picture";
    w.grab().save(screenshotFile("capture-preview.png"));
    const QString target = dir.filePath("fetched.bmp");
    AskSaveFileName = [&](const QString &, const QString &) { return target; };
    click(part(w, "lblDnldBMP"));
    QFile fetched(target), original(made);
    ASSERT_TRUE(fetched.open(QIODevice::ReadOnly) && original.open(QIODevice::ReadOnly));
    EXPECT_EQ(fetched.readAll(), original.readAll());
}

} // namespace
