// The settings pages: sliders, speed cycle and time zones by hand-written tables, and the pages
// on a running unit (Save survives a restart, Back and leaving undo, a save elsewhere keeps
// unsaved changes out of config.ini).
#include "apps/settings.h"

#include "apps/favorites.h"
#include "apps/preferences.h"
#include "apps/settingspages.h"
#include "engine/guidance/enguideprompt.h"
#include "engine/language/la.h"
#include "guicore/check.h"
#include "guicore/cycle.h"
#include "guicore/slider.h"
#include "screenfixture.h"

#include <functional>
#include <string>

namespace {

// Checks both directions of the slider mapping. Steps are 64 wide and the top position 4 is kept
// for 255 alone, so 254 still shows 3. Values outside 0 to 255 clamp to the end positions.
TEST(SettingsSliders, PositionsAndValues)
{
    // The urban slider runs the other way. The rows fit 256 - value, not 255 - value: 1 becomes
    // 255 and shows position 4, while 2 becomes 254 and shows 3.
    struct Case {
        int32_t value;
        int urban, position;
    } shown[] = {{0, 0, 0}, {63, 0, 0}, {64, 0, 1}, {192, 0, 3}, {254, 0, 3}, {255, 0, 4}, {1000, 0, 4}, {-5, 0, 0},
                 {0, 1, 4}, {1, 1, 4},  {2, 1, 3},  {64, 1, 3},  {128, 1, 2}, {192, 1, 1}, {255, 1, 0}};
    for (const Case &c : shown) EXPECT_EQ(settings_sliderPosition(c.value, c.urban), c.position) << c.value;
    // Position times 64, except that position 4 writes 255 and not 256. Every value written here
    // maps back to the position it came from, so opening and saving a page does not shift the
    // slider.
    struct Back {
        int position, urban;
        int32_t value;
    } written[] = {{0, 0, 0}, {1, 0, 64}, {3, 0, 192}, {4, 0, 255}, {0, 1, 255}, {1, 1, 192}, {4, 1, 0}};
    for (const Back &c : written) EXPECT_EQ(settings_sliderValue(c.position, c.urban), c.value) << c.position;
}

TEST(SettingsSpeed, CycleItemsAndWrittenValues)
{
    // Items are steps of 5 in the displayed unit: 137 km/h is item 27, and about 85 mph is item
    // 17. 80 km/h is 49.7 mph and must still land on item 10, so plain truncation would fail. 250
    // stops at item 40, and 2 km/h is raised to item 1, because item 0 stands for warning -1.
    struct Case {
        int32_t warning, speed;
        int imperial, item;
    } cases[] = {{0, 137, 0, 27}, {-1, 137, 0, 0}, {0, 50, 0, 10}, {0, 250, 0, 40},
                 {0, 137, 1, 17}, {0, 80, 1, 10},  {0, 2, 0, 1}};
    for (const Case &c : cases)
        EXPECT_EQ(settings_speedItem(c.warning, c.speed, c.imperial), c.item) << c.speed << " " << c.imperial;
    // Both start at 7, a value no call here writes, so a result that was never stored shows up.
    int32_t warning = 7, speed = 7;
    // Item 0 sets the warning to -1 and still writes a speed, 50, so the speed preference holds a
    // usable number while item 0 is chosen.
    settings_speedFromItem(0, 0, &warning, &speed);
    EXPECT_EQ(warning, -1);
    EXPECT_EQ(speed, 50);
    settings_speedFromItem(27, 0, &warning, &speed);
    EXPECT_EQ(warning, 0);
    EXPECT_EQ(speed, 135);
    // The stored speed is in km/h whatever the display unit: 50 mph is 80.47 km/h, stored as 80.
    // The table above maps 80 back to item 10.
    settings_speedFromItem(10, 1, &warning, &speed); // 50 mph
    EXPECT_EQ(speed, 80);
}

// Zones are stored in hundredths of an hour, not as hours and minutes: 575 is 5 hours and 75
// hundredths, shown as 5:45. Negative zones carry the sign before the hour, and zero is written
// without minutes.
TEST(SettingsTimeZones, EveryEntryAndItsText)
{
    const int16_t *zones = settings_timeZones();
    // The array takes its size from the constant, so a zone added to the table without a text here
    // leaves a null entry, and the comparison fails.
    const char *expected[SETTINGS_TIMEZONES] = {
        "UTC -12:00", "UTC -11:30", "UTC -11:00", "UTC -10:30", "UTC -10:00", "UTC -9:30", "UTC -9:00", "UTC -8:30",
        "UTC -8:00",  "UTC -7:30",  "UTC -7:00",  "UTC -6:30",  "UTC -6:00",  "UTC -5:30", "UTC -5:00", "UTC -4:30",
        "UTC -4:00",  "UTC -3:30",  "UTC -3:00",  "UTC -2:30",  "UTC -2:00",  "UTC -1:30", "UTC -1:00", "UTC -0:30",
        "UTC 0",      "UTC 0:30",   "UTC 1:00",   "UTC 1:30",   "UTC 2:00",   "UTC 2:30",  "UTC 3:00",  "UTC 3:30",
        "UTC 4:00",   "UTC 4:30",   "UTC 5:00",   "UTC 5:30",   "UTC 5:45",   "UTC 6:00",  "UTC 6:30",  "UTC 7:00",
        "UTC 7:30",   "UTC 8:00",   "UTC 8:30",   "UTC 9:00",   "UTC 9:30",   "UTC 10:00", "UTC 10:30", "UTC 11:00",
        "UTC 11:30",  "UTC 12:00",  "UTC 12:30",  "UTC 13:00"};
    for (int i = 0; i < SETTINGS_TIMEZONES; ++i) {
        char text[24];
        settings_timeZoneText(zones[i], text, sizeof text);
        EXPECT_STREQ(text, expected[i]) << zones[i];
    }
    EXPECT_EQ(zones[0], -1200);
    EXPECT_EQ(zones[36], 575);
    EXPECT_EQ(zones[SETTINGS_TIMEZONES - 1], 1300);
    // Six bytes hold five characters and the terminator, so the text must be cut after the minus
    // sign and still be terminated.
    char small[6];
    settings_timeZoneText(-1200, small, sizeof small);
    EXPECT_STREQ(small, "UTC -");
}

// Drives the pages as a user would, through focus and keys. The tests compare the live preferences
// with config(), which reads the file on drive a, to tell a pending change from a saved one.
class SettingsPages : public ScreenFixture {
  protected:
    // Works on whichever window is modal at the time of the call, so the page holding the icon
    // must already be on top. The tap runs the main loop for about 200 ms, enough for the page's
    // reaction to be checked straight afterwards.
    void choose(int icon)
    {
        GuiWindow *window = guiex_getModalWindow();
        guiex_setFocus(window, GET_ICON(icon));
        tap(KEY_ENTER);
    }
    // A failed ASSERT here leaves only this helper; the calling test carries on, so later failures
    // may just be the result of this one.
    void openGeneral()
    {
        ASSERT_EQ(start(kQuietStart), 0);
        runFor(1000);
        tap(KEY_ENTER); // accepts the legal notice
        ASSERT_EQ(modalId(), IDW_MAINMENU_);
        choose(IDI_MAINMENU_SETUP);
        choose(IDI_SETUPMENU_GENERAL);
        ASSERT_EQ(modalId(), IDW_SETTINGS_GENERAL);
    }
    // The cast is unchecked: pass only the id of a check box icon on a window that exists.
    static bool checked(int icon) { return static_cast<CheckBoxData *>(GET_ICON(icon)->data)->checked != 0; }
    std::string config() { return readFile('a', "config.ini"); }
};

// Guidance speaks in the units the settings choose: miles and feet with their thresholds only
// for the two English languages with Units 1, kilometres otherwise. Start-up applies them too.
TEST_F(SettingsPages, DistanceUnitsReachGuidance)
{
    ASSERT_EQ(start(kQuietStart), 0);
    runFor(1000);
    // The order matters. German follows two cases in miles, so the metric table has to be loaded
    // again and not merely left alone, and the last case proves the way back to miles.
    struct Case {
        int language, units, type;
        int32_t preparation; // threshold 8 of the loaded table
    } cases[] = {{LA_UK_ENGLISH, 1, 1, 80}, {LA_US_ENGLISH, 1, 1, 80}, {LA_GERMAN, 1, 0, -1},
                 {LA_UK_ENGLISH, 0, 0, -1}, {LA_UK_ENGLISH, 1, 1, 80}};
    // Takes the metric threshold as the reference for the rows marked -1. It has to differ from
    // 80, or the two tables could not be told apart.
    enguide_useKilometres();
    const int32_t metric = enguide_getThreshold(8);
    ASSERT_NE(metric, 80);
    for (const Case &c : cases) {
        la_setLanguage(c.language);
        prefs_setInt(PREF_GUIDE_UNITS, c.units);
        settings_applyDistanceUnits();
        EXPECT_EQ(enguide_getDistanceType(), c.type) << c.language << " " << c.units;
        EXPECT_EQ(enguide_getThreshold(8), c.preparation < 0 ? metric : c.preparation) << c.language;
    }
}

TEST_F(SettingsPages, SaveSurvivesARestartAndBackUndoes)
{
    openGeneral();
    choose(IDI_SETTINGS_GENERAL_STARTUP_AND_TUTORIAL);
    ASSERT_EQ(modalId(), IDW_SETTINGS_GENERAL_STARTUP);
    EXPECT_FALSE(checked(IDI_SETTINGS_GENERAL_STARTUP_CHECKBOX_TUTORIAL));
    choose(IDI_SETTINGS_GENERAL_STARTUP_CHECKBOX_TUTORIAL);
    EXPECT_TRUE(checked(IDI_SETTINGS_GENERAL_STARTUP_CHECKBOX_TUTORIAL));
    EXPECT_EQ(prefs_getBool(PREF_USER_TUTORIAL), 1); // live at once
    tap(KEY_CANCEL);
    EXPECT_EQ(modalId(), IDW_SETTINGS_GENERAL);
    EXPECT_EQ(prefs_getBool(PREF_USER_TUTORIAL), 0); // Back undid it
    EXPECT_EQ(config().find("Tutorial=1"), std::string::npos);

    choose(IDI_SETTINGS_GENERAL_MEASUREMENTS);
    ASSERT_EQ(modalId(), IDW_SETTINGS_GENERAL_MEASUREMENT);
    choose(IDI_SETTINGS_GENERAL_MEASUREMENT_RADIO_DECIMAL);
    choose(IDI_SETTINGS_GENERAL_MEASUREMENT_RADIO_24_HOUR);
    EXPECT_STREQ(prefs_getString(PREF_GPS_LATLONGSTYLE), "D.DDDDD");
    choose(IDI_SETTINGS_MEASUREMENTS_SAVE);
    EXPECT_EQ(modalId(), IDW_MAINMENU_); // Save closes the chain
    EXPECT_NE(config().find("LatLongStyle=D.DDDDD"), std::string::npos);
    EXPECT_NE(config().find("12HourTimeFormat=0"), std::string::npos);

    // Emptying the preferences in memory first makes sure the value read below comes from the
    // file.
    prefs_reset();
    ASSERT_EQ(prefs_load(), 1);
    EXPECT_STREQ(prefs_getString(PREF_GPS_LATLONGSTYLE), "D.DDDDD");
}

TEST_F(SettingsPages, ASaveElsewhereKeepsUnsavedChangesOutOfTheFile)
{
    openGeneral();
    choose(IDI_SETTINGS_GENERAL_STARTUP_AND_TUTORIAL);
    choose(IDI_SETTINGS_GENERAL_STARTUP_CHECKBOX_LANGSELECT);
    EXPECT_EQ(prefs_getBool(PREF_GUIDE_LANGUAGESELECTION), 1);
    // The brightness window saves at once while the page holds its change.
    prefs_setInt(PREF_DISPLAY_BRIGHTNESS, 40);
    ASSERT_EQ(prefs_save(), 1);
    EXPECT_NE(config().find("Brightness=40"), std::string::npos);
    EXPECT_EQ(config().find("LanguageSelection=1"), std::string::npos);
    EXPECT_EQ(prefs_getBool(PREF_GUIDE_LANGUAGESELECTION), 1); // still live
    tap(KEY_CANCEL);
    EXPECT_EQ(prefs_getBool(PREF_GUIDE_LANGUAGESELECTION), 0);
    EXPECT_EQ(prefs_getInt(PREF_DISPLAY_BRIGHTNESS), 40); // not a settings change: kept
    EXPECT_EQ(settings_rememberedCount(), 0);
}

// Each Clear Data button asks first: No keeps the data, Yes clears it (the avoid areas from
// the routing engine and geoban.dat too).
TEST_F(SettingsPages, ClearDataAsksThenClears)
{
    std::string recent;
    for (int i = 0; i < 3; ++i) {
        // Value-initialised, because the whole record is written out as raw bytes and those after
        // the text must be defined.
        DestinationRecord r{};
        std::snprintf(r.lines[0], sizeof r.lines[0], "ROAD %d", i);
        recent.append(reinterpret_cast<const char *>(&r), sizeof r);
    }
    writeFile('a', "Recent.dat", recent);
    std::string area(128, '\0');
    area[106] = 1;
    area[107] = 1;
    area[108] = 2;
    writeFile('a', "geoban.dat", area + area);
    openGeneral();
    tap(KEY_CANCEL);
    choose(IDI_SETUPMENU_MYDATA);
    choose(IDI_SETTINGS_MYDATA_CLEAR_DATA);
    ASSERT_EQ(modalId(), IDW_SETTINGS_CLEAR_DATA);
    DestinationRecord out[30];
    ASSERT_EQ(favorites_readRecent(0, 30, out), 3);
    // Each check reads the data afresh. For the recent list the count is tested first, since out
    // may still hold ROAD 0 from an earlier read once the list is empty.
    struct Case {
        int button;
        std::function<bool()> stillThere;
    } cases[] = {
        {IDI_SETTINGS_CLEAR_DATA_RECENTS,
         [&] { return favorites_readRecent(0, 30, out) > 0 && std::string(out[0].lines[0]) == "ROAD 0"; }},
        {IDI_SETTINGS_CLEAR_DATA_GEOBANS, [&] { return readFile('a', "geoban.dat").size() == 256u; }},
    };
    // No comes before Yes on the same button, so the data is known to be present when Yes is
    // tried.
    for (const Case &c : cases) {
        choose(c.button);
        ASSERT_EQ(modalId(), IDW_MESSAGE_WINDOW);
        choose(IDI_MESSAGE_BUTTON2); // No
        EXPECT_EQ(modalId(), IDW_SETTINGS_CLEAR_DATA);
        EXPECT_TRUE(c.stillThere()) << c.button;
        choose(c.button);
        choose(IDI_MESSAGE_BUTTON1); // Yes
        EXPECT_FALSE(c.stillThere()) << c.button;
    }
    EXPECT_EQ(readFile('a', "geoban.dat").size(), 0u);
}

TEST_F(SettingsPages, RoutePagesSlidersChecksAndDefaults)
{
    ASSERT_EQ(start(kQuietStart), 0);
    runFor(1000);
    tap(KEY_ENTER);
    choose(IDI_MAINMENU_SETUP);
    choose(IDI_SETUPMENU_ROUTES);
    ASSERT_EQ(modalId(), IDW_SETTINGS_ROUTES2);
    auto position = [](int icon) { return static_cast<SliderData *>(GET_ICON(icon)->data)->value; };
    EXPECT_EQ(position(IDI_SETTINGES_ROUTES_SLIDER_ROUTE_TYPE), 0);
    EXPECT_EQ(position(IDI_SETTINGES_ROUTES_SLIDER_FREEWAY), 3);
    EXPECT_EQ(position(IDI_SETTINGES_ROUTES_SLIDER_URBAN), 4);
    // The slider must have the focus to receive the key; '6' moves it one step up, from 3 to 4.
    guiex_setFocus(guiex_getModalWindow(), GET_ICON(IDI_SETTINGES_ROUTES_SLIDER_FREEWAY));
    tap('6');
    EXPECT_EQ(prefs_getInt(24), 255); // FreewayUsage at position 4
    tap(KEY_OPTIONS);
    ASSERT_EQ(modalId(), IDW_SETTINGS_ROUTES);
    choose(IDI_SETTINGS_ROUTES_AVOID_FERRY);
    EXPECT_EQ(prefs_getBool(20), 1);
    tap(KEY_CANCEL);
    ASSERT_EQ(modalId(), IDW_SETTINGS_ROUTES2);
    EXPECT_EQ(prefs_getBool(20), 1); // undone only when the first page ends
    choose(IDI_SETTINGS_ROUTES_SET_DEFAULT);
    EXPECT_EQ(prefs_getInt(24), 192);
    EXPECT_EQ(position(IDI_SETTINGES_ROUTES_SLIDER_FREEWAY), 3);
    tap(KEY_CANCEL);
    EXPECT_EQ(modalId(), IDW_SETUPMENU);
    EXPECT_EQ(prefs_getBool(20), 0);
    EXPECT_EQ(prefs_getInt(24), 192);
}

TEST_F(SettingsPages, SafetyAndMeasurementCycles)
{
    // The text adds a second [Gps] section to the one in kQuietStart; the zone check further down
    // relies on its TimeZone being read.
    ASSERT_EQ(start(std::string(kQuietStart) + "[Speedometer]\r\nWarning=0\r\nWarningSpeed1=137\r\n"
                                               "[Gps]\r\nTimeZone=575\r\n"),
              0);
    runFor(1000);
    tap(KEY_ENTER);
    choose(IDI_MAINMENU_SETUP);
    choose(IDI_SETUPMENU_ALERTS);
    choose(IDI_SETTINGS_ALERTS_SPEED);
    ASSERT_EQ(modalId(), IDW_SETTINGS_ALERT_SPEED);
    auto *speed = static_cast<CycleData *>(GET_ICON(IDI_SETTINGS_ALERT_SPEED_CYCLE_SPEED_ITEM0)->data);
    // 137 is not a multiple of 5, so the cycle shows item 27, which is 135. Showing it must not
    // change the preference.
    EXPECT_STREQ(cycle_currentText(speed), "135");
    EXPECT_STREQ(GET_STRING(IDI_SETTINGS_ALERT_SPEED_LABEL_SPEED_UNIT), "km/h");
    tap(KEY_ENTER); // edit, one step up, done
    tap('6');
    tap(KEY_ENTER);
    EXPECT_STREQ(cycle_currentText(speed), "140");
    EXPECT_EQ(prefs_getInt(90), 140);
    // Leaving by the menu key restores the exact 137, not the rounded 135 that was on display.
    tap(KEY_MENU);
    EXPECT_EQ(modalId(), IDW_MAINMENU_);
    EXPECT_EQ(prefs_getInt(90), 137);

    choose(IDI_MAINMENU_SETUP);
    choose(IDI_SETUPMENU_GENERAL);
    choose(IDI_SETTINGS_GENERAL_MEASUREMENTS);
    ASSERT_EQ(modalId(), IDW_SETTINGS_GENERAL_MEASUREMENT);
    // The cycle is found by its draw function instead of an id. The loop does not stop at a match,
    // so a second cycle on this page would replace the first.
    GuiIcon *zone = nullptr;
    for (GuiIcon *i = gui_first<GuiIcon>(guiex_getModalWindow()->icons); i != nullptr; i = gui_next(i))
        if (i->def != nullptr && i->def->draw == cycle_draw) zone = i;
    ASSERT_NE(zone, nullptr);
    EXPECT_STREQ(cycle_currentText(static_cast<CycleData *>(zone->data)), "UTC 5:45");
    EXPECT_STREQ(GET_STRING(IDI_SETTINGS_GENERAL_MEASUREMENT_LABEL_CURRENT_TIME), "[ No GPS ]");
    guiex_setFocus(guiex_getModalWindow(), zone);
    tap(KEY_ENTER);
    // '4' steps down one entry in the zone table, from 575 (5:45) to 550 (5:30), a quarter of an
    // hour and not the usual half.
    tap('4');
    tap(KEY_ENTER);
    EXPECT_EQ(prefs_getInt(66), 550);
}

} // namespace
