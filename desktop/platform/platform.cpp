// The host implementations of the platform services (debugger output, processes, drives, mutex,
// serial ports, media watcher), chosen once at start and replaceable by tests; also session end.
#include "platform.h"

#include "mediawatcher.h"
#include "serialport.h"
#include "winpath.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QLoggingCategory>
#include <QProcess>
#include <QStandardPaths>
#include <QSocketNotifier>
#include <QStorageInfo>
#include <csignal>
#include <unistd.h>

namespace {

// Off unless asked for (QT_LOGGING_RULES="kx.debugger=true"): a debugger channel, not the
// console, so a start does not fill the terminal with method traces.
Q_LOGGING_CATEGORY(kxDebugger, "kx.debugger", QtWarningMsg)

// The file named by KX_DEBUG_OUTPUT when set, so tests and people can read the lines;
// otherwise the logging category above.
class THostDebugOutput : public IDebugOutput {
public:
    void write(const QString &line) override
    {
        const QByteArray path = qgetenv("KX_DEBUG_OUTPUT");
        if (!path.isEmpty()) {
            QFile f(QString::fromLocal8Bit(path));
            if (f.open(QIODevice::Append))
                f.write(line.toLocal8Bit() + '\n');
        } else {
            qCDebug(kxDebugger).noquote() << line;
        }
    }
};

// Windows' codes for the failures a start can meet: missing program, missing folder, other.
constexpr int kErrorFileNotFound = 2;
constexpr int kErrorAccessDenied = 5;
constexpr int kErrorDirectory = 267;

class THostProcessRunner : public IProcessRunner {
public:
    bool run(const QString &program, const QStringList &arguments, const QString &hostFolder, bool wait, int &exitCode,
             int &error) override
    {
        exitCode = 0;
        error = startError(program, hostFolder);
        if (error != 0)
            return false;
        if (!wait) {
            // detached: the child outlives this call and is reaped without us
            if (QProcess::startDetached(program, arguments, hostFolder))
                return true;
            error = kErrorAccessDenied;
            return false;
        }
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        if (!hostFolder.isEmpty())
            child.setWorkingDirectory(hostFolder);
        child.start(program, arguments);
        if (!child.waitForStarted(-1)) {
            error = kErrorAccessDenied;
            return false;
        }
        // a wait that fails leaves the exit code 0
        if (child.waitForFinished(-1) && child.exitStatus() == QProcess::NormalExit)
            exitCode = child.exitCode();
        return true;
    }

private:
    static int startError(const QString &program, const QString &hostFolder)
    {
        if (!hostFolder.isEmpty() && !QFileInfo(hostFolder).isDir())
            return kErrorDirectory;
        bool found = !QStandardPaths::findExecutable(program).isEmpty();
        if (program.contains(QLatin1Char('/')))
            found = QFileInfo(program).isFile() || (!hostFolder.isEmpty() && QFileInfo(QDir(hostFolder), program).isFile());
        return found ? 0 : kErrorFileNotFound;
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
            const qint64 id = pid.toLongLong(&isPid);
            if (!isPid)
                continue;
            if (const QString exe = executableOf(id); !exe.isEmpty())
                names << exe;
        }
        return names;
    }
    QString executableOf(qint64 processId) const override
    {
        if (processId <= 0)
            return {};
        const QString folder = QStringLiteral("/proc/%1/").arg(processId);
        // the executable's file name; comm is cut to 15 characters by the kernel, and is all
        // that another login's process shows
        QString exe = QFileInfo(QFile::symLinkTarget(folder + "exe")).fileName();
        if (exe.isEmpty()) {
            QFile comm(folder + "comm");
            if (comm.open(QIODevice::ReadOnly))
                exe = QString::fromLocal8Bit(comm.readAll()).trimmed();
        }
        return exe;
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
    p.processRunner = std::make_shared<THostProcessRunner>();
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
