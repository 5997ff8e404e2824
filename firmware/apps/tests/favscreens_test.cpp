// The favourites list, the favourite screen and the editor over a FavVer4.dat written here
// field by field: rows and pages, Go and the trip, the questions, and saves that replace a
// record without ever losing it.
#include "screenfixture.h"

#include "apps/favedit.h"
#include "apps/favorites.h"
#include "apps/screens.h"
#include "apps/map.h"
#include "apps/multiroutefile.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Stop {
    uint8_t type;
    const char *road;
    int32_t x, y;
};

// One 1508-byte record: name, stop count, 14 stops of type, pad, 72-byte name, x, y, number.
std::string favourite(const char *name, std::vector<Stop> stops)
{
    std::string r(1508, '\0');
    std::memcpy(r.data(), name, std::strlen(name));
    int32_t n = static_cast<int32_t>(stops.size());
    std::memcpy(r.data() + 272, &n, 4);
    for (int i = 0; i < 14; i++) {
        char *stop = r.data() + 276 + i * 88;
        if (i >= n) {
            stop[0] = static_cast<char>(0xff);
            continue;
        }
        stop[0] = static_cast<char>(stops[i].type);
        std::memcpy(stop + 4, stops[i].road, std::strlen(stops[i].road));
        std::memcpy(stop + 4 + 72, &stops[i].x, 4);
        std::memcpy(stop + 4 + 76, &stops[i].y, 4);
    }
    return r;
}
std::string emptyHome() { return favourite("<EMPTY>", {}); }
std::string one(const char *name, int32_t x = 742000) { return favourite(name, {{0, "RUE A", x, 4373000}}); }

std::string name(const std::string &file, int record) { return std::string(file.c_str() + record * 1508); }

class FavScreens : public ScreenFixture {
  protected:
    void SetUp() override
    {
        ScreenFixture::SetUp();
        ASSERT_TRUE(startAtMainMenu());
    }
    void openList(int mode = 1)
    {
        favedit_setMode(mode);
        GuiWindow *w = favlist_createWindow();
        ASSERT_NE(w, nullptr);
        guiex_doModal(guiex_getModalWindow(), w);
        runFor(50);
        ASSERT_EQ(modalId(), IDW_FAVLIST);
    }
    void notify(int id)
    {
        guiex_postEvent(guiex_getModalWindow(), WM_GUI_NOTIFY, id, 0);
        runFor(50);
    }
    void answer(bool yes)
    {
        ASSERT_EQ(modalId(), IDW_MESSAGE_WINDOW);
        guiex_endModal(guiex_getModalWindow(), yes ? GUI_IDBUTTON1 : GUI_IDBUTTON2);
        runFor(50);
    }
    std::string text(int id) { return GET_STRING(id); }
    bool visible(int id) { return GET_ICON(id)->visible != 0; }
    std::string fav() { return readFile('a', "FavVer4.dat"); }
};

TEST_F(FavScreens, HomeRowPagesAndTitle)
{
    std::string file = favourite("HOME", {{0, "RUE H", 1, 2}});
    for (int i = 0; i < 10; i++) file += one(("F" + std::to_string(i)).c_str());
    writeFile('a', "FavVer4.dat", file);
    openList();
    EXPECT_EQ(text(IDI_FAVLIST_TITLE), "Favourite (1 - 8 of 11)");
    EXPECT_NE(text(IDI_FAVLIST1).find("My Home"), std::string::npos);
    EXPECT_TRUE(visible(IDI_FAVLIST_MYHOMEICON_MYHOME));
    EXPECT_EQ(text(IDI_FAVLIST2), "F0");
    EXPECT_TRUE(visible(IDI_FAVLIST_NEXTBUTTON_BUTNEXTUP));
    // Focus moves on page 0: keys and where the focus goes.
    struct Step {
        int key, then;
    } steps[] = {{'2', IDI_FAVLIST2},
                 {'8', IDI_FAVLIST1},
                 {'8', IDI_FAVLIST_BACKBUTTON_BUTBACKUP},
                 {'4', IDI_FAVLIST_BACKBUTTON_BUTBACKUP},
                 {'6', IDI_FAVLIST_NEXTBUTTON_BUTNEXTUP},
                 {'8', IDI_FAVLIST8},
                 {'6', IDI_FAVLIST_NEXTBUTTON_BUTNEXTUP},
                 {'2', IDI_FAVLIST1}};
    for (const Step &st : steps) {
        guiex_postEvent(guiex_getModalWindow(), WM_GUI_KEY, 0, st.key);
        runFor(20);
        EXPECT_EQ(resource_getIconId(guiex_getModalWindow()->focusIcon), st.then) << char(st.key);
    }
    notify(IDI_FAVLIST_NEXTBUTTON_BUTNEXTUP);
    EXPECT_EQ(text(IDI_FAVLIST_TITLE), "Favourite (9 - 11 of 11)");
    EXPECT_EQ(text(IDI_FAVLIST1), "F7");
    EXPECT_FALSE(visible(IDI_FAVLIST4));
    EXPECT_FALSE(visible(IDI_FAVLIST_MYHOMEICON_MYHOME));
    EXPECT_FALSE(visible(IDI_FAVLIST_NEXTBUTTON_BUTNEXTUP));
    notify(IDI_FAVLIST3); // F9: the screen of that record
    ASSERT_EQ(modalId(), IDW_FAVOURITE);
    EXPECT_EQ(text(IDI_FAVOURITE_EDITTEXT), "F9");
    EXPECT_EQ(text(IDI_FAVOURITE_TITLE), "You are going to");
    notify(IDI_FAVOURITE_GO);
    int32_t x;
    std::memcpy(&x, map_getNewDestination()->location + 72, 4);
    EXPECT_EQ(x, 742000);
    EXPECT_EQ(GET_WINDOW(IDW_FAVLIST), nullptr) << "Go ends the list with the screen";
}

TEST_F(FavScreens, WithoutHomeTheFirstRowIsAFavouriteAndLongNamesAreShortened)
{
    std::string longName(200, 'W');
    writeFile('a', "FavVer4.dat", emptyHome() + one("ALPHA") + one(longName.c_str()));
    openList();
    EXPECT_EQ(text(IDI_FAVLIST_TITLE), "Favourite (1 - 2 of 2)");
    EXPECT_EQ(text(IDI_FAVLIST1), "ALPHA");
    EXPECT_FALSE(visible(IDI_FAVLIST_MYHOMEICON_MYHOME));
    std::string shown = text(IDI_FAVLIST2);
    EXPECT_LT(shown.size(), longName.size());
    EXPECT_EQ(shown.substr(shown.size() - 3), "...");
    notify(IDI_FAVLIST1);
    EXPECT_EQ(text(IDI_FAVOURITE_EDITTEXT), "ALPHA");
}

TEST_F(FavScreens, DeleteAsksAndTheListFollows)
{
    writeFile('a', "FavVer4.dat", emptyHome() + one("ALPHA") + one("BETA"));
    openList();
    notify(IDI_FAVLIST1);
    notify(IDI_FAVOURITE_DELETE);
    answer(false);
    EXPECT_EQ(modalId(), IDW_FAVOURITE);
    EXPECT_EQ(favorites_count(), 2);
    notify(IDI_FAVOURITE_DELETE);
    answer(true);
    EXPECT_EQ(modalId(), IDW_FAVLIST);
    EXPECT_EQ(favorites_count(), 1);
    EXPECT_EQ(text(IDI_FAVLIST1), "BETA");
}

TEST_F(FavScreens, SeveralStopGoReplacesThePlan)
{
    std::vector<Stop> ten;
    for (int i = 0; i < 10; i++) ten.push_back({0, "STOP", 700000 + i, 4300000});
    writeFile('a', "FavVer4.dat", emptyHome() + favourite("TRIP", ten));
    // Go with several stops: the plan is replaced by every stop.
    DestinationRecord d{};
    std::snprintf(d.lines[0], sizeof d.lines[0], "STOP"); // a stop in use has a first line
    for (int i = 0; i < 3; i++) multiroute_addStop(nullptr, &d, -1, -1);
    openList();
    notify(IDI_FAVLIST1);
    notify(IDI_FAVOURITE_GO);
    EXPECT_EQ(multiroute_getStopCount(), 10);
    EXPECT_EQ(GET_WINDOW(IDW_FAVLIST), nullptr);
}

TEST_F(FavScreens, TenStopsToATripOfSixAsksThenAddsEight)
{
    std::vector<Stop> ten;
    for (int i = 0; i < 10; i++) ten.push_back({0, "STOP", 700000 + i, 4300000});
    writeFile('a', "FavVer4.dat", emptyHome() + favourite("TRIP", ten));
    DestinationRecord d{};
    std::snprintf(d.lines[0], sizeof d.lines[0], "STOP"); // a stop in use has a first line
    for (int i = 0; i < 6; i++) multiroute_addStop(nullptr, &d, -1, -1);
    openList(2);
    notify(IDI_FAVLIST1);
    EXPECT_FALSE(visible(IDI_FAVOURITE_GO));
    EXPECT_EQ(text(IDI_FAVOURITE_TITLE), "Add to trip");
    notify(IDI_FAVOURITE_ADDTOTRIP);
    answer(false);
    EXPECT_EQ(multiroute_getStopCount(), 6);
    notify(IDI_FAVOURITE_ADDTOTRIP);
    answer(true);
    EXPECT_EQ(multiroute_getStopCount(), 14);
}

// The store full (home and 199): a renamed favourite is stored in place of itself and never
// meets the limit; a new one is refused and nothing is lost.
TEST_F(FavScreens, FullStoreRenameKeepsEverythingAndANewOneIsRefused)
{
    std::string file = favourite("HOME", {{0, "RUE H", 1, 2}});
    char n[16];
    for (int i = 0; i < 199; i++) {
        std::snprintf(n, sizeof n, "N%03d", i);
        file += one(n);
    }
    writeFile('a', "FavVer4.dat", file);
    ASSERT_EQ(favorites_count(), 200);
    openList();
    notify(IDI_FAVLIST2); // N000
    ASSERT_EQ(modalId(), IDW_FAVOURITE);
    favedit_rename(guiex_getModalWindow(), "ZZZ");
    runFor(50);
    EXPECT_EQ(modalId(), IDW_FAVLIST);
    std::string after = fav();
    EXPECT_EQ(favorites_count(), 200);
    EXPECT_EQ(name(after, 1), "N001");
    EXPECT_EQ(name(after, 199), "ZZZ");
    guiex_endModal(guiex_getModalWindow(), GUI_IDCANCEL);
    runFor(50);

    DestinationRecord d{};

    std::snprintf(d.lines[0], sizeof d.lines[0], "STOP"); // a stop in use has a first line
    std::strcpy(d.lines[0], "NEW PLACE");
    int32_t xy[2] = {742000, 4373000};
    std::memcpy(d.location + 72, xy, sizeof xy);
    map_setSelectedDestination(&d);
    favedit_setRecord(-1);
    guiex_doModal(guiex_getModalWindow(), favedit_editNewFromSelected());
    runFor(50);
    ASSERT_EQ(modalId(), IDW_FAVEDIT);
    EXPECT_EQ(text(IDI_FAVEDIT_TITLE), "New Favourite");
    // Focus moves: Save, Back, the name field, Go, Show.
    struct Step {
        int key, then;
    } steps[] = {{54, IDI_FAVEDIT_BACKBUTTON_BUTBACKUP},
                 {50, IDI_FAVEDIT_EDITTEXT},
                 {54, IDI_FAVEDIT_GO},
                 {52, IDI_FAVEDIT_SHOW},
                 {52, IDI_FAVEDIT_SHOW}, // Delete is off for a new favourite
                 {54, IDI_FAVEDIT_GO}};
    EXPECT_EQ(resource_getIconId(guiex_getModalWindow()->focusIcon), IDI_FAVEDIT_SAVEASFAV);
    for (const Step &st : steps) {
        guiex_postEvent(guiex_getModalWindow(), WM_GUI_KEY, 0, st.key);
        runFor(20);
        EXPECT_EQ(resource_getIconId(guiex_getModalWindow()->focusIcon), st.then) << st.key;
    }
    notify(IDI_FAVEDIT_SAVEASFAV);
    ASSERT_EQ(modalId(), IDW_MESSAGE_WINDOW) << "the limit";
    answer(true);
    EXPECT_EQ(modalId(), IDW_FAVEDIT);
    EXPECT_EQ(fav(), after);
}

TEST_F(FavScreens, EditorAsksForHomeAndBeforeOverwriting)
{
    writeFile('a', "FavVer4.dat", emptyHome() + one("ALPHA", 1));
    DestinationRecord d{};
    std::snprintf(d.lines[0], sizeof d.lines[0], "STOP"); // a stop in use has a first line
    int32_t xy[2] = {742000, 4373000};
    std::memcpy(d.location + 72, xy, sizeof xy);
    std::strcpy(d.lines[0], "RUE B");
    map_setSelectedDestination(&d);
    openList();
    favedit_setRecord(-1);
    GuiWindow *editor = favedit_editNewFromSelected();
    ASSERT_NE(editor, nullptr);
    guiex_doModal(guiex_getModalWindow(), editor);
    runFor(50);
    EXPECT_EQ(text(IDI_FAVEDIT_EDITTEXT), "RUE B") << "named after the first line";
    // No home: asked first; No stores it by name.
    notify(IDI_FAVEDIT_SAVEASFAV);
    answer(false);
    EXPECT_EQ(modalId(), IDW_FAVLIST);
    EXPECT_EQ(name(fav(), 2), "RUE B");
    EXPECT_EQ(text(IDI_FAVLIST2), "RUE B") << "the list redrawn";
    EXPECT_FALSE(favorites_hasHome());

    // A namesake: asked; No keeps both, Yes replaces the stored one in place.
    favedit_setRecord(-1);
    guiex_doModal(guiex_getModalWindow(), favedit_editNewFromSelected());
    runFor(50);
    favedit_rename(guiex_getModalWindow(), "ALPHA");
    answer(false); // not as the home
    answer(false); // not over ALPHA
    EXPECT_EQ(modalId(), IDW_FAVEDIT);
    EXPECT_EQ(text(IDI_FAVEDIT_EDITTEXT), "RUE B") << "the old name back";
    favedit_rename(guiex_getModalWindow(), "ALPHA");
    answer(false);
    answer(true);
    EXPECT_EQ(modalId(), IDW_FAVLIST);
    std::string file = fav();
    EXPECT_EQ(favorites_count(), 2);
    int32_t x;
    std::memcpy(&x, file.data() + 1508 + 276 + 4 + 72, 4);
    EXPECT_EQ(x, 742000);

    // Save as My Home without a home: record 0.
    favedit_setRecord(-1);
    guiex_doModal(guiex_getModalWindow(), favedit_editNewFromSelected());
    runFor(50);
    notify(IDI_FAVEDIT_SAVEASHOME);
    EXPECT_TRUE(favorites_hasHome());
    EXPECT_EQ(name(fav(), 0), "RUE B");
    EXPECT_EQ(favorites_count(), 3);
}

// The trip plan as a new favourite: every stop, named after the last; Go with a plan asks.
TEST_F(FavScreens, TripPlanBecomesAFavourite)
{
    writeFile('a', "FavVer4.dat", emptyHome() + one("ALPHA"));
    DestinationRecord d{};
    std::snprintf(d.lines[0], sizeof d.lines[0], "STOP"); // a stop in use has a first line
    for (int i = 0; i < 3; i++) {
        int32_t xy[2] = {742000 + i, 4373000};
        std::memcpy(d.location + 72, xy, sizeof xy);
        std::snprintf(d.lines[0], sizeof d.lines[0], "STOP %d", i);
        multiroute_addStop(nullptr, &d, -1, -1);
    }
    openList();
    GuiWindow *editor = favedit_editTripPlan();
    ASSERT_NE(editor, nullptr);
    guiex_doModal(guiex_getModalWindow(), editor);
    runFor(50);
    EXPECT_EQ(favedit_stopCount(), 3);
    EXPECT_EQ(text(IDI_FAVEDIT_EDITTEXT).rfind("TRIP TO  ", 0), 0u) << text(IDI_FAVEDIT_EDITTEXT);
    notify(IDI_FAVEDIT_GO);
    answer(false); // keep the current plan
    EXPECT_EQ(modalId(), IDW_FAVEDIT);
    favedit_rename(guiex_getModalWindow(), "MY TRIP");
    answer(false); // not as the home
    EXPECT_EQ(modalId(), IDW_FAVLIST);
    std::string file = fav();
    EXPECT_EQ(name(file, 2), "MY TRIP");
    int32_t stops, x;
    std::memcpy(&stops, file.data() + 2 * 1508 + 272, 4);
    std::memcpy(&x, file.data() + 2 * 1508 + 276 + 2 * 88 + 4 + 72, 4);
    EXPECT_EQ(stops, 3);
    EXPECT_EQ(x, 742002);
}

} // namespace
