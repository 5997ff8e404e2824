// The files the unit's firmware makes for its user, made by the headless firmware on a simulated
// unit and fetched through the window's menus and page buttons: the GPS log and the screen
// capture.
#include "mainwin_fixture.h"

#include "folder_modes.h"

#include "uLogsAndCaptures.h"
#include "unitlayout.h"

#include <QElapsedTimer>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

namespace {

// Answers each window the program opens as a user would (a question with `answer`, any other
// message with its OK, a form by closing it) and notes what it said.
class TAnswers {
  public:
    explicit TAnswers(QMessageBox::StandardButton answer) : answer(answer)
    {
        QObject::connect(&timer, &QTimer::timeout, [this] {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal || !modal->isVisible()) return;
            if (auto *box = qobject_cast<QMessageBox *>(modal)) {
                said << box->text();
                QAbstractButton *button =
                    box->button(this->answer) ? box->button(this->answer) : box->button(QMessageBox::Ok);
                if (button) button->click();
                else box->close();
            } else {
                said << modal->objectName();
                modal->close();
            }
        });
        timer.start(5);
    }
    QStringList said;

  private:
    QMessageBox::StandardButton answer;
    QTimer timer;
};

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
    // What the mouse gives for a double click: press, release, double click, release.
    static void doubleClickWithMouse(QWidget *widget)
    {
        const QPoint p = widget->rect().center();
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                                  QEvent::MouseButtonRelease}) {
            QMouseEvent e(type, p, widget->mapToGlobal(p), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton),
                          Qt::NoModifier);
            QApplication::sendEvent(widget, &e);
        }
    }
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

// After a deletion nothing is chosen and Delete is off until the user chooses again: a second
// click on Delete, or a double click, takes no other log or capture.
TEST_F(UnitFiles, DeleteTakesOnlyTheChosenFile)
{
    for (int i = 1; i <= 3; ++i) {
        writeFile(QString("units/unit0/a/LOG000%1.log").arg(i), "$GPGGA");
        writeFile(QString("units/unit0/a/korvex/captures/0000000%1.bmp").arg(i), "BM");
    }
    const struct {
        const char *item, *list, *del, *folder, *mask;
    } pages[] = {
        {"mGet_NMEA_LogFileFromDevice", "GPSLogList", "lblDelLog", "units/unit0/a", "*.log"},
        {"mBMPFiles", "BMPList", "lblDelBMP", "units/unit0/a/korvex/captures", "*.bmp"},
    };
    TfrmMapDownloader &w = shown("WYV");
    TAnswers yes(QMessageBox::Yes);
    for (const auto &page : pages) {
        SCOPED_TRACE(page.list);
        const auto onUnit = [&] { return QDir(dir.filePath(page.folder)).entryList({page.mask}, QDir::Files).size(); };
        for (const bool doubleClick : {false, true}) {
            SCOPED_TRACE(doubleClick ? "a double click" : "two clicks");
            const qsizetype before = onUnit();
            w.MenuItem(page.item)->trigger();
            auto *list = part<QListWidget>(w, page.list);
            auto *del = part(w, page.del);
            ASSERT_EQ(list->count(), before);
            EXPECT_FALSE(del->isEnabled()) << "nothing chosen yet";
            clickLine(list, 0);
            ASSERT_TRUE(del->isEnabled());
            if (doubleClick) {
                doubleClickWithMouse(del);
            } else {
                click(del);
                click(del);
            }
            EXPECT_EQ(onUnit(), before - 1);
            EXPECT_EQ(list->count(), before - 1);
            EXPECT_EQ(yes.said.filter("from the unit? It cannot be brought back.").size(), 1) << "asked once";
            yes.said.clear();
            EXPECT_TRUE(list->selectedItems().isEmpty());
            EXPECT_FALSE(del->isEnabled());
            clickLine(list, 0);
            EXPECT_TRUE(del->isEnabled()) << "on again once the user chooses";
        }
    }
}

// Delete asks first, naming the file: No keeps it on the unit and in the list, still chosen; Yes
// deletes it. Each page as the user opens it.
TEST_F(UnitFiles, DeleteAsksFirstAndNoKeepsTheFile)
{
    writeFile("units/unit0/a/LOG0001.log", "$GPGGA");
    writeFile("units/unit0/a/korvex/captures/00000001.bmp", "BM");
    const struct {
        const char *item, *list, *del, *line, *file;
    } pages[] = {
        {"mGet_NMEA_LogFileFromDevice", "GPSLogList", "lblDelLog", "A:\\LOG0001.log", "units/unit0/a/LOG0001.log"},
        {"mBMPFiles", "BMPList", "lblDelBMP", "A:\\korvex\\captures\\00000001",
         "units/unit0/a/korvex/captures/00000001.bmp"},
    };
    TfrmMapDownloader &w = shown("WYV");
    for (const auto &page : pages) {
        SCOPED_TRACE(page.list);
        w.MenuItem(page.item)->trigger();
        auto *list = part<QListWidget>(w, page.list);
        const int row = rowOf(list, page.line);
        ASSERT_GE(row, 0);
        clickLine(list, row);
        const QString question = QString("Delete %1 from the unit? It cannot be brought back.").arg(page.line);
        {
            TAnswers no(QMessageBox::No);
            click(part(w, page.del));
            EXPECT_EQ(no.said, QStringList{question});
        }
        EXPECT_TRUE(QFileInfo::exists(dir.filePath(page.file))) << "No keeps the file";
        EXPECT_EQ(rowOf(list, page.line), row);
        EXPECT_TRUE(part(w, page.del)->isEnabled()) << "the line is still chosen";
        {
            TAnswers yes(QMessageBox::Yes);
            click(part(w, page.del));
            // the done message opens without waiting: answered here, not on the next page
            ASSERT_TRUE(QTest::qWaitFor([&] { return yes.said.size() >= 2; }, 30000));
            EXPECT_EQ(yes.said.value(0), question);
            EXPECT_EQ(yes.said.value(1), QString("%1 is deleted from the unit.").arg(page.line));
        }
        EXPECT_FALSE(QFileInfo::exists(dir.filePath(page.file)));
        EXPECT_EQ(rowOf(list, page.line), -1);
    }
}

// A PC folder that cannot be written is said to be the PC's, not the unit's, before anything is
// fetched, and the user's file of that name there stays as it was.
TEST_F(UnitFiles, AFolderThatCannotBeWrittenIsThePCsAndKeepsTheOlderFile)
{
    writeFile("units/unit0/a/LOG0001.log", "$GPGGA,new");
    writeFile("units/unit0/a/korvex/captures/00000001.bmp", "BM new");
    const struct {
        const char *item, *list, *line, *download, *saved;
    } pages[] = {
        {"mGet_NMEA_LogFileFromDevice", "GPSLogList", "A:\\LOG0001.log", "lblDnldLog", "LOG0001.GPS"},
        {"mBMPFiles", "BMPList", "A:\\korvex\\captures\\00000001", "lblDnldBMP", "00000001.BMP"},
    };
    const QString folder = dir.filePath("protected");
    QStringList older; // the user's files there
    TfrmMapDownloader &w = shown("WYV");
    for (const auto &page : pages) {
        SCOPED_TRACE(page.list);
        const QString target = folder + "/" + page.saved;
        writeFile(QString("protected/") + page.saved, "the user's older file");
        older << page.saved;
        older.sort();
        ASSERT_TRUE(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup |
                                                      QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
        w.MenuItem(page.item)->trigger();
        auto *list = part<QListWidget>(w, page.list);
        const int row = rowOf(list, page.line);
        ASSERT_GE(row, 0);
        clickLine(list, row);
        AskSaveFileName = [&](const QString &, const QString &) { return target; };
        QStringList said;
        {
            TFolderModesHeld modes;
            TAnswers ok(QMessageBox::Ok);
            click(part(w, page.download));
            said = ok.said;
        }
        ASSERT_TRUE(QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        EXPECT_EQ(said,
                  QStringList{QString("%1 was not saved: the folder %2 on this PC cannot be written. The file "
                                      "that was there, %3, is kept as it was.")
                                  .arg(page.line, QDir::toNativeSeparators(folder), QDir::toNativeSeparators(target))});
        EXPECT_EQ(readFile(QString("protected/") + page.saved), "the user's older file");
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name), older)
            << "nothing left beside it";
    }
}

// The save dialog proposes the unit's file in the user's documents folder and shows files like
// it; the user is told where the file went.
TEST_F(UnitFiles, DownloadsProposeTheDocumentsFolderAndSayWhereTheFileWent)
{
    writeFile("units/unit0/a/LOG0001.log", "$GPGGA,1");
    QImage(8, 6, QImage::Format_RGB888).save(unit + "/a/korvex/captures/00000001.bmp", "BMP");
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    ASSERT_TRUE(QDir().mkpath(documents));
    const struct {
        const char *item, *list, *line, *download, *proposed, *filter, *said, *file;
    } pages[] = {
        {"mGet_NMEA_LogFileFromDevice", "GPSLogList", "A:\\LOG0001.log", "lblDnldLog", "LOG0001.log", "*.log",
         "The GPS log is saved as ", "a/LOG0001.log"},
        {"mBMPFiles", "BMPList", "A:\\korvex\\captures\\00000001", "lblDnldBMP", "00000001.BMP", "*.BMP",
         "The screen capture is saved as ", "a/korvex/captures/00000001.bmp"},
    };
    TfrmMapDownloader &w = shown("WYV");
    for (const auto &page : pages) {
        SCOPED_TRACE(page.list);
        w.MenuItem(page.item)->trigger();
        auto *list = part<QListWidget>(w, page.list);
        const int row = rowOf(list, page.line);
        ASSERT_GE(row, 0);
        clickLine(list, row);
        const QString target = dir.filePath(QString("saved-") + page.proposed);
        QString proposed, filters;
        OnNextModal<QFileDialog>([&](QFileDialog *d) {
            proposed = d->selectedFiles().value(0);
            filters = d->nameFilters().join('|');
            d->selectFile(target);
            static_cast<QDialog *>(d)->accept(); // the dialog's own Save
        });
        click(part(w, page.download));
        EXPECT_EQ(proposed, QDir(documents).filePath(page.proposed));
        EXPECT_EQ(filters, page.filter);
        QFile saved(target), original(unit + "/" + page.file);
        ASSERT_TRUE(saved.open(QIODevice::ReadOnly) && original.open(QIODevice::ReadOnly));
        EXPECT_EQ(saved.readAll(), original.readAll());
        auto *done = w.findChild<QMessageBox *>("DoneMessage");
        ASSERT_NE(done, nullptr);
        EXPECT_EQ(done->text(), page.said + QDir::toNativeSeparators(target) + ".");
        done->close();
        done->setObjectName("seen");
    }
}

// A capture made while the unit was pulled for a moment, shorter than the device check's ten
// seconds, is listed once the unit is back: its return is noticed, not only its absence.
TEST_F(UnitFiles, ACaptureMadeDuringAShortPullIsListed)
{
    TfrmMapDownloader &w = shown("WYV");
    ASSERT_TRUE(w.deviceConnected());
    QAction *item = w.MenuItem("mBMPFiles");
    ASSERT_FALSE(item->isVisible()) << "no capture yet";
    ASSERT_TRUE(unitPlug(units.toStdString(), 0, false));
    writeFile("units/unit0/a/korvex/captures/00000001.bmp", "BM");
    ASSERT_TRUE(unitPlug(units.toStdString(), 0, true));
    // the device ticks go on as the timer gives them, while the media watcher looks
    QElapsedTimer waited;
    waited.start();
    while (!item->isVisible() && waited.elapsed() < 15000) {
        QTest::qWait(100);
        w.timConnectedTimer(nullptr);
    }
    EXPECT_TRUE(item->isVisible() && item->isEnabled());
    EXPECT_TRUE(w.deviceConnected());
}

// Each page's Delete and Download are switched off and drawn grey while no line is chosen, so a
// click there does nothing, and come on, drawn ready, once the user chooses a line; each page
// as the user opens it from its menu item.
TEST_F(UnitFiles, PageButtonsGreyUntilALineIsChosen)
{
    writeFile("units/unit0/a/LOG0001.log", "$GPGGA");
    writeFile("units/unit0/a/korvex/captures/00000001.bmp", "BM");
    const struct {
        const char *item, *list, *del, *download;
    } pages[] = {
        {"mGet_NMEA_LogFileFromDevice", "GPSLogList", "lblDelLog", "lblDnldLog"},
        {"mBMPFiles", "BMPList", "lblDelBMP", "lblDnldBMP"},
    };
    const std::string grey = QColor(BgrColor(0xC0C0C0)).name().toStdString(),
                      ready = QColor(BgrColor(0xFFFFBD)).name().toStdString();
    // the colour the button is drawn in, inside its border
    const auto drawn = [](QWidget *button) {
        return button->grab().toImage().pixelColor(4, button->height() / 2).name().toStdString();
    };
    TfrmMapDownloader &w = shown("WYV");
    int asked = 0;
    AskSaveFileName = [&](const QString &, const QString &) {
        ++asked;
        return QString();
    };
    for (const auto &page : pages) {
        SCOPED_TRACE(page.list);
        w.MenuItem(page.item)->trigger();
        auto *list = part<QListWidget>(w, page.list);
        ASSERT_EQ(list->count(), 1);
        for (const char *name : {page.del, page.download}) {
            QWidget *button = part(w, name);
            ASSERT_TRUE(button->isVisible()) << name;
            EXPECT_FALSE(button->isEnabled()) << name << " with nothing chosen";
            EXPECT_EQ(drawn(button), grey) << name;
            click(button);
        }
        EXPECT_EQ(asked, 0) << "no save dialog";
        EXPECT_EQ(w.findChildren<QMessageBox *>().size(), 0);
        clickLine(list, 0);
        for (const char *name : {page.del, page.download}) {
            EXPECT_TRUE(part(w, name)->isEnabled()) << name;
            EXPECT_EQ(drawn(part(w, name)), ready) << name;
        }
    }
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("units/unit0/a/LOG0001.log")));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("units/unit0/a/korvex/captures/00000001.bmp")));
}

} // namespace
