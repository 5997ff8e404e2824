// Fatal assertions: log, red error screen, optional capture, report file, stop.
#include "apps/errors.h"

#include "platform/platform.h"

namespace {

enum class Report { Assert, Error };

[[noreturn]] void failed(Report kind, const char *sourceFile, int line, const char *expression,
                         const char *message) {
    if (kind == Report::Assert)
        os_debugPrintf("ASSERT(%s) in line %d, %s\n", expression, line, sourceFile);
    else
        os_debugPrintf("ASSERT(%s) in line %d, %s - %s\n", expression, line, sourceFile,
                       message ? message : "UNKNOWN");
    os_updateDisplay();
    os_dumpDebugLog(kind == Report::Assert ? "app_asrt.txt" : "app_err.txt");
    // The unit stays on the red screen until it is switched off.
    os_halt(os_debugText());
}

} // namespace

void errors_assertFailed(const char *sourceFile, int line, const char *expression) {
    failed(Report::Assert, sourceFile, line, expression, nullptr);
}

void errors_assertFailedMsg(const char *sourceFile, int line, const char *expression,
                            const char *message) {
    failed(Report::Error, sourceFile, line, expression, message);
}
