// Mouse and keys as a person gives them: through the window system to the top-level window the
// widget is shown in. A window that a modal one blocks gets nothing, as on the screen; sending
// events to the widget itself, or emitting its signal, would reach it all the same.
#pragma once

#include <QApplication>
#include <QDeadlineTimer>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <functional>
#include <optional>
#include <vector>

// The top-level window w is shown in, with a point of w (its centre unless given) in that
// window's coordinates; null while w is not on the screen.
inline QWindow *WindowOf(QWidget *w, QPoint &at, std::optional<QPoint> inW = std::nullopt)
{
    if (!w || !w->isVisible()) return nullptr;
    QWidget *top = w->window();
    at = w->mapTo(top, inW.value_or(w->rect().center()));
    return top->windowHandle();
}

// A press of the left button on the middle of w, or on a point of it; false when w is not on
// the screen.
inline bool PressAsPerson(QWidget *w, std::optional<QPoint> inW = std::nullopt)
{
    QPoint at;
    QWindow *window = WindowOf(w, at, inW);
    if (!window) return false;
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, at);
    return true;
}

// The release of that press, where it was pressed.
inline bool ReleaseAsPerson(QWidget *w, std::optional<QPoint> inW = std::nullopt)
{
    QPoint at;
    QWindow *window = WindowOf(w, at, inW);
    if (!window) return false;
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, at);
    return true;
}

inline bool ClickAsPerson(QWidget *w, std::optional<QPoint> inW = std::nullopt)
{
    return PressAsPerson(w, inW) && ReleaseAsPerson(w, inW);
}

// A key pressed and let go while the window that shows w is in front.
inline bool KeyAsPerson(QWidget *w, Qt::Key key)
{
    QPoint at;
    QWindow *window = WindowOf(w, at);
    if (!window) return false;
    QTest::keyClick(window, key);
    return true;
}

// A person at the program's modal windows: each step waits until a window of its class is in
// front and clicks the step's button on it through the window system. The texts of the message
// boxes answered are noted. A window nothing answers for a minute is closed, so that a test that
// fails ends.
class TPerson {
public:
    struct TStep {
        const char *windowClass;
        QString button; // the button's object name, or a message box's standard button ("Ok", "Cancel")
    };
    explicit TPerson(std::vector<TStep> script) : steps(std::move(script))
    {
        QObject::connect(&timer, &QTimer::timeout, [this] { look(); });
        timer.start(5);
    }
    bool Done() const { return next == steps.size(); }
    QStringList said;  // the message boxes' texts
    QStringList stuck; // windows closed unanswered

private:
    static QWidget *buttonOf(QWidget *window, const QString &name)
    {
        if (auto *box = qobject_cast<QMessageBox *>(window))
            return box->button(name == QLatin1String("Cancel") ? QMessageBox::Cancel : QMessageBox::Ok);
        for (QWidget *w : window->findChildren<QWidget *>(name))
            if (w->window() == window) return w; // not a button of a window it owns
        return nullptr;
    }
    void look()
    {
        QWidget *front = QApplication::activeModalWidget();
        if (!front || !front->isVisible()) return;
        if (waited.hasExpired()) {
            stuck << QString::fromLatin1(front->metaObject()->className());
            front->close();
            waited.setRemainingTime(kPatienceMs);
            return;
        }
        if (next == steps.size() || !front->inherits(steps[next].windowClass)) return;
        QWidget *button = buttonOf(front, steps[next].button);
        if (!button || !button->isVisible() || !button->isEnabled()) return;
        const qsizetype saidBefore = said.size();
        if (auto *box = qobject_cast<QMessageBox *>(front)) said << box->text();
        ++next;
        waited.setRemainingTime(kPatienceMs);
        // from a timer of its own: a window the click opens runs its loop there, and this one
        // goes on looking; a button the program switched off before the click landed is tried
        // again, as a person clicks again once it is back
        QPointer<QWidget> target(button);
        QTimer::singleShot(0, &timer, [this, target, saidBefore] {
            if (!target) return;
            if (!target->isEnabled() || !target->isVisible()) {
                --next;
                said.resize(saidBefore);
                return;
            }
            ClickAsPerson(target);
        });
    }
    static constexpr int kPatienceMs = 60000;
    std::vector<TStep> steps;
    size_t next = 0;
    QDeadlineTimer waited{kPatienceMs};
    QTimer timer;
};
