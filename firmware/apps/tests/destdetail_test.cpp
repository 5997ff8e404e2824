// The destination details screen: the text of each record type, the buttons and results of
// each mode, the list form's title and coordinates, and Save into the favourite editor.
#include "screenfixture.h"

#include "apps/destdetail.h"
#include "apps/favorites.h"
#include "apps/screens.h"
#include "apps/gpsstatus.h"
#include "apps/map.h"
#include "apps/multiroutefile.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Builds a record for the tests. The zeroed start leaves unnamed lines as empty strings and the
// rest of the location at zero. Lines are copied without a length check, so a test must pass no
// more lines than the record holds and keep each one short enough.
DestinationRecord record(uint8_t type, std::initializer_list<const char *> lines)
{
    DestinationRecord r{};
    r.type = type;
    int i = 0;
    for (const char *l : lines) std::strcpy(r.lines[i++], l);
    // Longitude first, then latitude, in hundred-thousandths of a degree: 742000 is 7.42000 E and
    // 4373000 is 43.73000 N. They are copied as raw bytes to offset 72 of the location, where x
    // and y lie one after the other.
    int32_t xy[2] = {742000, 4373000};
    std::memcpy(r.location + 72, xy, sizeof xy);
    return r;
}

// A parent that keeps the result its child ended with.
int s_result = -1;
// The child's result arrives as the second parameter of WM_GUI_MODAL. It is kept in a global
// because a window procedure is a plain function with no access to the test object.
int parentProc(GuiWindow *, int32_t message, int32_t, int32_t param2)
{
    if (message == WM_GUI_MODAL) s_result = param2;
    return 1;
}

class DestDetail : public ScreenFixture {
  protected:
    // Puts a parent window over the main menu, so that a details screen has somewhere to return
    // its result and the tests can see control come back to IDW_RECENT.
    void SetUp() override
    {
        ScreenFixture::SetUp();
        ASSERT_TRUE(startAtMainMenu());
        parent = guiex_createWindow(IDW_RECENT, parentProc);
        ASSERT_NE(parent, nullptr);
        guiex_doModal(guiex_getModalWindow(), parent);
        runFor(20);
    }
    GuiWindow *parent = nullptr;
    // Opens the screen as a child of the parent. The result is reset to -1 first, so that one left
    // by an earlier case can't satisfy the next check.
    GuiWindow *open(int mode, const DestinationRecord &r)
    {
        GuiWindow *w = destdetail_createWindow(mode, &r);
        EXPECT_NE(w, nullptr);
        if (w == nullptr) return nullptr;
        s_result = -1;
        guiex_doModal(parent, w);
        runFor(50);
        return w;
    }
    // Sends a button press to whichever window is modal at that moment, so the same helper reaches
    // the favourite editor once that is on top. The event is only queued; the run that follows
    // lets it be handled before the test looks at the outcome.
    void notify(int id)
    {
        guiex_postEvent(guiex_getModalWindow(), WM_GUI_NOTIFY, id, 0);
        runFor(50);
    }
    void key(int k)
    {
        guiex_postEvent(guiex_getModalWindow(), WM_GUI_KEY, 0, k);
        runFor(20);
    }
    bool visible(int id) { return GET_ICON(id)->visible != 0; }
    int focused() { return resource_getIconId(guiex_getModalWindow()->focusIcon); }
    std::string text(int id) { return GET_STRING(id); }
};

// An address joins its lines with commas and skips an empty one, so "RUE A", "", "MONACO" gives
// one comma, not two. An intersection joins its first two lines with "&".
TEST_F(DestDetail, TextOfEachKind)
{
    struct Case {
        DestinationRecord r;
        const char *text;
    } cases[] = {
        {record(0, {"RUE A", "", "MONACO"}), "RUE A, MONACO"},
        {record(1, {"RUE A", "RUE B", "MONACO"}), "Intersection of RUE A & RUE B, MONACO"},
        {record(3, {"43.73000N 7.42000E"}), "43.73000N 7.42000E"},
    };
    for (const Case &c : cases) {
        char out[256];
        destdetail_formatText(out, sizeof out, &c.r);
        EXPECT_STREQ(out, c.text);
    }
}

TEST_F(DestDetail, ButtonsFocusAndResultsByMode)
{
    // Mode 2 names the same button twice only because the array holds two ids.
    struct Case {
        int mode;
        int shown[2], hidden[2];
        int focus;
        const char *title;
        int press, result;
    } cases[] = {
        {1,
         {IDI_DESTDETAIL_MAP_GO, IDI_DESTDETAIL_MAP_SAVE},
         {IDI_DESTDETAIL_MAP_ADDTOTRIP, IDI_DESTDETAIL_MAP_DELETE},
         IDI_DESTDETAIL_MAP_GO,
         "You are going to",
         IDI_DESTDETAIL_MAP_MAPVIEW,
         2},
        {2,
         {IDI_DESTDETAIL_MAP_ADDTOTRIP, IDI_DESTDETAIL_MAP_ADDTOTRIP},
         {IDI_DESTDETAIL_MAP_GO, IDI_DESTDETAIL_MAP_MOVE},
         IDI_DESTDETAIL_MAP_ADDTOTRIP,
         "Add to trip",
         IDI_DESTDETAIL_MAP_ADDTOTRIP,
         12},
        {3,
         {IDI_DESTDETAIL_MAP_MOVE, IDI_DESTDETAIL_MAP_DELETE},
         {IDI_DESTDETAIL_MAP_GO, IDI_DESTDETAIL_MAP_SAVE},
         IDI_DESTDETAIL_MAP_BACK_BUTBACKUP,
         "Back to previous page",
         IDI_DESTDETAIL_MAP_DELETE,
         15},
    };
    for (const Case &c : cases) {
        GuiWindow *w = open(c.mode, record(0, {"RUE A", "", "MONACO"}));
        ASSERT_EQ(modalId(), IDW_DESTDETAIL_MAP);
        for (int id : c.shown) EXPECT_TRUE(visible(id)) << c.mode;
        for (int id : c.hidden) EXPECT_FALSE(visible(id)) << c.mode;
        EXPECT_EQ(focused(), c.focus) << c.mode;
        EXPECT_EQ(text(IDI_DESTDETAIL_MAP_TITLE), c.title) << c.mode;
        EXPECT_EQ(text(IDI_DESTDETAIL_MAP_RESULTTEXTBOX), "RUE A, MONACO");
        // A focus move sets the title to the focused button's meaning.
        key(52);
        // The initial focus has been checked above; here the key only has to move it somewhere
        // else. The exact steps are in MapFormFocusTable.
        EXPECT_NE(focused(), c.focus);
        (void)w;
        // Counted anew for each case, so the check is on one added stop and not on a total.
        int before = multiroute_getStopCount();
        notify(c.press);
        EXPECT_EQ(modalId(), IDW_RECENT) << c.mode;
        EXPECT_EQ(s_result, c.result) << c.mode;
        if (c.result == 12) {
            EXPECT_EQ(multiroute_getStopCount(), before + 1);
        }
        // Result 2 also leaves the record as the map's view destination, which the caller can't
        // learn from the number alone.
        if (c.result == 2) {
            EXPECT_STREQ(map_getViewDestination()->lines[0], "RUE A");
        }
    }
}

TEST_F(DestDetail, MapFormFocusTable)
{
    open(1, record(0, {"RUE A"}));
    // The steps build on each other: each key starts from the focus the previous one left, so
    // their order matters. In the fifth step key 52 finds nowhere to go and leaves focus and title
    // unchanged; in the last, key 56 comes round to the Go button where the walk began.
    struct Step {
        int key, then;
        const char *title;
    } steps[] = {
        {52, IDI_DESTDETAIL_MAP_SAVE, "Save as a favourite"},
        {52, IDI_DESTDETAIL_MAP_BACK_BUTBACKUP, "Back to previous page"},
        {56, IDI_DESTDETAIL_MAP_MAPVIEW, "Show around the target"},
        {56, IDI_DESTDETAIL_MAP_PROPERTY_PROPERTYICON, "Show detail information"},
        {52, IDI_DESTDETAIL_MAP_PROPERTY_PROPERTYICON, "Show detail information"},
        {56, IDI_DESTDETAIL_MAP_GO, "You are going to"},
    };
    for (const Step &s : steps) {
        key(s.key);
        EXPECT_EQ(focused(), s.then);
        EXPECT_EQ(text(IDI_DESTDETAIL_MAP_TITLE), s.title);
    }
}

TEST_F(DestDetail, ListFormTitleLinesCoordinatesAndTripRoom)
{
    // Mode 0 opens the list form, a different window with its own control ids, which shows the
    // record's lines in separate fields.
    open(0, record(1, {"RUE A", "RUE B", "MONACO"}));
    ASSERT_EQ(modalId(), IDW_DESTDETAIL);
    EXPECT_EQ(text(IDI_DESTDETAIL_TITLE), "Intersection Details");
    EXPECT_EQ(text(IDI_DESTDETAIL_DATA2), "RUE B");
    char latitude[20], longitude[20]; // the unit's default style
    gpsstatus_formatCoordinate(latitude, sizeof latitude, 4373000, "DMS.D", "N", "S");
    gpsstatus_formatCoordinate(longitude, sizeof longitude, 742000, "DMS.D", "E", "W");
    EXPECT_EQ(text(IDI_DESTDETAIL_LAT), latitude);
    EXPECT_EQ(text(IDI_DESTDETAIL_LONG), longitude);
    EXPECT_TRUE(visible(IDI_DESTDETAIL_ADDTOTRIP));
    notify(IDI_DESTDETAIL_BACK_BUTBACKUP);
    DestinationRecord d{};
    std::snprintf(d.lines[0], sizeof d.lines[0], "STOP"); // a stop in use has a first line
    // Adds stops until one is refused; the limit of 20 only keeps the loop from running on. The
    // first form was closed before this, so the next one opens with the plan already full.
    for (int i = 0; i < 20 && multiroute_addStop(nullptr, &d, -1, -1) > 0; i++) {}
    open(0, record(3, {"MONACO"}));
    EXPECT_EQ(text(IDI_DESTDETAIL_TITLE), "Settlement Details");
    EXPECT_FALSE(visible(IDI_DESTDETAIL_ADDTOTRIP)) << "a full trip plan";
    // Go hands the record to the map as its new destination.
    notify(IDI_DESTDETAIL_GO);
    EXPECT_STREQ(map_getNewDestination()->lines[0], "MONACO");
}

TEST_F(DestDetail, SaveOpensTheEditorAndASaveEndsTheScreen)
{
    open(1, record(0, {"RUE A", "", "MONACO"}));
    notify(IDI_DESTDETAIL_MAP_SAVE);
    ASSERT_EQ(modalId(), IDW_FAVEDIT);
    EXPECT_EQ(text(IDI_FAVEDIT_EDITTEXT), "RUE A");
    notify(IDI_FAVEDIT_SAVEASHOME);
    // One press closes both the editor and the details screen beneath it, and the parent receives
    // the editor's result.
    EXPECT_EQ(modalId(), IDW_RECENT);
    EXPECT_EQ(s_result, 1) << "the editor's result";
    EXPECT_TRUE(favorites_hasHome());
}

} // namespace
