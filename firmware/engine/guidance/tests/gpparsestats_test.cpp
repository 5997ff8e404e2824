// The parser's diagnostics added to logging: the statistics overlay's text and drawing, and a
// replay that moves on one receiver second per second of clock when no receiver line comes.
#include "engine/graphics/grfont.h"
#include "engine/graphics/grtext.h"
#include "engine/graphics/tests/surface.h"
#include "engine/guidance/gpparse.h"
#include "guidef/builtinfonts.h"
#include "platform/host/headless/hostunit.h"
#include "platform/host/headless/unitfixture.h"
#include "nmeagen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class GpparseStats : public UnitFixture {
  protected:
    void SetUp() override
    {
        UnitFixture::SetUp();
        gpparse_reset();
    }
    void TearDown() override
    {
        gpparse_reset();
        UnitFixture::TearDown();
    }
    static void feedLine(const std::string &line)
    {
        for (char c : line + "\r\n") gpparse_putChar(static_cast<uint8_t>(c));
    }
};

const std::string kGll = nmeagen::sentence("GPGLL,4916.45,N,12311.12,W,225444,A");
const std::string kOther = nmeagen::sentence("GPZDA,201530.00,04,07,2002,00,00");

TEST_F(GpparseStats, OverlayTextCountsOverflowsBadFullAndTotal)
{
    for (int i = 0; i < 3; ++i) feedLine(kGll.substr(0, kGll.size() - 1) + "0"); // checksum spoilt
    for (int i = 0; i < 120; ++i) feedLine(kGll);
    for (int i = 0; i < 7; ++i) feedLine(kOther); // summed right, of no kind the parser reads
    char text[64];
    gpparse_formatStats(text, sizeof text);
    EXPECT_STREQ(text, "[0 ov,3 bad,120 full,130 tot]");
}

TEST_F(GpparseStats, OverlayDrawsOnlyWhenShownAtItsPositionAndKeepsTheFont)
{
    TestSurface surface(320, 240, 16);
    surface.fill(0x1234);
    GraphFont *font = fonts_builtinTable()[0];
    GraphFont *other = fonts_builtinTable()[1];
    ASSERT_NE(font, nullptr);
    graph_setFont(nullptr, other);
    gpparse_setStatsFont(font);
    int32_t x = 0, y = 0;
    gpparse_setStatsPosition(40, -100, &x, &y);
    EXPECT_EQ(x, 2); // the position at start
    EXPECT_EQ(y, -180);

    gpparse_drawStats(nullptr); // not shown: nothing drawn
    auto changed = [&](int left, int bottom, int right, int top) {
        int n = 0;
        for (int py = top; py >= bottom; --py)
            for (int px = left; px <= right; ++px) n += surface.get(px, py) != 0x1234;
        return n;
    };
    EXPECT_EQ(changed(0, -239, 319, 0), 0);

    gpparse_setStatsShown(1);
    gpparse_drawStats(nullptr);
    EXPECT_EQ(graph_getFont(nullptr), other);
    graph_setFont(nullptr, font);
    Rect box;
    char text[64];
    gpparse_formatStats(text, sizeof text);
    graph_getTextBounds(&box, text);
    int inside = changed(40 + box.left, -100 + box.bottom, 40 + box.right, -100 + box.top);
    int all = changed(0, -239, 319, 0);
    EXPECT_EQ(inside, (box.right - box.left + 1) * (box.top - box.bottom + 1)); // the box is whitened
    EXPECT_EQ(all, inside);
}

// A file of five receiver seconds (GGA, RMC, GSA), 12:00:00 to 12:00:04.
std::string fiveSeconds()
{
    std::string file;
    for (int s = 0; s < 5; ++s) {
        nmeagen::Fix f;
        f.timeOfDay = 43200000 + s * 1000;
        f.valid = true;
        f.reported = {1000000.0 + s * 10, 5000000.0};
        f.mps = 10;
        f.course = 90;
        file += nmeagen::gga(f) + "\r\n" + nmeagen::rmc(f, nmeagen::Options{}, 0) + "\r\n" + nmeagen::gsa(f) + "\r\n";
    }
    return file;
}

TEST_F(GpparseStats, ReplayIsPacedBySecondsOfClockUnlessTheReceiverSpeaks)
{
    writeFile('b', "track.nmea", fiveSeconds());
    ASSERT_TRUE(gpparse_openReplayFile("b:\\track.nmea"));
    ASSERT_EQ(gpparse_startReplay(), 1);
    struct Step {
        uint32_t now;
        bool receiverLine; // a receiver line arrives just before
        int fed;
        int32_t time; // replayed time of day after the step
    };
    const Step steps[] = {
        {1000, false, 1, 43200000},                            // the first second
        {1500, false, 0, 43200000},                            // half a second later: not yet
        {2000, false, 1, 43201000}, {2600, true, 0, 43201000}, // the receiver's line reads the next file line (a GGA)
        {3000, false, 0, 43201000},                            // the receiver spoke 400 ms ago: it paces
        {3700, false, 1, 43202000},                            // silent for 1.1 s: the clock paces again
        {4700, false, 1, 43203000}, {5700, false, 1, 43204000},
        {6700, false, 0, 43204000}, // the end of the file: the replay has stopped
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.now);
        host_setMs(s.now);
        if (s.receiverLine) feedLine(nmeagen::sentence("GPGGA,000000,0000.000,N,00000.000,E,0,0,,,,,,,"));
        EXPECT_EQ(gpparse_paceReplay(s.now), s.fed);
        EXPECT_EQ(gpparse_getTimeOfDay(), s.time);
    }
    EXPECT_FALSE(gpparse_isReplaying());
    EXPECT_EQ(gpparse_getSource(), GPS_SOURCE_RECEIVER);
}

// A generated drive received and logged, then the log replayed without a receiver: the same
// fixes in the same order, and the same counts of accepted sentences. A replayed second ends at
// its GSA, which this receiver sends before its RMC, so each fix shows one second later.
TEST_F(GpparseStats, ALoggedDriveReplaysToTheSameFixes)
{
    std::vector<nmeagen::Piece> path = {{0, {{1000000.0, 5000000.0}, {1003000.0, 5001000.0}}}};
    nmeagen::Options o;
    o.sigma = 8;
    o.stops = {{10, 3}};
    o.tunnels = {{20, 4}};
    const std::string text = nmeagen::generate(path, o).nmea;
    struct Fix {
        int32_t time, lon, lat, speed;
        bool valid;
        bool operator==(const Fix &) const = default;
    };
    auto current = [] {
        return Fix{gpparse_getTimeOfDay(), gpparse_getLongitude(), gpparse_getLatitude(), gpparse_getSpeedKnots(),
                   gpparse_isFixValid()};
    };
    ASSERT_TRUE(gpparse_openLog("a:\\drive.nmea"));
    std::vector<Fix> received;
    int taken = 0, accepted = 0;
    while (taken < static_cast<int>(text.size())) {
        taken += gpparse_putBytes(reinterpret_cast<const uint8_t *>(text.data()) + taken,
                                  static_cast<int>(text.size()) - taken, &accepted);
        if (accepted && gpparse_getLastSentenceKind() == NMEA_KIND_RMC) received.push_back(current());
    }
    GpsParseStats live = gpparse_getStats();
    gpparse_closeLog();
    ASSERT_GT(received.size(), 40u);

    gpparse_reset();
    ASSERT_TRUE(gpparse_openReplayFile("a:\\drive.nmea"));
    ASSERT_EQ(gpparse_startReplay(), 1);
    std::vector<Fix> replayed;
    for (uint32_t now = 1000; gpparse_isReplaying() && now < 1000000; now += 1000) {
        host_setMs(now);
        if (gpparse_paceReplay(now)) replayed.push_back(current());
    }
    ASSERT_EQ(replayed.size(), received.size() + 1);
    EXPECT_FALSE(replayed.front().valid); // the first second's GGA and GSA, no RMC yet
    EXPECT_EQ(std::vector<Fix>(replayed.begin() + 1, replayed.end()), received);
    EXPECT_EQ(gpparse_getStats().full, live.full);
    EXPECT_EQ(gpparse_getStats().bad, 1u); // the empty line read at the file's end
}

TEST_F(GpparseStats, PacingLeavesTheParserAloneWhenNotReplaying)
{
    host_setMs(5000);
    EXPECT_EQ(gpparse_paceReplay(5000), 0);
    EXPECT_EQ(gpparse_getStats().total, 0u);
}

} // namespace
