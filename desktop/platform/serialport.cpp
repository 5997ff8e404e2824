// The host serial port over QSerialPort, and the COM number map shared by the port
// component and the GPS port list.
#include "serialport.h"

#include <QSerialPort>
#include <QStringList>

namespace {

// Wraps one QSerialPort: open() sets up the line, bytesWaiting() takes in what has arrived and
// read() hands it on. The failure text is copied when open() fails, so errorString() speaks of
// opening, not of later reads.
class THostSerialPort : public ISerialPort {
public:
    bool open(const QString &device, int baud, bool hardwareHandshake) override
    {
        // QSerialPort refuses to open while already open, so closing first lets one object be
        // reopened at another rate.
        port.close();
        if (device.isEmpty()) {
            error = QStringLiteral("No such port");
            return false;
        }
        port.setPortName(device);
        if (!port.open(QIODevice::ReadWrite)) {
            error = port.errorString();
            return false;
        }
        // settings as the port takes them; their result is not checked
        port.setBaudRate(baud);
        port.setDataBits(QSerialPort::Data8);
        port.setParity(QSerialPort::NoParity);
        port.setStopBits(QSerialPort::OneStop);
        port.setFlowControl(hardwareHandshake ? QSerialPort::HardwareControl : QSerialPort::NoFlowControl);
        return true;
    }
    void close() override { port.close(); }
    bool isOpen() const override { return port.isOpen(); }
    qint64 bytesWaiting() override
    {
        if (!port.isOpen())
            return 0;
        // A zero timeout polls the driver and returns at once, so callers see new bytes without
        // running the event loop.
        port.waitForReadyRead(0);
        return port.bytesAvailable();
    }
    QByteArray read(qint64 maxBytes) override { return port.isOpen() ? port.read(maxBytes) : QByteArray(); }
    QString errorString() const override { return error; }

private:
    QSerialPort port;
    QString error;
};

} // namespace

QString SerialPortDevice(int port)
{
    if (port < 1)
        return QString();
    const QStringList entries = qEnvironmentVariable("KX_COMPORTS").split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString &entry : entries) {
        const qsizetype eq = entry.indexOf(QLatin1Char('='));
        bool ok = false;
        // The first matching entry wins, and eq > 0 skips entries with no number. With
        // "1=/dev/ttyUSB0;3=/tmp/gps", port 3 gives /tmp/gps; port 2 matches nothing and falls
        // through to /dev/ttyS1.
        if (eq > 0 && entry.left(eq).trimmed().toInt(&ok) == port && ok)
            return entry.mid(eq + 1).trimmed();
    }
    return QStringLiteral("/dev/ttyS") + QString::number(port - 1);
}

std::unique_ptr<ISerialPort> makeHostSerialPort() { return std::make_unique<THostSerialPort>(); }
