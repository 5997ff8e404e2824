// Serial ports of the host: the tty devices that a driver stands behind (USB adapters,
// built-in ports), which is what the Windows registry's serial-port map lists.
#include "uComPorts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

QStringList ListComPorts()
{
    QStringList ports;
    const QDir ttys(QStringLiteral("/sys/class/tty"));
    for (const QString &name : ttys.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System, QDir::Name)) {
        // virtual consoles and pseudo terminals have no driver; the placeholders of
        // unfitted built-in ports hang on the generic serial8250 device
        const QString driver = QFileInfo(QFile::symLinkTarget(ttys.filePath(name + QStringLiteral("/device/driver")))).fileName();
        if (driver.isEmpty() || driver == QLatin1String("serial8250"))
            continue;
        ports << QStringLiteral("/dev/") + name;
    }
    return ports;
}
