// Another login's program on the same PC: its own temporary, user and data folders, no folder
// shared with the test's program but the units; and a hook at every step of a progress bar, from
// which it is started while an operation is under way.
#pragma once

#include "uProgressDialog.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProgressBar>
#include <QThread>
#include <functional>
#include <memory>

// Calls a function at every step of the progress bar of the progress dialogs shown while it lives.
class TAtEveryStep : public QObject {
  public:
    explicit TAtEveryStep(std::function<void()> step) : step(std::move(step)) { qApp->installEventFilter(this); }
    ~TAtEveryStep() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (auto *d = qobject_cast<TfrmProgressDialog *>(o);
            d && e->type() == QEvent::Show && !d->property("stepsWatched").toBool()) {
            d->setProperty("stepsWatched", true);
            connect(d->pbProgress, &QProgressBar::valueChanged, this, [this] { step(); });
        }
        return false;
    }

  private:
    std::function<void()> step;
};

class TOtherLogin {
  public:
    ~TOtherLogin()
    {
        if (!process) return;
        process->kill();
        process->waitForFinished(5000);
    }
    bool started() const { return process != nullptr; }
    // Runs the program in the home folder given, on the units given.
    bool start(const QString &home, const QString &units)
    {
        this->home = home;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("TMPDIR", home + "/tmp");
        for (const char *name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
            env.insert(name, home + "/" + QString::fromLatin1(name).toLower());
        env.insert("KX_UNIT_ROOT", units);
        env.insert("KX_DEBUG_OUTPUT", home + "/trace.txt");
        QDir().mkpath(home + "/tmp");
        process = std::make_unique<QProcess>();
        process->setProcessEnvironment(env);
        process->setWorkingDirectory(home);
        process->start(QStringLiteral(KX_PROGRAM), {"eng", "WYV"});
        return process->waitForStarted(120000);
    }
    // Until the program has looked at the restore files on the unit, and dealt with them.
    bool lookedAtTheUnit() const
    {
        const QDeadlineTimer deadline(180000);
        while (!deadline.hasExpired()) {
            QFile trace(home + "/trace.txt");
            if (trace.open(QIODevice::ReadOnly) && trace.readAll().contains("RemoveRestoreLeftovers")) return true;
            QThread::msleep(50);
        }
        return false;
    }

  private:
    QString home;
    std::unique_ptr<QProcess> process;
};
