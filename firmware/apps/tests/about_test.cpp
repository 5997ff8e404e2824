// Dates for display (bounded: a text of any other form is shown unchanged, never half-written),
// the About page's labels and the copyright pager.
#include "apps/about.h"

#include "apps/settingspages.h"
#include "engine/language/la.h"
#include "screenfixture.h"

#include <cstring>

namespace {

TEST(AboutDates, ConvertedOrCopiedUnchanged)
{
    struct Case {
        const char *text, *shown;
    } cases[] = {
        {"2006-02-28", "28-02-2006"},
        {"Mar 14 2006\n", "14-03-2006"},
        {"Mar 4 2006", "04-03-2006"},
        {"Dec 31 1999", "31-12-1999"},
        {"March 14 2006", "March 14 2006"},
        {"mar 14 2006", "mar 14 2006"},
        {"Mar 14", "Mar 14"},
        {"Mar", "Mar"},
        {"200", "200"},
        {"2006-02", "2006-02"},
        {"", ""},
        {"Core: v2 2006/02/28-rc1", "Core: v2 28-02-2006 rc1"},
        {"core: 2006/02/28-x", "core: 28-02-2006 x"},
        {"Core: 2006/02/28\n-x", "Core: 2006/02/28\n-x"},
        {"Core:", "Core:"},
    };
    for (const Case &c : cases) {
        char out[40];
        // Filled with a visible letter, so a missing terminator shows up as trailing z's instead
        // of being hidden by a zero already there.
        std::memset(out, 'z', sizeof out);
        settings_formatDate(out, c.text, sizeof out);
        EXPECT_STREQ(out, c.shown) << c.text;
    }
    char small[6];
    settings_formatDate(small, "2006-02-28", sizeof small);
    // Six bytes hold five characters and the terminator, so 28-02-2006 is cut after the month.
    EXPECT_STREQ(small, "28-02");
}

class AboutPages : public ScreenFixture {
  protected:
    void openAbout()
    {
        ASSERT_EQ(start(kQuietStart), 0);
        runFor(100);
        // The notice has to go first, since the About window is then opened on top of whatever
        // window is modal.
        tap(KEY_ENTER); // the legal notice
        GuiWindow *window = settings_createAboutWindow();
        ASSERT_NE(window, nullptr);
        guiex_doModal(guiex_getModalWindow(), window);
        runFor(50);
    }
};

TEST_F(AboutPages, AboutShowsTheBuildAndCopyrightPagesTurn)
{
    openAbout();
    EXPECT_STREQ(GET_STRING(IDI_ABOUT_KORVEX), "Pelk");
    EXPECT_STREQ(GET_STRING(IDI_ABOUT_LANGUAGE), "Build: 3.60.1026");
    EXPECT_STREQ(GET_STRING(IDI_ABOUT_DATE_TIME), "28-02-2006"); // the same in every language
    // Compares just the nine characters of the prefix, leaving the ID itself open.
    EXPECT_EQ(std::strncmp(GET_STRING(IDI_ABOUT_HARDWARE_ID), "Unit ID: ", 9), 0);
    // The engine's build string with its date in the page's order.
    EXPECT_STREQ(GET_STRING(IDI_ABOUT_VANTREL_VERSION), "Core: Q-lane-PELK-v1_17_0005 12-01-2006 12:46:29");
    EXPECT_TRUE(GET_ICON(IDI_ABOUT_VANTREL_VERSION)->visible);
    tap(KEY_OPTIONS);
    ASSERT_EQ(modalId(), IDW_COPYRIGHT);
    // The first Options tap opens the pager at page 0; the next two reach page 2, the last, where
    // another tap has no effect.
    EXPECT_EQ(copyright_page(), 0);
    tap(KEY_OPTIONS);
    tap(KEY_OPTIONS);
    EXPECT_EQ(copyright_page(), 2);
    EXPECT_FALSE(GET_ICON(IDI_COPYRIGHT_NEXT_BUTNEXTUP)->visible); // the last page
    tap(KEY_OPTIONS);
    EXPECT_EQ(copyright_page(), 2);
    EXPECT_NE(std::string(copyright_text(1)).find("OpenStreetMap contributors"), std::string::npos);
    tap(KEY_CANCEL);
    // Cancel goes back a page at a time: 2 to 1, 1 to 0, and a third tap on page 0 returns to
    // About.
    EXPECT_EQ(copyright_page(), 1);
    tap(KEY_CANCEL);
    tap(KEY_CANCEL);
    EXPECT_EQ(modalId(), IDW_ABOUT);
}

// The labels under the model stand 16 pixels below their definitions, the others where defined.
TEST_F(AboutPages, LabelsBelowTheModelMoveDown)
{
    openAbout();
    struct Case {
        int id, down;
    } cases[] = {
        {IDI_ABOUT_VERSION, 16},         {IDI_ABOUT_LANGUAGE, 16},
        {IDI_ABOUT_DATE_TIME, 16},       {IDI_ABOUT_HARDWARE_ID, 16},
        {IDI_ABOUT_VANTREL_VERSION, 16}, {IDI_ABOUT_COPYRIGHT, 16},
        {IDI_ABOUT_KORVEX, 0},           {IDI_ABOUT_MODEL, 0},
    };
    for (const Case &c : cases) {
        const GuiIcon *icon = GET_ICON(c.id);
        ASSERT_NE(icon, nullptr) << c.id;
        // Definition minus current position: 16 means the icon's coordinate is 16 smaller, which
        // is lower on the screen.
        EXPECT_EQ(icon->def->rect.top - icon->rect.top, c.down) << c.id;
        // The bottom edge is checked as well, so the label must have moved and not been stretched.
        EXPECT_EQ(icon->def->rect.bottom - icon->rect.bottom, c.down) << c.id;
    }
    // A second opening starts again from the definitions.
    guiex_endModal(guiex_getModalWindow(), GUI_IDOK);
    runFor(20);
    GuiWindow *window = settings_createAboutWindow();
    ASSERT_NE(window, nullptr);
    // A shift added to the previous one would give 32 here.
    EXPECT_EQ(GET_ICON(IDI_ABOUT_VERSION)->def->rect.top - GET_ICON(IDI_ABOUT_VERSION)->rect.top, 16);
}

// The first copyright page is the application's notice in the current language, with a line end.
TEST_F(AboutPages, FirstCopyrightPageFollowsTheLanguage)
{
    struct Case {
        int language;
        const char *word;
    } cases[] = {
        {LA_US_ENGLISH, "licenses"}, {LA_UK_ENGLISH, "licences"},  {LA_DUTCH, "licenties"},
        {LA_FRENCH, "polices"},      {LA_GERMAN, "Lizenzen"},      {LA_ITALIAN, "licenze"},
        {LA_SPANISH, "licencias"},   {LA_DANISH, "Skrifttyperne"}, {LA_SWEDISH, "Typsnitten"},
    };
    for (const Case &c : cases) {
        // Each language gets a freshly started unit. The fixture's own SetUp and TearDown run
        // around the loop as well, so both must stand being repeated.
        SetUp();
        openAbout();
        guiex_endModal(guiex_getModalWindow(), GUI_IDOK);
        runFor(20);
        la_setLanguage(c.language);
        // About is closed and created again after the language change, so the notice is read from
        // a window made in the new language.
        GuiWindow *window = settings_createAboutWindow();
        ASSERT_NE(window, nullptr) << c.language;
        std::string notice = copyright_text(0);
        // The words tell close languages apart: US English has licenses where UK English has
        // licences.
        EXPECT_NE(notice.find(c.word), std::string::npos) << c.language << ": " << notice;
        EXPECT_EQ(notice.back(), '\n') << c.language;
        TearDown();
    }
}

} // namespace
