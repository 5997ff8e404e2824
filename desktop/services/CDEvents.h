// Discs inserted into or taken out of the PC's CD drive.
#pragma once

#include "MediaEvents.h"

#include <QObject>
#include <functional>
#include <memory>

using TDeviceChangeEvent = std::function<void(QObject *sender, QChar firstDriveLetter)>;

class TCDEvents : public QObject {
    Q_OBJECT
public:
    explicit TCDEvents(QObject *owner = nullptr); // shares the platform's one watcher
    ~TCDEvents() override;

    TDeviceChangeEvent AfterArrival;
    TDeviceChangeEvent AfterRemove;

    void HandleDeviceChange(const TDeviceChangeNotice &notice);

private:
    TMediaSubscription notices;
};

// Runs a media component's handler; what it raises goes to the exception report.
void DispatchDeviceChange(const std::function<void()> &handler);
