// Dates for display (bounded: a text of any other form is shown unchanged, never half-written),
// the About page's labels and the copyright pager.
#include "apps/about.h"

#include "apps/settingspages.h"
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
        std::memset(out, 'z', sizeof out);
        settings_formatDate(out, c.text, sizeof out);
        EXPECT_STREQ(out, c.shown) << c.text;
    }
    char small[6];
    settings_formatDate(small, "2006-02-28", sizeof small);
    EXPECT_STREQ(small, "28-02");
}

class AboutPages : public ScreenFixture {
  protected:
    void openAbout()
    {
        ASSERT_EQ(start(kQuietStart), 0);
        runFor(100);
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
    EXPECT_STREQ(GET_STRING(IDI_ABOUT_DATE_TIME), "Built: 28-02-2006");
    EXPECT_EQ(std::strncmp(GET_STRING(IDI_ABOUT_HARDWARE_ID), "Unit ID: ", 9), 0);
    tap(KEY_OPTIONS);
    ASSERT_EQ(modalId(), IDW_COPYRIGHT);
    EXPECT_EQ(copyright_page(), 0);
    tap(KEY_OPTIONS);
    tap(KEY_OPTIONS);
    EXPECT_EQ(copyright_page(), 2);
    EXPECT_FALSE(GET_ICON(IDI_COPYRIGHT_NEXT_BUTNEXTUP)->visible); // the last page
    tap(KEY_OPTIONS);
    EXPECT_EQ(copyright_page(), 2);
    EXPECT_NE(std::string(copyright_text(1)).find("OpenStreetMap contributors"), std::string::npos);
    tap(KEY_CANCEL);
    EXPECT_EQ(copyright_page(), 1);
    tap(KEY_CANCEL);
    tap(KEY_CANCEL);
    EXPECT_EQ(modalId(), IDW_ABOUT);
}

} // namespace
