// The main window's device-settings sheet with a simulated unit: filled from the unit's
// config.ini when the unit is found, sent back by "Update Device Settings" and read by the
// firmware; pictures of the sheets for a look.
#include "mainwin_fixture.h"

#include "uAbout.h"
#include "uAboutText.h"
#include "uIniFile.h"
#include "uSpeechLanguages.h"
#include "unitlayout.h"
#include "speech_fixture.h"

#include <QCheckBox>
#include <QDirIterator>
#include <QListWidget>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTest>

namespace {

class DeviceWindow : public MainWindow {
  protected:
    // The product's folder names beside the test's program, where the program finds them.
    void shipFolderNames()
    {
        QFile::remove(dir.filePath("wyvconfig.ini")); // a case of a table ships it again
        ASSERT_TRUE(QFile::copy(QStringLiteral(KX_DESKTOP_BIN_DIR "/wyvconfig.ini"), dir.filePath("wyvconfig.ini")));
    }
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
    // The program's copy of a language on the unit, as an earlier update left it.
    void languageOnUnit(int language)
    {
        const TSpeechLanguage &l = kSpeechLanguages[size_t(language)];
        for (const QString &name : {QString(l.Tag) + "FEM.DAT", QString(l.ResourceFile)})
            writeFile(QString("units/unit0/a/korvex/") + (name.endsWith(".DAT") ? "sound/" : "strings/") + name,
                      readFile("WyvBin/" + name));
    }
    // The language page's Update, the cable pulled once `file` (a transfer's temporary file on
    // the unit) appears; the messages it showed.
    QStringList updatePulledAt(TfrmMapDownloader &w, const QString &file)
    {
        QTimer pull;
        QObject::connect(&pull, &QTimer::timeout, [&] {
            if (QFile::exists(file)) unitPlug(dir.filePath("units").toStdString(), 0, false);
        });
        pull.start(1);
        QStringList boxes;
        OnNextModal<QMessageBox>([&](QMessageBox *box) {
            boxes << box->text();
            box->accept();
        });
        ClickWithMouse(part<QWidget>(w, "lblSelLang"));
        return boxes;
    }
    // The language page's lines: "[x] " for a ticked one.
    static QString pageLines(TfrmMapDownloader &w)
    {
        auto *list = part<QListWidget>(w, "SoundFileListView");
        QStringList shown;
        for (int i = 0; i < list->count(); ++i)
            shown << (list->item(i)->checkState() == Qt::Checked ? "[x] " : "[ ] ") + list->item(i)->text();
        return shown.join('|');
    }
    // The window beside the plugged unit, after the device timer's first tick found it.
    TfrmMapDownloader &detected()
    {
        TfrmMapDownloader &w = open({"eng", "WYV"});
        w.resize(900, 640);
        w.show();
        w.timConnectedTimer(nullptr);
        return w;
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
    auto *done = w.findChild<QMessageBox *>("DoneMessage");
    ASSERT_NE(done, nullptr) << "the user is told the settings arrived";
    EXPECT_EQ(done->text(), "The settings are on the unit now.");
    done->close();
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

namespace {

// The speech-language page: the unit's languages checked, a new one copied and listed.
TEST_F(DeviceWindow, SpeechLanguagePage)
{
    const QString memory = plugUnit("[Guide]\r\nUnits=0\r\n");
    writeFile("units/unit0/a/korvex/sound/DEUFEM.DAT", VoiceBytes(4, 2000));
    writeFile("units/unit0/a/korvex/strings/german.res", "LANGUAGE_CODE:4\r\n");
    writeFile("units/unit0/a/korvex/strings/strings.ini", "[Strings]\r\nStrings=german.res\r\n");
    writeFile("WyvBin/SoundFiles.ini", "[englishUK]\r\nVoice=UKFEM.DAT,korvex\\sound\\UKFEM.DAT\r\n"
                                       "Text=engUK.res,korvex\\strings\\engUK.res\r\n"
                                       "[german]\r\nVoice=DEUFEM.DAT,korvex\\sound\\DEUFEM.DAT\r\n"
                                       "Text=german.res,korvex\\strings\\german.res\r\n");
    writeFile("WyvBin/UKFEM.DAT", VoiceBytes(1, 1500));
    shipFolderNames();
    writeFile("WyvBin/engUK.res", "LANGUAGE_CODE:1\r\n");
    TfrmMapDownloader &w = open({"eng", "WYV"});
    w.resize(900, 640);
    w.show();
    w.MenuItem("mChangeLanguages")->trigger();
    auto *list = part<QListWidget>(w, "SoundFileListView");
    ASSERT_EQ(list->count(), 9);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(list->item(i)->checkState() == Qt::Checked, i == 1) << i;
    list->item(0)->setCheckState(Qt::Checked);
    QApplication::processEvents();
    EXPECT_TRUE(w.grab().save(screenshotFile("speechlanguages.png")));
    TDialogCloser closer;
    w.lblSelLangClick();
    EXPECT_TRUE(closer.seen.isEmpty()) << closer.seen.join('\n').toStdString();
    auto *done = w.findChild<QMessageBox *>("DoneMessage");
    ASSERT_NE(done, nullptr) << "the user is told the languages arrived";
    EXPECT_EQ(done->text(), "The unit's speech languages are updated.");
    QFile list2(memory + "/korvex/strings/strings.ini");
    ASSERT_TRUE(list2.open(QIODevice::ReadOnly));
    EXPECT_EQ(list2.readAll(), "[Strings]\r\nStrings=engUK.res,german.res\r\n");
    EXPECT_TRUE(QFile::exists(memory + "/korvex/sound/UKFEM.DAT"));
}

// The system's temporary folder is shared: what other programs keep there under the names the
// window writes (a folder of the name, or a file of their own) is neither sent to the unit nor
// in the way of the language page's Update or the settings fix after a software update.
TEST_F(DeviceWindow, WritesBesideAnotherProgramsTemporaryFiles)
{
    const QString temp = dir.filePath("system-temp");
    const QByteArray previousTemp = qgetenv("TMPDIR");
    qputenv("TMPDIR", temp.toLocal8Bit());
    struct TRestore {
        QByteArray value;
        ~TRestore()
        {
            if (value.isEmpty()) qunsetenv("TMPDIR");
            else qputenv("TMPDIR", value);
        }
    } restore{previousTemp};
    const QByteArray theirs = "[Strings]\r\nStrings=dutch.res\r\n[DestWizard]\r\nForcedStateCountries=THEIRS\r\n";
    for (const bool folder : {true, false}) {
        SCOPED_TRACE(folder ? "folders of the names" : "files of another program");
        QDir(temp).removeRecursively();
        for (const char *name : {"strings.ini", "config.ini"}) {
            if (folder) {
                ASSERT_TRUE(QDir().mkpath(temp + "/" + name));
            } else {
                writeFile(QDir(dir.path()).relativeFilePath(temp + "/" + name), theirs);
            }
        }
        const QString memory = plugUnit("[Guide]\r\nUnits=0\r\n");
        ShipSpeechLanguages(dir.path(), {0, 1}, 2000, 100);
        shipFolderNames();
        QFile::remove(memory + "/korvex/sound/UKFEM.DAT");
        QFile::remove(memory + "/korvex/strings/engUK.res");
        languageOnUnit(1);
        writeFile("units/unit0/a/korvex/strings/strings.ini", "[Strings]\r\nStrings=german.res\r\n");
        TfrmMapDownloader &w = detected();
        w.MenuItem("mChangeLanguages")->trigger();
        part<QListWidget>(w, "SoundFileListView")->item(0)->setCheckState(Qt::Checked);
        TDialogCloser closer;
        QStringList boxes; // a failure's message or transfer error, answered
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [&] {
            auto *box = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible() || box->objectName() == "DoneMessage") return;
            auto *message = qobject_cast<QMessageBox *>(box);
            boxes << (message ? message->text() : box->metaObject()->className());
            box->accept();
        });
        answer.start(5);
        ClickWithMouse(part<QWidget>(w, "lblSelLang"));
        auto *done = w.findChild<QMessageBox *>("DoneMessage");
        ASSERT_NE(done, nullptr) << "the user is told the languages arrived";
        EXPECT_EQ(done->text(), "The unit's speech languages are updated.");
        done->close();
        EXPECT_EQ(readFile("units/unit0/a/korvex/strings/strings.ini"), "[Strings]\r\nStrings=engUK.res,german.res\r\n");

        // where a model's setup leaves its settings
        writeFile("units/unit0/a/My Flash Disk/config.ini", "[Guide]\r\nUnits=0\r\n");
        w.FixDeviceConfigIni();
        EXPECT_EQ(boxes.join('|').toStdString(), "");
        EXPECT_TRUE(closer.seen.isEmpty()) << closer.seen.join('\n').toStdString();
        const QByteArray config = readFile("units/unit0/a/My Flash Disk/config.ini");
        EXPECT_TRUE(config.startsWith("[Guide]\r\nUnits=0\r\n")) << config.toStdString();
        EXPECT_TRUE(config.contains("ForcedStateCountries=USA,CANADA,AUSTRALIA")) << config.toStdString();
        for (const char *name : {"strings.ini", "config.ini"}) {
            if (folder) {
                EXPECT_TRUE(QFileInfo(temp + "/" + name).isDir()) << name;
            } else {
                EXPECT_EQ(readFile(QDir(dir.path()).relativeFilePath(temp + "/" + name)), theirs) << name;
            }
        }
        window.reset();
        TNavRAPIManager::FreeInstance();
        QDir(dir.filePath("units")).removeRecursively();
    }
}

// The cable pulled while French's text goes over: the message names the unit and the
// languages left unfinished; plugged back, in the same window or after File > Exit and a new
// start, French is not counted as installed and stays chosen with Dutch, Italian, whole but not
// on the unit's list, is not finished either, and the next Update finishes all three, the
// unit's list naming every file it has.
TEST_F(DeviceWindow, ASpeechInstallCutByAPullIsFinishedNextTime)
{
    for (const bool restart : {false, true}) {
        SCOPED_TRACE(restart ? "after a new start" : "in the same window");
        window.reset();
        QDir(dir.filePath("units")).removeRecursively();
        QFile::remove(dir.filePath("Settings.ini"));
        const QString memory = plugUnit("[Guide]\r\nUnits=0\r\n");
        const QString units = dir.filePath("units");
        ShipSpeechLanguages(dir.path(), {0, 1, 2, 6, 7}, 5000, 2000); // UK English, German, Italian, French, Dutch
        languageOnUnit(0);
        languageOnUnit(1);
        writeFile("units/unit0/a/korvex/strings/strings.ini", "[Strings]\r\nStrings=engUK.res,german.res\r\n");
        ASSERT_TRUE(unitSetValue(units.toStdString(), 0, "Stall", "a:\\korvex\\strings\\french.tmp", "1"));
        shipFolderNames();
        TDeviceTimerMuffler muffler;
        TfrmMapDownloader *w = &detected();
        ASSERT_TRUE(w->deviceConnected());
        auto *list = part<QListWidget>(*w, "SoundFileListView");
        const auto tick = [&](std::initializer_list<int> rows) {
            for (int row : rows) {
                const QRect r = list->visualItemRect(list->item(row));
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(r.right() - 20, r.center().y()));
            }
        };
        w->MenuItem("mChangeLanguages")->trigger();
        ASSERT_EQ(list->count(), 9);
        tick({2, 6, 7}); // Italian, French, Dutch
        const QStringList boxes = updatePulledAt(*w, memory + "/korvex/strings/french.tmp");
        ASSERT_EQ(boxes.size(), 1);
        // Italian arrived whole, but the unit's list does not name it yet
        EXPECT_EQ(boxes[0].toStdString(),
                  "The unit Wyv 340 did not answer for a while during the language update. Not finished: "
                  "Italian, French, Dutch. Choose Update to finish them once it answers. Wyv 340 does not "
                  "answer now.");
        EXPECT_EQ(readFile("units/unit0/a/korvex/strings/strings.ini"),
                  "[Strings]\r\nStrings=engUK.res,german.res\r\n");

        ASSERT_TRUE(unitSetValue(units.toStdString(), 0, "Stall", "a:\\korvex\\strings\\french.tmp", "0"));
        if (restart) w->MenuItem("mExitPlotvane")->trigger();
        ASSERT_TRUE(unitPlug(units.toStdString(), 0, true));
        if (restart) w = &detected();
        list = part<QListWidget>(*w, "SoundFileListView");
        for (int i = 0; i < 10 && !w->deviceConnected(); ++i) w->timConnectedTimer(nullptr);
        ASSERT_TRUE(w->deviceConnected());
        EXPECT_FALSE(QFile::exists(memory + "/korvex/strings/french.tmp")) << "the cut's leftover went at connection";
        w->MenuItem("mChangeLanguages")->trigger();
        EXPECT_EQ(pageLines(*w).toStdString(),
                  "[x] English (UK)|[x] German|[x] Italian (not finished)|[ ] Spanish|[ ] Danish|[ ] English (US)|"
                  "[x] French (not finished)|[x] Dutch (not finished)|[ ] Swedish");
        ClickWithMouse(part<QWidget>(*w, "lblSelLang"));
        auto *done = w->findChild<QMessageBox *>("DoneMessage");
        ASSERT_NE(done, nullptr);
        EXPECT_EQ(done->text(), "The unit's speech languages are updated.");
        done->close();
        EXPECT_EQ(readFile("units/unit0/a/korvex/strings/strings.ini"),
                  "[Strings]\r\nStrings=engUK.res,german.res,italian.res,french.res,dutch.res\r\n");
        for (const char *file : {"strings/french.res", "sound/FRAFEM.DAT", "strings/dutch.res", "sound/NLDFEM.DAT"})
            EXPECT_EQ(readFile(QString("units/unit0/a/korvex/") + file),
                      readFile(QString("WyvBin/") + QFileInfo(file).fileName()))
                << file;
        // installed: the choice is the unit's own again
        EXPECT_EQ(TIniFile(dir.filePath("Settings.ini")).ReadSectionLines("SpeechChoice"), QStringList());
    }
}

// A swap that needs the old languages' room, the cable pulled while the second new language
// goes over: the message names what went for room and what did not come, the unit's list names
// the whole languages left, and after a new start the page shows the user's choice, which
// Update then finishes.
TEST_F(DeviceWindow, ASwapCutByAPullLeavesALanguageAndTheChoice)
{
    const QString memory =
        plugUnit("[Guide]\r\nUnits=0\r\nVoiceScheme=a:\\korvex\\sound\\DEUFEM.DAT\r\n"); // German in use
    const std::string units = dir.filePath("units").toStdString();
    const int voice = 300000;
    ShipSpeechLanguages(dir.path(), {0, 1, 2, 6, 7, 8}, voice, 2000);
    for (int i : {0, 1, 2, 6}) languageOnUnit(i);
    writeFile("units/unit0/a/korvex/strings/strings.ini",
              "[Strings]\r\nStrings=engUK.res,german.res,italian.res,french.res\r\n");
    qint64 used = 0;
    for (QDirIterator it(memory, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
        used += QFileInfo(it.next()).size();
    // room for half a voice beside the megabyte an update leaves free
    ASSERT_TRUE(unitSetValue(units, 0, "Memory", "Total", std::to_string(used + 1048576 + voice / 2)));
    ASSERT_TRUE(unitSetValue(units, 0, "Stall", "a:\\korvex\\sound\\SWEFEM.tmp", "1"));
    shipFolderNames();
    TDeviceTimerMuffler muffler;
    TfrmMapDownloader *w = &detected();
    ASSERT_TRUE(w->deviceConnected());
    w->MenuItem("mChangeLanguages")->trigger();
    auto *list = part<QListWidget>(*w, "SoundFileListView");
    for (int i = 0; i < 9; ++i) list->item(i)->setCheckState(i == 7 || i == 8 ? Qt::Checked : Qt::Unchecked);
    const QStringList boxes = updatePulledAt(*w, memory + "/korvex/sound/SWEFEM.tmp");
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].toStdString(), "The unit Wyv 340 did not answer for a while during the language update. Not "
                                      "finished: Swedish. Choose Update to finish them once it answers. Wyv 340 does "
                                      "not answer now. Removed to make room: English (UK), Italian.");
    EXPECT_EQ(readFile("units/unit0/a/korvex/strings/strings.ini"),
              "[Strings]\r\nStrings=german.res,french.res,dutch.res\r\n");
    QProcess fw;
    fw.start(QStringLiteral(KX_UNITFWREAD), {memory, "strings"});
    ASSERT_TRUE(fw.waitForFinished(20000));
    EXPECT_EQ(QString::fromLatin1(fw.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts),
              QStringList({"a:\\korvex\\strings\\german.res", "a:\\korvex\\strings\\french.res",
                           "a:\\korvex\\strings\\dutch.res"}));

    ASSERT_TRUE(unitSetValue(units, 0, "Stall", "a:\\korvex\\sound\\SWEFEM.tmp", "0"));
    w->MenuItem("mExitPlotvane")->trigger();
    ASSERT_TRUE(unitPlug(units, 0, true));
    w = &detected();
    ASSERT_TRUE(w->deviceConnected());
    EXPECT_FALSE(QFile::exists(memory + "/korvex/sound/SWEFEM.tmp")) << "the cut's leftover went at connection";
    w->MenuItem("mChangeLanguages")->trigger();
    EXPECT_EQ(pageLines(*w).toStdString(), "[ ] English (UK)|[ ] German|[ ] Italian|[ ] Spanish|[ ] Danish|"
                                           "[ ] English (US)|[ ] French|[x] Dutch|[x] Swedish (not finished)");
    ClickWithMouse(part<QWidget>(*w, "lblSelLang"));
    auto *done = w->findChild<QMessageBox *>("DoneMessage");
    ASSERT_NE(done, nullptr);
    EXPECT_EQ(done->text(), "The unit's speech languages are updated.");
    EXPECT_EQ(readFile("units/unit0/a/korvex/strings/strings.ini"), "[Strings]\r\nStrings=dutch.res,swedish.res\r\n");
    QStringList left;
    for (const char *folder : {"sound", "strings"})
        for (QDirIterator it(memory + "/korvex/" + folder, QDir::Files); it.hasNext();)
            left << it.next().mid(memory.size() + 8);
    left.sort();
    EXPECT_EQ(left, QStringList({"sound/NLDFEM.DAT", "sound/SWEFEM.DAT", "strings/dutch.res", "strings/strings.ini",
                                 "strings/swedish.res"}));
}

// What an Update cut short left of a language it took off goes when the window next finds the
// unit: the files of a language the kept choice leaves out and the unit's list no longer names.
// A language the list still names, one the user chose (arriving, not finished), and a unit with
// no choice kept (another release's files) keep theirs; the choice goes once the unit has it.
TEST_F(DeviceWindow, ALanguageTakenOffLosesItsFilesAtTheNextConnection)
{
    const QStringList uk = {"sound/UKFEM.DAT", "strings/engUK.res"}, german = {"sound/DEUFEM.DAT", "strings/german.res"},
                      swedish = {"strings/swedish.res"}; // its text came, its voice not yet
    const struct {
        const char *what;
        const char *choice; // Settings.ini [SpeechChoice] for the unit, null: none kept
        const char *listed; // the unit's strings.ini
        QStringList kept, gone;
        const char *page;
        bool choiceStays;
    } cases[] = {
        {"English taken off, Swedish still arriving", "dutch,swedish", "german.res,dutch.res",
         german + swedish + QStringList{"sound/NLDFEM.DAT", "strings/dutch.res"}, uk,
         "[ ] English (UK)|[ ] German|[ ] Italian|[ ] Spanish|[ ] Danish|[ ] English (US)|[ ] French|[x] Dutch|"
         "[x] Swedish (not finished)",
         true},
        {"no choice kept", nullptr, "german.res,dutch.res", uk + german + swedish, {},
         "[x] English (UK) (not finished)|[x] German|[ ] Italian|[ ] Spanish|[ ] Danish|[ ] English (US)|[ ] French|"
         "[x] Dutch|[x] Swedish (not finished)",
         false},
        {"English chosen again", "englishUK,dutch,swedish", "german.res,dutch.res", uk + german + swedish, {},
         "[x] English (UK) (not finished)|[ ] German|[ ] Italian|[ ] Spanish|[ ] Danish|[ ] English (US)|[ ] French|"
         "[x] Dutch|[x] Swedish (not finished)",
         true},
        {"English still listed", "dutch,swedish", "engUK.res,german.res,dutch.res", uk + german + swedish, {},
         "[ ] English (UK)|[ ] German|[ ] Italian|[ ] Spanish|[ ] Danish|[ ] English (US)|[ ] French|[x] Dutch|"
         "[x] Swedish (not finished)",
         true},
        {"the rest there: the choice is done", "german,dutch", "german.res,dutch.res", german, uk + swedish,
         "[ ] English (UK)|[x] German|[ ] Italian|[ ] Spanish|[ ] Danish|[ ] English (US)|[ ] French|[x] Dutch|"
         "[ ] Swedish",
         false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        window.reset();
        QDir(dir.filePath("units")).removeRecursively();
        QFile::remove(dir.filePath("Settings.ini"));
        const QString memory = plugUnit("[Guide]\r\nUnits=0\r\n");
        ShipSpeechLanguages(dir.path(), {0, 1, 7, 8}, 5000, 2000);
        for (int i : {0, 1, 7}) languageOnUnit(i);
        writeFile("units/unit0/a/korvex/strings/swedish.res", readFile("WyvBin/swedish.res"));
        writeFile("units/unit0/a/korvex/strings/strings.ini", "[Strings]\r\nStrings=" + QByteArray(c.listed) + "\r\n");
        if (c.choice) writeFile("Settings.ini", "[SpeechChoice]\r\n1=" + QByteArray(c.choice) + "\r\n");
        shipFolderNames();
        TDeviceTimerMuffler muffler;
        TfrmMapDownloader &w = detected();
        ASSERT_TRUE(w.deviceConnected());
        for (const QString &f : c.kept) EXPECT_TRUE(QFile::exists(memory + "/korvex/" + f)) << f.toStdString();
        for (const QString &f : c.gone) EXPECT_FALSE(QFile::exists(memory + "/korvex/" + f)) << f.toStdString();
        EXPECT_EQ(TIniFile(dir.filePath("Settings.ini")).ReadSectionLines("SpeechChoice").size(), c.choiceStays ? 1 : 0);
        w.MenuItem("mChangeLanguages")->trigger();
        EXPECT_EQ(pageLines(w).toStdString(), c.page);
    }
}

// The page shows what the unit reads: the demo unit as the build lays it out, its English texts
// in english.txt, has every language installed; a language whose files are whole but which the
// unit's list does not name is not finished, and its tick stays for Update to list it.
TEST_F(DeviceWindow, TheLanguagePageShowsWhatTheUnitReads)
{
    const struct {
        const char *what, *shot;
        std::function<void()> lay;
        const char *page;
    } cases[] = {
        {"the demo unit", "languages-demo-unit.png",
         [&] {
             for (const char *folder : {"korvex/sound", "korvex/strings"})
                 for (QDirIterator it(QStringLiteral(KX_DEMO_UNIT_A "/") + folder, QDir::Files); it.hasNext();) {
                     QFile f(it.next());
                     ASSERT_TRUE(f.open(QIODevice::ReadOnly));
                     writeFile(QString("units/unit0/a/") + folder + "/" + QFileInfo(f).fileName(), f.readAll());
                 }
             for (QDirIterator it(QStringLiteral(KX_DESKTOP_BIN_DIR "/WyvBin"), QDir::Files); it.hasNext();) {
                 QFile f(it.next());
                 ASSERT_TRUE(f.open(QIODevice::ReadOnly));
                 writeFile("WyvBin/" + QFileInfo(f).fileName(), f.readAll());
             }
         },
         "[x] English (UK)|[x] German|[x] Italian|[x] Spanish|[x] Danish|[x] English (US)|[x] French|[x] Dutch|"
         "[x] Swedish"},
        {"Italian whole but not listed", "languages-unlisted.png",
         [&] {
             ShipSpeechLanguages(dir.path(), {0, 2}, 3000, 2000);
             languageOnUnit(0);
             languageOnUnit(2);
             writeFile("units/unit0/a/korvex/strings/strings.ini", "[Strings]\r\nStrings=engUK.res\r\n");
         },
         "[x] English (UK)|[ ] German|[x] Italian (not finished)|[ ] Spanish|[ ] Danish|[ ] English (US)|[ ] French|"
         "[ ] Dutch|[ ] Swedish"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        window.reset();
        QDir(dir.filePath("units")).removeRecursively();
        QDir(dir.filePath("WyvBin")).removeRecursively();
        plugUnit("[Guide]\r\nUnits=0\r\n");
        c.lay();
        shipFolderNames();
        TDeviceTimerMuffler muffler;
        TfrmMapDownloader &w = detected();
        ASSERT_TRUE(w.deviceConnected());
        w.MenuItem("mChangeLanguages")->trigger();
        EXPECT_EQ(pageLines(w).toStdString(), c.page);
        QApplication::processEvents();
        EXPECT_TRUE(w.grab().save(screenshotFile(c.shot)));
    }
}

// The voices' size reads the same in the memory list and on the language page.
TEST_F(DeviceWindow, SpeechSizeIsTheSameOnBothPages)
{
    plugUnit("[Guide]\r\nUnits=0\r\n");
    writeFile("WyvBin/SoundFiles.ini", "[englishUK]\r\nVoice=UKFEM.DAT,korvex\\sound\\UKFEM.DAT\r\n"
                                       "Text=engUK.res,korvex\\strings\\engUK.res\r\n");
    writeFile("WyvBin/UKFEM.DAT", VoiceBytes(1, 6600000)); // 6.6 million bytes, 6.3 MB of 1048576
    writeFile("WyvBin/engUK.res", "LANGUAGE_CODE:1\r\n");
    writeFile("units/unit0/a/korvex/sound/UKFEM.DAT", readFile("WyvBin/UKFEM.DAT"));
    writeFile("units/unit0/a/korvex/strings/engUK.res", readFile("WyvBin/engUK.res"));
    writeFile("units/unit0/a/korvex/strings/strings.ini", "[Strings]\r\nStrings=engUK.res\r\n");
    shipFolderNames();
    TDeviceTimerMuffler muffler;
    TfrmMapDownloader &w = detected();
    ASSERT_TRUE(w.deviceConnected());
    const QRegularExpression number("(\\d+) ?MB");
    const QString line = part<QListWidget>(w, "lbMainMemory")->item(0)->text();
    w.MenuItem("mChangeLanguages")->trigger();
    const QString page = part<QLabel>(w, "pnlSpeechSize")->text();
    EXPECT_EQ(number.match(line).captured(1).toStdString(), "6") << line.toStdString();
    EXPECT_EQ(number.match(page).captured(1).toStdString(), "6") << page.toStdString();
}

// A click on a language's name ticks it or takes the tick back; one on its box ticks it once.
TEST_F(DeviceWindow, ClickingALanguageTicksIt)
{
    plugUnit("[Guide]\r\nUnits=0\r\n");
    shipFolderNames();
    TfrmMapDownloader &w = open({"eng", "WYV"});
    w.resize(900, 640);
    w.show();
    w.MenuItem("mChangeLanguages")->trigger();
    auto *list = part<QListWidget>(w, "SoundFileListView");
    ASSERT_EQ(list->count(), 9);
    QListWidgetItem *item = list->item(2);
    ASSERT_EQ(item->checkState(), Qt::Unchecked);
    const QRect row = list->visualItemRect(item);
    const QPoint name(row.right() - 20, row.center().y());
    QStyleOptionViewItem option;
    option.initFrom(list);
    option.rect = row;
    option.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
    const QPoint box = list->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, list).center();
    ASSERT_FALSE(QRect(box, box).intersects(QRect(name, name)));
    const struct {
        QPoint at;
        Qt::CheckState after;
    } clicks[] = {{name, Qt::Checked}, {name, Qt::Unchecked}, {box, Qt::Checked}, {name, Qt::Unchecked}};
    for (const auto &c : clicks) {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, c.at);
        EXPECT_EQ(item->checkState(), c.after) << c.at.x();
    }
    for (int i = 0; i < 9; ++i) {
        if (i != 2) {
            EXPECT_EQ(list->item(i)->checkState(), Qt::Unchecked) << i;
        }
    }
}

// Choosing a log on the GPS-log page readies its Delete and Download buttons, which wait in
// the normal look until then, while Cancel is ready at once.
TEST_F(DeviceWindow, ChoosingAGPSLogReadiesItsButtons)
{
    plugUnit("[Guide]\r\nUnits=0\r\n");
    writeFile("units/unit0/b/DRIVE.log", "$GPGSV");
    TDeviceTimerMuffler muffler;
    TfrmMapDownloader &w = detected();
    ASSERT_TRUE(w.deviceConnected());
    QAction *item = w.MenuItem("mGet_NMEA_LogFileFromDevice");
    ASSERT_TRUE(item->isVisible() && item->isEnabled());
    item->trigger();
    QApplication::processEvents();
    auto *list = part<QListWidget>(w, "GPSLogList");
    ASSERT_EQ(list->count(), 1);
    const auto background = [&](const char *name) { return part<QWidget>(w, name)->grab().toImage().pixel(4, 4); };
    const QRgb ready = qRgb(0xBD, 0xFF, 0xFF), waiting = qRgb(0xC0, 0xC0, 0xC0);
    EXPECT_EQ(background("lblDelLog"), waiting);
    EXPECT_EQ(background("lblDnldLog"), waiting);
    EXPECT_EQ(background("lblDLGPSCancel"), ready);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
    EXPECT_EQ(background("lblDelLog"), ready);
    EXPECT_EQ(background("lblDnldLog"), ready);
    EXPECT_TRUE(w.grab().save(screenshotFile("gpslog-chosen.png")));
}

// A language whose files the program lacks (its voice missing beside the program, or no entry
// in SoundFiles.ini) is not reported as arrived and not named in the unit's list, which keeps
// the languages that did arrive.
TEST_F(DeviceWindow, LanguageFilesMissingBesideTheProgramAreNotListed)
{
    const QString memory = plugUnit("[Guide]\r\nUnits=0\r\n");
    writeFile("WyvBin/SoundFiles.ini", "[englishUK]\r\nVoice=UKFEM.DAT,korvex\\sound\\UKFEM.DAT\r\n"
                                       "Text=engUK.res,korvex\\strings\\engUK.res\r\n"
                                       "[german]\r\nVoice=DEUFEM.DAT,korvex\\sound\\DEUFEM.DAT\r\n"
                                       "Text=german.res,korvex\\strings\\german.res\r\n");
    writeFile("WyvBin/UKFEM.DAT", "british voice");
    writeFile("WyvBin/engUK.res", "LANGUAGE_CODE:1\r\n");
    writeFile("WyvBin/german.res", "LANGUAGE_CODE:4\r\n"); // the German voice is not there
    shipFolderNames();
    TfrmMapDownloader &w = open({"eng", "WYV"});
    w.show();
    w.MenuItem("mChangeLanguages")->trigger();
    auto *list = part<QListWidget>(w, "SoundFileListView");
    for (int i : {0, 1, 2}) // UK English, German, and Italian, which SoundFiles.ini lacks
        list->item(i)->setCheckState(Qt::Checked);
    QStringList boxes;
    OnNextModal<QMessageBox>([&](QMessageBox *box) {
        boxes << box->text();
        box->accept();
    });
    w.lblSelLangClick();
    EXPECT_EQ(w.findChild<QMessageBox *>("DoneMessage"), nullptr) << "nothing may say the languages arrived";
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].contains("korvex\\sound\\DEUFEM.DAT")) << boxes[0].toStdString();
    EXPECT_TRUE(boxes[0].contains("italian")) << boxes[0].toStdString();
    QFile unitList(memory + "/korvex/strings/strings.ini");
    ASSERT_TRUE(unitList.open(QIODevice::ReadOnly));
    EXPECT_EQ(unitList.readAll(), "[Strings]\r\nStrings=engUK.res\r\n");
}

} // namespace

namespace {

// Help > About opens the About box over the window; its Close button closes it. A component
// without a version says so in the window's language.
TEST_F(DeviceWindow, AboutBox)
{
    writeFile("libostrabel.so.version", "3.60.1026\n"); // as the build writes it beside the program
    const struct {
        const char *language, *unknown;
    } languages[] = {{"eng", "vUnknown"}, {"deu", "unbekannt"}};
    for (const auto &l : languages) {
        SCOPED_TRACE(l.language);
        TLanguageTransformManager::TransformManager().SetLanguage(l.language);
        TfrmMapDownloader &w = open({l.language, "WYV"});
        QString shown;
        bool closedByItsButton = false;
        QList<int> versionColumns; // where each line's version begins on the screen
        OnNextModal<TfrmAbout>([&](TfrmAbout *about) {
            shown = about->redtAboutText->toPlainText();
            for (QTextBlock b = about->redtAboutText->document()->begin(); b.isValid(); b = b.next())
                if (const int tab = b.text().indexOf('\t'); tab >= 0) {
                    QTextCursor c(b);
                    c.setPosition(b.position() + int(b.text().lastIndexOf('\t')) + 1);
                    versionColumns << about->redtAboutText->cursorRect(c).left();
                }
            about->grab().save(screenshotFile(QString("about-%1.png").arg(l.language)));
            ClickWithMouse(about->lblClose);
            closedByItsButton = !about->isVisible();
            about->close(); // a box the button left open would hold the test for good
        });
        w.MenuItem("mAbout")->trigger();
        EXPECT_TRUE(closedByItsButton);
        for (const char *component : {"Trailon Desktop:", "POI Compiler:", "POI Editor:", "Basemap:", "Pellador.dll:"})
            EXPECT_TRUE(shown.contains(QString(component) + "\t" + l.unknown + "\n")) << component << "\n"
                                                                                      << shown.toStdString();
        EXPECT_TRUE(shown.contains("Ostrabel.dll:\tv3.60.1026")) << shown.toStdString();
        ASSERT_GE(versionColumns.size(), 6) << shown.toStdString();
        for (int x : versionColumns) EXPECT_EQ(x, versionColumns[0]) << shown.toStdString();
    }
}

} // namespace

namespace {

TEST(AboutText, ProductTypesThreeAndSix)
{
    QTemporaryDir dir;
    for (const char *f : {"Trailon_Desktop.version", "libostrabel.so.version", "Spotforge.exe.version"}) {
        QFile v(dir.filePath(f));
        ASSERT_TRUE(v.open(QIODevice::WriteOnly));
        v.write(QByteArray(f).startsWith("Spot") ? "2.1.0\n" : "3.60.1026\n");
    }
    TAboutInfo info;
    info.ProductType = 3;
    info.DeviceModel = "340";
    info.CopyRight = {"(c) Korvex 2005", "All rights reserved"};
    info.ProgramFolder = dir.path();
    info.ProgramFile = "Trailon_Desktop";
    info.LanguageVersion = "1.0";
    info.InstalledAppVersion = "3.60.1026";
    info.BootLoaderVersion = "03.16.0007";
    EXPECT_EQ(AboutText(info), "(c) Korvex 2005\nAll rights reserved\nWyv340\n\n"
                               "Trailon Desktop:\t\tv3.60.1026\nDesktop Lang:\t\tv1.0\nPOI Compiler:\t\tv2.1.0\n"
                               "POI Editor:\t\tvUnknown\nBasemap:\t\t\tvUnknown\nPellador.dll:\t\tvUnknown\n"
                               "Ostrabel.dll:\t\tv3.60.1026\n\nTrailon:\t\t\tv3.60.1026\nBootloader:\t\tv03.16.0007");
    info.ProductType = 6;
    info.DeviceModel = "RDQ-71";
    info.CopyRight = {};
    info.InstalledAppVersion = "";
    info.BootLoaderVersion = "00.00.0000";
    EXPECT_EQ(AboutText(info),
              "RDQ-71\n\nRDQ-71 Desktop:\t\tv3.60.1026\nDesktop Lang:\t\tv1.0\nPOI Compiler:\t\tv2.1.0\n"
              "POI Editor:\t\tvUnknown\nBasemap:\t\t\tvUnknown\nPellador.dll:\t\tvUnknown\n"
              "Ostrabel.dll:\t\tv3.60.1026\n");
}

} // namespace

namespace {

// The language update and the settings update, through their own buttons, show that they
// work: the page's gauge moves while the voices are copied, and the hourglass is up while the
// settings go to the unit.
TEST_F(DeviceWindow, UpdatesShowTheirProgress)
{
    const QString memory = plugUnit("[Guide]\r\nUnits=0\r\n");
    ASSERT_TRUE(unitSetValue(dir.filePath("units").toStdString(), 0, "Unit", "BytesPerPoll", "16384"));
    writeFile("WyvBin/SoundFiles.ini", "[englishUK]\r\nVoice=UKFEM.DAT,korvex\\sound\\UKFEM.DAT\r\n"
                                       "Text=engUK.res,korvex\\strings\\engUK.res\r\n");
    writeFile("WyvBin/UKFEM.DAT", QByteArray(400000, 'v'));
    writeFile("WyvBin/engUK.res", "LANGUAGE_CODE:1\r\n");
    shipFolderNames();
    TfrmMapDownloader &w = open({"eng", "WYV"});
    w.resize(900, 640);
    w.show();
    // a question or failure on the way is noted and answered, so that the run cannot stall
    QStringList asked;
    QTimer answerer;
    QObject::connect(&answerer, &QTimer::timeout, [&] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            auto *box = qobject_cast<QMessageBox *>(modal);
            if (modal->objectName() != QLatin1String("DoneMessage")) // the end, checked below
                asked << (box ? box->text() : modal->objectName());
            modal->close();
        }
    });
    answerer.start(5);
    {
        w.MenuItem("mChangeLanguages")->trigger();
        part<QListWidget>(w, "SoundFileListView")->item(0)->setCheckState(Qt::Checked);
        TProgressWatcher seen(&w, "LanguageProgress");
        ClickWithMouse(part<QWidget>(w, "lblSelLang"));
        EXPECT_GT(seen.gaugeProgress, 0) << "the gauge moved";
        EXPECT_TRUE(seen.hourglass);
        EXPECT_TRUE(QFile::exists(memory + "/korvex/sound/UKFEM.DAT"));
        auto *done = w.findChild<QMessageBox *>("DoneMessage");
        ASSERT_NE(done, nullptr);
        EXPECT_EQ(done->text(), "The unit's speech languages are updated.");
        done->close();
        done->setObjectName("seen");
    }
    {
        part<QRadioButton>(w, "rbNight")->setChecked(true);
        ASSERT_TRUE(unitSetValue(dir.filePath("units").toStdString(), 0, "Unit", "BytesPerPoll", "16"));
        TProgressWatcher seen;
        part<QPushButton>(w, "bUpdateDeviceSettings")->click();
        EXPECT_TRUE(seen.hourglass) << "the hourglass while the settings go";
        EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "and the cursor back after";
        auto *done = w.findChild<QMessageBox *>("DoneMessage");
        ASSERT_NE(done, nullptr) << asked.join('|').toStdString();
        EXPECT_EQ(done->text(), "The settings are on the unit now.");
    }
    EXPECT_EQ(asked, QStringList()) << asked.join('|').toStdString();
}

} // namespace

namespace {

// While "Update Device Settings" sends the settings the device check waits: its query amid the
// transfer would talk to the unit being written. With the check as quick as a timer goes, no
// tick comes while the hourglass is up, and the settings arrive.
TEST_F(DeviceWindow, TheDeviceCheckWaitsWhileTheSettingsGo)
{
    plugUnit("[Guide]\r\nUnits=0\r\n");
    ASSERT_TRUE(unitSetValue(dir.filePath("units").toStdString(), 0, "Unit", "BytesPerPoll", "16"));
    shipFolderNames();
    TfrmMapDownloader &w = open({"eng", "WYV"});
    w.show();
    part<QRadioButton>(w, "rbNight")->setChecked(true);
    auto *check = w.findChild<QTimer *>("timConnected");
    ASSERT_NE(check, nullptr);
    int ticksWhileSending = 0;
    QObject::connect(check, &QTimer::timeout, [&] {
        if (const QCursor *c = QApplication::overrideCursor(); c && c->shape() == Qt::WaitCursor) ++ticksWhileSending;
    });
    QStringList refused; // a failure is noted and answered, so that the run cannot stall
    QTimer answerer;
    QObject::connect(&answerer, &QTimer::timeout, [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            refused << box->text();
            box->close();
        }
    });
    answerer.start(5);
    check->setInterval(1);
    part<QPushButton>(w, "bUpdateDeviceSettings")->click();
    EXPECT_EQ(ticksWhileSending, 0);
    EXPECT_EQ(refused.join('|').toStdString(), "");
    auto *done = w.findChild<QMessageBox *>("DoneMessage");
    ASSERT_NE(done, nullptr);
    EXPECT_EQ(done->text(), "The settings are on the unit now.");
    EXPECT_TRUE(check->isActive()) << "and the check goes on afterwards";
}

} // namespace
