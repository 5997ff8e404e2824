// Tests of the main loop: key repeat and release, the simulation key, card and USB events, the
// string helpers, and GPS input pacing, silence resets, log names and replay timing.
#include "apps/main.h"
#include "apps/map.h"

#include "apps/log.h"
#include "apps/guiex.h"
#include "engine/graphics/grmain.h"
#include "engine/guidance/gpparse.h"
#include "guicore/colour.h"
#include "guicore/guifocus.h"
#include "guicore/guimem.h"
#include "guicore/guiwin.h"
#include "guicore/resource.h"
#include "platform/host/headless/unitfixture.h"

#include <cstring>
#include <vector>

namespace {

enum { IDW_KEYS = 1 };

struct Received {
    int32_t message, param2;
};
std::vector<Received> g_received; // what the test window's procedure was given
GuiWindow *g_slot;
char g_title[GUI_TITLE_SIZE];
WindowDef g_def;
ResourceEntry g_table[3];

int recordingProc(GuiWindow *, int32_t message, int32_t, int32_t param2)
{
    g_received.push_back({message, param2});
    return 1;
}

// A unit with the GUI up and one registered window that has the focus and records its
// messages.
class WindowFixture : public UnitFixture {
  protected:
    void SetUp() override
    {
        UnitFixture::SetUp();
        os_setScreenDepth(16);
        graph_reinit();
        gui_createBackgroundWindow();
        g_def = WindowDef{};
        g_slot = nullptr;
        g_def.slot = &g_slot;
        g_def.rect = {10, -200, 300, -20};
        g_def.clientColour = 1;
        g_def.frameColour = GUI_COLOUR_NONE;
        g_def.title = g_title;
        g_def.callback = guiex_handleWindowEvent;
        g_table[0] = {"", 0, nullptr, nullptr, 0};
        g_table[1] = {"IDW_KEYS", IDW_KEYS, &g_def, g_title, GUI_TITLE_SIZE};
        g_table[2] = {"", 0, nullptr, nullptr, 0};
        resource_setTable(g_table);
        window = guiex_createWindow(IDW_KEYS, recordingProc);
        ASSERT_NE(window, nullptr);
        gui_focusWindow = window;
        g_received.clear();
    }
    // Keys the window received, in order.
    static std::vector<int> deliveredKeys()
    {
        std::vector<int> keys;
        for (const Received &r : g_received)
            if (r.message == WM_GUI_KEY) keys.push_back(r.param2);
        return keys;
    }
    // Update messages the window received once the queue is dispatched.
    static int postedUpdates()
    {
        while (guiex_processEvents(1)) {}
        int n = 0;
        for (const Received &r : g_received) n += r.message == WM_GUI_UPDATE;
        return n;
    }
    GuiWindow *window = nullptr;
};

std::string nmea(const std::string &body)
{
    uint8_t sum = 0;
    for (char c : body) sum ^= static_cast<uint8_t>(c);
    char tail[8];
    std::snprintf(tail, sizeof tail, "*%02X\r\n", sum);
    return "$" + body + tail;
}

const std::string kRmc = nmea("GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W");
const std::string kGga = nmea("GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,");
const std::string kGsa = nmea("GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1");
const std::string kResetSentence = "$PSRF101,1,1,1,96000,497260,921,12,4*2A\r\n";

class MainTest : public WindowFixture {
  protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        main_setKeyRepeatDelay(500);
        main_setKeyRepeatInterval(300);
    }
    // Runs the key handler once per ms from `from` to `to`, with `event` at `from`.
    void keyAt(int event, uint32_t now) { main_test_handle_key(event, now, &lastKeyTime); }
    std::vector<uint32_t> runIdle(uint32_t from, uint32_t to)
    {
        std::vector<uint32_t> times;
        for (uint32_t t = from; t <= to; ++t) {
            size_t before = deliveredKeys().size();
            keyAt(0, t);
            if (deliveredKeys().size() > before) times.push_back(t);
        }
        return times;
    }
    uint32_t lastKeyTime = 0;
};

TEST_F(MainTest, HeldKeypadKeyRepeatsAfterTheDelayThenAtTheInterval)
{
    keyAt('2', 1000);
    std::vector<uint32_t> repeats = runIdle(1001, 2199);
    EXPECT_EQ(repeats, (std::vector<uint32_t>{1501, 1802, 2103}));
    keyAt('2' | KEY_RELEASED, 2200);
    EXPECT_EQ(deliveredKeys(), (std::vector<int>{'2', '2', '2', '2', '2' | 0x80}));
    EXPECT_TRUE(runIdle(2201, 3000).empty());
}

TEST_F(MainTest, NonRepeatingKeysAreDeliveredOnceWithTheirRelease)
{
    struct Case {
        int key;
        std::vector<int> delivered;
    } cases[] = {
        {'M', {'M', 'M' | 0x80}},
        {'5', {'5', '5' | 0x80}},
        {'+', {123, 251}}, // zoom keys repeat and arrive under their own codes
    };
    for (const Case &c : cases) {
        g_received.clear();
        lastKeyTime = 0;
        keyAt(c.key, 10000);
        runIdle(10001, 11500);
        keyAt(c.key | KEY_RELEASED, 11501);
        std::vector<int> keys = deliveredKeys();
        if (c.key == '+') {
            EXPECT_GT(keys.size(), 3u);
            EXPECT_EQ(keys.front(), c.delivered.front());
            EXPECT_EQ(keys.back(), c.delivered.back());
        } else {
            EXPECT_EQ(keys, c.delivered) << char(c.key);
        }
    }
}

TEST_F(MainTest, SimulationKeyTogglesTheDriveOfARouteAndIsDeliveredOnce)
{
    keyAt('S', 0); // no route: nothing to drive, the receiver keeps the car
    EXPECT_EQ(main_isSimulating(), 0);
    runIdle(1, 1000);
    keyAt('S' | KEY_RELEASED, 1001);
    EXPECT_EQ(deliveredKeys(), (std::vector<int>{'S'}));
    map_getState()->routeState = ROUTE_READY;
    keyAt('s', 2000);
    EXPECT_EQ(main_isSimulating(), 1);
    keyAt('S', 3000);
    EXPECT_EQ(main_isSimulating(), 0);
    main_setSimulation(2);
    keyAt('S', 4000);
    EXPECT_EQ(main_isSimulating(), 0);
}

TEST_F(MainTest, CardEventWhileAKeyIsHeldReleasesTheKeyFirst)
{
    keyAt('2', 0);
    keyAt(KEY_CARD_INSERTED, 100);
    EXPECT_EQ(deliveredKeys(), (std::vector<int>{'2', '2' | 0x80, 'C'}));
    EXPECT_TRUE(runIdle(101, 2000).empty());
    keyAt('2' | KEY_RELEASED, 2001); // the real release finds no held key: dropped
    EXPECT_EQ(deliveredKeys().size(), 3u);
}

TEST_F(MainTest, CardEventReadDuringStartUpIsDeliveredByTheFirstPass)
{
    host_pushEvent('7', 0);
    host_pushEvent(KEY_CARD_REMOVED, 0);
    host_pushEvent(KEY_CARD_INSERTED, 0); // a second one is lost
    main_flushKeys();
    EXPECT_EQ(main_getExitCode(), 0);
    EXPECT_TRUE(deliveredKeys().empty());
    keyAt(0, 10);
    keyAt(0, 11);
    EXPECT_EQ(deliveredKeys(), (std::vector<int>{'#'}));
}

TEST_F(MainTest, UsbConnectEndsTheProgramInBothForms)
{
    struct Case {
        int event;
        int result;
    } cases[] = {{40, 1}, {168, 1}, {41, 0}};
    for (const Case &c : cases) EXPECT_EQ(main_test_handle_key(c.event, 0, &lastKeyTime), c.result);

    host_pushEvent(168, 0);
    main_flushKeys();
    EXPECT_EQ(main_getExitCode(), 1);
}

TEST_F(MainTest, StringHelpers)
{
    EXPECT_EQ(main_strcasecmp("ABC", "abc"), 0);
    EXPECT_EQ(main_strcasecmp("ab", "abc"), 1);
    EXPECT_EQ(main_strcasecmp("abc", "ab"), -1);
    EXPECT_EQ(main_strcasecmp("abd", "ABC"), 1);
    EXPECT_EQ(main_strncasecmp("abcX", "ABCY", 3), 0);

    char small[3] = {'x', 'x', 'x'};
    main_safeStrncpy(small, "hello", sizeof small);
    EXPECT_EQ(std::string(small, 3), std::string("he\0", 3));

    char buffer[8] = "abc";
    main_safeStrncat(buffer, "defghij", sizeof buffer);
    EXPECT_STREQ(buffer, "abcdefg");

    char out[6];
    EXPECT_EQ(main_safeSprintf(out, sizeof out, "%d-%s", 42, "long text"), 12);
    EXPECT_STREQ(out, "42-lo");

    // A result beyond the working buffer is reported, not written past it.
    std::string longText(1500, 'z');
    char big[2000];
    HostStop stop = expectStop([&] { main_safeSprintf(big, sizeof big, "%s", longText.c_str()); });
    EXPECT_EQ(stop.kind, HostStop::Halt);
    EXPECT_NE(host_debugOutput().find("strlen(workingBuffer) < WORKING_BUFFER_LENGTH"), std::string::npos);
}

class GpsInputTest : public WindowFixture {
  protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        main_openReplayFile(0); // no replay file: the receiver
    }
    void poll(uint32_t now)
    {
        host_setMs(now);
        main_pollGps(now);
    }
};

TEST_F(GpsInputTest, WaitingBytesAreTakenAThousandPerPassAndNoneIsLost)
{
    std::string bytes;
    while (bytes.size() < 1500) bytes += kGga;
    bytes.resize(1500);
    host_gpsFeed(bytes, 0);
    main_setGpsLogFile("a:\\trip.log");
    poll(10);
    EXPECT_EQ(host_gpsPending(), 500u);
    poll(20);
    EXPECT_EQ(host_gpsPending(), 0u);
    poll(200); // 100 ms without bytes: the log is written
    EXPECT_EQ(readFile('a', "trip.log"), bytes);
}

TEST_F(GpsInputTest, RmcSentencesPostUpdatesAndSilenceResetsAt5000Then15000)
{
    host_gpsFeed(kRmc, 100);
    poll(100);
    EXPECT_EQ(postedUpdates(), 1);
    poll(5100);
    EXPECT_TRUE(host_gpsSent().empty());
    poll(5101);
    EXPECT_EQ(host_gpsSent(), kResetSentence);
    EXPECT_EQ(postedUpdates(), 2);
    poll(20101);
    EXPECT_EQ(host_gpsSent(), kResetSentence);
    poll(20102);
    EXPECT_EQ(host_gpsSent(), kResetSentence + kResetSentence);
}

TEST_F(GpsInputTest, ReceiverWithoutRmcIsResetFiveSecondsAfterTheLastRmc)
{
    host_gpsFeed(kRmc, 0);
    poll(0);
    for (uint32_t t = 1000; t <= 5000; t += 1000) {
        host_gpsFeed(kGga, t);
        poll(t);
    }
    EXPECT_EQ(host_gpsSent(), ""); // 5000 ms after the RMC is not yet beyond the limit
    host_gpsFeed(kGga, 5001);
    poll(5001);
    EXPECT_EQ(host_gpsSent(), kResetSentence);
    EXPECT_EQ(postedUpdates(), 2); // the RMC's and the reset's
}

TEST_F(GpsInputTest, SimulationLeavesReceiverBytesAndSilenceAlone)
{
    main_setSimulation(1);
    host_gpsFeed(kRmc + kRmc, 0);
    for (uint32_t t = 0; t <= 40000; t += 1000) poll(t);
    EXPECT_EQ(postedUpdates(), 0);
    EXPECT_TRUE(host_gpsSent().empty());
}

TEST_F(GpsInputTest, LogFileNameIsSanitised)
{
    struct Case {
        const char *name;
        const char *path;
    } cases[] = {
        {"my log!", "a:\\my_log_.log"},
        {"LOG0001", "a:\\LOG0001.log"},
        {"abcdefghijk", "a:\\abcdefgh.log"},
    };
    for (const Case &c : cases) {
        char path[MAX_PATH];
        log_buildPath(c.name, path, sizeof path);
        EXPECT_STREQ(path, c.path);
    }
    main_setGpsLogFile("a:\\two words.log");
    EXPECT_NE(host_debugOutput().find("logfile a:\\two_words.log"), std::string::npos);
}

TEST_F(GpsInputTest, ReplayAdvancesOneGsaPerSecondThenFallsSilent)
{
    std::string file;
    for (int i = 0; i < 30; ++i) file += kGga + kRmc + kGsa;
    writeFile('b', "replay.gps", file);
    main_openReplayFile(0);
    for (uint32_t t = 500; t <= 40000; t += 500) poll(t);
    EXPECT_EQ(postedUpdates(), 30 + 1); // 30 replayed seconds, then the first silence reset
    EXPECT_EQ(host_gpsSent(), kResetSentence);
    EXPECT_EQ(host_gpsPending(), 0u);
}

// A replay run by the parser (a "replay:" file or a recorded track) with no receiver attached:
// the loop feeds it a second per second, and the silence reset does not end it.
TEST_F(GpsInputTest, ParserReplayMovesOnWithoutAReceiver)
{
    std::string file;
    for (int i = 0; i < 30; ++i) file += kGga + kRmc + kGsa;
    writeFile('b', "track.nmea", file);
    ASSERT_TRUE(gpparse_openReplayFile("b:\\track.nmea"));
    ASSERT_EQ(gpparse_startReplay(), 1);
    for (uint32_t t = 500; t <= 20000; t += 500) poll(t);
    EXPECT_EQ(postedUpdates(), 20); // one a second
    EXPECT_TRUE(gpparse_isReplaying());
    EXPECT_EQ(host_gpsSent(), ""); // no silence reset meanwhile
    for (uint32_t t = 20500; t <= 40000; t += 500) poll(t);
    EXPECT_FALSE(gpparse_isReplaying());       // its end restores the receiver
    EXPECT_EQ(host_gpsSent(), kResetSentence); // whose silence is reset again
}

TEST_F(GpsInputTest, ReplayWithoutGsaDoesNotStallOnePass)
{
    std::string file;
    while (file.size() < 3500) file += kGga;
    file += kGsa;
    writeFile('b', "replay.gps", file);
    main_openReplayFile(0);
    poll(1000);
    EXPECT_EQ(postedUpdates(), 0); // a bounded part of the file, not all of it
    for (uint32_t t = 1001; t < 1010; ++t) poll(t);
    EXPECT_EQ(postedUpdates(), 1);
}

} // namespace
