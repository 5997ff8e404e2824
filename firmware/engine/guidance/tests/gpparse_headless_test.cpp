// A simulated unit receives a real receiver log on its GPS port: the main loop must post
// one update per complete RMC sentence and restart the parser after 5000 ms of silence.
#include "engine/guidance/gpparse.h"

#include "apps/guiex.h"
#include "apps/main.h"
#include "guicore/resource.h"
#include "guicore/tests/guitest.h"

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Replays a recorded log line by line through the simulated port and the main loop, with the clock
// set by hand. Updates arrive as window messages, so the fixture builds a minimal GUI whose root
// window counts them in g_updates. After each line that count is compared with one made
// independently from the raw text. The clock then moves on without input to find the exact moment
// of the restart.
const std::string kResetSentence = "$PSRF101,1,1,1,96000,497260,921,12,4*2A\r\n";

int g_updates;

int countUpdates(GuiWindow *, int32_t message, int32_t, int32_t)
{
    if (message == WM_GUI_UPDATE) ++g_updates;
    return 0;
}

enum { IDW_ROOT = 1 };
// The resource table and the window definition point at these objects, so they must outlive SetUp.
GuiWindow *g_rootSlot;
char g_title[GUI_TITLE_SIZE];
WindowDef g_rootDef;
ResourceEntry g_table[3];

// Each line keeps its line ending, so the port gets the bytes as recorded; a last line without one
// is kept too.
std::vector<std::string> logLines(const std::string &name)
{
    std::ifstream in(std::string(KX_TEST_DATA_DIR) + "/nmea/" + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::vector<std::string> lines;
    std::string all = text.str();
    for (size_t start = 0; start < all.size();) {
        size_t end = all.find('\n', start);
        end = end == std::string::npos ? all.size() : end + 1;
        lines.push_back(all.substr(start, end - start));
        start = end;
    }
    return lines;
}

// An RMC sentence whose checksum holds, counted without the parser.
bool isCompleteRmc(const std::string &line)
{
    if (line.compare(0, 6, "$GPRMC") != 0) return false;
    const size_t star = line.find('*');
    // Two checksum digits must follow the star: with the star at 10, the line needs at least 13
    // characters.
    if (star == std::string::npos || star + 3 > line.size()) return false;
    unsigned sum = 0;
    // The checksum is the XOR of the characters between the dollar sign and the star, leaving out
    // both.
    for (size_t i = 1; i < star; ++i) sum ^= static_cast<uint8_t>(line[i]);
    return std::stoul(line.substr(star + 1, 2), nullptr, 16) == sum;
}

class GpparseHeadless : public GuiFixture {
  protected:
    void SetUp() override
    {
        GuiFixture::SetUp();
        startGui(16);
        guiex_reset();
        g_rootDef = WindowDef{};
        g_rootDef.slot = &g_rootSlot;
        g_rootDef.rect = {0, -239, 319, 0};
        g_rootDef.frameColour = GUI_COLOUR_NONE;
        g_rootDef.title = g_title;
        g_rootDef.callback = guiex_handleWindowEvent;
        g_rootSlot = nullptr;
        g_table[0] = {"", 0, nullptr, nullptr, 0};
        g_table[1] = {"IDW_ROOT", IDW_ROOT, &g_rootDef, g_title, GUI_TITLE_SIZE};
        g_table[2] = {"", 0, nullptr, nullptr, 0};
        resource_setTable(g_table);
        ASSERT_NE(guiex_createRootWindow(IDW_ROOT, countUpdates), nullptr);
        // Cleared after the window is created, so messages sent during creation do not count.
        g_updates = 0;
        main_openReplayFile(0); // no replay file: the receiver
    }

    void TearDown() override
    {
        guiex_reset();
        GuiFixture::TearDown();
    }

    // One turn of the main loop at the given time. Draining the queue before returning means
    // g_updates is already current when the caller checks it.
    void pass(uint32_t now)
    {
        host_setMs(now);
        main_pollGps(now);
        while (guiex_processEvents(10)) {}
    }
};

TEST_F(GpparseHeadless, ReceiverLogPostsOneUpdatePerRmcAndSilenceRestartsTheParser)
{
    // One line every 100 ms, as a receiver at 4800 baud sends them.
    int rmcs = 0;
    uint32_t now = 0;
    uint32_t lastRmc = 0;
    for (const std::string &line : logLines("haicom-305N.log")) {
        now += 100;
        host_gpsFeed(line, now);
        pass(now);
        if (isCompleteRmc(line)) {
            ++rmcs;
            lastRmc = now;
        }
        ASSERT_EQ(g_updates, rmcs) << line;
    }
    // A fixed total, since an empty or unreadable log would pass the loop with nothing checked.
    ASSERT_EQ(rmcs, 74);
    EXPECT_TRUE(gpparse_isFixValid());
    EXPECT_NE(gpparse_getLatitude(), GPS_NONE);

    // Silence runs from the last complete RMC sentence, and the limit is exclusive: at exactly
    // 5000 ms nothing happens, one millisecond later the parser restarts.
    pass(lastRmc + 5000);
    EXPECT_EQ(host_gpsSent(), "");
    EXPECT_EQ(g_updates, rmcs);
    pass(lastRmc + 5001);
    EXPECT_EQ(host_gpsSent(), kResetSentence);
    EXPECT_EQ(g_updates, rmcs + 1); // the reset is announced too
    EXPECT_FALSE(gpparse_isFixValid());
    EXPECT_EQ(gpparse_getLatitude(), GPS_NONE);
    EXPECT_EQ(gpparse_getLastSentenceKind(), NMEA_KIND_OTHER);
}

} // namespace
