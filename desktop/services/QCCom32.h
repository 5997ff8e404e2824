// A PC serial port by COM number: opened at a speed and handshaking, read without
// waiting; the main window polls the GPS receiver through one.
#pragma once

#include <QByteArray>
#include <QObject>
#include <functional>
#include <memory>

class ISerialPort;

enum THandshake { hsNone, hsHardware };

class TQCCom32 : public QObject {
    Q_OBJECT
public:
    explicit TQCCom32(QObject *owner = nullptr);
    ~TQCCom32() override;

    int Baud() const { return baud; }
    void SetBaud(int value);
    THandshake Handshaking() const { return handshaking; }
    void SetHandshaking(THandshake value);
    int Port() const { return port; }
    void SetPort(int value);
    int InCount(); // bytes the driver holds; 0 when closed
    bool InUse() const { return inUse; }
    bool Opened() const;
    bool ShowErrors = true;

    bool Open();
    void Close();
    void ReadResponse(QByteArray &text); // what is waiting; never blocks

    // The Abort/Retry question after a failed open: true for Retry. Tests answer it.
    static std::function<bool(const QString &text)> AskRetry;

private:
    void reopenIfOpen();

    int baud = 9600;
    THandshake handshaking = hsNone;
    int port = 1;
    bool inUse = false;
    std::unique_ptr<ISerialPort> device;
};
