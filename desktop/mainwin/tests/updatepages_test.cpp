// The update question on a simulated unit, the child programs as they are started (recorded,
// never run), their waits on a fake clock and process list, the handheld display classes and
// the manuals' retry.
#include "mainwin_fixture.h"

#include "platform.h"
#include "uAbout.h"
#include "uLanguageTransform.h"
#include "uChildPrograms.h"
#include "uIniFile.h"
#include "unitlayout.h"

#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

namespace {

// Records each start; the started program then "runs" for RunPolls looks at the process list.
class TRecordingRunner : public IProcessRunner {
public:
    // Nothing is launched: the command is noted as program and arguments joined by "|", then " @"
    // and the folder, such as "P/WyvFitwright.exe|UK|mrw|y @P/". A program without arguments
    // leaves no "|" at all. Returning true with exit code and error 0 makes the caller go on as
    // after a successful start.
    bool run(const QString &program, const QStringList &arguments, const QString &hostFolder, bool, int &exitCode,
             int &error) override
    {
        exitCode = 0;
        error = 0;
        Started << (QStringList{program} + arguments).join(QLatin1Char('|')) + QStringLiteral(" @") + hostFolder;
        return true;
    }
    QStringList Started;
};

// A process list driven by the number of looks, not by time. A run {"Spotwright.exe", 4, 8} is
// listed on looks 4 to 7 and is gone on the 8th, so a test can place a program's start and end
// exactly.
class TScriptedProcesses : public IProcessSnapshot {
public:
    QStringList executableNames() const override
    {
        // Counted before the comparison, so the first look is number 1, and a run that starts at 1
        // is there at once.
        ++Polls;
        // This entry is in the list on each look, so a script without runs still gives a list that
        // is not empty.
        QStringList names{QStringLiteral("init")};
        for (const auto &[name, from, to] : Runs)
            if (Polls >= from && Polls < to) names << name;
        return names;
    }
    QString executableOf(qint64) const override { return {}; }
    std::vector<std::tuple<QString, int, int>> Runs; // name running from poll .. before poll
    // Mutable because the interface's method is const, yet each look has to move the script on.
    // Set it back to 0 together with a new Runs, or the new run's limits are compared with the old
    // count.
    mutable int Polls = 0;
};

// Connects only when told to accept, and then raises its connect event as a real client would.
class TFakeWebClient : public IWebClient {
public:
    bool Connected() const override { return Up; }
    void Connect() override
    {
        // Counted before the refusal, so a test can tell a refused attempt from one that was never
        // made.
        ++Connects;
        if (!Accept) return;
        // Up is set before the event is raised, so a handler that asks Connected() already gets
        // true.
        Up = true;
        if (OnConnected) OnConnected();
    }
    void Disconnect() override
    {
        ++Disconnects;
        Up = false;
    }
    bool Up = false, Accept = false;
    int Connects = 0, Disconnects = 0;
};

// The fixture puts the recording runner and the scripted process list into Platform(), and start()
// ties the window's waits to nowMs. A test therefore reads what was started, opened and waited for
// from the members here. The two fakes are shared pointers, so the test can still change and read
// them after Platform() has been given them.
class UpdatePages : public UnitWindow {
protected:
    void SetUp() override
    {
        UnitWindow::SetUp();
        Platform().processRunner = runner;
        Platform().processes = processes;
    }
    // Creates and plugs the unit before the window opens, so the window finds it at its first
    // look. Tests with several products call this once per case and get a fresh unit and window.
    // It uses EXPECT, not ASSERT, because a failed ASSERT returns without a value, which a
    // function returning a reference cannot do.
    TfrmMapDownloader &start(const QStringList &args, const TUnitSettings &unit = {})
    {
        EXPECT_TRUE(unitCreate(units.toStdString(), unit));
        EXPECT_TRUE(unitPlug(units.toStdString(), 0, true));
        TfrmMapDownloader &w = open(args);
        // This sleep does not move nowMs, so the times that tests check hold only the waits made
        // through ChildHooks.
        w.DetectHooks.Sleep = [](int) {};
        // A sleep ends at once but moves the clock that NowMs reads. Waits with a time limit
        // therefore come to their end without real delay, and their length can be checked to the
        // millisecond.
        w.ChildHooks.Sleep = [this](int ms) { nowMs += ms; };
        w.ChildHooks.NowMs = [this] { return nowMs; };
        // Notes the document and hands back openResult. The tests use 2 for an open that fails and
        // 42 for one that works. It is read at each call, so a test can change it between two
        // tries.
        w.ChildHooks.ShellOpen = [this](const QString &document) {
            opened << document;
            return openResult;
        };
        return w;
    }
    // Gives the object name of the current page, or an empty string when the page control is
    // hidden. It asks isHidden(), not isVisible(), because several tests look at the page before
    // the window itself is shown, and until then isVisible() is false for each child.
    static QString pageShown(const TfrmMapDownloader &w)
    {
        auto *pages = part<QTabWidget>(w, "PageControl1");
        return pages->isHidden() ? QString() : pages->currentWidget()->objectName();
    }
    // Presses the named button of every message box that comes up and closes other dialogs.
    void answer(const char *button)
    {
        // A modal box blocks the test in its own event loop, where this timer still fires, so
        // answer() has to be called before the command that brings up the box. The button's name
        // is kept as a pointer, so pass a string literal. Each call adds a connection: disconnect
        // answerer before choosing another button, or the old answer is still given first.
        QObject::connect(&answerer, &QTimer::timeout, [this, button] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                // Only taken while boxes is still empty, so a second box does not overwrite the
                // picture of the first.
                if (!shot.isEmpty() && boxes.isEmpty()) box->grab().save(screenshotFile(shot));
                boxes << box->text();
                auto *b = box->findChild<QAbstractButton *>(QLatin1String(button));
                // A box without the named button is closed by its OK. This lets answer("Yes") get
                // through a question and also through the plain message that follows it.
                if (!b) b = box->findChild<QAbstractButton *>(QStringLiteral("OK"));
                if (b) b->click();
            } else if (QWidget *other = QApplication::activeModalWidget()) {
                // Other modal windows are noted by name and closed. A test that wants to read such
                // a dialog itself must stop answerer first.
                dialogs << other->objectName();
                other->close();
            }
        });
        answerer.start(5);
    }
    TPlatformGuard guard;
    TDeviceTimerMuffler muffler;
    std::shared_ptr<TRecordingRunner> runner = std::make_shared<TRecordingRunner>();
    std::shared_ptr<TScriptedProcesses> processes = std::make_shared<TScriptedProcesses>();
    // The fake clock in milliseconds. Tests set it to 0 before the step they measure.
    qint64 nowMs = 0;
    int openResult = 2;
    QStringList opened, boxes, dialogs;
    QString shot; // the first message box's picture
    QTimer answerer;
};

TEST_F(UpdatePages, OlderUnitIsAskedAndNoKeepsItQuiet)
{
    // the desktop's application is newer than the unit's 3.60.1026
    writeFile("RDQ-71Bin/RDQApp_ENG.ini", "[default]\r\nAppVersion=3.61.0\r\nMinBootVersion=0.0.0\r\n");
    TfrmMapDownloader &w = start({"eng", "RDQ"});
    // The device check is called directly, so the test does not depend on when the window's timer
    // would run.
    w.timConnectedTimer(nullptr);
    ASSERT_EQ(pageShown(w), "UA");
    const QString question = part<QLabel>(w, "UAComment")->text();
    EXPECT_TRUE(question.contains("3.60")) << question.toStdString();
    EXPECT_TRUE(question.contains("3.61")) << question.toStdString();
    w.resize(900, 640);
    w.show();
    QApplication::processEvents();
    EXPECT_TRUE(w.grab().save(screenshotFile("update-question.png")));

    // The No is remembered: 3.61.0 is still newer than 3.60.1026, yet IsUpdateRequired() gives
    // false from here on and the question page is left.
    w.UANoClick();
    EXPECT_TRUE(w.updateDeclined());
    EXPECT_FALSE(w.IsUpdateRequired()) << "declined, whatever the versions";
    EXPECT_NE(pageShown(w), "UA");
}

// Equal versions are the limit case: 3.60.1026 on both sides is not newer, so the unit is
// connected without a question.
TEST_F(UpdatePages, SameVersionAsksNothing)
{
    writeFile("RDQ-71Bin/RDQApp_ENG.ini", "[default]\r\nAppVersion=3.60.1026\r\nMinBootVersion=0.0.0\r\n");
    TfrmMapDownloader &w = start({"eng", "RDQ"});
    w.timConnectedTimer(nullptr);
    EXPECT_NE(pageShown(w), "UA");
    EXPECT_FALSE(w.IsUpdateRequired());
    EXPECT_TRUE(w.deviceConnected());
}

TEST_F(UpdatePages, InstallersStartWithTheirCommandLines)
{
    struct TCase {
        const char *product;
        bool force;
        QString started; // program|arguments @folder, with P the program folder
    } cases[] = {
        {"PLM", false, "P/PLMFitwright.exe|UK|plm @P"},
        {"MRW", true, "P/WyvFitwright.exe|UK|mrw|y @P"},
        {"MRW", false, "P/WyvFitwright.exe|UK|mrw|n @P"},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.product);
        runner->Started.clear();
        TfrmMapDownloader &w = start({"uk", c.product});
        // The tick becomes the last argument of the MRW installer, "y" when set and "n" when not.
        // The PLM command line has no such argument, so its case does not depend on it.
        w.MenuItem("mForceSBLupdate")->setChecked(c.force);
        w.mUpdateSoftwareonDeviceClick();
        QString expected = c.started;
        // "P/" is replaced first. The "@P" at the end has no slash after it, so that pass leaves
        // it alone and the second one fills in the folder with its closing slash.
        expected.replace("P/", dir.path() + "/").replace("@P", "@" + dir.path() + "/");
        ASSERT_EQ(runner->Started.size(), 1);
        EXPECT_EQ(runner->Started[0].toStdString(), expected.toStdString());
    }
}

TEST_F(UpdatePages, WaitForAChildOnTheFakeClock)
{
    // One window serves all cases. The wait depends only on the scripted looks and the fake clock,
    // and both are set back before each case.
    TfrmMapDownloader &w = start({"eng", "WYV"});
    struct TCase {
        const char *name;
        std::vector<std::tuple<QString, int, int>> runs;
        QString second;
        qint64 waitedMs;
    } cases[] = {
        // never seen: the 5 s start window and one round of a second
        {"never starts", {}, "", 5100 + 1000},
        // seen at the 4th look (after 400 ms), gone at the 8th: four rounds of a second
        {"runs a while", {{"Spotwright.exe", 4, 8}}, "", 400 + 4000},
        // the second name keeps the wait going after the first has ended
        {"second name", {{"trailon_setup_UK.exe", 1, 3}, {"CEAPPMGR.EXE", 1, 12}}, "CEAPPMGR", 0},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.name);
        processes->Runs = c.runs;
        // The limits in Runs count from look 1 of this case, so the look counter has to go back to
        // 0 along with the clock.
        processes->Polls = 0;
        nowMs = 0;
        // Only the first ten letters are watched: "Spotwright" of "Spotwright.exe" and
        // "trailon_se" of "trailon_setup_UK.exe". The wait thus has to match the beginning of a
        // process name, not the whole of it.
        const QString name = c.runs.empty() ? QStringLiteral("Spotwright") : std::get<0>(c.runs[0]).left(10);
        w.WaitStartStopApp(name, c.second);
        // A waitedMs of 0 means the time is not checked. In the runs-a-while case the looks during
        // the start are 100 ms apart, so the 4th comes at 400 ms. Looks 5 to 8 then take a second
        // each, which makes 4400.
        if (c.waitedMs) {
            EXPECT_EQ(nowMs, c.waitedMs);
        }
        if (!c.second.isEmpty()) {
            // CEAPPMGR.EXE is listed on looks 1 to 11, so the first look that can end the wait is
            // the 12th. The first name is gone from look 3 on, and stopping there would give a
            // much smaller count.
            EXPECT_GE(processes->Polls, 12) << "waited for the second name to end";
        }
    }
}

TEST_F(UpdatePages, HandheldDisplayClasses)
{
    struct TCase {
        int x, y, cls;
        const char *setup; // the setup program started, empty for none
    } cases[] = {
        {480, 640, 0, "trailon_setup_UK_vga.exe"},
        {240, 320, 1, "trailon_setup_UK.exe"},
        {800, 480, 2, ""},
    };
    TfrmMapDownloader &w = start({"uk", "TRP"});
    // Both setup programs are present for all cases, so the display class alone decides which one
    // is started.
    writeFile("bin/trailon_setup_UK_vga.exe", "setup");
    writeFile("bin/trailon_setup_UK.exe", "setup");
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.x);
        // Metrics 0 and 1 hold the width and height the handheld reports. They change while the
        // same window stays open, so the command has to read them again each time and may not keep
        // the class of the case before.
        ASSERT_TRUE(unitSetValue(units.toStdString(), 0, "Metrics", "0", std::to_string(c.x)));
        ASSERT_TRUE(unitSetValue(units.toStdString(), 0, "Metrics", "1", std::to_string(c.y)));
        runner->Started.clear();
        boxes.clear();
        // Armed before the click, because the 800 by 480 case brings up a message that would
        // otherwise block the test.
        answer("OK");
        w.mUpdateSoftwareonDeviceClick();
        EXPECT_EQ(w.displayClass(), c.cls);
        if (*c.setup) {
            ASSERT_EQ(runner->Started.size(), 1);
            EXPECT_TRUE(runner->Started[0].endsWith(QString("/bin/") + c.setup + " @" + dir.path() + "/bin"))
                << runner->Started[0].toStdString();
        } else {
            EXPECT_TRUE(runner->Started.isEmpty());
            EXPECT_EQ(boxes.size(), 1) << "the unsupported display is reported, the program goes on";
        }
        // The connection is removed as well as the timer stopped. The next case calls answer()
        // again, and a leftover connection would handle its boxes a second time.
        answerer.disconnect();
        answerer.stop();
    }
}

TEST_F(UpdatePages, ManualRetryStopsOnTheNinthRun)
{
    // The installer has to be there: without it a message box comes up, and no answer() is armed
    // here to close it.
    writeFile("AcroReader51_ENU.exe", "installer");
    TfrmMapDownloader &w = start({"us", "WYV"});
    w.show(); // the manuals' language is set when the window is shown
    QApplication::processEvents();
    w.launchAcrobat("UserManual");
    ASSERT_FALSE(opened.isEmpty());
    // The program folder ends in "/" and the rest is added with a backslash, hence the mixed
    // separators. The bracket holds the language of the manual, which follows from the "us"
    // argument.
    EXPECT_EQ(opened[0], dir.path() + "/docs\\UserManual(US_english).pdf");
    ASSERT_EQ(runner->Started.size(), 1);
    EXPECT_EQ(runner->Started[0].toStdString(), (dir.path() + "/AcroReader51_ENU.exe @" + dir.path() + "/").toStdString())
        << "quoted, no blank";
    // the direct run was the first; seven more keep trying
    for (int run = 2; run <= 8; ++run) w.tInstallingAcrobatTimer();
    // Nine tries in all: one by launchAcrobat itself, one by the first run, which it makes
    // directly, and seven by the runs 2 to 8 above.
    EXPECT_EQ(opened.size(), 9);
    EXPECT_FALSE(w.pendingDocument().isEmpty());
    // Giving up also sets the tick count back to 0, so a later launch has its full number of runs
    // again.
    w.tInstallingAcrobatTimer();
    EXPECT_EQ(opened.size(), 9) << "the ninth run gives up without trying";
    EXPECT_EQ(w.acrobatWaitTicks(), 0);

    // a retry that opens the manual ends the retries
    opened.clear();
    // This launch still fails with 2 and leaves the manual pending. Only the timer run after
    // openResult changes to 42 can open it and clear the pending document.
    w.launchAcrobat("QuickStartGuide");
    openResult = 42;
    w.tInstallingAcrobatTimer();
    EXPECT_TRUE(w.pendingDocument().isEmpty());
}

TEST_F(UpdatePages, MissingPDFInstallerIsReported)
{
    TfrmMapDownloader &w = start({"us", "WYV"});
    answer("OK");
    // With no installer beside the program there is one message and no start. The installed mark
    // must stay unset too, as it is written only when the installer really starts.
    w.InstallAdobe();
    EXPECT_TRUE(runner->Started.isEmpty());
    EXPECT_EQ(boxes.size(), 1);
    EXPECT_FALSE(w.IsAdobeInstalled()) << "nothing was started";
}

// A German session: the pages and messages of the update, manuals, erase and delete
// commands, opened through their menu items, all come from the German table.
TEST_F(UpdatePages, AGermanSessionShowsItsMessagesInGerman)
{
    // The language is set before the window is made, so that the captions it builds at the start
    // already come from the German table.
    TLanguageTransformManager::TransformManager().SetLanguage("deu");
    TfrmMapDownloader &w = start({"deu", "WYV"});
    w.resize(1000, 700);
    w.show();
    w.timConnectedTimer(nullptr);
    ASSERT_TRUE(w.deviceConnected());
    // The missing texts are joined with line breaks and compared with an empty string, so that a
    // failure prints the texts that lack a translation and not just their number.
    EXPECT_EQ(TLanguageTransformManager::TransformManager().MissingTexts().join(QChar(10)).toStdString(), "") << "the window's captions";

    shot = "manuals-deu.png";
    answer("OK");
    w.MenuItem("mReadUserManual")->trigger(); // nothing opens PDFs here, and no installer
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].startsWith("Kein Programm")) << boxes[0].toStdString();
    // Stopped before the next command, because the timer would close the update's failure dialog
    // as an unknown modal window, perhaps before its reasons are read.
    answerer.stop();

    QString reasons;
    // Registered before the menu item is triggered, since the trigger does not return until the
    // dialog is closed. The text and the picture are taken first, while the dialog is still open.
    OnNextModal<TfrmSoftwareUpdateFail>([&](TfrmSoftwareUpdateFail *fail) {
        reasons = fail->memReasons->toPlainText();
        fail->grab().save(screenshotFile("update-missing-deu.png"));
        ClickWithMouse(fail->lblOK);
        fail->close();
    });
    w.MenuItem("mUpdateSoftwareonDevice")->trigger(); // no update files beside the program
    EXPECT_TRUE(reasons.contains("firmware.ini")) << reasons.toStdString();

    const struct {
        const char *item, *page, *comment;
    } pages[] = {{"mFormatSDcard", "PFSD", "lblPFSDComment"}, {"mDelete", "DELQ", "DELQComment"}};
    for (const auto &p : pages) {
        // Enabled by hand, so that the page can be opened whatever the state of the unit and the
        // selection would allow.
        w.MenuItem(p.item)->setEnabled(true);
        w.MenuItem(p.item)->trigger();
        EXPECT_EQ(pageShown(w), p.page);
        EXPECT_FALSE(part<QLabel>(w, p.comment)->text().isEmpty()) << p.page;
        QApplication::processEvents();
        w.grab().save(screenshotFile(QString("page-%1-deu.png").arg(p.page)));
        w.HidePageControl();
    }
    // Asked again at the end, because the pages and messages opened since the first check look up
    // their own texts.
    EXPECT_EQ(TLanguageTransformManager::TransformManager().MissingTexts().join(QChar(10)).toStdString(), "");
}

// The captions of the On Device panels show their whole texts, in both languages.
TEST_F(UpdatePages, OnDevicePanelsShowTheirWholeTexts)
{
    for (const char *language : {"eng", "deu"}) {
        TLanguageTransformManager::TransformManager().SetLanguage(language);
        TfrmMapDownloader &w = start({language, "WYV"});
        w.resize(1000, 700);
        w.show();
        w.timConnectedTimer(nullptr);
        ASSERT_TRUE(w.deviceConnected());
        auto *tabs = part<QTabWidget>(w, "PageControl2");
        // The labels are measured on the second tab, so it is made current and the events are
        // processed first. Without that, their sizes need not be the ones the user sees.
        tabs->setCurrentIndex(1);
        QApplication::processEvents();
        for (const char *name : {"lblWYV4100Target", "lblWYV4100MemorySpace", "lblWYV4100SD", "lblWYV4100SDMemorySpace",
                                 "lblPCSDTarget", "lblPCSDMemorySpace"}) {
            auto *l = part<QLabel>(w, name);
            const QRect room = l->contentsRect();
            // A wrapping label is measured by breaking its text at the label's own width, with
            // 10000 as a height it will not reach, so the height is what can fail. A label on one
            // line is measured by its text width alone; its height of 1 is a filler that passes
            // the check below.
            const QRect need = l->wordWrap() ? l->fontMetrics().boundingRect(QRect(0, 0, room.width(), 10000),
                                                                             Qt::TextWordWrap, l->text())
                                             : QRect(0, 0, l->fontMetrics().horizontalAdvance(l->text()), 1);
            EXPECT_FALSE(l->text().isEmpty()) << language << " " << name;
            EXPECT_LE(need.width(), room.width()) << language << " " << name << ": " << l->text().toStdString();
            EXPECT_LE(need.height(), room.height()) << language << " " << name << ": " << l->text().toStdString();
        }
        w.grab().save(screenshotFile(QString("ondevice-%1.png").arg(language)));
    }
}

// The web page items open their page, and are not offered where the product has none: an empty
// page would open the program's own folder.
TEST_F(UpdatePages, WebPageItemsOpenOnlyAPage)
{
    const struct {
        QStringList args;
        bool updates, support;
    } cases[] = {
        {{"eng", "WYV"}, true, false},
        {{"eng", "TRP"}, true, false},
        {{"eng", "RDQ"}, true, false}, // the partner's menus hide the support item
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        opened.clear();
        TfrmMapDownloader &w = start(c.args);
        w.show();
        // Set to a successful open, because a failed one brings up a message and no answer() is
        // armed in this test.
        openResult = 42;
        for (const auto &[item, offered] : {std::pair{"mCheckForUpdatesOnTheWeb", c.updates},
                                             std::pair{"mOnlineSupport", c.support}}) {
            QAction *a = w.MenuItem(item);
            ASSERT_NE(a, nullptr) << item;
            // An item counts as offered only when it is both visible and enabled. Triggering a
            // disabled action does nothing, so the number of opened pages below would show it as
            // well.
            EXPECT_EQ(a->isVisible() && a->isEnabled(), offered) << item;
            if (a->isVisible()) a->trigger();
        }
        // The flags count as 0 or 1, so updates without support expects exactly one page. An item
        // that opens something it should not, or opens it twice, changes the sum.
        EXPECT_EQ(opened.size(), int(c.updates) + int(c.support)) << opened.join('|').toStdString();
        for (const QString &page : opened) EXPECT_TRUE(page.startsWith("http://")) << page.toStdString();
    }
}

// The items that depend on a program or a page outside this one: each starts it or opens it,
// or says at once in a message that it is not there, never a wait for nothing.
TEST_F(UpdatePages, ItemsWhoseProgramIsMissingSaySo)
{
    TfrmMapDownloader &w = start({"eng", "WYV"});
    w.show();
    w.timConnectedTimer(nullptr);
    ASSERT_TRUE(w.deviceConnected());
    const struct {
        const char *item, *program; // the program placed beside this one, or none
        int openResult;
        const char *said;           // in the message, or empty for none
        const char *started;        // the start of the recorded command line
    } cases[] = {
        {"mVoiceEditor", "", 2, "voice editor", ""},
        {"mEditPOIs", "", 2, "(Spotwright.exe)", ""},
        {"mBaseMaps", "", 2, "(Rootcast.exe)", ""},
        {"mCheckForUpdatesOnTheWeb", "", 2, "http://www.korvex.example/land/Velmoria/Updates/", ""},
        {"mEditPOIs", "Spotwright.exe", 2, "", "Spotwright.exe"},
        {"mBaseMaps", "Rootcast.exe", 2, "", "Rootcast.exe"},
        {"mCheckForUpdatesOnTheWeb", "", 42, "", ""},
    };
    // Armed once for all the cases. Only boxes is emptied between them, so each case counts its
    // own messages.
    answer("OK");
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.item) + " " + c.program);
        // The programs placed by earlier cases are removed, so that a case without a program
        // really finds none.
        QFile::remove(dir.filePath("Spotwright.exe"));
        QFile::remove(dir.filePath("Rootcast.exe"));
        if (*c.program) writeFile(c.program, "program");
        openResult = c.openResult;
        boxes.clear();
        runner->Started.clear();
        nowMs = 0;
        QAction *a = w.MenuItem(c.item);
        ASSERT_TRUE(a->isEnabled() && a->isVisible());
        a->trigger();
        if (*c.said) {
            EXPECT_EQ(boxes.size(), 1);
            // value(0) gives an empty string when no box came up, so the check fails with a
            // message and does not read past the end of the list.
            EXPECT_TRUE(boxes.value(0).contains(c.said)) << boxes.join('|').toStdString();
            EXPECT_EQ(nowMs, 0) << "no please-wait page for a program that is not there";
        } else {
            EXPECT_TRUE(boxes.isEmpty()) << boxes.join('|').toStdString();
        }
        if (*c.started) {
            ASSERT_EQ(runner->Started.size(), 1);
            // The "|" after the name asks for at least one argument, and also keeps a longer
            // program name with the same beginning from passing.
            EXPECT_TRUE(runner->Started[0].startsWith(dir.filePath(c.started) + "|")) << runner->Started[0].toStdString();
        } else {
            EXPECT_TRUE(runner->Started.isEmpty()) << runner->Started.join('|').toStdString();
        }
    }
}

TEST_F(UpdatePages, AdobeInstalledIsReadBack)
{
    TfrmMapDownloader &w = start({"us", "WYV"});
    EXPECT_FALSE(w.IsAdobeInstalled()) << "no Settings.ini";
    // A stored 0 has to read the same as a missing file. The second section is there to show that
    // SetAdobeInstalled() changes its own key and does not write the file anew.
    writeFile("Settings.ini", "[Acrobat]\r\nInstalled=0\r\n[Other]\r\nKept=7\r\n");
    EXPECT_FALSE(w.IsAdobeInstalled());
    w.SetAdobeInstalled();
    EXPECT_TRUE(w.IsAdobeInstalled());
    EXPECT_EQ(TIniFile(dir.filePath("Settings.ini")).ReadInteger("Other", "Kept", 0), 7) << "other keys survive";

    // the installer's start records it
    QFile::remove(dir.filePath("Settings.ini"));
    // Settings.ini has just been removed, so the mark read at the end can only have been written
    // by InstallAdobe().
    writeFile("AcroReader51_ENU.exe", "installer");
    w.InstallAdobe();
    ASSERT_EQ(runner->Started.size(), 1);
    EXPECT_TRUE(w.IsAdobeInstalled());
}

TEST_F(UpdatePages, WebClientTogglesAndItsConnectEnablesTheButton)
{
    TfrmMapDownloader &w = start({"us", "WYV"});
    w.show();
    QApplication::processEvents();
    auto *button = part<QToolButton>(w, "iNetButton");
    EXPECT_FALSE(button->isEnabled());
    EXPECT_FALSE(button->isVisible());
    w.iNetButtonClick(); // the host client never connects
    EXPECT_FALSE(button->isEnabled());

    auto fake = std::make_unique<TFakeWebClient>();
    // The window takes over the client below, but the object itself stays where it is, so this
    // reference remains good for reading the counters as long as the window keeps the client.
    TFakeWebClient &client = *fake;
    w.useWebClient(std::move(fake));
    w.iNetButtonClick();
    EXPECT_EQ(client.Connects, 1);
    EXPECT_FALSE(button->isEnabled()) << "a refused connection raises no connect event";
    client.Accept = true;
    w.iNetButtonClick();
    EXPECT_EQ(client.Connects, 2);
    EXPECT_TRUE(client.Up);
    EXPECT_TRUE(button->isEnabled());
    // The same click now goes the other way, because the client reports that it is connected. The
    // click after it connects again, which gives three connects and one disconnect in all.
    w.iNetButtonClick();
    EXPECT_EQ(client.Disconnects, 1);
    EXPECT_EQ(client.Connects, 2) << "a connected client is disconnected, not connected again";
    EXPECT_FALSE(client.Up);
    w.iNetButtonClick();
    EXPECT_EQ(client.Connects, 3);
    EXPECT_EQ(client.Disconnects, 1);
    EXPECT_FALSE(button->isVisible()) << "the button stays hidden";
}

// The handheld editions' "Next >": link, installation, running application, install path.
TEST_F(UpdatePages, HandheldChecksChooseTheNextPage)
{
    const std::string root = units.toStdString();
    TfrmMapDownloader &w = start({"uk", "TRP"});
    answer("OK"); // the media refresh warns while the application runs
    const QString memory = QString::fromStdString(unitFolder(root, 0)) + "/a";
    // The memory path is absolute while writeFile() wants one relative to the test folder, hence
    // the conversion.
    writeFile(QDir(dir.path()).relativeFilePath(memory + "/windows/navrapi.dll"), "dll");
    ASSERT_TRUE(QFile::exists(memory + "/windows/navrapi.dll"));
    // The install path is set for all cases, so the third one passes the last check and ends with
    // no page shown. The other cases stop at an earlier check.
    ASSERT_TRUE(unitSetValue(root, 0, "Registry", "software\\apps\\korvex trailon\\installdir", "\\Program Files\\Korvex"));
    struct TCase {
        const char *name;
        const char *processes; // nullptr: the unit is unplugged
        const char *page;
    } cases[] = {
        {"application running", "gwes.exe,trailon.exe", "TRPRuns"},
        {"an empty process list counts as running", "", "TRPRuns"},
        {"closed on the handheld: the path is found", "gwes.exe,explorer.exe", ""},
        {"link does not answer", nullptr, "NoConn"},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Plugged or unplugged anew in each case. The process list is only set while the unit is
        // there.
        ASSERT_TRUE(unitPlug(root, 0, c.processes != nullptr));
        if (c.processes) {
            ASSERT_TRUE(unitSetValue(root, 0, "Unit", "Processes", c.processes));
        }
        nowMs = 0;
        w.lblPPCNDNextClick();
        EXPECT_EQ(pageShown(w).toStdString(), c.page);
        if (*c.page) {
            w.resize(900, 640);
            w.show();
            QApplication::processEvents();
            EXPECT_TRUE(w.grab().save(screenshotFile(QStringLiteral("handheld-%1.png").arg(c.page))));
        }
        if (!c.processes) {
            // The clock was set to 0 just before the click, so this is the whole wait for the
            // link: over 4 seconds, and at most 200 ms more for the last step.
            EXPECT_GT(nowMs, 4000) << "the link had its wait";
            EXPECT_LE(nowMs, 4200);
        }
    }
}

TEST_F(UpdatePages, PalmWithoutItsApplicationIsNotInstalled)
{
    TfrmMapDownloader &w = start({"uk", "PLM"});
    w.lblPPCNDNextClick();
    // Nothing was put on the unit beforehand, so the check ends at this page without a message to
    // answer.
    EXPECT_EQ(pageShown(w), "TRPNI");
    w.resize(900, 640);
    w.show();
    QApplication::processEvents();
    EXPECT_TRUE(w.grab().save(screenshotFile("handheld-TRPNI.png")));
}

TEST_F(UpdatePages, MissingInstallPathOfTheSecondPocketPCEdition)
{
    TfrmMapDownloader &w = start({"uk", "SAB"});
    answer("Cancel");
    // True tells the caller to end the program. With the registry value set below, the same call
    // gives false and brings up no further box, so the count stays at 1.
    EXPECT_TRUE(w.CheckInstallPath()) << "cancelled while the folder is missing: the program ends";
    EXPECT_EQ(boxes.size(), 1);
    ASSERT_TRUE(unitSetValue(units.toStdString(), 0, "Registry", "software\\apps\\korvex trailon\\installdir",
                             "\\Program Files\\Korvex"));
    EXPECT_FALSE(w.CheckInstallPath());
    EXPECT_FALSE(w.installPathProblem());
    EXPECT_EQ(boxes.size(), 1);
}

// A Pocket PC whose card holds maps in the old layout: asked at detection, No keeps the card
// listed for the next time, Yes moves it.
TEST_F(UpdatePages, OldLayoutCardOfAHandheld)
{
    const std::string root = units.toStdString();
    TfrmMapDownloader &w = start({"uk", "TRP"});
    const QString unit = QString::fromStdString(unitFolder(root, 0));
    writeFile(QDir(dir.path()).relativeFilePath(unit + "/a/windows/navrapi.dll"), "dll");
    ASSERT_TRUE(unitSetValue(root, 0, "Registry", "software\\apps\\korvex trailon\\installdir", "\\Program Files\\Korvex"));
    // the handheld's installed version, so no update is asked for first
    writeFile(QDir(dir.path()).relativeFilePath(unit + "/a/program files/korvex/config.ini"),
              "[Configuration]\r\nVersion=4.1.0\r\n");
    const QString old = QDir(dir.path()).relativeFilePath(unit + "/b/korvex/trailon pro");
    writeFile(old + "/curmaps.ini", "[AAA]\r\nDescription=Alpha (V1.0.0)\r\nMaps=AAA.MAP\r\n");
    // The single letter is read back after the move, which shows that the map itself arrived and
    // not just a file of that name.
    writeFile(old + "/maps/aaa.map", "A");
    shot = "card-upgrade-question.png";
    answer("No");
    w.timConnectedTimer(nullptr);
    ASSERT_TRUE(w.deviceConnected());
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(w.upgradeList().size(), 1u) << "asked again next time";
    EXPECT_TRUE(QFile::exists(unit + "/b/korvex/trailon pro/maps/aaa.map"));
    // Without this the first connection would still press No before the new one could press Yes.
    answerer.disconnect();
    boxes.clear();
    // boxes is empty again, so a name left in shot would have the next box overwrite the first
    // picture.
    shot.clear();
    // Two boxes follow: the question, which has a Yes, and the success message, which is closed by
    // its Yes or, without one, by OK.
    answer("Yes");
    w.UpgradeDeviceDirectoryStructure();
    EXPECT_TRUE(w.upgradeList().empty());
    EXPECT_EQ(readFile(QDir(dir.path()).relativeFilePath(unit + "/b/korvex/maps/aaa.map")), "A");
    EXPECT_FALSE(QFileInfo::exists(unit + "/b/korvex/trailon pro"));
    EXPECT_EQ(boxes.size(), 2) << "the question and the success";

}

} // namespace

// Every child program's command line, byte for byte, per product type.
TEST(ChildPrograms, CommandLines)
{
    const QString pf = "C:\\Program Files\\Korvex\\Desktop\\";
    // The cases fix details that are easily lost in a change. Blanks at the end of a command line
    // count. SWE becomes SVE for the Palm installer, and AUS becomes UK for the POI editor but
    // stays AUS for the unit installer and the model setup. Display class 0 picks the "_vga"
    // setup, and programs in a subfolder get a folder without the closing backslash.
    struct TCase {
        TChild which;
        int type;
        const char *product, *language, *model;
        int display;
        bool force;
        const char *commandLine, *folder, *watch, *second;
        uint16_t show;
    } cases[] = {
        {TChild::HandheldSetup, 1, "TRP", "UK", "", 0, false,
         "\"C:\\Program Files\\Korvex\\Desktop\\bin\\trailon_setup_UK_vga.exe\"", "C:\\Program Files\\Korvex\\Desktop\\bin",
         "trailon_setup_", "CEAPPMGR", 1},
        {TChild::HandheldSetup, 1, "TRP", "SWE", "", 1, false,
         "\"C:\\Program Files\\Korvex\\Desktop\\bin\\trailon_setup_SWE.exe\"", "C:\\Program Files\\Korvex\\Desktop\\bin",
         "trailon_setup_", "CEAPPMGR", 1},
        {TChild::PalmInstaller, 2, "PLM", "SWE", "", 0, false,
         "\"C:\\Program Files\\Korvex\\Desktop\\PLMFitwright.exe\" SVE plm", "C:\\Program Files\\Korvex\\Desktop\\",
         "PLMFitwright", "", 1},
        {TChild::UnitInstaller, 4, "MRW", "US", "", 0, true,
         "\"C:\\Program Files\\Korvex\\Desktop\\WyvFitwright.exe\" US mrw y ", "C:\\Program Files\\Korvex\\Desktop\\",
         "WyvFitwright", "", 1},
        {TChild::UnitInstaller, 4, "MRW", "AUS", "", 0, false,
         "\"C:\\Program Files\\Korvex\\Desktop\\WyvFitwright.exe\" AUS mrw n ", "C:\\Program Files\\Korvex\\Desktop\\",
         "WyvFitwright", "", 1},
        {TChild::BootLoaderTool, 5, "SAB", "DEU", "210", 0, false,
         "\"C:\\Program Files\\Korvex\\Desktop\\Freshline.exe\" DEU Firmware210\\NK_Wyv210.nb0",
         "C:\\Program Files\\Korvex\\Desktop\\", "Freshline", "", 1},
        {TChild::ModelSetup, 5, "SAB", "AUS", "210", 0, false,
         "\"C:\\Program Files\\Korvex\\Desktop\\Wyv210Bin\\Wyv210_setup_AUS.exe\"",
         "C:\\Program Files\\Korvex\\Desktop\\Wyv210Bin", "Wyv210_setup_", "CEAPPMGR", 1},
        {TChild::POIEditor, 6, "RDQ", "UK", "", 1, false, "\"C:\\Program Files\\Korvex\\Desktop\\Spotwright.exe\" UK wyv ",
         "C:\\Program Files\\Korvex\\Desktop\\", "Spotwright", "", 0},
        {TChild::POIEditor, 3, "WYV", "AUS", "", 0, false,
         "\"C:\\Program Files\\Korvex\\Desktop\\Spotwright.exe\" UK WYV vgadefbmp", "C:\\Program Files\\Korvex\\Desktop\\",
         "Spotwright", "", 0},
        {TChild::BaseLoader, 3, "WYV", "FRA", "", 0, false, "\"C:\\Program Files\\Korvex\\Desktop\\Rootcast.exe\" FRA WYV",
         "C:\\Program Files\\Korvex\\Desktop\\", "Rootcast", "", 1},
        {TChild::Cleaner, 1, "TRP", "US", "", 0, false, "\"C:\\Program Files\\Korvex\\Desktop\\Cleaner.exe\" US TRP",
         "C:\\Program Files\\Korvex\\Desktop\\", "Cleaner", "", 0},
        {TChild::PDFReaderInstaller, 3, "WYV", "US", "", 0, false,
         "\"C:\\Program Files\\Korvex\\Desktop\\AcroReader51_ENU.exe\"", "C:\\Program Files\\Korvex\\Desktop\\", "", "", 1},
    };
    for (const TCase &c : cases) {
        // Made anew for each case, so that no model, display class or force flag carries over from
        // the case before.
        TChildContext ctx;
        ctx.ProductType = c.type;
        ctx.ProgramFolder = pf;
        ctx.ProductCode = c.product;
        ctx.LanguageCode = c.language;
        ctx.Model = c.model;
        ctx.DisplayClass = c.display;
        ctx.ForceBootLoader = c.force;
        const TChildProgram p = ChildProgram(c.which, ctx);
        SCOPED_TRACE(c.commandLine);
        EXPECT_EQ(p.CommandLine, QString::fromLatin1(c.commandLine));
        EXPECT_EQ(p.Folder, QString::fromLatin1(c.folder));
        // Watch is the beginning of a process name without ".exe": "trailon_setup_" covers each
        // language and both display sizes. It is empty for the PDF reader installer.
        EXPECT_EQ(p.Watch, QString::fromLatin1(c.watch));
        EXPECT_EQ(p.SecondWatch, QString::fromLatin1(c.second));
        EXPECT_EQ(p.Show, c.show);
    }
    // The folder is passed with its closing backslash, and the result has exactly one before
    // "docs".
    EXPECT_EQ(ManualPath(pf, "UserManual", "UK_english"),
              "C:\\Program Files\\Korvex\\Desktop\\docs\\UserManual(UK_english).pdf");
}

namespace {

// Update Software on Device, with the update beside the program: the run shows its progress
// dialog with its title, each step and a moving bar, and ends with the result.
TEST_F(UpdatePages, SoftwareUpdateShowsItsProgress)
{
    // 3.61.0 is newer than the unit's 3.60.1026, so there is something to install. Description and
    // AppVersion together give the step text "Korvex 3.61.0" that the dialog shows.
    writeFile("RDQ-71Bin/RDQApp_ENG.ini", "[default]\r\nInstallTo=korvex\\\r\nDescription=Korvex\r\nAppVersion=3.61.0\r\n"
                                         "MinBootVersion=3.00.0\r\n[files]\r\nCount=1\r\nFile1=app.bin\r\n");
    writeFile("RDQ-71Bin/app.bin", QByteArray(600000, 'a'));
    // the boot loader the unit has already: nothing to load there
    writeFile("firmwareRDQ-71/firmware.ini", "[Firmware]\r\nImageFile=boot.img\r\nDescription=Boot loader 1.0\r\n"
                                             "[firmware]\r\nMajorVersion=1\r\nMinorVersion=0\r\nRevision=0\r\n");
    TUnitSettings unit;
    // At 32768 bytes a poll, the 600000 bytes of app.bin take about 19 polls, so the bar has
    // values to show between its start and its end.
    unit.bytesPerPoll = 32768;
    TfrmMapDownloader &w = start({"eng", "RDQ"}, unit);
    w.resize(1000, 700);
    w.show();
    w.timConnectedTimer(nullptr);
    ASSERT_TRUE(w.deviceConnected());
    // Both helpers exist before the command is triggered, because the progress dialog and the
    // result form come and go before trigger() returns.
    TUpdateResultCloser closer; // the result form, and any question on the way
    TProgressWatcher seen;
    w.MenuItem("mUpdateSoftwareonDevice")->trigger();
    EXPECT_EQ(seen.caption, "Wyv - Software Update");
    EXPECT_EQ(seen.major, "Please wait while your Wyv is updated");
    EXPECT_EQ(seen.minor, "Korvex 3.61.0") << "the step it works on";
    EXPECT_GT(seen.dialogProgress, 0);
    EXPECT_EQ(closer.shown, QStringList{"frmSoftwareUpdateSuccess"}) << "the result at the end";
    // InstallTo names the folder on the unit, so File1 has to end up as korvex/app.bin in the
    // unit's own memory, the "a" folder.
    EXPECT_TRUE(QFileInfo(QString::fromStdString(unitFolder(units.toStdString(), 0)) + "/a/korvex/app.bin").isFile());
}

} // namespace
