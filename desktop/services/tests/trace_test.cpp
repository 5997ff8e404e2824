// Tests of method traces: plain lines with and without a place, timing lines pairing BEGIN with
// END, and no timing lines without the debug switch.
#include "kx_test_support.h"
#include "uTrace.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

const QString stamp = QStringLiteral("\\[\\d\\d:\\d\\d:\\d\\d\\d\\]");

TEST(TraceMethod, PlainLinesWithAndWithoutAPlace)
{
    TDebugCapture capture;
    SetTraceTiming(nullptr);
    TraceMethod("device detected A...", "");
    TraceMethod("BEGIN", "TfrmMapDownloader.FormCreate");
    ASSERT_EQ(capture.lines().size(), 2);
    EXPECT_TRUE(QRegularExpression("^" + stamp + " \\[PVDK\\] \\[ \\] device detected A\\.\\.\\.$").match(capture.lines()[0]).hasMatch())
        << capture.lines()[0].toStdString();
    EXPECT_TRUE(QRegularExpression("^" + stamp + " \\[PVDK\\] \\[TfrmMapDownloader\\.FormCreate\\] BEGIN$").match(capture.lines()[1]).hasMatch())
        << capture.lines()[1].toStdString();
}

TEST(TraceMethod, TimingLinesPairBeginWithEnd)
{
    TDebugCapture capture;
    TTraceTiming timing;
    SetTraceTiming(&timing);
    TraceMethod("Begin", "X.Run");   // any letter case opens
    TraceMethod("BEGIN", "X.Run");   // already open: no timing line
    TraceMethod("end", "X.Run");
    TraceMethod("END", "X.Run");     // nothing open: no timing line
    SetTraceTiming(nullptr);
    const QStringList &l = capture.lines();
    ASSERT_EQ(l.size(), 6) << l.join('\n').toStdString();
    EXPECT_TRUE(l[0].endsWith("[X.Run] Begin"));
    const QRegularExpression start("^,[ \\d]{10}\\.\\d{3},0000000000\\.000,\\[PVDS\\],X\\.Run,Begin$");
    EXPECT_TRUE(start.match(l[1]).hasMatch()) << l[1].toStdString();
    EXPECT_TRUE(l[2].endsWith("[X.Run] BEGIN"));
    EXPECT_TRUE(l[3].endsWith("[X.Run] end"));
    const QRegularExpression end("^, *([\\d.]+), *([\\d.]+),\\[PVDT\\],X\\.Run,end$");
    const auto m = end.match(l[4]);
    ASSERT_TRUE(m.hasMatch()) << l[4].toStdString();
    EXPECT_GE(m.captured(2).toDouble(), m.captured(1).toDouble());
    EXPECT_EQ(l[4].indexOf(',', 1), 15); // the start text right-aligned in 14 characters
    EXPECT_TRUE(l[5].endsWith("[X.Run] END"));
    EXPECT_TRUE(timing.TraceNames.isEmpty());
    EXPECT_EQ(timing.MessageText, l[4]);
}

TEST(TraceMethod, NoTimingLinesWithoutTheDebugSwitch)
{
    TDebugCapture capture;
    SetTraceTiming(nullptr);
    {
        TTraceScope scope("Y.Work");
    }
    ASSERT_EQ(capture.lines().size(), 2);
    EXPECT_TRUE(capture.lines()[0].endsWith("[Y.Work] BEGIN"));
    EXPECT_TRUE(capture.lines()[1].endsWith("[Y.Work] END"));
}

} // namespace
