// The map reload window on a generated card: five steps with their icons, in the reload's own
// order; a map switched off in the list is gone afterwards; the view is kept, keys are
// swallowed, the current route is cancelled; the label is repainted at most every 250 ms.
#include "apps/mapreload.h"

#include "apps/map.h"
#include "apps/mapinfo.h"
#include "engine/display/display.h"
#include "engine/mapdata/englobal.h"
#include "engine/mapdata/enrfile.h"
#include "guicore/multibitmap.h"
#include "screenfixture.h"
#include "smallcard.h"

#include <string>

namespace {

const int kIcons[MAPRELOAD_STEPS] = {
    IDI_MAPRELOAD_BACKGROUND_PROGRESSICON1_STEP2TRANS, IDI_MAPRELOAD_BACKGROUND_PROGRESSICON2_STEP2TRANS,
    IDI_MAPRELOAD_BACKGROUND_PROGRESSICON3_STEP2TRANS, IDI_MAPRELOAD_BACKGROUND_PROGRESSICON4_STEP2TRANS,
    IDI_MAPRELOAD_BACKGROUND_PROGRESSICON5_STEP2TRANS};

class MapReload : public ScreenFixture {
  protected:
    void SetUp() override
    {
        ScreenFixture::SetUp();
        ASSERT_TRUE(writeSmallCard(hostPath('b', "korvex").string()));
        ASSERT_TRUE(startAtMainMenu());
    }
    int litIcons()
    {
        int lit = 0;
        for (int id : kIcons) lit += static_cast<MultiBitmapData *>(GET_ICON(id)->data)->index;
        return lit;
    }
    GuiWindow *open()
    {
        GuiWindow *window = mapreload_createWindow();
        if (window != nullptr) guiex_doModal(guiex_getModalWindow(), window);
        return window;
    }
};

TEST_F(MapReload, FiveStepsLightTheIconsAndTheWindowEnds)
{
    int roads = englobal_getRoadMapCount();
    ASSERT_GT(roads, 1);
    map_setZoomIndex(5);
    uint32_t scale = display_getScale();
    display_setCentre(600100, 4500200);
    size_t logStart = host_debugOutput().size();
    ASSERT_NE(open(), nullptr);
    EXPECT_EQ(litIcons(), 0);
    for (int step = 1; step <= MAPRELOAD_STEPS; ++step) {
        guiex_processEvents(1);
        EXPECT_EQ(mapreload_getPhase(), step);
        if (step < MAPRELOAD_STEPS) {
            EXPECT_EQ(litIcons(), step) << step;
            EXPECT_TRUE(main_isEngineLoading()) << step;
            EXPECT_TRUE(GET_ICON(IDI_MAINMENU_ROUTE)->disabled);
            // Keys do nothing while the maps load.
            guiex_sendEvent(guiex_getModalWindow(), WM_GUI_KEY, 0, KEY_CANCEL);
            EXPECT_EQ(modalId(), IDW_MAPRELOAD);
        }
    }
    runFor(20);
    EXPECT_EQ(modalId(), IDW_MAINMENU_);
    EXPECT_FALSE(main_isEngineLoading());
    EXPECT_EQ(englobal_getRoadMapCount(), roads);
    int32_t x, y;
    display_getCentre(&x, &y);
    EXPECT_EQ(x, 600100);
    EXPECT_EQ(y, 4500200);
    EXPECT_EQ(display_getScale(), scale);
    // The reload's order: arcs after the topography and polygons.
    std::string log = host_debugOutput().substr(logStart);
    size_t at = 0;
    for (const char *p : {"Engine initialised.", "Engine font palette initialised.", "reloading maps...",
                          "Roads reloaded.", "POIs reloaded.", "Polygons reloaded.", "Arcs reloaded."}) {
        size_t found = log.find(p, at);
        ASSERT_NE(found, std::string::npos) << p;
        at = found;
    }
}

TEST_F(MapReload, AMapSwitchedOffIsGoneAfterTheReload)
{
    int detailed = 0;
    roadfile_getLoadCounts(&detailed, nullptr, nullptr, nullptr);
    ASSERT_EQ(detailed, 2);
    MapList *list = mapinfo_list(MAPINFO_CARD);
    mapinfo_loadList("b:\\korvex\\curmaps.ini", list);
    int order[MAPINFO_MAX_SECTIONS];
    int shown = mapinfo_displayOrder(list, order, MAPINFO_MAX_SECTIONS);
    int road = -1;
    for (int i = 0; i < shown && road < 0; ++i)
        if (std::string(list->records[order[i]].section) == "K001") road = order[i]; // the second country's roads
    ASSERT_GE(road, 0);
    mapinfo_switch(list, road, 0);
    mapinfo_detectChanges(list);
    ASSERT_EQ(mapinfo_updateList("b:\\korvex", list), 1);
    ASSERT_NE(open(), nullptr);
    runFor(200);
    EXPECT_EQ(modalId(), IDW_MAINMENU_);
    roadfile_getLoadCounts(&detailed, nullptr, nullptr, nullptr);
    EXPECT_EQ(detailed, 1);
}

TEST_F(MapReload, TheLabelShowsTheLastFileAtMostEveryQuarterSecond)
{
    // The window open but its steps not run: only the callbacks change the label.
    GuiWindow *window = guiex_createWindow(IDW_MAPRELOAD, guiex_defaultWndProc);
    ASSERT_NE(window, nullptr);
    guiex_doModal(guiex_getModalWindow(), window);
    auto label = [] { return std::string(static_cast<const char *>(GET_ICON(IDI_MAPRELOAD_BACKGROUND_AREALABEL)->data)); };
    mapreload_showFileProgress("a.map", "First");
    EXPECT_EQ(label(), "First");
    host_advanceMs(100);
    mapreload_showFileProgress("b.map", "Second");
    EXPECT_EQ(label(), "First");
    host_advanceMs(200);
    mapreload_showFileProgress("c.map", "Third");
    EXPECT_EQ(label(), "Third");
    host_advanceMs(300);
    mapreload_showFileProgress("d.map", nullptr);
    EXPECT_FALSE(GET_ICON(IDI_MAPRELOAD_BACKGROUND_AREALABEL)->visible);
    // The phase callback runs the icons as a chaser, one lit at a time.
    for (int step = 0; step < 7; ++step) {
        host_advanceMs(301);
        mapreload_showPhaseProgress("e.map", "Lists");
        EXPECT_EQ(litIcons(), 1);
        EXPECT_EQ(static_cast<MultiBitmapData *>(GET_ICON(kIcons[step % MAPRELOAD_STEPS])->data)->index, 1) << step;
    }
}

} // namespace
