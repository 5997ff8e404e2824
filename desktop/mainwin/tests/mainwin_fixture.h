// The main window's test fixture: a window of its own in a temporary program folder, with
// the drive and COM port maps pointing into it, and a closer for the dialogs it raises.
#pragma once

#include "kx_test_support.h"
#include "uException.h"
#include "uLanguageTransform.h"
#include "uNavRAPIImpl.h"
#include "uAbout.h"
#include "uProgressDialog.h"
#include "ufrmMapDownloader.h"
#include "uZoneImage.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>
#include <functional>
#include <memory>

template <typename T = QWidget> T *part(const QObject &w, const char *name)
{
    T *p = w.findChild<T *>(QString::fromLatin1(name));
    EXPECT_NE(p, nullptr) << name;
    return p;
}

// Closes every modal dialog that comes up while it lives, noting title and texts.
class TDialogCloser {
public:
    TDialogCloser()
    {
        QObject::connect(&timer, &QTimer::timeout, [this] {
            if (auto *report = qobject_cast<TfrmException *>(QApplication::activeModalWidget())) {
                seen << report->windowTitle() + "|" + report->lblMessage2->text();
                report->lblOKClick();
            }
        });
        timer.start(10);
    }
    QStringList seen;

private:
    QTimer timer;
};

// What a long operation shows while it runs, looked at every few milliseconds: the progress
// dialog's caption, titles and furthest position, the hourglass, and a gauge of the window.
class TProgressWatcher {
public:
    explicit TProgressWatcher(const QWidget *window = nullptr, const char *gauge = nullptr)
    {
        QObject::connect(&timer, &QTimer::timeout, [this, window, gauge] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *d = qobject_cast<TfrmProgressDialog *>(w); d && d->isVisible()) {
                    caption = d->windowTitle();
                    if (!d->lblMajorTitle->text().isEmpty()) major = d->lblMajorTitle->text();
                    if (!d->lblMinorTitle->text().isEmpty()) minor = d->lblMinorTitle->text();
                    dialogProgress = std::max(dialogProgress, d->GetProgress());
                }
            if (const QCursor *c = QApplication::overrideCursor(); c && c->shape() == Qt::WaitCursor)
                hourglass = true;
            if (window && gauge)
                if (auto *bar = window->findChild<QProgressBar *>(QString::fromLatin1(gauge)); bar && bar->isVisible())
                    gaugeProgress = std::max(gaugeProgress, bar->value());
        });
        timer.start(1);
        // Every step of the gauge, not just those a tick happens to see: on a loaded machine the
        // copy can end between two ticks.
        if (window && gauge)
            if (auto *bar = window->findChild<QProgressBar *>(QString::fromLatin1(gauge)))
                QObject::connect(bar, &QProgressBar::valueChanged, &timer,
                                 [this](int value) { gaugeProgress = std::max(gaugeProgress, value); });
    }
    QString caption, major, minor;
    int dialogProgress = -1, gaugeProgress = -1;
    bool hourglass = false;

private:
    QTimer timer;
};

// A left click in the middle of a widget, as the mouse gives it.
inline void ClickWithMouse(QWidget *w)
{
    const QPoint p = w->rect().center();
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent e(type, p, w->mapToGlobal(p), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::MouseButtons(Qt::LeftButton) : Qt::NoButton,
                      Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }
}

// Calls f once on the next modal window of class T that opens (exec()'s event loop runs
// the timer).
template <class T> void OnNextModal(std::function<void(T *)> f)
{
    auto *timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, f] {
        if (auto *w = qobject_cast<T *>(QApplication::activeModalWidget()); w && w->isVisible()) {
            timer->stop();
            timer->deleteLater();
            f(w);
        }
    });
    timer->start(5);
}

// Keeps the window's device timer from ever firing: a tick of its own (a refresh lets events
// through after restarting the timer; on a loaded machine 2 s pass) would shift the test's
// count of ticks from the every-fifth-tick queries.
// Answers what a software update shows: the failure form (noted with its reasons), a
// question (accepted), any other window (noted by name).
class TUpdateResultCloser {
public:
    TUpdateResultCloser()
    {
        QObject::connect(&timer, &QTimer::timeout, [this] {
            if (auto *fail = qobject_cast<TfrmSoftwareUpdateFail *>(QApplication::activeModalWidget())) {
                shown << "fail: " + fail->memReasons->toPlainText();
                fail->close();
            } else if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                shown << box->text();
                box->accept();
            } else if (QWidget *other = QApplication::activeModalWidget()) {
                if (auto *success = qobject_cast<TfrmSoftwareUpdateSuccess *>(other))
                    this->success = success->lblSuccessMessage->text();
                shown << other->objectName();
                other->close();
            }
        });
        timer.start(5);
    }
    QStringList shown;
    QString success; // the success form's text

private:
    QTimer timer;
};

// A menu command's window (Form): a click on one of its buttons, OK on the form that opens
// (Next), then the window closed.
template <class Form, class Next, class Button>
void ThroughMenuForm(QWidget &w, const char *menu, Button *Form::*button)
{
    OnNextModal<Form>([button](Form *form) {
        OnNextModal<Next>([](Next *next) { ClickWithMouse(next->lblOK); });
        ClickWithMouse(form->*button);
        form->close();
    });
    w.findChild<QAction *>(QString::fromLatin1(menu))->trigger();
}

class TDeviceTimerMuffler : public QObject {
public:
    TDeviceTimerMuffler() { qApp->installEventFilter(this); }
    ~TDeviceTimerMuffler() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject *o, QEvent *e) override
    {
        return e->type() == QEvent::Timer && o->objectName() == QLatin1String("timConnected");
    }
};

class MainWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        userFolders = std::make_unique<TPrivateUserFolders>(dir.filePath("user"));
        // the update keeps a unit's files and its notes in the system's temporary folder: a
        // window of another test must not find them there
        previousTemp = qgetenv("TMPDIR");
        ASSERT_TRUE(QDir().mkpath(dir.filePath("tmp")));
        qputenv("TMPDIR", dir.filePath("tmp").toLocal8Bit());
        qputenv("KX_DRIVES", "C=" + dir.filePath("c").toLocal8Bit()); // the session's journal stays here
        // The system drive is there before the window: made by the journal's first line, it
        // would reach the window's media watcher as a card drive arriving, whenever a tick of
        // the watcher falls inside the test (on a loaded machine, often).
        ASSERT_TRUE(QDir().mkpath(dir.filePath("c/Windows")));
        writeFile("gps", "");
        qputenv("KX_COMPORTS", "7=" + dir.filePath("gps").toLocal8Bit() + ";8=" + dir.filePath("none").toLocal8Bit());
        TLanguageTransformManager::CreateManager("eng");
        TLanguageTransformManager::TransformManager().SetLibraryFolder(QStringLiteral(KX_DESKTOP_BIN_DIR));
        TLanguageTransformManager::TransformManager().SetLibraryPrefix("mi");
    }
    void TearDown() override
    {
        window.reset();
        TNavRAPIManager::FreeInstance();
        TLanguageTransformManager::FreeManager();
        qunsetenv("KX_DRIVES");
        qunsetenv("KX_COMPORTS");
        if (previousTemp.isNull()) qunsetenv("TMPDIR");
        else qputenv("TMPDIR", previousTemp);
        userFolders.reset();
    }
    // The window of a program in the test's folder; its user's files there too, unless a user's
    // folder is named, as the program names one.
    TfrmMapDownloader &open(const QStringList &args, const QString &userFolder = {})
    {
        window.reset();
        window = std::make_unique<TfrmMapDownloader>(TStartup{args, dir.path() + "/", userFolder});
        return *window;
    }
    void writeFile(const QString &name, const QByteArray &text)
    {
        QDir().mkpath(QFileInfo(dir.filePath(name)).path());
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    // Pictures stay in the test's folder unless KX_SCREENSHOT_DIR names one to keep them in.
    QString screenshotFile(const QString &name) const
    {
        return QDir(qEnvironmentVariable("KX_SCREENSHOT_DIR", dir.path())).filePath(name);
    }
    QByteArray readFile(const QString &name)
    {
        QFile f(dir.filePath(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QTemporaryDir dir;
    std::unique_ptr<TPrivateUserFolders> userFolders;
    std::unique_ptr<TfrmMapDownloader> window;
    QByteArray previousTemp;
};

// A window beside simulated units (KX_UNIT_ROOT in the test's folder), with the shipped product
// configuration in its program's folder, started from an empty folder of its own: nothing it
// needs may come from the current folder.
class UnitWindow : public MainWindow {
protected:
    void SetUp() override
    {
        MainWindow::SetUp();
        units = dir.filePath("units");
        qputenv("KX_UNIT_ROOT", units.toUtf8());
        ASSERT_TRUE(QFile::copy(QStringLiteral(KX_DESKTOP_BIN_DIR "/wyvconfig.ini"), dir.filePath("wyvconfig.ini")));
        previous = QDir::currentPath();
        ASSERT_TRUE(QDir().mkpath(dir.filePath("started-in")));
        QDir::setCurrent(dir.filePath("started-in"));
    }
    void TearDown() override
    {
        QDir::setCurrent(previous);
        MainWindow::TearDown();
        qunsetenv("KX_UNIT_ROOT");
    }
    // The window of the product shown, after the device timer's first tick found the unit.
    TfrmMapDownloader &shown(const char *product, const QString &userFolder = {})
    {
        TfrmMapDownloader &w = open({"eng", product}, userFolder);
        w.resize(1000, 700);
        w.show();
        w.timConnectedTimer(nullptr);
        QApplication::processEvents();
        return w;
    }
    QString units, previous;
};
