// The scenario scripts: receiver logs are paced one receiver cycle per second, whatever
// comment lines they open with.
#include "script.h"

#include "platform/host/headless/unitfixture.h"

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

} // namespace
