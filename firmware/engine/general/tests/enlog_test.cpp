// Tests of engine logging: lines carry file, line and level, a throttled site logs its limit then
// one throttle line, unthrottled sites mark every 65536, and switches touch debug and warn only.
#include "engine/general/enlog.h"

#include "platform/host/headless/unitfixture.h"

namespace {

// Logs through the macros and inspects the text captured by the host, clearing it between phases
// so that each count covers one phase. Throttle counters belong to a call site, so tests that need
// repeated hits on one site log from a loop or a lambda called several times. Counters and
// switches outlast a single message, which is why enlog_reset separates phases that must start
// afresh.
class EnlogTest : public UnitFixture {};

size_t count(const std::string &text, const std::string &what)
{
    size_t n = 0;
    // Resumes one character after each hit, so overlapping matches would count too.
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

TEST_F(EnlogTest, LineCarriesFileLineAndLevel)
{
    // Must stay directly above the logging call, whose line number it predicts.
    int line = __LINE__ + 1;
    ENLOG_WARN(LOG_CH_ENGINE, "map %d missing", 7);
    EXPECT_EQ(host_debugOutput(), "[enlog_test.cpp|" + std::to_string(line) + "] WARN: map 7 missing\r\n");
}

TEST_F(EnlogTest, ThrottledSiteLogsItsLimitThenOneThrottleLineThenNothing)
{
    // Messages 0 to 4 use up the limit of 5; message 5 triggers the throttle line and the
    // remaining six leave no text.
    for (int i = 0; i < 12; ++i) ENLOG_WARN_LIMIT(LOG_CH_GPS, 5, "bad sentence %d", i);
    const std::string &out = host_debugOutput();
    EXPECT_EQ(count(out, "WARN: bad sentence"), 5u);
    EXPECT_NE(out.find("bad sentence 4"), std::string::npos);
    EXPECT_EQ(out.find("bad sentence 5"), std::string::npos);
    EXPECT_EQ(count(out, "No further messages logged...  Throttle count (5) exceeded.  \r\n"), 1u);
    // The throttle line comes last, with the site's header.
    EXPECT_EQ(out.rfind("WARN: No further messages"), out.rfind("] WARN: ") + 2);
}

TEST_F(EnlogTest, AResetUnitCountsAThrottledSiteAfresh)
{
    // Both rounds must go through this one macro call; a second copy of it would be a new site
    // with its own counter and would prove nothing about the reset.
    auto logTwice = [] {
        for (int i = 0; i < 2; ++i) ENLOG_WARN_LIMIT(LOG_CH_GPS, 1, "no fix");
    };
    logTwice();
    EXPECT_EQ(count(host_debugOutput(), "WARN: no fix"), 1u);
    host_clearDebugOutput();
    enlog_reset();
    logTwice();
    EXPECT_EQ(count(host_debugOutput(), "WARN: no fix"), 1u);
    EXPECT_EQ(count(host_debugOutput(), "Throttle count (1)"), 1u);
}

TEST_F(EnlogTest, UnthrottledSiteMarksEvery65536MessagesAndGoesOn)
{
    auto logOnce = [] { ENLOG_ERROR(LOG_CH_ENGINE, "e"); };
    // Stops one short of the wrap, so the next call alone can produce the mark.
    for (int i = 0; i < 65535; ++i) logOnce();
    EXPECT_EQ(count(host_debugOutput(), "Throttle count"), 0u);
    host_clearDebugOutput();
    logOnce(); // the 65536th: the counter wraps to 0
    EXPECT_EQ(count(host_debugOutput(), "ERROR: e\r\n"), 1u);
    EXPECT_EQ(count(host_debugOutput(), "ERROR: No further messages logged...  Throttle count (0) exceeded.  \r\n"),
              1u);
    host_clearDebugOutput();
    logOnce();
    EXPECT_EQ(count(host_debugOutput(), "ERROR: e\r\n"), 1u);
    EXPECT_EQ(count(host_debugOutput(), "Throttle count"), 0u);
}

// Each row starts from a reset and changes just the channel switch. Debug stays off even on an
// enabled channel, while errors and fatals pass on a disabled one.
TEST_F(EnlogTest, SwitchesApplyToDebugAndWarnOnly)
{
    struct Case {
        bool channelOn;
        LogLevel level;
        bool written;
    } cases[] = {
        {true, LOG_DEBUG, false}, {true, LOG_WARN, true},   {false, LOG_WARN, false},
        {false, LOG_ERROR, true}, {false, LOG_FATAL, true},
    };
    for (const Case &c : cases) {
        enlog_reset();
        enlog_setChannel(LOG_CH_DISPLAY, c.channelOn);
        EXPECT_EQ(enlog_enabled(LOG_CH_DISPLAY, c.level), c.written) << int(c.level);
    }
    enlog_reset();
    // The first row showed debug off after a reset, so the line appearing below is due to this
    // mask.
    enlog_setLevelMask(LOG_CH_DISPLAY, 0x1e);
    host_clearDebugOutput();
    ENLOG_DEBUG(LOG_CH_DISPLAY, "now visible");
    EXPECT_NE(host_debugOutput().find("DEBUG: now visible"), std::string::npos);
}

} // namespace
