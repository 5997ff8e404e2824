// The COM ports of the host that stand for a device: those mapped by KX_COMPORTS and the
// built-in ports a driver really serves, which is what Windows' serial-port map lists.
#include "uComPorts.h"

#include "serialport.h"

#include <QFile>
#include <QFileInfo>

namespace {

constexpr int kHighestComPort = 256;

bool deviceExists(const QString &device)
{
    if (!QFileInfo::exists(device))
        return false;
    // /dev/ttyS<n> exist for every possible built-in port; the unfitted ones hang on the
    // generic serial8250 driver
    if (!device.startsWith(QLatin1String("/dev/ttyS")))
        return true;
    const QString driver = QFile::symLinkTarget(QStringLiteral("/sys/class/tty/") + device.mid(5) + QStringLiteral("/device/driver"));
    return !driver.isEmpty() && QFileInfo(driver).fileName() != QLatin1String("serial8250");
}

} // namespace

QStringList ListComPorts()
{
    QStringList ports;
    for (int n = 1; n <= kHighestComPort; ++n)
        if (deviceExists(SerialPortDevice(n)))
            ports << QStringLiteral("COM") + QString::number(n);
    return ports;
}
