// The recent destinations screen over a Recent.dat written here: rows of the first line and
// the second, a cleared record as a hidden row, the next page, and a chosen row as the new
// destination.
#include "screenfixture.h"

#include "apps/map.h"
#include "apps/favorites.h"
#include "apps/screens.h"
#include "apps/recent.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <string>

namespace {

class RecentScreen : public ScreenFixture {
  protected:
    void SetUp() override
    {
        ScreenFixture::SetUp();
        ASSERT_TRUE(startAtMainMenu());
    }
    void open()
    {
        GuiWindow *w = recent_createWindow(1);
        ASSERT_NE(w, nullptr);
        guiex_doModal(guiex_getModalWindow(), w);
        runFor(50);
        ASSERT_EQ(modalId(), IDW_RECENT);
    }
    void notify(int id)
    {
        guiex_postEvent(guiex_getModalWindow(), WM_GUI_NOTIFY, id, 0);
        runFor(50);
    }
    bool visible(int id) { return GET_ICON(id)->visible != 0; }
};

// Ten records, newest first; the third is cleared (position 0, 0).
std::string recentFile()
{
    std::string file;
    for (int i = 0; i < 10; i++) {
        DestinationRecord r{};
        r.type = i == 2 ? DEST_TYPE_EMPTY : 0;
        if (i != 2) {
            std::snprintf(r.lines[0], sizeof r.lines[0], "ROAD %d", i);
            if (i == 0) std::strcpy(r.lines[1], "TOWN");
            int32_t xy[2] = {100000 + i, 4300000};
            std::memcpy(r.location + 72, xy, sizeof xy);
        }
        file.append(reinterpret_cast<const char *>(&r), sizeof r);
    }
    return file;
}

TEST_F(RecentScreen, RowsPagesAndChoice)
{
    writeFile('a', "Recent.dat", recentFile());
    open();
    EXPECT_EQ(std::string(GET_STRING(IDI_RECENT1)), "ROAD 0, TOWN");
    EXPECT_FALSE(visible(IDI_RECENT3)) << "a cleared record";
    EXPECT_TRUE(visible(IDI_RECENT8));
    EXPECT_TRUE(visible(IDI_RECENT_NEXTBUTTON_BUTNEXTUP));
    notify(IDI_RECENT_NEXTBUTTON_BUTNEXTUP);
    EXPECT_EQ(std::string(GET_STRING(IDI_RECENT1)), "ROAD 8");
    EXPECT_TRUE(visible(IDI_RECENT2));
    EXPECT_FALSE(visible(IDI_RECENT3));
    EXPECT_FALSE(visible(IDI_RECENT_NEXTBUTTON_BUTNEXTUP));
    notify(IDI_RECENT2);
    ASSERT_EQ(modalId(), IDW_DESTDETAIL_MAP) << "the row's details";
    notify(IDI_DESTDETAIL_MAP_GO);
    EXPECT_STREQ(map_getNewDestination()->lines[0], "ROAD 9");
    EXPECT_EQ(GET_WINDOW(IDW_RECENT), nullptr) << "Go ends the list too";
}

// Left and right go between the rows and the buttons: a row's left is Back and its right Next;
// Next's left is Back, its right and down stay; Back's right is Next. Next's page starts on its
// first row (the button is gone on the last page).
TEST_F(RecentScreen, SideKeysReachTheButtons)
{
    writeFile('a', "Recent.dat", recentFile());
    open();
    struct Step {
        int key;
        int focused;
    } steps[] = {
        {'6', IDI_RECENT_NEXTBUTTON_BUTNEXTUP}, {'2', IDI_RECENT_NEXTBUTTON_BUTNEXTUP},
        {'6', IDI_RECENT_NEXTBUTTON_BUTNEXTUP}, {'4', IDI_RECENT_BACKBUTTON_BUTBACKUP},
        {'6', IDI_RECENT_NEXTBUTTON_BUTNEXTUP}, {KEY_ENTER, IDI_RECENT1},
        {'6', IDI_RECENT_BACKBUTTON_BUTBACKUP}, {'6', IDI_RECENT_BACKBUTTON_BUTBACKUP},
    };
    int n = 0;
    for (const Step &step : steps) {
        tap(step.key);
        EXPECT_EQ(guiex_getModalWindow()->focusIcon, GET_ICON(step.focused)) << "step " << n;
        n++;
    }
    EXPECT_EQ(std::string(GET_STRING(IDI_RECENT1)), "ROAD 8") << "the second page";
    tap(KEY_ENTER);
    EXPECT_EQ(std::string(GET_STRING(IDI_RECENT1)), "ROAD 0, TOWN") << "Back: the first page";
    EXPECT_EQ(guiex_getModalWindow()->focusIcon, GET_ICON(IDI_RECENT_BACKBUTTON_BUTBACKUP)) << "the focus stays";
    tap(KEY_ENTER);
    EXPECT_EQ(modalId(), IDW_MAINMENU_);
}

TEST_F(RecentScreen, EmptyFileShowsNothingAndBackLeaves)
{
    open();
    for (int id : {IDI_RECENT1, IDI_RECENT8, IDI_RECENT_NEXTBUTTON_BUTNEXTUP}) EXPECT_FALSE(visible(id));
    EXPECT_EQ(readFile('a', "Recent.dat").size(), 30u * 520u) << "created empty";
    notify(IDI_RECENT_BACKBUTTON_BUTBACKUP);
    EXPECT_EQ(modalId(), IDW_MAINMENU_);
}

// OK from the map-reload window (a card change) ends the list as the menu key does; OK from
// another child keeps it open.
TEST_F(RecentScreen, MapReloadOkEndsTheList)
{
    writeFile('a', "Recent.dat", recentFile());
    open();
    GuiWindow *list = guiex_getModalWindow();
    guiex_postEvent(list, WM_GUI_MODAL, IDW_DESTDETAIL_MAP, GUI_IDOK);
    runFor(50);
    EXPECT_EQ(modalId(), IDW_RECENT);
    guiex_postEvent(list, WM_GUI_MODAL, IDW_MAPRELOAD, GUI_IDOK);
    runFor(50);
    EXPECT_EQ(GET_WINDOW(IDW_RECENT), nullptr);
    EXPECT_EQ(modalId(), IDW_MAINMENU_);
}

// WCAG relative luminance of a screen colour.
double luminance(const uint8_t rgb[3])
{
    double l[3];
    for (int i = 0; i < 3; i++) {
        double c = rgb[i] / 255.0;
        l[i] = c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    }
    return 0.2126 * l[0] + 0.7152 * l[1] + 0.0722 * l[2];
}

// The focused row's place after the comma, drawn in the list's grey, stands out from the focus
// fill as well as it does from an unfocused row's white.
TEST_F(RecentScreen, FocusedRowKeepsItsPlaceReadable)
{
    std::string file;
    for (int i = 0; i < 2; i++) {
        DestinationRecord r{};
        std::strcpy(r.lines[0], "A");
        std::strcpy(r.lines[1], "MMMMMMMMMMMMMMMMMMMM");
        int32_t xy[2] = {100000 + i, 4300000};
        std::memcpy(r.location + 72, xy, sizeof xy);
        file.append(reinterpret_cast<const char *>(&r), sizeof r);
    }
    writeFile('a', "Recent.dat", file);
    open();
    guiex_setFocus(guiex_getModalWindow(), GET_ICON(IDI_RECENT1));
    runFor(50);
    // The fill is the commonest colour of the row's middle; the grey is the colour furthest
    // from it in luminance (the glyphs' cores).
    auto contrastOfRow = [](int top) {
        std::map<uint32_t, int> counts;
        for (int row = top + 4; row < top + 17; row++)
            for (int x = 60; x < 250; x++) {
                uint8_t rgb[3];
                host_pixelRgb(host_frameBuffer(), host_depth(), x, row, rgb);
                counts[uint32_t(rgb[0]) << 16 | uint32_t(rgb[1]) << 8 | rgb[2]]++;
            }
        auto unpack = [](uint32_t c, uint8_t rgb[3]) { rgb[0] = uint8_t(c >> 16), rgb[1] = uint8_t(c >> 8), rgb[2] = uint8_t(c); };
        uint32_t fill = std::max_element(counts.begin(), counts.end(), [](auto &a, auto &b) { return a.second < b.second; })->first;
        uint8_t f[3];
        unpack(fill, f);
        double best = 1;
        for (auto &[c, n] : counts) {
            uint8_t g[3];
            unpack(c, g);
            double a = luminance(f), b = luminance(g);
            best = std::max(best, (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05));
        }
        return best;
    };
    const double focused = contrastOfRow(34), unfocused = contrastOfRow(56);
    EXPECT_GE(focused, 3.0) << "focused row";
    EXPECT_GE(focused, unfocused * 0.8) << "against the unfocused row's " << unfocused;
}

} // namespace
