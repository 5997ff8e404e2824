// The recent destinations screen over a Recent.dat written here: rows of the first line and
// the second, a cleared record as a hidden row, the next page, and a chosen row as the new
// destination.
#include "screenfixture.h"

#include "apps/map.h"
#include "apps/favorites.h"
#include "apps/later_standin.h"
#include "apps/recent.h"

#include <cstring>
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

TEST_F(RecentScreen, EmptyFileShowsNothingAndBackLeaves)
{
    open();
    for (int id : {IDI_RECENT1, IDI_RECENT8, IDI_RECENT_NEXTBUTTON_BUTNEXTUP}) EXPECT_FALSE(visible(id));
    EXPECT_EQ(readFile('a', "Recent.dat").size(), 30u * 520u) << "created empty";
    notify(IDI_RECENT_BACKBUTTON_BUTBACKUP);
    EXPECT_EQ(modalId(), IDW_MAINMENU_);
}

} // namespace
