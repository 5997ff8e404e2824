// An event filter that hands the watched object's events to a function, so that a feature can
// follow a component's mouse without another branch in the window's own filter.
#pragma once

#include <QObject>
#include <functional>

class TEventHook : public QObject {
  public:
    TEventHook(QObject *watched, std::function<void(QEvent *)> hook) : QObject(watched), hook(std::move(hook)) {}

  protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        hook(event);
        return false;
    }

  private:
    std::function<void(QEvent *)> hook;
};
