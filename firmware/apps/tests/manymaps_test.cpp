// A unit whose card holds 150 maps: the map engine's kept files leave the unit handles for
// the settings, the GPS log and screen captures.
#include "screenfixture.h"

#include "engine/general/geio.h"
#include "engine/mapdata/englobal.h"

#include "mapgen.h"

#include <filesystem>

namespace {

class ManyMaps : public ScreenFixture {};

TEST_F(ManyMaps, SettingsGpsLogAndCapturesAreWrittenWith150MapsLoaded)
{
    mapgen::CardOptions options;
    options.maps = 150;
    options.segmentsPerMap = 40;
    std::string error;
    ASSERT_GT(mapgen::writeCard(hostPath('b', "korvex").string(), options, &error), 0) << error;

    // The GPS log window asks at start; its Yes saves the settings and starts the log.
    ASSERT_EQ(start("[Guide]\r\nLanguageSelection=0\r\n[Gps]\r\nLoggingEnabled=1\r\n"
                    "[User]\r\nTutorial=0\r\n"),
              0);
    runFor(3000);
    ASSERT_GE(englobal_getRoadMapCount(), 150);
    ASSERT_GE(host_openFileCount(), 64) << "the engine keeps its map files open";
    guiex_postEvent(guiex_getModalWindow(), WM_GUI_NOTIFY, IDI_LEGAL_ACCEPT, 0); // legal
    runFor(20);
    ASSERT_EQ(modalId(), IDW_LOG_WINDOW);
    guiex_postEvent(guiex_getModalWindow(), WM_GUI_NOTIFY, IDI_LOG_YES, 0);
    runFor(20);
    EXPECT_NE(readFile('a', "config.ini").find("LoggingEnabled=1"), std::string::npos);

    host_gpsFeed("$GPGSA,A,1,,,,,,,,,,,,,,,*1E\r\n", host_elapsedMs() + 1);
    runFor(20);
    main_flushGpsLog();
    uintmax_t logged = 0;
    for (const auto &entry : std::filesystem::directory_iterator(hostPath('a', "")))
        if (entry.path().extension() == ".log") logged += entry.file_size();
    EXPECT_GT(logged, 0u) << "the GPS log";

    rootwin_captureScreen("b:\\shot.bmp");
    EXPECT_EQ(readFile('b', "shot.bmp").substr(0, 2), "BM");
}

} // namespace
