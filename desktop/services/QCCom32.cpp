// The serial port component: opening by COM number with the Abort/Retry report,
// reopening when a setting changes, and reading the bytes already received.
#include "QCCom32.h"

#include "platform.h"
#include "serialport.h"
#include "uShowMessage.h"

#include <QMessageBox>

// Runs one serial device through the platform's port interface. A changed setting is stored and,
// on an open port, applied by closing and opening again. Open turns the COM number into a device
// name and repeats the attempt for as long as AskRetry answers true. ReadResponse opens a closed
// port by itself and takes only bytes the driver already holds.
std::function<bool(const QString &)> TQCCom32::AskRetry = [](const QString &text) {
    return QMessageBox::warning(nullptr, QString(), text, QMessageBox::Abort | QMessageBox::Retry) == QMessageBox::Retry;
};

TQCCom32::TQCCom32(QObject *owner) : QObject(owner)
{
    // Without a factory device stays null; Opened() and Open() both test for that.
    if (Platform().makeSerialPort)
        device = Platform().makeSerialPort();
}

TQCCom32::~TQCCom32() { Close(); }

bool TQCCom32::Opened() const { return device && device->isOpen(); }

void TQCCom32::reopenIfOpen()
{
    if (Opened()) {
        Close();
        Open();
    }
}

void TQCCom32::SetBaud(int value)
{
    if (value == baud)
        return;
    baud = value;
    reopenIfOpen();
}

void TQCCom32::SetHandshaking(THandshake value)
{
    if (value == handshaking)
        return;
    handshaking = value;
    reopenIfOpen();
}

void TQCCom32::SetPort(int value)
{
    if (value == port)
        return;
    port = value;
    reopenIfOpen();
}

bool TQCCom32::Open()
{
    Close();
    if (!device)
        return false;
    const QString name = SerialPortDevice(port);
    while (!device->open(name, baud, handshaking == hsHardware)) {
        // With ShowErrors off the first failure ends the loop and no question is asked.
        if (!ShowErrors ||
            !AskRetry(QStringLiteral("Error opening COM") + QString::number(port) + QStringLiteral(": ") +
                      device->errorString()))
            break;
    }
    return Opened();
}

void TQCCom32::Close()
{
    if (Opened())
        device->close();
}

// The 64-bit count is capped before narrowing, so it cannot turn negative.
int TQCCom32::InCount() { return Opened() ? int(std::min<qint64>(device->bytesWaiting(), INT_MAX)) : 0; }

void TQCCom32::ReadResponse(QByteArray &text)
{
    text.clear();
    if (inUse) {
        if (ShowErrors)
            ShowMessage(QStringLiteral("Port is in use -- operation aborted"));
        return;
    }
    // When opening fails the caller gets the text already emptied above.
    if (!Opened() && !Open())
        return;
    inUse = true;
    const int n = InCount();
    if (n > 0)
        text = device->read(n);
    inUse = false;
}
