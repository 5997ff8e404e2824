// The progress dialog and the small forms answer a person's clicks and keys, given through the
// window system, also while a modal form of the program waits under them; and the click helper
// itself gives nothing to a window a modal one blocks.
#include "kx_window_input.h"
#include "uException.h"
#include "uExceptions.h"
#include "uLanguageTransform.h"
#include "uProgressDialog.h"
#include "uTransferError.h"
#include "ufrmCustomDialog.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>
#include <functional>

namespace {

// A window with a button that counts its clicks, and a QDialog's Escape noted by its closing.
struct TCountingWindow {
    TCountingWindow()
    {
        button = new TClickLabel(QStringLiteral("Press"), &window);
        button->setGeometry(20, 20, 80, 25);
        QObject::connect(button, &TClickLabel::Click, [this] { ++clicks; });
        window.resize(200, 100);
        window.show();
    }
    QDialog window;
    TClickLabel *button;
    int clicks = 0;
};

// The helper's click and key reach a window like a person's, and a modal window shown after it
// blocks both, as the window system does; a mouse event sent to the widget itself is not stopped.
TEST(WindowInput, AWindowThatAModalOneBlocksGetsNoClickNorKey)
{
    TCountingWindow under;
    ASSERT_TRUE(ClickAsPerson(under.button));
    EXPECT_EQ(under.clicks, 1) << "an unblocked window is clicked";

    QDialog modal;
    modal.setWindowModality(Qt::ApplicationModal);
    modal.resize(100, 60);
    modal.show();
    ASSERT_TRUE(ClickAsPerson(under.button));
    EXPECT_TRUE(PressAsPerson(under.button) && ReleaseAsPerson(under.button));
    EXPECT_TRUE(KeyAsPerson(under.button, Qt::Key_Escape));
    EXPECT_EQ(under.clicks, 1) << "a blocked window is not clicked";
    EXPECT_TRUE(under.window.isVisible()) << "nor does it see Escape";
    const QPoint at = under.button->rect().center();
    QMouseEvent press(QEvent::MouseButtonPress, at, under.button->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, under.button->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(under.button, &press);
    QApplication::sendEvent(under.button, &release);
    EXPECT_EQ(under.clicks, 2) << "an event sent to the widget passes the modal window by";

    modal.hide();
    ASSERT_TRUE(ClickAsPerson(under.button));
    EXPECT_EQ(under.clicks, 3) << "clicked again once the modal window is gone";
    ASSERT_TRUE(KeyAsPerson(under.button, Qt::Key_Escape));
    EXPECT_FALSE(under.window.isVisible()) << "Escape closes the dialog once it is in front again";
    under.button->hide();
    EXPECT_FALSE(ClickAsPerson(under.button)) << "nothing is clicked that is not on the screen";
}

// What a person does on the progress dialog, at a step of the action's work.
enum class TGesture { Click, LongPress, Escape, CloseBox };

// Polls like a transfer: a cancel check per step; at step 3 the person acts, a long press is let
// go at step 5. Steps counts the checks that passed.
class TPolledAction : public TProgressAction {
public:
    TPolledAction(TGesture gesture, bool cancelShown, int &steps, bool &shownAtEnd)
        : gesture(gesture), cancelShown(cancelShown), steps(steps), shownAtEnd(shownAtEnd)
    {
    }
    void Initialize() override
    {
        TProgressAction::Initialize();
        Dialog->SetCancelVisible(cancelShown);
    }
    void Execute() override
    {
        for (steps = 0; steps < 40; ++steps) {
            if (steps == 3) act();
            if (steps == 5 && gesture == TGesture::LongPress) ReleaseAsPerson(Dialog->lblCancel);
            CheckCancel();
        }
        shownAtEnd = Dialog->isVisible();
    }
    void CloseDown() override {}

private:
    void act()
    {
        switch (gesture) {
        case TGesture::Click: ClickAsPerson(Dialog->lblCancel); break;
        case TGesture::LongPress: PressAsPerson(Dialog->lblCancel); break;
        case TGesture::Escape: KeyAsPerson(Dialog, Qt::Key_Escape); break;
        case TGesture::CloseBox: Dialog->windowHandle()->close(); break;
        }
    }
    TGesture gesture;
    bool cancelShown;
    int &steps;
    bool &shownAtEnd;
};

class ProgressCancelClicked : public ::testing::Test {
protected:
    void SetUp() override { TLanguageTransformManager::CreateManager("none"); }
    void TearDown() override { TLanguageTransformManager::FreeManager(); }
};

// Cancel, a long press on it, Escape and the close box stop the action at its next check, also
// while a modal form of the program (the backup forms) waits under the dialog; where the action
// shows no Cancel, none of them stops it nor takes its dialog away.
TEST_F(ProgressCancelClicked, EveryWayOfCancellingStopsAtTheNextCheck)
{
    const struct {
        const char *what;
        TGesture gesture;
        bool cancelShown;
        int stopsAt; // -1: runs to the end
    } cases[] = {
        {"click", TGesture::Click, true, 3},
        {"long press", TGesture::LongPress, true, 5},
        {"Escape", TGesture::Escape, true, 3},
        {"close box", TGesture::CloseBox, true, 3},
        {"Escape without Cancel", TGesture::Escape, false, -1},
        {"close box without Cancel", TGesture::CloseBox, false, -1},
    };
    for (bool underModalForm : {false, true})
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(c.what) + (underModalForm ? ", over a modal form" : ""));
            int steps = -1;
            bool shownAtEnd = false, cancelled = false;
            const auto run = [&] {
                try {
                    TfrmProgressDialog::RunProgressAction(
                        std::make_unique<TPolledAction>(c.gesture, c.cancelShown, steps, shownAtEnd));
                } catch (const EProgressCancelledException &) {
                    cancelled = true;
                }
            };
            if (underModalForm) {
                QDialog form; // runs the action from a click of its own, as the backup forms do
                form.resize(300, 200);
                QTimer::singleShot(0, &form, [&] {
                    run();
                    form.accept();
                });
                form.exec();
            } else {
                run();
            }
            EXPECT_EQ(cancelled, c.stopsAt >= 0);
            EXPECT_EQ(steps, c.stopsAt >= 0 ? c.stopsAt : 40);
            if (c.stopsAt < 0) { EXPECT_TRUE(shownAtEnd) << "the dialog stays while the work goes on"; }
        }
}

// The small forms' buttons answer a click through the window system, shown as the program shows
// them: over a modal form of its own, the transfer-error form also over a running progress dialog.
TEST_F(ProgressCancelClicked, SmallFormsAnswerTheirButtonsOverAModalForm)
{
    struct TDialogCase {
        const char *what;
        std::function<void()> show;                     // returns once the form is closed
        std::function<QWidget *(QWidget *modal)> button; // on the form shown, null: not that form
        int expected;                                    // what show() left in answer
    };
    int answer = 0;
    const TDialogCase cases[] = {
        {"exception report OK",
         [] { ShowExceptionDialog(ENavRAPITransferFileException("Error moving a file on the device")); },
         [](QWidget *m) {
             auto *f = qobject_cast<TfrmException *>(m);
             return f ? static_cast<QWidget *>(f->lblOK) : nullptr;
         },
         0},
        {"custom dialog button",
         [&answer] {
             TfrmCustomDialog dialog(QApplication::activeModalWidget());
             dialog.DialogCaption = "Caption";
             dialog.DialogText = "Text";
             dialog.ButtonCaption = "Refresh";
             answer = dialog.exec();
         },
         [](QWidget *m) {
             auto *f = qobject_cast<TfrmCustomDialog *>(m);
             return f ? static_cast<QWidget *>(f->lblRefresh) : nullptr;
         },
         2},
        {"transfer error OK during a run",
         [&answer] {
             struct TFailingAction : TProgressAction {
                 int *answer;
                 void Execute() override
                 {
                     ShowTransferError("config.ini", false, 40);
                     *answer = Dialog->isVisible() ? 1 : -1; // the run goes on after the form
                 }
                 void CloseDown() override {}
             };
             auto action = std::make_unique<TFailingAction>();
             action->answer = &answer;
             TfrmProgressDialog::RunProgressAction(std::move(action));
         },
         [](QWidget *m) {
             auto *f = qobject_cast<TfrmTransferError *>(m);
             return f ? static_cast<QWidget *>(f->lblOK) : nullptr;
         },
         1},
    };
    for (const TDialogCase &c : cases) {
        SCOPED_TRACE(c.what);
        answer = 0;
        bool clicked = false;
        QTimer clicker; // clicks the form's button once the form is in front
        const QDeadlineTimer giveUp(30000); // a form the click never closed is closed, not waited on
        QObject::connect(&clicker, &QTimer::timeout, [&] {
            QWidget *modal = QApplication::activeModalWidget();
            if (QWidget *b = c.button(modal); b && b->isVisible() && !clicked) {
                clicked = true;
                ClickAsPerson(b);
            } else if (b && clicked && giveUp.hasExpired()) {
                clicked = false;
                modal->close();
            }
        });
        QDialog form;
        form.resize(300, 200);
        bool closedByButton = false;
        QTimer::singleShot(0, &form, [&] {
            clicker.start(5);
            c.show();
            closedByButton = clicked;
            form.accept();
        });
        form.exec();
        EXPECT_TRUE(closedByButton) << "the form closed once its button was clicked";
        EXPECT_EQ(answer, c.expected);
    }
}

} // namespace
