// Fatal assertions and the runtime's signal hook: the log line, the installed report, the
// report file and the stop.
#include "platform/errors.h"

#include "platform/fwreset.h"
#include "platform/platform.h"

namespace {

// Null until a report is installed; a failure then goes straight to the dump and the halt.
ErrorsReportHook s_report;
bool s_reporting;

// The shared end of both assertion kinds. The callers print their log line first, so the debug
// text already holds it when it is dumped.
[[noreturn]] void failed(const char *sourceFile, int line, const char *expression,
                         const char *message, const char *reportFile) {
    // An assertion inside the report (drawing, capture) must not start the report again.
    if (s_report != nullptr && !s_reporting) {
        // Set before the hook runs, because a nested failure comes back here from inside it; that
        // one skips the hook, then dumps and halts.
        s_reporting = true;
        s_report(sourceFile, line, expression, message);
    }
    os_dumpDebugLog(reportFile);
    // The unit stays on the report until it is switched off.
    os_halt(os_debugText());
}

} // namespace

void errors_assertFailed(const char *sourceFile, int line, const char *expression) {
    os_debugPrintf("ASSERT(%s) in line %d, %s\n", expression, line, sourceFile);
    failed(sourceFile, line, expression, nullptr, "app_asrt.txt");
}

void errors_assertFailedMsg(const char *sourceFile, int line, const char *expression,
                            const char *message) {
    os_debugPrintf("ASSERT(%s) in line %d, %s - %s\n", expression, line, sourceFile,
                   message ? message : "UNKNOWN");
    // A null message becomes an empty string, since null tells the hook that the assertion was a
    // plain one.
    failed(sourceFile, line, expression, message ? message : "", "app_err.txt");
}

void errors_setReportHook(ErrorsReportHook hook) {
    s_report = hook;
}

// Keeps the installed hook, whereas powerOn drops it too.
void errors_reset() {
    s_reporting = false;
}

namespace {
void powerOn() {
    s_report = nullptr;
    s_reporting = false;
}
} // namespace
FW_RESET(powerOn, FWRESET_PLATFORM);

void __rt_raise(int signal, int type) {
    static const char *const kSignalNames[] = {nullptr,
                                               "ABORT",
                                               "ARITHMETIC EXCEPTION",
                                               "ILLEGAL INTRUCTION",
                                               nullptr,
                                               "BAD MEMORY ACCESS",
                                               "TERMINATION REQUEST",
                                               "STACK OVERFLOW",
                                               "RUN TIME REDIRECTION ERROR",
                                               "RUN TIME MEMORY ERROR"};
    os_debugPrintf("SIGNAL (__rt_raise called)\r\n");
    // The range check guards the table index: 5 gives "BAD MEMORY ACCESS", while 4, an empty slot,
    // and 12, past the end, are both logged as "UNKNOWN".
    const char *name = signal >= 0 && signal <= 9 ? kSignalNames[signal] : nullptr;
    if (signal == 1)
        os_debugPrintf("Signal %d (ABORT), type = %d\r\n", signal, type);
    else
        os_debugPrintf("Signal %d (%s), type %d\r\n", signal, name ? name : "UNKNOWN", type);
    // Signals do not pass through failed(), so s_reporting stays as it was.
    os_exitFatal(__FILE__, __LINE__);
}
