// Tests of the progress runner: steps in order with everything freed whatever raises, the cursor
// restored, time estimates never negative, the form growing to fit, and the transfer error form.
#include "kx_test_support.h"
#include "uLanguageTransform.h"
#include "uProgressDialog.h"
#include "uTransferError.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// These tests drive the progress dialog and its runner through a clock they control, then check
// the transfer error form in several languages. The fixture hands the dialog a clock that returns
// the member now, so a test lets time pass by advancing that member instead of waiting. A scripted
// action writes what it sees into a record that the test reads once the runner has returned or
// raised. The clock captures the fixture itself, so TearDown has to detach it before the fixture
// is destroyed.
class ProgressRunner : public ::testing::Test {
protected:
    void SetUp() override
    {
        TLanguageTransformManager::CreateManager("none");
        now = QDateTime(QDate(2024, 3, 15), QTime(13, 45, 30));
        TfrmProgressDialog::SetClock([this] { return now; });
    }
    void TearDown() override
    {
        TfrmProgressDialog::SetClock(nullptr);
        TLanguageTransformManager::FreeManager();
    }
    QDateTime now;
};

// Records what each step saw; every step can be made to raise.
struct TRecord {
    QStringList steps;
    // Starts false, so it also shows when CloseDown was never called.
    bool dialogNullInCloseDown = false;
    bool dialogVisibleDuringExecute = false;
    // Stays -1 when Execute did not run or found no override cursor.
    int cursorInExecute = -1;
    // Set by the action's destructor, so the record must outlive the action; the tests declare it
    // before they hand the action over.
    bool destroyed = false;
};

class TScriptedAction : public TProgressAction {
public:
    // An empty failIn equals neither step name, so no scripted exception is raised.
    TScriptedAction(TRecord &r, QString failIn, bool cancel = false) : r(r), failIn(std::move(failIn)), cancel(cancel) {}
    ~TScriptedAction() override { r.destroyed = true; }
    void Initialize() override
    {
        TProgressAction::Initialize();
        // Recorded before the scripted failure, so a step that raises still appears in the list,
        // as in the row that expects Initialize and then CloseDown.
        r.steps << "Initialize";
        if (cancel)
            Dialog->SetCancelVisible(true);
        if (failIn == "Initialize")
            throw Exception("init failed");
    }
    void Execute() override
    {
        r.steps << "Execute";
        r.dialogVisibleDuringExecute = Dialog->isVisible();
        r.cursorInExecute = QApplication::overrideCursor() ? QApplication::overrideCursor()->shape() : -1;
        if (cancel) {
            // The click and the check together must leave Execute by an exception. If they did
            // not, "not reached" would become an extra entry and the comparison of steps would
            // fail.
            Dialog->lblCancel->Click();
            CheckCancel();
            r.steps << "not reached";
        }
        if (failIn == "Execute")
            throw Exception("execute failed");
    }
    void CloseDown() override
    {
        r.steps << "CloseDown";
        // A null pointer alone would not prove that the dialog was destroyed, so the loop below
        // also searches the application's top-level widgets for one.
        r.dialogNullInCloseDown = Dialog == nullptr;
        // the dialog is gone before CloseDown: no top-level progress dialog remains
        for (QWidget *w : QApplication::topLevelWidgets())
            if (qobject_cast<TfrmProgressDialog *>(w))
                r.steps << "dialog still alive";
    }

private:
    TRecord &r;
    QString failIn;
    bool cancel;
};

// Each row scripts one way through the runner: success, a failure in Initialize, a failure in
// Execute, or a cancel. CloseDown is expected last in all four, and Execute is skipped only when
// Initialize raised.
TEST_F(ProgressRunner, StepsRunInOrderAndEverythingIsFreedWhateverRaises)
{
    struct Case {
        const char *failIn;
        bool cancel;
        QStringList steps;
        const char *message; // null: no exception
        // A value of -1 turns off the cursor and visibility checks, for the row in which Execute
        // never runs. The cancel row expects the busy cursor instead of the wait cursor.
        int executeCursor;
    } cases[] = {
        {"", false, {"Initialize", "Execute", "CloseDown"}, nullptr, Qt::WaitCursor},
        {"Initialize", false, {"Initialize", "CloseDown"}, "init failed", -1},
        {"Execute", false, {"Initialize", "Execute", "CloseDown"}, "execute failed", Qt::WaitCursor},
        {"", true, {"Initialize", "Execute", "CloseDown"}, "Cancelled", Qt::BusyCursor},
    };
    for (const Case &c : cases) {
        TRecord r;
        QString caught;
        try {
            TfrmProgressDialog::RunProgressAction(std::make_unique<TScriptedAction>(r, c.failIn, c.cancel));
        } catch (const EProgressCancelledException &e) {
            // The prefix keeps a cancel apart from an ordinary exception with the same text: the
            // cancel row must yield "Cancelled:Cancelled".
            caught = "Cancelled:" + e.Message;
        } catch (const Exception &e) {
            caught = e.Message;
        }
        EXPECT_EQ(r.steps, c.steps) << c.failIn;
        EXPECT_TRUE(r.destroyed);
        EXPECT_TRUE(r.dialogNullInCloseDown);
        EXPECT_EQ(caught, c.message ? (c.cancel ? QString("Cancelled:") + c.message : QString(c.message)) : QString())
            << c.failIn;
        if (c.executeCursor >= 0) {
            EXPECT_EQ(r.cursorInExecute, c.executeCursor);
            EXPECT_TRUE(r.dialogVisibleDuringExecute);
        }
        // Checked after every row, because a cursor left on Qt's override stack would still be
        // there when the next row starts.
        EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "cursor restored";
    }
}

// The action fails in Execute, so the runner has to take its own cursor off while an exception
// passes through and leave the caller's cross cursor on top of the stack.
TEST_F(ProgressRunner, CallersOwnCursorComesBack)
{
    QApplication::setOverrideCursor(Qt::CrossCursor);
    TRecord r;
    EXPECT_THROW(TfrmProgressDialog::RunProgressAction(std::make_unique<TScriptedAction>(r, "Execute")), Exception);
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::CrossCursor);
    // Takes off the cursor this test pushed itself; left there, it would break later tests that
    // expect no override cursor.
    QApplication::restoreOverrideCursor();
}

// The expected time left is elapsed * (maximum - position) / position: 125 s at 50 of 100 leaves
// 125 s, shown as 2 minutes and 5 seconds, and 3 s at 40 leaves 3 * 60 / 40 = 4.5, shown as 4.
// Estimates of exactly 60 or 3600 seconds, and positions at or below zero, leave the status text
// as it was.
TEST_F(ProgressRunner, TimeEstimateFollowsElapsedTimeAndPosition)
{
    // Ends in two spaces and each expected status begins with another, which makes the three
    // spaces written out in the later tests.
    const QString estimate = "Estimated time to complete :  ";
    struct Case {
        int elapsed;
        int position;
        int maximum;
        const char *status; // null: unchanged
    } cases[] = {
        {10, 0, 100, nullptr},
        {10, 50, 100, " 10 seconds."},
        {125, 50, 100, " 2 minutes,  5 seconds."},
        {3600, 50, 100, nullptr},
        {3601, 50, 100, " 1 hour,  0 minutes,  1 second."},
        {7322, 50, 100, " 2 hours,  2 minutes,  2 seconds."},
        {60, 50, 100, nullptr},
        {61, 50, 100, " 1 minute,  1 second."},
        {3, 40, 100, " 4 seconds."}, // 4.5 to the even neighbour
        {5, 40, 100, " 8 seconds."}, // 7.5 to the even neighbour
        {10, 150, 100, nullptr},     // past the maximum: clamped to it, nothing remains
        {10, -5, 100, nullptr},
    };
    for (const Case &c : cases) {
        TfrmProgressDialog dialog;
        dialog.pbProgress->setMaximum(c.maximum);
        dialog.StartTiming();
        // A marker text: if it is still there after SetProgress, no estimate was written.
        dialog.SetStatusText("before");
        // The clock runs on from row to row and is never set back; each new dialog starts timing
        // at the current value, so only the seconds added here count.
        now = now.addSecs(c.elapsed);
        dialog.SetProgress(c.position);
        EXPECT_EQ(dialog.lblStatusArea->text(), c.status ? estimate + c.status : QString("before"))
            << c.elapsed << " s at " << c.position;
        EXPECT_EQ(dialog.GetProgress(), std::clamp(c.position, 0, c.maximum));
    }
}

// After 20 s at 60 of 100 the estimate is 20 * 40 / 60 = 13.3, shown as 13. The second step would
// reach 120 and is held at 100, and the step back counts from there, giving 70 and not 90.
TEST_F(ProgressRunner, StepsPastTheMaximumNeverShowANegativeTime)
{
    TfrmProgressDialog dialog;
    dialog.StartTiming();
    now = now.addSecs(20);
    dialog.StepProgress(60);
    EXPECT_EQ(dialog.lblStatusArea->text(), "Estimated time to complete :   13 seconds.");
    dialog.StepProgress(60);
    EXPECT_EQ(dialog.GetProgress(), 100);
    EXPECT_FALSE(dialog.lblStatusArea->text().contains('-'));
    dialog.StepProgress(-30);
    EXPECT_EQ(dialog.GetProgress(), 70);
}

// A major title of 55 characters keeps one 20-pixel line, and the 56th makes the label 40 high.
// Everything below it and the form itself must then move or grow by the same 20 pixels.
TEST_F(ProgressRunner, LongMajorTitleAndCancelGrowTheForm)
{
    TfrmProgressDialog dialog;
    dialog.SetMajorTitle(QString(55, 'x'));
    const int shortHeight = dialog.height();
    EXPECT_EQ(dialog.lblMajorTitle->height(), 20);
    const int minorTop = dialog.lblMinorTitle->y();
    dialog.SetMajorTitle(QString(56, 'x'));
    EXPECT_EQ(dialog.lblMajorTitle->height(), 40);
    EXPECT_EQ(dialog.lblMinorTitle->y(), minorTop + 20);
    // QRect::bottom() is the last row inside the rectangle, y + height - 1, so the next control
    // starts one further down.
    EXPECT_EQ(dialog.pnlProgressBar->y(), dialog.lblMinorTitle->geometry().bottom() + 1);
    EXPECT_EQ(dialog.pnlStatusArea->y(), dialog.pnlProgressBar->geometry().bottom() + 1);
    EXPECT_EQ(dialog.height(), shortHeight + 20);
    EXPECT_EQ(dialog.lblMajorTitle->width(), dialog.width() - 5);
    dialog.SetCancelVisible(true);
    EXPECT_EQ(dialog.shpCancel->y(), dialog.pnlStatusArea->geometry().bottom() + 1 + 10);
    EXPECT_EQ(dialog.lblCancel->y(), dialog.shpCancel->y() + 2);
    // Showing Cancel adds the button's height and the 10-pixel gap above it; hiding it must take
    // off exactly that and keep the 20 pixels of the longer title.
    EXPECT_EQ(dialog.height(), shortHeight + 20 + dialog.shpCancel->height() + 10);
    dialog.SetCancelVisible(false);
    EXPECT_EQ(dialog.height(), shortHeight + 20);
}

TEST_F(ProgressRunner, ProgressDialogScreenshot)
{
    TfrmProgressDialog dialog;
    dialog.SetCaptionText("KORVEX Desktop - Backup/Restore");
    dialog.SetMajorTitle("Please wait while your Wyv is backed up as Backup 15/03/2024 13:45:30");
    dialog.SetMinorTitle("Backing up FavVer4.dat...");
    dialog.SetCancelVisible(true);
    dialog.StartTiming();
    now = now.addSecs(125);
    dialog.SetProgress(50);
    dialog.show();
    // Lets Qt handle the pending show and layout events before visibility, sizes and pixels are
    // read.
    QApplication::processEvents();
    // what the picture shows: the titles whole, half the bar, the time left and Cancel
    EXPECT_EQ(dialog.windowTitle(), "KORVEX Desktop - Backup/Restore");
    EXPECT_EQ(dialog.lblMajorTitle->text(), "Please wait while your Wyv is backed up as Backup 15/03/2024 13:45:30");
    EXPECT_EQ(dialog.lblMinorTitle->text(), "Backing up FavVer4.dat...");
    for (QLabel *title : {dialog.lblMajorTitle, dialog.lblMinorTitle}) {
        EXPECT_TRUE(title->isVisible());
        // A wrapped label needs the height its text takes at its present width, while a
        // single-line label is measured by its size hint and must also be wide enough.
        const int needed = title->wordWrap() ? title->heightForWidth(title->width()) : title->sizeHint().height();
        EXPECT_GE(title->height(), needed) << title->text().toStdString() << ": cut off";
        if (!title->wordWrap()) {
            EXPECT_GE(title->width(), title->sizeHint().width()) << title->text().toStdString() << ": cut off";
        }
        EXPECT_TRUE(dialog.rect().contains(title->geometry())) << title->text().toStdString();
    }
    EXPECT_EQ(dialog.pbProgress->value(), 50);
    EXPECT_EQ(dialog.lblStatusArea->text(), "Estimated time to complete :   2 minutes,  5 seconds.");
    EXPECT_TRUE(dialog.lblCancel->isVisible());
    EXPECT_TRUE(dialog.rect().contains(dialog.lblCancel->geometry()));
    const QImage shot = dialog.grab().toImage();
    // the bar's left half is filled, its right half is not
    const QRect bar(dialog.pbProgress->mapTo(&dialog, QPoint(0, 0)), dialog.pbProgress->size());
    // With the bar at 50 of 100, the points at one and three quarters of its width lie well to
    // either side of the filled edge: for a bar 200 wide, 50 and 150 pixels in.
    const QPoint filled(bar.left() + bar.width() / 4, bar.center().y()), empty(bar.left() + bar.width() * 3 / 4, bar.center().y());
    EXPECT_NE(shot.pixel(filled), shot.pixel(empty));
    // QTemporaryDir deletes its directory when it goes out of scope, so it has to live until the
    // picture is saved.
    QTemporaryDir dir;
    EXPECT_TRUE(shot.save(ScreenshotPath("progressdialog.png", dir.path())));
}

class TransferErrorForm : public ::testing::Test {
protected:
    // Each row of the test creates and frees its own manager; this call covers a test that leaves
    // a row early and otherwise runs with none left.
    void TearDown() override { TLanguageTransformManager::FreeManager(); }
};

// The contact line and the window title are checked without any setter having been called, so they
// must already be in the chosen language once the form is constructed.
TEST_F(TransferErrorForm, TextsInEnglishAndGerman)
{
    struct Case {
        const char *language;
        const char *push;
        const char *pull;
        const char *code;
        const char *contact;
        const char *title;
    } cases[] = {
        {"none", "Unable to place a:\\config.ini on the device", "Unable to copy a:\\config.ini from the device",
         "Error Code: 42", "If the problem persists  please contact KORVEX for support", "File Transfer Failure"},
        {"eng", "Unable to place a:\\config.ini on the device", "Unable to copy a:\\config.ini from the device",
         "Error Code: 42", "If the problem persists  please contact KORVEX for support", "File Transfer Failure"},
        {"deu", "a:\\config.ini konnte nicht auf das Gerät übertragen werden",
         "a:\\config.ini konnte nicht vom Gerät kopiert werden", "Fehlercode: 42",
         "Besteht das Problem weiter, wenden Sie sich bitte an KORVEX.", "Fehler bei der Dateiübertragung"},
    };
    for (const Case &c : cases) {
        TLanguageTransformManager::CreateManager(c.language);
        // The library folder and prefix are set before the form is constructed, because the form
        // takes its fixed texts while it is being built.
        TLanguageTransformManager::TransformManager().SetLibraryFolder(KX_DESKTOP_BIN_DIR);
        TLanguageTransformManager::TransformManager().SetLibraryPrefix("mi");
        TfrmTransferError form;
        form.SetFileMessage("a:\\config.ini", true);
        EXPECT_EQ(form.lblError->text(), QString::fromUtf8(c.push)) << c.language;
        // The same form is used for both directions, so the second call must replace the whole
        // message; true gives the text for placing a file on the device, false the one for copying
        // from it.
        form.SetFileMessage("a:\\config.ini", false);
        EXPECT_EQ(form.lblError->text(), QString::fromUtf8(c.pull)) << c.language;
        form.SetErrorCode(42);
        EXPECT_EQ(form.lblErrorCode->text(), c.code);
        EXPECT_EQ(form.lblContact->text(), QString::fromUtf8(c.contact));
        EXPECT_EQ(form.windowTitle(), QString::fromUtf8(c.title));
        if (QString(c.language) == "eng") {
            form.show();
            QApplication::processEvents();
            QTemporaryDir dir;
            EXPECT_TRUE(form.grab().save(ScreenshotPath("transfererror.png", dir.path())));
        }
        TLanguageTransformManager::FreeManager();
    }
}

} // namespace
