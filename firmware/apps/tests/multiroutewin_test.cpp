// The trip planner screen: pages of six, walking and moving stops (a move abandoned leaves
// the file as it was, a finished one writes the new order), deleting, clearing and Go.
#include "apps/multiroutewin.h"

#include "apps/multiroutefile.h"
#include "screenfixture.h"

#include <cstring>
#include <string>

namespace {

class TripPlanner : public ScreenFixture {
  protected:
    void SetUp() override
    {
        ScreenFixture::SetUp();
        ASSERT_TRUE(startAtMainMenu());
    }
    void plan(int count)
    {
        for (int i = 0; i < count; ++i) {
            DestinationRecord d{};
            d.type = DEST_ADDRESS;
            std::snprintf(d.lines[0], DEST_LINE_SIZE, "STOP %d", i + 1);
            ASSERT_EQ(multiroute_addStop(nullptr, &d, -1, -1), 1);
        }
    }
    void open()
    {
        GuiWindow *w = multiroute_createWindow();
        ASSERT_NE(w, nullptr);
        guiex_doModal(guiex_getModalWindow(), w);
        runFor(20);
    }
    void key(int k)
    {
        guiex_sendEvent(guiex_getModalWindow(), WM_GUI_KEY, 0, k);
        runFor(10);
    }
    void child(int result)
    {
        guiex_sendEvent(guiex_getModalWindow(), WM_GUI_MODAL, IDW_DESTDETAIL_MAP, result);
        runFor(10);
    }
    std::string item(int id) { return static_cast<const char *>(GET_ICON(id)->data); }
    std::string names()
    {
        TripRecord r[TRIP_RECORDS];
        multiroute_readFile(MULTIROUTE_PLAN_FILE, r, TRIP_RECORDS);
        std::string out;
        for (int i = 0; i < multiroute_countStops(r, TRIP_RECORDS); ++i) out += std::string(r[i].destination.lines[0]) + ";";
        return out;
    }
};

TEST_F(TripPlanner, SevenStopsMakeTwoPages)
{
    plan(7);
    open();
    ASSERT_EQ(modalId(), IDW_MULTIROUTEWINDOW);
    EXPECT_EQ(guiex_getModalWindow()->focusIcon, GET_ICON(IDI_MR_GO));
    EXPECT_EQ(item(IDI_MR_ITEM1), "STOP 1");
    EXPECT_EQ(item(IDI_MR_ITEM6), "STOP 6");
    EXPECT_TRUE(GET_ICON(IDI_TEXTLIST_MRNEXT_BUTNEXTUP)->visible);
    EXPECT_TRUE(GET_ICON(IDI_MR_ADD)->disabled == 0);
    key(KEY_OPTIONS);
    EXPECT_EQ(multiroute_getPage(), 1);
    EXPECT_EQ(multiroute_getSelected(), 6);
    EXPECT_EQ(item(IDI_MR_ITEM1), "STOP 7");
    EXPECT_TRUE(GET_ICON(IDI_MR_ITEM2)->disabled);
    EXPECT_FALSE(GET_ICON(IDI_TEXTLIST_MRNEXT_BUTNEXTUP)->visible);
    key('8'); // from the page's first stop back across to the previous page
    EXPECT_EQ(multiroute_getSelected(), 5);
    EXPECT_EQ(multiroute_getPage(), 0);
    key('2');
    key('2'); // past the last stop: Add
    EXPECT_EQ(guiex_getModalWindow()->focusIcon, GET_ICON(IDI_MR_ADD));
    key(KEY_CANCEL); // page 1 -> page 0
    EXPECT_EQ(multiroute_getSelected(), 0);
    key(KEY_CANCEL);
    EXPECT_EQ(modalId(), IDW_MAINMENU_);
}

TEST_F(TripPlanner, AMoveIsKeptOnlyWhenFinished)
{
    plan(5);
    open();
    const std::string before = readFile('a', "tripPlan.dat");
    guiex_setFocus(guiex_getModalWindow(), GET_ICON(IDI_MR_ITEM5));
    key('8');
    ASSERT_EQ(multiroute_getSelected(), 3);
    key('2'); // stop 5 selected
    child(16);
    ASSERT_TRUE(multiroute_isMoving());
    EXPECT_TRUE(GET_ICON(IDI_MR_ADD)->disabled);
    key('8');
    key('8');
    EXPECT_EQ(multiroute_getSelected(), 2);
    EXPECT_EQ(item(IDI_MR_ITEM3), "STOP 5");
    key(KEY_CANCEL); // abandoned: the file and the list as they were
    EXPECT_FALSE(multiroute_isMoving());
    EXPECT_EQ(readFile('a', "tripPlan.dat"), before);
    EXPECT_EQ(item(IDI_MR_ITEM3), "STOP 3");
    // Again, finished with Enter on the stop.
    guiex_setFocus(guiex_getModalWindow(), GET_ICON(IDI_MR_ITEM5));
    key('8');
    key('2');
    child(16);
    key('8');
    guiex_postEvent(guiex_getModalWindow(), WM_GUI_NOTIFY, IDI_MR_ITEM4, 0);
    runFor(10);
    EXPECT_FALSE(multiroute_isMoving());
    EXPECT_EQ(names(), "STOP 1;STOP 2;STOP 3;STOP 5;STOP 4;");
}

TEST_F(TripPlanner, DeleteClearAndGo)
{
    plan(3);
    open();
    guiex_setFocus(guiex_getModalWindow(), GET_ICON(IDI_MR_ITEM1));
    key('2');
    ASSERT_EQ(multiroute_getSelected(), 1);
    child(15); // the detail screen deleted it
    EXPECT_EQ(names(), "STOP 1;STOP 3;");
    EXPECT_EQ(multiroute_getSelected(), 1); // the stop that moved into its place
    child(15);
    EXPECT_EQ(multiroute_getSelected(), 0);
    guiex_postEvent(guiex_getModalWindow(), WM_GUI_NOTIFY, IDI_MR_CLEAR, 0);
    runFor(10);
    EXPECT_EQ(names(), "");
    EXPECT_EQ(readFile('a', "tripPlan.dat").size(), static_cast<size_t>(TRIP_FILE_SIZE));
    EXPECT_TRUE(GET_ICON(IDI_MR_GO)->disabled);
    EXPECT_EQ(guiex_getModalWindow()->focusIcon, GET_ICON(IDI_MR_ADD));
    plan(2);
    child(12); // a stop was added: the last one selected
    EXPECT_EQ(multiroute_getSelected(), 1);
    GuiWindow *planner = guiex_getModalWindow();
    guiex_postEvent(planner, WM_GUI_NOTIFY, IDI_MR_GO, 0);
    runFor(10);
    EXPECT_NE(modalId(), IDW_MULTIROUTEWINDOW);
    EXPECT_EQ(GET_WINDOW(IDW_MULTIROUTEWINDOW), nullptr);
}

} // namespace
