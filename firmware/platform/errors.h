// Fatal assertions: every layer stops through these. They log the failure, let the installed
// report (the application's red screen) show it, write the report file of the debug text and
// stop. They never return.
#pragma once

// The report of a failure on the screen; message is NULL for a plain assertion. It is called
// once per run: an assertion inside the report does not start it again.
using ErrorsReportHook = void (*)(const char *sourceFile, int line, const char *expression,
                                  const char *message);

[[noreturn]] void errors_assertFailed(const char *sourceFile, int line, const char *expression);
[[noreturn]] void errors_assertFailedMsg(const char *sourceFile, int line, const char *expression,
                                         const char *message);
void errors_setReportHook(ErrorsReportHook hook);
void errors_reset(); // tests: a new report may be drawn again

// The language runtime's signal hook: logs the signal and ends through AppExit.
[[noreturn]] void __rt_raise(int signal, int type);

#define FW_ASSERT(expr) ((expr) ? (void)0 : errors_assertFailed(__FILE__, __LINE__, #expr))
#define FW_ASSERT_MSG(expr, message)                                                               \
    ((expr) ? (void)0 : errors_assertFailedMsg(__FILE__, __LINE__, #expr, (message)))
