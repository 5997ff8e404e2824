#include "platform.h"

#include "mediawatcher.h"
#include "serialport.h"
#include "winpath.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QStandardPaths>
#include <QSocketNotifier>
#include <QStorageInfo>
#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {

// stderr, and the file named by KX_DEBUG_OUTPUT when set, so tests and people can read it.
class THostDebugOutput : public IDebugOutput {
public:
    void write(const QString &line) override
    {
        const QByteArray bytes = line.toLocal8Bit() + '\n';
        const QByteArray path = qgetenv("KX_DEBUG_OUTPUT");
        if (!path.isEmpty()) {
            QFile f(QString::fromLocal8Bit(path));
            if (f.open(QIODevice::Append))
                f.write(bytes);
        } else {
            std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
        }
    }
};

class THostSingleInstance : public ISingleInstance {
public:
    explicit THostSingleInstance(const QString &name)
        : lock(QDir(QStandardPaths::writableLocation(QStandardPaths::TempLocation)).filePath(name + ".lock"))
    {
        lock.setStaleLockTime(0); // held for the life of the process, never stale
    }
    bool acquire() override { return lock.tryLock(0); }

private:
    QLockFile lock;
};

class THostProcessSnapshot : public IProcessSnapshot {
public:
    QStringList executableNames() const override
    {
        QStringList names;
        const QStringList pids = QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QString &pid : pids) {
            bool isPid = false;
            pid.toInt(&isPid);
            if (!isPid)
                continue;
            // the executable's file name; comm is cut to 15 characters by the kernel
            QString exe = QFileInfo(QFile::symLinkTarget("/proc/" + pid + "/exe")).fileName();
            if (exe.isEmpty()) {
                QFile comm("/proc/" + pid + "/comm");
                if (comm.open(QIODevice::ReadOnly))
                    exe = QString::fromLocal8Bit(comm.readAll()).trimmed();
            }
            if (!exe.isEmpty())
                names << exe;
        }
        return names;
    }
};

class THostDriveInfo : public IDriveInfo {
public:
    bool query(const QString &hostFolder, qint64 &totalBytes, qint64 &freeBytes) const override
    {
        QStorageInfo info(hostFolder);
        if (!QFileInfo(hostFolder).isDir() || !info.isValid() || !info.isReady())
            return false;
        totalBytes = info.bytesTotal();
        freeBytes = info.bytesAvailable();
        return true;
    }
};

std::shared_ptr<ISingleInstance> makeHostMutex(const QString &name)
{
    return std::make_shared<THostSingleInstance>(name);
}

} // namespace

TPlatform hostPlatform()
{
    TPlatform p;
    p.debug = std::make_shared<THostDebugOutput>();
    p.processes = std::make_shared<THostProcessSnapshot>();
    p.drives = std::make_shared<THostDriveInfo>();
    p.makeMutex = makeHostMutex;
    p.makeSerialPort = makeHostSerialPort;
    p.makeMediaWatcher = makeHostMediaWatcher;
    return p;
}

TPlatform &Platform()
{
    static TPlatform current = hostPlatform();
    return current;
}

void OutputDebugString(const QString &line)
{
    if (Platform().debug)
        Platform().debug->write(line);
}

QString DriveVolumeLabel(QChar letter)
{
    const winpath::DriveEntry e = winpath::driveEntry(char(letter.toLatin1()));
    if (!e.label.empty())
        return QString::fromStdString(e.label);
    const QString root = QString::fromStdString(e.root);
    if (!QFileInfo(root).isDir())
        return QString();
    const QStorageInfo info(root);
    return info.isValid() && info.isReady() ? info.name() : QString();
}

QString HostPath(const QString &windowsPath)
{
    return QString::fromStdString(winpath::hostPath(windowsPath.toStdString()));
}

namespace {

int sessionEndPipe[2] = {-1, -1};

void sessionEndSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(sessionEndPipe[1], &byte, 1);
}

} // namespace

void InstallSessionEndHandler(QObject *context, void (*onRequest)(QObject *context))
{
    if (sessionEndPipe[0] < 0 && ::pipe(sessionEndPipe) != 0)
        return;
    auto *notifier = new QSocketNotifier(sessionEndPipe[0], QSocketNotifier::Read, context);
    QObject::connect(notifier, &QSocketNotifier::activated, context, [context, onRequest] {
        char byte = 0;
        [[maybe_unused]] const ssize_t n = ::read(sessionEndPipe[0], &byte, 1);
        onRequest(context);
    });
    struct sigaction action {};
    action.sa_handler = sessionEndSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
        sigaction(signal, &action, nullptr);
}
