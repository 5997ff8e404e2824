#include "screenfixture.h"

#include "guicore/guiregion.h"
#include "guicore/guiwin.h"

namespace {

// The unit at its main menu, reached through the start-up sequence.
class Menus : public ScreenFixture {
protected:
    void SetUp() override
    {
        ScreenFixture::SetUp();
        ASSERT_EQ(start(kQuietStart), 0);
        runFor(50);
        guiex_endModal(guiex_getModalWindow(), GUI_IDBUTTON2); // the legal notice
        runFor(20);
        ASSERT_EQ(modalId(), IDW_MAINMENU_);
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

TEST_F(Menus, ItemsOfLaterScreensOpenTheirStandIns)
{
    struct Case {
        int menuItem, item;
        const char *says;
    } cases[] = {
        {IDI_MAINMENU_SETUP, IDI_SETUPMENU_ROUTES, "Routing settings"},
        {IDI_MAINMENU_SETUP, IDI_SETUPMENU_GENERAL, "More settings"},
        {IDI_MAINMENU_DESTINATION, IDI_DESTMENU_ADDRESS, "Address entry"},
        {IDI_MAINMENU_TUTORIAL, 0, "tutorial"},
    };
    for (const Case &c : cases) {
        choose(c.menuItem);
        if (c.item != 0) choose(c.item);
        ASSERT_EQ(modalId(), IDW_MESSAGE_WINDOW) << c.says;
        EXPECT_NE(std::string(GET_STRING(IDI_MESSAGE_TEXT)).find(c.says), std::string::npos) << c.says;
        tap(KEY_MENU); // the whole chain closes back to the main menu
        EXPECT_EQ(modalId(), IDW_MAINMENU_) << c.says;
    }
}

} // namespace
