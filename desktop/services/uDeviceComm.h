// Screen metrics of the device, asked through the shared session.
#pragma once

#include <QObject>

class TNavRAPIImpl;

class TDeviceComm : public QObject {
    Q_OBJECT
public:
    explicit TDeviceComm(QObject *owner = nullptr) : QObject(owner) {}
    // Not owned: TNavRAPIManager releases the shared session once, at shutdown.
    TNavRAPIImpl *Session = nullptr;
    int GetDeviceMetric(int index) const; // 0 screen width, 1 screen height; 0 without a session
};
