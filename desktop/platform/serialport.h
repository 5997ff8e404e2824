// PC serial ports by COM number: the port behind an interface, the host one over
// QSerialPort, and the map from port numbers to devices.
#pragma once

#include <QByteArray>
#include <QString>
#include <memory>

// One serial port; nothing here waits for bytes to arrive.
class ISerialPort {
public:
    virtual ~ISerialPort() = default;
    // 8 data bits, no parity, one stop bit; hardware handshaking is RTS/CTS.
    virtual bool open(const QString &device, int baud, bool hardwareHandshake) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    virtual qint64 bytesWaiting() = 0; // takes in what the driver already holds first
    virtual QByteArray read(qint64 maxBytes) = 0;
    virtual QString errorString() const = 0;
};

// COM port n: KX_COMPORTS ("1=/dev/ttyUSB0;3=/tmp/gps") else /dev/ttyS<n-1>; empty for n < 1.
QString SerialPortDevice(int port);

std::unique_ptr<ISerialPort> makeHostSerialPort();
