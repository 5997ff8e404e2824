// Windows-only services behind small interfaces; the host implementations are chosen
// once at start (hostPlatform) and tests may install their own.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class ISerialPort;
class IMediaWatcher;

// The debugger output: every trace line goes here. Like a debugger channel it is silent
// unless someone listens (see the host implementation).
class IDebugOutput {
public:
    virtual ~IDebugOutput() = default;
    virtual void write(const QString &line) = 0;
};

// The named single-instance mutex: acquire() is false when another process holds it.
class ISingleInstance {
public:
    virtual ~ISingleInstance() = default;
    virtual bool acquire() = 0;
};

// The running processes (the process snapshot): their executable names, and the executable of
// the process with an id (empty when none has it; a system may cut long names, as Linux does to 15
// characters for another login's processes).
class IProcessSnapshot {
public:
    virtual ~IProcessSnapshot() = default;
    virtual QStringList executableNames() const = 0;
    virtual QString executableOf(qint64 processId) const = 0;
};

// Size and free bytes of the drive holding a folder; false when it cannot be read.
class IDriveInfo {
public:
    virtual ~IDriveInfo() = default;
    virtual bool query(const QString &hostFolder, qint64 &totalBytes, qint64 &freeBytes) const = 0;
};

// Starts child programs. run() is false when the program cannot be started; error then
// holds the system's code (2: not found). With wait set it returns when the child has
// ended and exitCode holds its code; otherwise at once, and the child is left to run.
class IProcessRunner {
public:
    virtual ~IProcessRunner() = default;
    virtual bool run(const QString &program, const QStringList &arguments, const QString &hostFolder, bool wait,
                     int &exitCode, int &error) = 0;
};

struct TPlatform {
    std::shared_ptr<IDebugOutput> debug;
    std::shared_ptr<IProcessSnapshot> processes;
    std::shared_ptr<IDriveInfo> drives;
    std::shared_ptr<IProcessRunner> processRunner;
    std::shared_ptr<ISingleInstance> (*makeMutex)(const QString &name) = nullptr;
    std::function<std::unique_ptr<ISerialPort>()> makeSerialPort;     // serialport.h
    std::function<std::unique_ptr<IMediaWatcher>()> makeMediaWatcher; // mediawatcher.h
};

// The services in force; host implementations until someone installs others.
TPlatform &Platform();
TPlatform hostPlatform();

// Puts every service back as it was when the guard was made (tests that install fakes).
class TPlatformGuard {
public:
    TPlatformGuard() : saved(Platform()) {}
    ~TPlatformGuard() { Platform() = saved; }
    TPlatformGuard(const TPlatformGuard &) = delete;
    TPlatformGuard &operator=(const TPlatformGuard &) = delete;

private:
    TPlatform saved;
};

// One trace line to Platform().debug.
void OutputDebugString(const QString &line);

// The volume label of a drive letter: the drive map's label, else the label of the
// file system that holds the letter's folder, else empty (also when it cannot be read).
QString DriveVolumeLabel(QChar letter);

// Windows path -> host path (see winpath.h), as a QString.
QString HostPath(const QString &windowsPath);

// A request to end the session (SIGTERM, SIGINT, SIGHUP on the host; the session end
// message on Windows) reaches the event loop as one call of onRequest.
class QObject;
void InstallSessionEndHandler(QObject *context, void (*onRequest)(QObject *context));
