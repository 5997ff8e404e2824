// Method traces to the debugger output, with per-method timing lines while the Debug menu is on,
// timed in days since 1899-12-30 so old and new timing logs compare.
#include "uTrace.h"

#include "platform.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QLibrary>

namespace {

TTraceTiming *timing = nullptr;

// Local time in seconds on the scale the timing lines have always used: days since
// 1899-12-30 times 86,400, so old and new timing logs can be compared.
double nowSeconds()
{
    constexpr double unixEpochDays = 25569.0;
    return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0 + unixEpochDays * 86400.0
        + QDateTime::currentDateTime().offsetFromUtc();
}

} // namespace

void SetTraceTiming(TTraceTiming *t) { timing = t; }

void TraceMethod(const QString &tag, const QString &where)
{
    const QString stamp = QTime::currentTime().toString(QStringLiteral("mm:ss:zzz"));
    if (where.isEmpty())
        OutputDebugString(QStringLiteral("[%1] [PVDK] [ ] %2").arg(stamp, tag));
    else
        OutputDebugString(QStringLiteral("[%1] [PVDK] [%2] %3").arg(stamp, where, tag));
    if (!timing)
        return;
    const int i = timing->TraceNames.indexOf(where);
    const double s = nowSeconds();
    if (tag.compare(QLatin1String("BEGIN"), Qt::CaseInsensitive) == 0 && i == -1) {
        timing->TraceNames << where;
        timing->TraceStarts << QString::number(s, 'g', 15);
        timing->MessageText = QString::asprintf(",%14.3f,0000000000.000,[PVDS],", s) + where + QLatin1Char(',') + tag;
        OutputDebugString(timing->MessageText);
    } else if (tag.compare(QLatin1String("END"), Qt::CaseInsensitive) == 0 && i != -1) {
        timing->MessageText = QStringLiteral(",%1,").arg(timing->TraceStarts[i], 14)
            + QString::asprintf("%14.3f,[PVDT],", s) + timing->TraceNames[i] + QLatin1Char(',') + tag;
        OutputDebugString(timing->MessageText);
        timing->TraceNames.removeAt(i);
        timing->TraceStarts.removeAt(i);
    }
}

void TraceToDebugger(const QString &text)
{
    using TOutput = void (*)(const char *);
    static enum { Untried, NotAvailable, Loaded } state = Untried;
    static TOutput output = nullptr;
    OutputDebugString(text);
    if (state == Untried) {
        state = NotAvailable;
        static QLibrary lib;
        lib.setFileName(QCoreApplication::applicationDirPath() + QStringLiteral("/W9xTrace"));
        if (lib.load()) {
            state = Loaded;
            output = reinterpret_cast<TOutput>(lib.resolve("OutputDebugStringW9x"));
            if (output)
                OutputDebugString(QStringLiteral("W9xTrace active"));
        }
    }
    if (output)
        output(text.toLocal8Bit().constData());
}

void Trace(const QString &text) { TraceToDebugger(text); }
