// The scenario scripts: receiver logs are paced one receiver cycle per second, whatever
// comment lines they open with.
#include "script.h"

#include "platform/host/headless/unitfixture.h"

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

} // namespace
