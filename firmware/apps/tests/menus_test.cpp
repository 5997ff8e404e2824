// Tests of the menus: item layout without a home, the menu key closing the chain, My Home as
// destination or trip, results passed up, and settings kept or discarded by the box's ending.
#include "apps/settings.h"
#include "screenfixture.h"
#include "smallcard.h"

#include "apps/map.h"
#include "apps/multiroutefile.h"
#include "apps/screens.h"
#include "apps/preferences.h"
#include "guicore/guiregion.h"
#include "guicore/guiwin.h"

#include <vector>

namespace {

// The unit at its main menu, reached through the start-up sequence.
class Menus : public ScreenFixture {
  protected:
    void SetUp() override
    {
        ScreenFixture::SetUp();
        ASSERT_TRUE(writeSmallCard(hostPath('b', "korvex").string()));
        ASSERT_TRUE(startAtMainMenu());
        mainMenu = guiex_getModalWindow();
    }
    void choose(int item)
    {
        guiex_postEvent(guiex_getModalWindow(), WM_GUI_NOTIFY, item, 0);
        runFor(20);
    }
    GuiWindow *mainMenu = nullptr;
};

TEST_F(Menus, DestinationMenuWithoutHomeMovesItsItemsUp)
{
    choose(IDI_MAINMENU_DESTINATION);
    ASSERT_EQ(modalId(), IDW_DESTMENU);
    GuiWindow *menu = guiex_getModalWindow();
    EXPECT_FALSE(GET_ICON(IDI_DESTMENU_MYHOME)->visible);
    EXPECT_FALSE(GET_ICON(IDI_DESTMENU_POI)->visible);
    for (int item : {IDI_DESTMENU_ADDRESS, IDI_DESTMENU_FAVOURITES, IDI_DESTMENU_RECENT, IDI_DESTMENU_NEARESTPOI}) {
        const GuiIcon *icon = GET_ICON(item);
        EXPECT_EQ(icon->rect.top, icon->def->rect.top + 32) << item;
        EXPECT_EQ(icon->rect.bottom, icon->def->rect.bottom + 32) << item;
    }
    EXPECT_EQ(menu->focusIcon, GET_ICON(IDI_DESTMENU_ADDRESS));
    EXPECT_STREQ(GET_STRING(IDI_DESTMENU_TITLE), "Go To");
    // Without a position, the nearest places cannot be listed.
    EXPECT_TRUE(GET_ICON(IDI_DESTMENU_NEARESTPOI)->disabled);
}

TEST_F(Menus, MenuKeyInTheRouteMenuClosesTheChainToTheMainMenu)
{
    choose(IDI_MAINMENU_ROUTE);
    ASSERT_EQ(modalId(), IDW_ROUTEMENU);
    // No journey: the current leg is the last, so there is nothing to skip.
    EXPECT_TRUE(GET_ICON(IDI_ROUTEMENU_SKIP_WAYPOINT)->disabled);
    tap(KEY_MENU);
    EXPECT_EQ(modalId(), IDW_MAINMENU_);
    EXPECT_EQ(GET_WINDOW(IDW_ROUTEMENU), nullptr);
    EXPECT_TRUE(gui_isFlushOn()); // the display thawed again at the main menu
    // Back from the route menu without a saved journey: "Current Route" is greyed.
    EXPECT_TRUE(GET_ICON(IDI_MAINMENU_ROUTE)->disabled);
    EXPECT_EQ(mainMenu->focusIcon, GET_ICON(IDI_MAINMENU_TUTORIAL));
}

TEST_F(Menus, PlacesOfInterestOpensTheForm)
{
    choose(IDI_MAINMENU_DESTINATION);
    choose(IDI_DESTMENU_POI);
    EXPECT_EQ(modalId(), IDW_POISELECT);
    tap(KEY_MENU); // the whole chain closes back to the main menu
    EXPECT_EQ(modalId(), IDW_MAINMENU_);
}

TEST_F(Menus, FavouritesOpensTheList)
{
    choose(IDI_MAINMENU_DESTINATION);
    choose(IDI_DESTMENU_FAVOURITES);
    EXPECT_EQ(modalId(), IDW_FAVLIST);
    tap(KEY_MENU);
    EXPECT_EQ(modalId(), IDW_MAINMENU_);
}

// FavVer4.dat with a home of the given stop types (255 = not in use) and stop count.
std::string homeFile(const std::vector<uint8_t> &types, uint32_t count)
{
    std::string record(FAV_RECORD_SIZE, '\0');
    record.replace(0, 4, "Home");
    for (int k = 0; k < 4; k++) record[FAV_STOP_COUNT + k] = static_cast<char>(count >> (8 * k));
    for (int i = 0; i < FAV_MAX_STOPS; i++) {
        size_t at = FAV_STOPS + static_cast<size_t>(i) * FAV_STOP_SIZE;
        record[at] = static_cast<char>(i < static_cast<int>(types.size()) ? types[i] : DEST_TYPE_EMPTY);
        std::string name = "Stop " + std::to_string(i + 1);
        record.replace(at + 4, name.size(), name);
    }
    return record;
}

TEST_F(Menus, MyHomeIsTheNextDestinationOrATrip)
{
    struct Case {
        const char *what;
        std::vector<uint8_t> types;
        uint32_t count;
        int tripStops; // -1: one destination for the map screen
    } cases[] = {
        {"one stop", {2}, 1, -1},
        {"a trip, unused stop skipped", {0, 255, 3}, 3, 2},
    };
    for (const Case &c : cases) {
        SetUp();
        writeFile('a', "FavVer4.dat", homeFile(c.types, c.count));
        choose(IDI_MAINMENU_DESTINATION);
        ASSERT_EQ(modalId(), IDW_DESTMENU) << c.what;
        EXPECT_TRUE(GET_ICON(IDI_DESTMENU_MYHOME)->visible) << c.what;
        int stopsBefore = multiroute_getStopCount();
        choose(IDI_DESTMENU_MYHOME);
        // Both menus close: the map screen takes the destination (3) or the trip (13).
        EXPECT_EQ(GET_WINDOW(IDW_DESTMENU), nullptr) << c.what;
        EXPECT_EQ(GET_WINDOW(IDW_MAINMENU_), nullptr) << c.what;
        if (c.tripStops < 0) {
            EXPECT_EQ(map_getNewDestination()->type, c.types[0]) << c.what;
            EXPECT_STREQ(reinterpret_cast<const char *>(map_getNewDestination()->location), "Stop 1");
        } else {
            EXPECT_EQ(multiroute_getStopCount() - stopsBefore, c.tripStops) << c.what;
        }
        TearDown();
    }
}

TEST_F(Menus, MyHomeWithoutAHomeDoesNothing)
{
    writeFile('a', "FavVer4.dat", homeFile({}, 0));
    choose(IDI_MAINMENU_DESTINATION);
    ASSERT_EQ(modalId(), IDW_DESTMENU);
    EXPECT_FALSE(GET_ICON(IDI_DESTMENU_MYHOME)->visible);
    TearDown();
    // A home whose stop count is damaged is left out as the favourites list leaves it out.
    SetUp();
    writeFile('a', "FavVer4.dat", homeFile(std::vector<uint8_t>(14, 1), 0x7FFFFFFF));
    choose(IDI_MAINMENU_DESTINATION);
    ASSERT_EQ(modalId(), IDW_DESTMENU);
    EXPECT_FALSE(GET_ICON(IDI_DESTMENU_MYHOME)->visible);
    choose(IDI_DESTMENU_MYHOME);
    EXPECT_EQ(modalId(), IDW_DESTMENU);
}

// What a window that ends over a menu asks of it.
TEST_F(Menus, ResultsOfChildWindowsTravelUpTheChain)
{
    struct Case {
        int menuItem; // 0: over the main menu itself
        int child, result, then;
    } cases[] = {
        {IDI_MAINMENU_DESTINATION, IDW_FAVEDIT, GUI_IDOK, IDW_MAINMENU_},
        {IDI_MAINMENU_DESTINATION, IDW_FAVEDIT, GUI_IDCANCEL, IDW_DESTMENU},
        {IDI_MAINMENU_DESTINATION, IDW_FAVLIST, 4, IDW_FAVEDIT}, // the favourite editor
        {IDI_MAINMENU_SETUP, IDW_MAPRELOAD, GUI_IDOK, IDW_MAINMENU_},
        {IDI_MAINMENU_SETUP, IDW_SETTINGS_LANGUAGE, GUI_IDOK, IDW_SETUPMENU},
        {0, IDW_MAPRELOAD, GUI_IDOK, IDW_MAINMENU_},
    };
    for (const Case &c : cases) {
        if (c.menuItem != 0) choose(c.menuItem);
        GuiWindow *menu = guiex_getModalWindow();
        GuiWindow *child = guiex_createWindow(c.child, guiex_defaultWndProc);
        ASSERT_NE(child, nullptr);
        guiex_doModal(menu, child);
        runFor(20);
        guiex_endModal(child, c.result);
        runFor(20);
        EXPECT_EQ(modalId(), c.then) << c.child << " ending with " << c.result;
        while (modalId() != IDW_MAINMENU_) {
            guiex_endModal(guiex_getModalWindow(), GUI_IDMENU);
            runFor(20);
        }
    }
}

// A settings page's box left over a menu: its second button saves the settings (and reloads
// the maps when the user POI choice changed), any other ending throws the changes away.
TEST_F(Menus, SettingsBoxSavesOrDiscardsTheSettings)
{
    choose(IDI_MAINMENU_SETUP);
    auto leaveBox = [this] {
        guiex_doModal(guiex_getModalWindow(), msgdlg_show(MSGDLG_INFO, 0, "Save?", "No", "Yes"));
        runFor(20);
    };
    // Settings controls remember the value they change, so that the box can undo it.
    auto change = [](int pref, int value) {
        settings_rememberBeforeChange(pref);
        prefs_setInt(pref, value);
    };
    leaveBox();
    ASSERT_EQ(modalId(), IDW_MESSAGE_WINDOW);
    change(PREF_DISPLAY_BRIGHTNESS, 33);
    change(PREF_USER_MYPOI, 0);
    choose(IDI_MESSAGE_BUTTON2);
    EXPECT_NE(readFile('a', "config.ini").find("Brightness=33"), std::string::npos);
    runFor(200); // the map reload, after which the menus close down to the main menu
    EXPECT_TRUE(logged("Arcs reloaded."));
    ASSERT_EQ(modalId(), IDW_MAINMENU_);
    choose(IDI_MAINMENU_SETUP);
    ASSERT_EQ(modalId(), IDW_SETUPMENU); // "My POI" is back at 1: no second reload

    leaveBox();
    change(PREF_DISPLAY_BRIGHTNESS, 44);
    guiex_endModal(guiex_getModalWindow(), GUI_IDCANCEL);
    runFor(20);
    EXPECT_EQ(modalId(), IDW_SETUPMENU);
    EXPECT_EQ(prefs_getInt(PREF_DISPLAY_BRIGHTNESS), 33);
}

// The menus' own boxes ("Still Calculating Route", "No map data available") are not settings
// boxes: their ending neither saves nor throws away anything.
TEST_F(Menus, OwnBoxesLeaveTheSettingsAlone)
{
    choose(IDI_MAINMENU_ROUTE);
    choose(IDI_ROUTEMENU_SHOW);
    ASSERT_EQ(modalId(), IDW_MESSAGE_WINDOW);
    prefs_setInt(PREF_DISPLAY_BRIGHTNESS, 55);
    runFor(5100); // the box times out
    EXPECT_EQ(modalId(), IDW_ROUTEMENU);
    EXPECT_EQ(prefs_getInt(PREF_DISPLAY_BRIGHTNESS), 55);
    EXPECT_EQ(readFile('a', "config.ini").find("Brightness=55"), std::string::npos);
}

} // namespace
