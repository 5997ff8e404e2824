// Tests of the root window: the start-up sequence by preferences, the five splash phases, menu,
// volume and zoom key holds, and the temperature watch dimming the backlight and shutting down.
#include "screenfixture.h"
#include "smallcard.h"

#include "apps/bright.h"
#include "apps/preferences.h"
#include "engine/language/la.h"
#include "guicore/check.h"
#include "guicore/guiwin.h"
#include "guicore/resource.h"
#include "platform/host/headless/voicefile.h"
#include "platform/platsound.h"

#include <vector>

namespace {

class RootWindow : public ScreenFixture {
  protected:
    // Answers the start-up window or box on top: Next, Accept, No, or the box's second button.
    void answer()
    {
        int id = modalId();
        if (id == IDW_TUT1) { // "Do not show Tutorial on startup", Next (which saves it), menu key
            static_cast<CheckBoxData *>(GET_ICON(IDI_TUT1_CHECKBOX)->data)->checked = 1;
            guiex_postEvent(guiex_getModalWindow(), WM_GUI_NOTIFY, IDI_TUT1_NEXT_BUTNEXTUP, 0);
            runFor(20);
            tap(KEY_MENU);
            return;
        }
        if (id == IDW_LANGUAGESELECT) // "Do not show on startup"
            static_cast<CheckBoxData *>(GET_ICON(IDI_LANGUAGESELECT_CHECKBOX)->data)->checked = 1;
        int button = id == IDW_LANGUAGESELECT ? IDI_LANGUAGESELECT_LANGUAGESELECT_NEXT_BUTNEXTUP
                     : id == IDW_LEGAL_WINDOW ? IDI_LEGAL_ACCEPT
                     : id == IDW_LOG_WINDOW   ? IDI_LOG_NO
                                              : IDI_MESSAGE_BUTTON2;
        guiex_postEvent(guiex_getModalWindow(), WM_GUI_NOTIFY, button, 0);
        runFor(20);
    }
    void dismissBox()
    {
        ASSERT_TRUE(modalId() == IDW_MESSAGE_WINDOW || modalId() == IDW_LEGAL_WINDOW) << modalId();
        answer();
    }
    // Voices of two languages: the language window has a choice to offer.
    void writeVoices()
    {
        std::string uk = voiceFile(5, {std::string(64, '\x80')}, "Emma"), us = uk;
        uk[2] = 1;
        us[2] = 0;
        writeFile('a', "korvex/sound/UKFEM.DAT", uk);
        writeFile('a', "korvex/sound/USFEM.DAT", us);
    }
};

// The start-up windows follow the preferences; the language window asks only with voices of
// two languages on the unit.
TEST_F(RootWindow, StartUpSequenceFollowsThePreferences)
{
    struct Case {
        const char *what;
        std::string config;
        bool voices;
        std::vector<int> windows; // the sequence, in order
    } cases[] = {
        {"nothing asked", kQuietStart, true, {IDW_LEGAL_WINDOW}},
        {"language without voices", "[Gps]\r\nLoggingEnabled=0\r\n[User]\r\nTutorial=0\r\n", false, {IDW_LEGAL_WINDOW}},
        {"language",
         "[Gps]\r\nLoggingEnabled=0\r\n[User]\r\nTutorial=0\r\n",
         true,
         {IDW_LANGUAGESELECT, IDW_LEGAL_WINDOW}},
        {"all",
         "[Gps]\r\nLoggingEnabled=1\r\n",
         true,
         {IDW_LANGUAGESELECT, IDW_LEGAL_WINDOW, IDW_LOG_WINDOW, IDW_TUT1}},
    };
    for (const Case &c : cases) {
        SetUp();
        if (c.voices) writeVoices();
        ASSERT_EQ(start(c.config), 0) << c.what;
        runFor(50);
        EXPECT_FALSE(main_isEngineLoading()) << c.what;
        for (size_t i = 0; i < c.windows.size(); i++) {
            ASSERT_EQ(modalId(), c.windows[i]) << c.what << " step " << i;
            answer();
        }
        EXPECT_EQ(modalId(), IDW_MAINMENU_) << c.what;
        EXPECT_EQ(rootwin_getStartUpState(), 6) << c.what;
        // At the end of start-up the main menu has no way back.
        EXPECT_FALSE(GET_ICON(IDI_MAINMENU_BACK)->visible) << c.what;
        TearDown();
    }
}

TEST_F(RootWindow, SplashRunsItsFivePhasesInOrder)
{
    ASSERT_EQ(start(kQuietStart), 0);
    EXPECT_TRUE(main_isEngineLoading());
    runFor(50);
    const char *phases[] = {"SplashScreen: Phase 0 Took", "SplashScreen: Roads loaded", "SplashScreen: POI's loaded",
                            "SplashScreen: Arcs loaded",  "SplashScreen: Polys loaded", "closing splash window"};
    size_t at = 0;
    for (const char *p : phases) {
        size_t found = loggedAt(p);
        ASSERT_NE(found, std::string::npos) << p;
        EXPECT_GT(found, at) << p;
        at = found;
    }
    EXPECT_EQ(splash_getLoadPhase(), SPLASH_PHASES);
    EXPECT_EQ(GET_WINDOW(IDW_SPLASHWIN), nullptr);
    EXPECT_FALSE(main_isEngineLoading());
}

TEST_F(RootWindow, CardEventDuringTheSplashIsOnlyLogged)
{
    ASSERT_EQ(start(kQuietStart), 0);
    guiex_processEvents(1); // the root window's show: the splash opens
    GuiWindow *splash = GET_WINDOW(IDW_SPLASHWIN);
    ASSERT_NE(splash, nullptr);
    EXPECT_EQ(rootwin_getStartUpState(), 1);
    guiex_sendEvent(splash, WM_GUI_KEY, 0, KEY_CARD_REMOVED);
    EXPECT_TRUE(logged("SD Card remove event during initial map load - IDW_MAPRELOAD not created"));
    EXPECT_FALSE(msgdlg_isOpen());
}

TEST_F(RootWindow, MenuKeyShortPressReachesTheWindowHeldItPowersOff)
{
    ASSERT_EQ(start(kQuietStart), 0);
    runFor(50);
    dismissBox(); // the legal notice
    ASSERT_EQ(modalId(), IDW_MAINMENU_);
    GuiWindow *menu = guiex_getModalWindow();
    guiex_doModal(menu, menus_openSetupMenu());
    ASSERT_EQ(modalId(), IDW_SETUPMENU);
    // A short press reaches the setup menu on release, which closes it back to the main menu.
    press(KEY_MENU);
    runFor(300);
    EXPECT_EQ(modalId(), IDW_SETUPMENU);
    release(KEY_MENU);
    runFor(100);
    EXPECT_EQ(modalId(), IDW_MAINMENU_);

    // Held for a second: the power-off box; released, it is cancelled.
    press(KEY_MENU);
    runFor(1100);
    ASSERT_EQ(modalId(), IDW_MESSAGE_WINDOW);
    EXPECT_STREQ(GET_STRING(IDI_MESSAGE_TEXT), "Hold key down until unit powers off.");
    release(KEY_MENU);
    runFor(100);
    EXPECT_EQ(modalId(), IDW_MAINMENU_);

    // Held on: the box times out and the unit powers off with exit code 2.
    press(KEY_MENU);
    EXPECT_EQ(runFor(5000), 2);
    EXPECT_EQ(host_backlight(), 0);
}

// Each volume step says the new level: one hundred, then the tens words down to ten; nothing
// at 0.
TEST_F(RootWindow, VolumeStepsSayTheLevel)
{
    ASSERT_EQ(start(kQuietStart), 0);
    runFor(50);
    dismissBox();
    press(KEY_VOLUME_UP);
    runFor(1200);
    ASSERT_EQ(modalId(), IDW_VOLUME);
    release(KEY_VOLUME_UP);
    runFor(100);
    for (int i = 0; i < 3; i++) tap(KEY_VOLUME_UP); // the hold left it somewhere above 75
    const int ones = la_getOnesSampleBase(), ten = la_getTenSample(), tens = la_getTensSampleBase();
    ASSERT_GE(tens, 0);
    struct Step {
        int key, level;
        std::vector<int> said;
    } steps[] = {{KEY_VOLUME_UP, 100, {ones + 1, tens + 10}},
                 {KEY_VOLUME_DOWN, 90, {tens + 9}},
                 {KEY_VOLUME_DOWN, 80, {tens + 8}},
                 {KEY_VOLUME_DOWN, 70, {tens + 7}},
                 {KEY_VOLUME_DOWN, 60, {tens + 6}},
                 {KEY_VOLUME_DOWN, 50, {tens + 5}},
                 {KEY_VOLUME_DOWN, 40, {tens + 4}},
                 {KEY_VOLUME_DOWN, 30, {tens + 3}},
                 {KEY_VOLUME_DOWN, 20, {tens + 2}},
                 {KEY_VOLUME_DOWN, 10, {ten}},
                 {KEY_VOLUME_DOWN, 0, {}}};
    for (const Step &step : steps) {
        SCOPED_TRACE(step.level);
        host_clearUtterances();
        tap(step.key);
        ASSERT_EQ(modalId(), IDW_VOLUME);
        if (step.said.empty()) {
            EXPECT_TRUE(host_utterances().empty());
        } else {
            ASSERT_EQ(host_utterances().size(), 1u);
            EXPECT_EQ(host_utterances()[0].ids, step.said);
        }
    }
    tap(KEY_ENTER);
    EXPECT_EQ(prefs_getInt(PREF_GUIDE_LEVEL), 0);
}

TEST_F(RootWindow, VolumeAndZoomHoldsOpenTheirWindows)
{
    ASSERT_EQ(start(kQuietStart), 0);
    runFor(50);
    dismissBox();
    ASSERT_EQ(modalId(), IDW_MAINMENU_);
    press(KEY_VOLUME_UP);
    runFor(1200);
    ASSERT_EQ(modalId(), IDW_VOLUME);
    release(KEY_VOLUME_UP);
    runFor(100);
    // The held key went on raising the volume from 75; one more press, saved two seconds
    // after the last key.
    runFor(2100);
    ASSERT_EQ(modalId(), IDW_MAINMENU_);
    int held = prefs_getInt(PREF_GUIDE_LEVEL);
    EXPECT_GT(held, 75);
    press(KEY_VOLUME_DOWN);
    runFor(1050);
    ASSERT_EQ(modalId(), IDW_VOLUME);
    release(KEY_VOLUME_DOWN);
    runFor(50);
    tap(KEY_VOLUME_DOWN);
    runFor(2100);
    ASSERT_EQ(modalId(), IDW_MAINMENU_);
    EXPECT_EQ(prefs_getInt(PREF_GUIDE_LEVEL), held - 10);
    prefs_reset(); // saved: the file says so
    prefs_load();
    EXPECT_EQ(prefs_getInt(PREF_GUIDE_LEVEL), held - 10);
    press(KEY_ZOOM_IN);
    runFor(1200);
    ASSERT_EQ(modalId(), IDW_BRIGHT);
    release(KEY_ZOOM_IN);
    runFor(100);
    int shown = os_getBacklight(); // the held key went on brightening
    tap(KEY_ZOOM_OUT);
    EXPECT_EQ(os_getBacklight(), shown - 10);
    tap(KEY_CANCEL);
    ASSERT_EQ(modalId(), IDW_MAINMENU_);
    EXPECT_EQ(prefs_getInt(PREF_DISPLAY_BRIGHTNESS), 80);
    EXPECT_EQ(os_getBacklight(), 80);
    // A short volume press repeats the prompt instead (no window).
    tap(KEY_VOLUME_DOWN);
    EXPECT_EQ(modalId(), IDW_MAINMENU_);
}

// A level changed in its pop-up and the menu key held at once: the pop-up's own save would come
// two seconds later, but the unit powers off first. The level is still the one saved.
TEST_F(RootWindow, LevelPopUpOpenAtSwitchOffKeepsItsLevel)
{
    struct Case {
        int hold, step, pref;
    } cases[] = {{KEY_VOLUME_UP, KEY_VOLUME_DOWN, PREF_GUIDE_LEVEL},
                 {KEY_ZOOM_IN, KEY_ZOOM_OUT, PREF_DISPLAY_BRIGHTNESS}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pref);
        ASSERT_EQ(start(kQuietStart), 0);
        runFor(50);
        dismissBox();
        ASSERT_EQ(modalId(), IDW_MAINMENU_);
        press(c.hold);
        runFor(1050);
        release(c.hold);
        runFor(50);
        int before = prefs_getInt(c.pref);
        tap(c.step);
        tap(c.step);
        press(KEY_MENU);
        EXPECT_EQ(runFor(5000), 2) << "powered off";
        prefs_reset();
        prefs_load();
        EXPECT_EQ(prefs_getInt(c.pref), before - 20);
        powerCycle();
        host_setAutoAdvanceMs(1);
        host_setTimeLimitMs(600000);
    }
}

// The windows of the holds release their state when they close, whatever window stands in
// for them: the third hold opens its window again, and card events still reach the root.
TEST_F(RootWindow, HoldsAndCardEventsWorkEveryTime)
{
    ASSERT_EQ(start(kQuietStart), 0);
    runFor(50);
    dismissBox();
    ASSERT_EQ(modalId(), IDW_MAINMENU_);
    struct Hold {
        int key;
        int window;
    } holds[] = {{KEY_VOLUME_UP, IDW_VOLUME}, {KEY_ZOOM_IN, IDW_BRIGHT}};
    for (int round = 1; round <= 3; round++) {
        for (const Hold &h : holds) {
            press(h.key);
            runFor(1200);
            ASSERT_EQ(modalId(), h.window) << " round " << round;
            release(h.key);
            runFor(2200); // saved and closed after two seconds without a key
            ASSERT_EQ(modalId(), IDW_MAINMENU_) << h.window << " round " << round;
        }
        size_t logged = host_debugOutput().size();
        tap(KEY_CARD_INSERTED); // the maps are reloaded
        EXPECT_NE(host_debugOutput().find("Arcs reloaded.", logged), std::string::npos) << "card, round " << round;
        ASSERT_EQ(modalId(), IDW_MAINMENU_) << "card, round " << round;
    }
}

// The Map entry leads to a screen that has the focus, and Esc leads back to the main menu,
// as often as the user likes.
TEST_F(RootWindow, MapAndBackToTheMainMenu)
{
    ASSERT_TRUE(writeSmallCard(hostPath('b', "korvex").string()));
    ASSERT_EQ(start(kQuietStart), 0);
    runFor(50);
    dismissBox();
    for (int round = 1; round <= 2; round++) {
        ASSERT_EQ(modalId(), IDW_MAINMENU_) << "round " << round;
        guiex_postEvent(guiex_getModalWindow(), WM_GUI_NOTIFY, IDI_MAINMENU_MAP, 0);
        runFor(50);
        ASSERT_NE(gui_focusWindow, nullptr) << "round " << round;
        EXPECT_EQ(resource_getWindowId(gui_focusWindow), IDW_MAPBROWSER) << "round " << round;
        EXPECT_EQ(guiex_getModalWindow(), nullptr) << "round " << round;
        tap(KEY_MENU);
    }
    EXPECT_EQ(modalId(), IDW_MAINMENU_);
}

// A window that nobody owns going away with no map behind it brings the map back, so the screen
// is never left empty; one opened over another window does not, nor any during start-up.
TEST_F(RootWindow, OwnerlessWindowLeavingStartsTheMap)
{
    struct Case {
        const char *what;
        bool startUpDone;
        bool owned; // modal over the main menu
        bool mapAfter;
    } cases[] = {
        {"after start-up, no owner", true, false, true},
        {"after start-up, over the main menu", true, true, false},
        {"during the splash, no owner", false, false, false},
    };
    for (const Case &c : cases) {
        SetUp();
        ASSERT_TRUE(writeSmallCard(hostPath('b', "korvex").string())) << c.what;
        if (c.startUpDone) {
            ASSERT_TRUE(startAtMainMenu()) << c.what;
        } else {
            ASSERT_EQ(start(kQuietStart), 0) << c.what;
            guiex_processEvents(1); // the root window's show: the splash opens
            ASSERT_EQ(rootwin_getStartUpState(), 1) << c.what;
        }
        ASSERT_EQ(GET_WINDOW(IDW_MAPBROWSER), nullptr) << c.what;
        GuiWindow *window = guiex_createWindow(IDW_COPYRIGHT, guiex_defaultWndProc);
        ASSERT_NE(window, nullptr) << c.what;
        if (c.owned) guiex_doModal(guiex_getModalWindow(), window);
        else gui_showWindow(window, 1);
        guiex_destroyWindow(window);
        EXPECT_EQ(GET_WINDOW(IDW_MAPBROWSER) != nullptr, c.mapAfter) << c.what;
        TearDown();
    }
}

// A first start asks its questions once: after they are answered and the unit is switched
// off, the next start shows only the legal notice.
TEST_F(RootWindow, FirstStartQuestionsAreNotAskedAgain)
{
    writeFile('a', "config.ini", "[Gps]\r\nLoggingEnabled=1\r\n");
    writeVoices();
    char argument[] = "a:\\korvex\\app.bin";
    char *argv[] = {argument};
    ASSERT_EQ(main_test(1, argv), 0);
    runFor(50);
    std::vector<int> first;
    while (modalId() != IDW_MAINMENU_ && first.size() < 8) {
        first.push_back(modalId());
        answer();
    }
    ASSERT_EQ(first, (std::vector<int>{IDW_LANGUAGESELECT, IDW_LEGAL_WINDOW, IDW_LOG_WINDOW, IDW_TUT1}));
    press(KEY_MENU);
    ASSERT_EQ(runFor(6000), 2) << "held menu key powers off";

    host_reset();
    host_setDrive('a', hostPath('a', "").string());
    host_setDrive('b', hostPath('b', "").string());
    ASSERT_EQ(fwreset_all(), 1);
    host_setAutoAdvanceMs(1);
    host_setTimeLimitMs(600000);
    ASSERT_EQ(main_test(1, argv), 0);
    runFor(50);
    ASSERT_EQ(modalId(), IDW_LEGAL_WINDOW);
    dismissBox();
    EXPECT_EQ(modalId(), IDW_MAINMENU_);
}

// The beep is the voice file's sample 76, played at once.
TEST_F(RootWindow, BeepPlaysSample76)
{
    std::vector<std::string> waves(80);
    waves[76] = std::string(200, '\x90');
    writeFile('a', "korvex/sound/voice.dat", voiceFile(5, waves));
    ASSERT_EQ(start(std::string(kQuietStart) + "[Guide]\r\nVoiceScheme=voice.dat\r\n"), 0);
    runFor(50);
    os_clearPcm();
    rootwin_playBeep();
    EXPECT_GT(os_pcmLength(), 0);
    EXPECT_TRUE(os_isPlaying());
}

// Too cold: the backlight goes to the brightness nearest the PWM value 80, not off.
TEST_F(RootWindow, TooColdShutsDownWithTheBacklightOn)
{
    ASSERT_EQ(start(kQuietStart), 0);
    runFor(50);
    dismissBox();
    host_setTemperature(-10, -10, -10);
    rootwin_checkTemperature();
    EXPECT_EQ(rootwin_getTemperatureState(), 4);
    EXPECT_EQ(host_backlight(), 100);
    EXPECT_EQ(runFor(3100), 3);
}

TEST_F(RootWindow, TemperatureLimitsTheBacklightAndShutsDown)
{
    ASSERT_EQ(start(kQuietStart), 0);
    runFor(50);
    dismissBox();
    ASSERT_EQ(modalId(), IDW_MAINMENU_);
    host_setTemperature(73, 73, 73);
    rootwin_checkTemperature();
    EXPECT_EQ(host_backlight(), 20); // level 25 in the backlight's 10 % steps
    ASSERT_EQ(modalId(), IDW_MESSAGE_WINDOW);
    EXPECT_STREQ(GET_STRING(IDI_MESSAGE_TEXT), "Your device is getting hot.");
    runFor(5100); // the warning times out
    EXPECT_EQ(modalId(), IDW_MAINMENU_);
    host_setTemperature(76, 76, 76);
    rootwin_checkTemperature();
    EXPECT_EQ(rootwin_getTemperatureState(), 4);
    EXPECT_EQ(runFor(3100), 2);
}

// The backlight's heat is taken off the sensor value; readings far outside the sensor's range
// (its not-ready values) give the formula's value instead of an overflowed one.
TEST_F(RootWindow, CompensatedTemperatureTakesTheBacklightIntoAccount)
{
    struct Case {
        int32_t sensor;
        int backlight;
        int32_t expected;
    } cases[] = {
        {25, 0, -1},   // (250000000 - 262000000) / 6200000, truncated toward zero
        {25, 100, 4},  // 44600000 / 10700000
        {60, 50, 42},  // 357300000 / 8450000
        {300, 0, 441}, // 3000000000 would overflow 32 bits
        {0x12345679, 100, 285439136},
        {-40, 30, -86},
    };
    for (const Case &c : cases) {
        host_setTemperature(c.sensor, c.sensor, c.sensor);
        os_setBacklight(c.backlight);
        EXPECT_EQ(rootwin_getCompensatedTemperature(), c.expected) << c.sensor << " at " << c.backlight;
    }
}

} // namespace
