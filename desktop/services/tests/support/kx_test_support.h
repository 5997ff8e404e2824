// Small helpers shared by the desktop tests.
#pragma once

#include "platform.h"

#include <QDir>
#include <QStringList>
#include <array>
#include <memory>
#include <ostream>

// Qt's strings in a failed expectation as text, not as their code units.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QByteArray &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

// Collects the debugger output while it lives; the previous sink comes back afterwards.
class TCapturedDebugOutput : public IDebugOutput {
public:
    TCapturedDebugOutput() = default;
    void write(const QString &line) override { lines << line; }
    QStringList lines;
};

class TDebugCapture {
public:
    TDebugCapture() : sink(std::make_shared<TCapturedDebugOutput>()) { Platform().debug = sink; }
    const QStringList &lines() const { return sink->lines; }
    void clear() { sink->lines.clear(); }

private:
    TPlatformGuard guard; // made first, so the previous sink comes back last
    std::shared_ptr<TCapturedDebugOutput> sink;
};

// Where a test's picture goes: the folder named by KX_SCREENSHOT_DIR, else the test's own.
inline QString ScreenshotPath(const QString &name, const QString &testFolder)
{
    return QDir(qEnvironmentVariable("KX_SCREENSHOT_DIR", testFolder)).filePath(name);
}

// The user's folders (home, and the config, data, cache and state folders) of one test, inside
// its own folder, while it lives; tests running side by side share none of their files.
class TPrivateUserFolders {
public:
    explicit TPrivateUserFolders(const QString &root)
    {
        for (size_t i = 0; i < kNames.size(); ++i) {
            saved[i] = qgetenv(kNames[i]);
            wasSet[i] = qEnvironmentVariableIsSet(kNames[i]);
            const QString folder = QDir(root).filePath(QString::fromLatin1(kNames[i]).toLower());
            QDir().mkpath(folder);
            qputenv(kNames[i], folder.toLocal8Bit());
        }
    }
    ~TPrivateUserFolders()
    {
        for (size_t i = 0; i < kNames.size(); ++i)
            if (wasSet[i])
                qputenv(kNames[i], saved[i]);
            else
                qunsetenv(kNames[i]);
    }
    static constexpr std::array<const char *, 5> kNames = {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME",
                                                           "XDG_CACHE_HOME", "XDG_STATE_HOME"};

private:
    std::array<QByteArray, kNames.size()> saved;
    std::array<bool, kNames.size()> wasSet{};
};
