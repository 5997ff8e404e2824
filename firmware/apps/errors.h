// Fatal assertions: a red error screen, an optional screen capture, a report file of the
// debug text, and a stop. They never return.
#pragma once

[[noreturn]] void errors_assertFailed(const char *sourceFile, int line, const char *expression);
[[noreturn]] void errors_assertFailedMsg(const char *sourceFile, int line, const char *expression,
                                         const char *message);
void errors_reset(); // tests: a new report may be drawn again

// The language runtime's signal hook: logs the signal and ends through AppExit.
void __rt_raise(int signal, int type);

#define FW_ASSERT(expr) ((expr) ? (void)0 : errors_assertFailed(__FILE__, __LINE__, #expr))
#define FW_ASSERT_MSG(expr, message)                                                               \
    ((expr) ? (void)0 : errors_assertFailedMsg(__FILE__, __LINE__, #expr, (message)))
