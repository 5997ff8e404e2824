// The scenario scripts: receiver logs are paced one receiver cycle per second, whatever
// comment lines they open with.
#include "script.h"
#include "statedump.h"

#include "platform/host/headless/unitfixture.h"

#include <fstream>
#include <vector>

namespace {

class Script : public UnitFixture {};

// Bytes the port delivers at the current time.
size_t readableNow()
{
    size_t n = 0;
    while (os_readGpsByte() != OS_GPS_NONE)
        ++n;
    return n;
}

TEST_F(Script, ReceiverLogsWithCommentsArePacedBySecond)
{
    const std::string log = std::string(KX_NMEA_DIR) + "/mt3339.log";
    for (uint32_t lineMs : {0u, 50u}) {
        host_reset();
        ASSERT_TRUE(script_feedGpsFile(log, 0, lineMs));
        size_t total = host_gpsPending();
        size_t first = readableNow();
        EXPECT_GT(first, 0u) << lineMs;
        EXPECT_LT(first, total / 4) << lineMs << ": the first second holds one cycle";
        std::string all;
        while (host_gpsPending() > 0) {
            host_advanceMs(1000);
            while (true) {
                int b = os_readGpsByte();
                if (b == OS_GPS_NONE) break;
                all += static_cast<char>(b);
            }
        }
        EXPECT_EQ(all.find('#'), std::string::npos) << "comment lines reach the port";
    }
}

// "type" sends each character as a typed-character event (capitals, Windows-1252), paced;
// the unit's text-input request does not change what a script sends.
TEST_F(Script, TypedTextArrivesAsTypedCharacters)
{
    EXPECT_EQ(script_addKeyEntry("100 type Rue \xe9 4"), "");
    EXPECT_EQ(script_addKeyEntry("100 type"), "type needs a text: 100 type");
    std::vector<int> got;
    for (int step = 0; step < 40; step++) {
        host_advanceMs(50);
        for (int e = os_getKey(); e != 0; e = os_getKey()) got.push_back(e);
    }
    std::vector<int> expected;
    for (int c : {int('R'), int('U'), int('E'), int(' '), 0xC9, int(' '), int('4')}) expected.push_back(OS_TYPED_CHAR | c);
    EXPECT_EQ(got, expected);
    os_setTextInput(1);
    EXPECT_TRUE(host_textInput());
    os_setTextInput(0);
    EXPECT_FALSE(host_textInput());
}

// Touches reach the unit as touch events in order, each with its own position.
TEST_F(Script, TouchesCarryTheirPositions)
{
    EXPECT_EQ(script_addKeyEntry("100 touch 10,20"), "");
    EXPECT_EQ(script_addKeyEntry("300 drag 100,50 150,40"), "");
    EXPECT_EQ(script_addKeyEntry("600 touch-hold 319,239"), "");
    EXPECT_EQ(script_addKeyEntry("700 touch 10"), "touch wants X,Y: 700 touch 10");
    EXPECT_EQ(script_addKeyEntry("700 drag 1,2"), "drag wants X,Y X,Y: 700 drag 1,2");
    struct Seen {
        int kind, x, y;
        bool operator==(const Seen &) const = default;
    };
    std::vector<Seen> got;
    for (int step = 0; step < 400; step++) {
        host_advanceMs(5);
        for (int e = os_getKey(); e != 0; e = os_getKey()) {
            ASSERT_TRUE(e & OS_TOUCH) << e;
            int x, y;
            os_getTouchPosition(&x, &y);
            got.push_back({e & 0xFF, x, y});
        }
    }
    const std::vector<Seen> expected = {
        {1, 10, -20},   {4, 10, -20},   {1, 100, -50},  {3, 110, -48}, {3, 120, -46}, {3, 130, -44},
        {3, 140, -42},  {3, 150, -40},  {4, 150, -40},  {1, 319, -239}, {2, 319, -239}, {4, 319, -239},
    };
    EXPECT_EQ(got, expected);
}

// Dumps are written at the first poll at or after their time, whatever order they were
// scheduled in, one scheduled later for an earlier time included; each holds the time it was
// written at.
TEST_F(Script, StateDumpsAreWrittenWhenDue)
{
    statedump_reset();
    auto dump = [&](const char *name) { return hostPath('a', name).string(); };
    auto written = [&](const char *name) {
        std::ifstream in(dump(name));
        std::string line;
        return std::getline(in, line) ? line : std::string("-");
    };
    statedump_schedule(3000, dump("a.txt"));
    statedump_schedule(1000, dump("b.txt"));
    statedump_schedule(2000, dump("c.txt"));
    statedump_schedule(1000, dump("d.txt"));
    struct Step {
        uint32_t ms;
        const char *later; // scheduled at this step, for 100 ms on, before the poll
        const char *a, *b, *c, *d, *e;
    } steps[] = {
        {999, nullptr, "-", "-", "-", "-", "-"},
        {1000, nullptr, "-", "time 1000", "-", "time 1000", "-"},
        {1500, nullptr, "-", "time 1000", "-", "time 1000", "-"},
        {2400, "e.txt", "-", "time 1000", "time 2400", "time 1000", "-"},
        {2500, nullptr, "-", "time 1000", "time 2400", "time 1000", "time 2500"},
        {3100, nullptr, "time 3100", "time 1000", "time 2400", "time 1000", "time 2500"},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.ms);
        host_setMs(s.ms);
        statedump_poll();
        if (s.later) statedump_schedule(s.ms + 100, dump(s.later));
        EXPECT_EQ(written("a.txt"), s.a);
        EXPECT_EQ(written("b.txt"), s.b);
        EXPECT_EQ(written("c.txt"), s.c);
        EXPECT_EQ(written("d.txt"), s.d);
        EXPECT_EQ(written("e.txt"), s.e);
    }
    statedump_reset();
}

} // namespace
