// Card readers' drives coming and going, discs in the CD drive, and the device tree
// changing (the unit plugged in or out).
#pragma once

#include "CDEvents.h"

using TRemoveableArrivalEvent = std::function<void(QObject *sender, QChar firstDriveLetter)>;
using TChangeEvent = std::function<void(QObject *sender)>;

class TUSBEvents : public QObject {
    Q_OBJECT
public:
    explicit TUSBEvents(QObject *owner = nullptr); // shares the platform's one watcher
    ~TUSBEvents() override;

    TChangeEvent OnChange;
    TRemoveableArrivalEvent OnRemoveable_Drive_Arrive;
    TRemoveableArrivalEvent OnRemoveable_Drive_Remove;
    TDeviceChangeEvent After_CD_Arrival;
    TDeviceChangeEvent After_CD_Remove;

    void HandleDeviceChange(const TDeviceChangeNotice &notice);

private:
    TMediaSubscription notices;
};
