// Small helpers shared by the desktop tests.
#pragma once

#include "platform.h"

#include <QDir>
#include <QStringList>
#include <memory>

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
