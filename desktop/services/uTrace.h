// Method traces to the debugger output, with per-method timing lines while the Debug
// menu is on (debug.txt beside the program).
#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

// The open BEGIN marks of the main window; installed while its Debug menu is visible.
struct TTraceTiming {
    QStringList TraceNames;
    QStringList TraceStarts;
    QString MessageText; // the last timing line
};

void SetTraceTiming(TTraceTiming *timing); // nullptr switches the timing lines off

void TraceMethod(const QString &tag, const QString &where);

// Traces BEGIN on construction and END when the scope is left, also by an exception.
class TTraceScope {
public:
    explicit TTraceScope(QString where) : where(std::move(where)) { TraceMethod(QStringLiteral("BEGIN"), this->where); }
    ~TTraceScope() { TraceMethod(QStringLiteral("END"), where); }
    TTraceScope(const TTraceScope &) = delete;
    TTraceScope &operator=(const TTraceScope &) = delete;

private:
    QString where;
};

// The small debug trace unit: the debugger output plus the optional W9xTrace library
// looked for once in the program's folder.
void TraceToDebugger(const QString &text);
void Trace(const QString &text);
template <typename... Args> void TraceFmt(const char *format, Args... args)
{
    Trace(QString::asprintf(format, args...));
}
