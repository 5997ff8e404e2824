// The tutorial pages: the start-up run with its "do not show" box, the chain of six pages
// (Next on the last closes them all, Back returns with the focus on Back), the menu key, and
// the numbering with and without the seventh page.
#include "apps/tutorial.h"

#include "apps/preferences.h"
#include "guicore/check.h"
#include "screenfixture.h"

#include <cstring>
#include <string>

namespace {

class Tutorial : public ScreenFixture {
  protected:
    void notify(int icon)
    {
        guiex_postEvent(guiex_getModalWindow(), WM_GUI_NOTIFY, icon, 0);
        runFor(20);
    }
    std::string text(int id) { return static_cast<const char *>(GET_ICON(id)->data); }
    bool atMainMenu() { return startAtMainMenu(); }
    void openFromMenu()
    {
        GuiWindow *page = tutorial_createWindow();
        ASSERT_NE(page, nullptr);
        guiex_doModal(guiex_getModalWindow(), page);
        runFor(20);
    }
};

const int kNext[TUTORIAL_PAGES] = {IDI_TUT1_NEXT_BUTNEXTUP, IDI_TUT2_NEXT_BUTNEXTUP, IDI_TUT3_NEXT_BUTNEXTUP,
                                   IDI_TUT4_NEXT_BUTNEXTUP, IDI_TUT5_NEXT_BUTNEXTUP, IDI_TUT6_NEXT_BUTNEXTUP};
const int kWindows[TUTORIAL_PAGES] = {IDW_TUT1, IDW_TUT2, IDW_TUT3, IDW_TUT4, IDW_TUT5, IDW_TUT6};
const int kNumbers[TUTORIAL_PAGES] = {IDI_TUT1_TITLENUM, IDI_TUT2_TITLENUM, IDI_TUT3_TITLENUM,
                                      IDI_TUT4_TITLENUM, IDI_TUT5_TITLENUM, IDI_TUT6_TITLENUM};

TEST_F(Tutorial, AtStartUpTheBoxSwitchesItOffForTheNextStart)
{
    ASSERT_EQ(start("[Guide]\r\nLanguageSelection=0\r\n[Gps]\r\nLoggingEnabled=0\r\n[User]\r\nTutorial=1\r\n"), 0);
    runFor(50);
    guiex_endModal(guiex_getModalWindow(), GUI_IDBUTTON2); // the legal notice
    runFor(20);
    ASSERT_EQ(modalId(), IDW_TUT1);
    EXPECT_TRUE(GET_ICON(IDI_TUT1_CHECKBOX)->visible);
    EXPECT_FALSE(GET_ICON(IDI_TUT1_BACK_BUTBACKUP)->visible);
    EXPECT_EQ(static_cast<CheckBoxData *>(GET_ICON(IDI_TUT1_CHECKBOX)->data)->checked, 0);
    tap(KEY_CANCEL); // no Back at start-up
    EXPECT_EQ(modalId(), IDW_TUT1);
    tap(KEY_ENTER); // the box has the focus
    EXPECT_EQ(static_cast<CheckBoxData *>(GET_ICON(IDI_TUT1_CHECKBOX)->data)->checked, 1);
    notify(IDI_TUT1_NEXT_BUTNEXTUP);
    EXPECT_EQ(modalId(), IDW_TUT2);
    EXPECT_NE(readFile('a', "config.ini").find("Tutorial=0"), std::string::npos);
    // The menu key on a later page ends the chain, and page 1 of a start-up run goes on.
    tap(KEY_MENU);
    runFor(50);
    EXPECT_EQ(modalId(), IDW_MAINMENU_);
    EXPECT_EQ(GET_WINDOW(IDW_TUT1), nullptr);
}

// The box ticked on the start-up page is kept when the driver leaves by a key instead of the
// Next button: the options key (Next) and the menu key (the tutorial ends).
TEST_F(Tutorial, TheBoxIsKeptWhenThePageIsLeftByAKey)
{
    struct Case {
        int key, then;
    } cases[] = {{KEY_OPTIONS, IDW_TUT2}, {KEY_MENU, IDW_MAINMENU_}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        ASSERT_EQ(start("[Guide]\r\nLanguageSelection=0\r\n[Gps]\r\nLoggingEnabled=0\r\n[User]\r\nTutorial=1\r\n"), 0);
        runFor(50);
        guiex_endModal(guiex_getModalWindow(), GUI_IDBUTTON2); // the legal notice
        runFor(20);
        ASSERT_EQ(modalId(), IDW_TUT1);
        tap(KEY_ENTER); // the box has the focus
        ASSERT_EQ(static_cast<CheckBoxData *>(GET_ICON(IDI_TUT1_CHECKBOX)->data)->checked, 1);
        tap(c.key);
        runFor(50);
        EXPECT_EQ(modalId(), c.then);
        EXPECT_NE(readFile('a', "config.ini").find("Tutorial=0"), std::string::npos);
        powerCycle();
        host_setAutoAdvanceMs(1);
        host_setTimeLimitMs(600000);
    }
}

TEST_F(Tutorial, SixPagesNextOnTheLastClosesThemAll)
{
    ASSERT_TRUE(atMainMenu());
    GET_STRING(IDS_TUT7_TEXT)[0] = '\0'; // a string file without the extra page
    openFromMenu();
    ASSERT_EQ(modalId(), IDW_TUT1);
    EXPECT_FALSE(GET_ICON(IDI_TUT1_CHECKBOX)->visible);
    EXPECT_TRUE(GET_ICON(IDI_TUT1_BACK_BUTBACKUP)->visible);
    for (int i = 0; i < TUTORIAL_PAGES; ++i) {
        ASSERT_EQ(modalId(), kWindows[i]) << i;
        EXPECT_EQ(text(kNumbers[i]), std::to_string(i + 1) + "/6");
        if (i == 2) { // Back from page 3: page 2 with its Back focused, then on again
            tap(KEY_CANCEL);
            ASSERT_EQ(modalId(), IDW_TUT2);
            EXPECT_EQ(guiex_getModalWindow()->focusIcon, GET_ICON(IDI_TUT2_BACK_BUTBACKUP));
            notify(IDI_TUT2_NEXT_BUTNEXTUP);
            ASSERT_EQ(modalId(), IDW_TUT3);
        }
        if (i < TUTORIAL_PAGES - 1) tap(KEY_OPTIONS);
    }
    notify(kNext[TUTORIAL_PAGES - 1]);
    EXPECT_EQ(modalId(), IDW_MAINMENU_);
    for (int w : kWindows) EXPECT_EQ(GET_WINDOW(w), nullptr) << w;
}

TEST_F(Tutorial, ASeventhPageShowsInsidePageSix)
{
    ASSERT_TRUE(atMainMenu());
    const std::string extra = "Drive safely.";
    std::strcpy(GET_STRING(IDS_TUT7_TEXT), extra.c_str());
    openFromMenu();
    EXPECT_EQ(text(IDI_TUT1_TITLENUM), "1/7");
    for (int i = 0; i < TUTORIAL_PAGES - 1; ++i) tap(KEY_OPTIONS);
    ASSERT_EQ(modalId(), IDW_TUT6);
    EXPECT_EQ(text(IDI_TUT6_TITLENUM), "6/7");
    std::string own = text(IDI_TUT6_TEXT);
    tap(KEY_OPTIONS);
    EXPECT_EQ(modalId(), IDW_TUT6);
    EXPECT_TRUE(tutorial_isExtraPageShown());
    EXPECT_EQ(text(IDI_TUT6_TITLENUM), "7/7");
    EXPECT_EQ(text(IDI_TUT6_TEXT), extra);
    EXPECT_FALSE(GET_ICON(IDI_TUT6_HEADING)->visible);
    tap(KEY_CANCEL); // back to page 6 itself
    EXPECT_EQ(text(IDI_TUT6_TITLENUM), "6/7");
    EXPECT_EQ(text(IDI_TUT6_TEXT), own);
    EXPECT_TRUE(GET_ICON(IDI_TUT6_HEADING)->visible);
    tap(KEY_OPTIONS);
    tap(KEY_OPTIONS); // the end
    EXPECT_EQ(modalId(), IDW_MAINMENU_);
}

} // namespace
