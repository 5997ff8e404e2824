// Pulls a simulated unit's cable at the n-th step of the progress bar of the backup or restore
// that runs next: with the unit moving a few hundred bytes a poll and files of a few KB, every
// poll of a transfer moves the bar by a step of its own.
#pragma once

#include "uProgressDialog.h"
#include "unitlayout.h"

#include <QApplication>
#include <QEvent>
#include <QProgressBar>
#include <climits>
#include <string>

class TCutAtStep : public QObject {
  public:
    TCutAtStep(std::string units, int step = INT_MAX) : units(std::move(units)), step(step)
    {
        qApp->installEventFilter(this);
    }
    ~TCutAtStep() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject *o, QEvent *e) override
    {
        // seen at its Show, before the action's first poll
        if (auto *d = qobject_cast<TfrmProgressDialog *>(o);
            d && e->type() == QEvent::Show && !d->property("cutWatched").toBool()) {
            d->setProperty("cutWatched", true);
            connect(d->pbProgress, &QProgressBar::valueChanged, this, [this](int value) {
                if (value > 0 && ++steps == step) pulled = unitPlug(units, 0, false);
            });
        }
        return false;
    }
    int steps = 0; // seen so far
    bool pulled = false;

  private:
    std::string units;
    int step;
};
