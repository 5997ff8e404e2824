// The map screen on a small generated card, opened from the main menu on the browse map, with
// the steps its tests share: a saved route, a new destination, a modal result, a box's answer.
#pragma once

#include "screenfixture.h"
#include "smallcard.h"

#include "apps/map.h"
#include "apps/multiroutefile.h"
#include "engine/guidance/enguide.h"
#include "engine/guidance/enguidequery.h"
#include "engine/guidance/gdlist.h"
#include "guicore/resource.h"

#include <cstdint>
#include <cstdio>
#include <string>

class MapScreenFixture : public ScreenFixture {
  protected:
    virtual bool withMaps() const { return true; }
    std::string config = kQuietStart;
    // Maps a test adds to the card's before the unit starts.
    virtual void addMaps() {}
    void SetUp() override
    {
        ScreenFixture::SetUp();
        if (withMaps()) {
            ASSERT_TRUE(writeSmallCard(hostPath('b', "korvex").string()));
            addMaps();
        }
        ASSERT_EQ(start(config), 0);
        runFor(50);
        ASSERT_EQ(modalId(), IDW_LEGAL_WINDOW);
        guiex_postEvent(guiex_getModalWindow(), WM_GUI_NOTIFY, IDI_LEGAL_ACCEPT, 0);
        runFor(20);
        ASSERT_EQ(modalId(), IDW_MAINMENU_);
        if (withMaps()) {
            guiex_postEvent(guiex_getModalWindow(), WM_GUI_NOTIFY, IDI_MAINMENU_MAP, 0);
        } else {
            // The main menu offers no map without maps; the screen itself still opens.
            guiex_endModal(guiex_getModalWindow(), GUI_IDOK);
            ASSERT_EQ(map_init(), 1);
        }
        runFor(50);
        ASSERT_EQ(resource_getWindowId(gui_focusWindow), IDW_MAPBROWSER);
    }
    void answer(int button)
    {
        ASSERT_EQ(modalId(), IDW_MESSAGE_WINDOW);
        guiex_postEvent(guiex_getModalWindow(), WM_GUI_NOTIFY, button, 0);
        runFor(20);
    }
    // A saved route to one stop, as the map screen leaves it in route.dat.
    void saveRoute()
    {
        TripRecord records[TRIP_RECORDS];
        for (TripRecord &r : records) multiroute_clearRecord(&r);
        records[0].destination.type = 0;
        std::snprintf(records[0].destination.lines[0], 72, "Casino");
        records[0].time = records[0].distance = -1;
        ASSERT_EQ(multiroute_writeFile(MULTIROUTE_ROUTE_FILE, records, TRIP_RECORDS), 1);
        ASSERT_EQ(map_hasSavedRoute(), 1);
    }
    void newDestination(const char *name)
    {
        DestinationRecord d{};
        d.type = 0;
        std::snprintf(d.lines[0], sizeof d.lines[0], "%s", name);
        map_setNewDestination(&d);
    }
    void modal(int child, int result)
    {
        guiex_postEvent(map_getState()->currentMapModeWindow, WM_GUI_MODAL, child, result);
        runFor(20);
    }
    const char *boxText() { return GET_STRING(IDI_MESSAGE_TEXT); }
    // Made-up instructions, the last an arrival; each one step of metres further on.
    void layInstructions(int count, int32_t seconds = 60, int32_t metres = 100)
    {
        GuideList *list = enguide_getList();
        gdlist_clear(list);
        for (int i = 0; i < count; i++) {
            GuideInstr instr{};
            instr.turnStyle = i + 1 == count ? GD_STYLE_ARRIVE_LAST : GD_STYLE_ATTRIBUTE;
            instr.grade = -1;
            instr.distance = metres * (i + 1);
            instr.time = seconds;
            ASSERT_EQ(gdlist_add(list, &instr), 1);
        }
        ASSERT_EQ(enguide_getInstrCount(), count);
    }
    // The big turn over a ready route, as the mode key opens it from the navigation map.
    void openBigTurn()
    {
        MapScreenState *s = map_getState();
        s->routeState = ROUTE_READY;
        s->bigTurnEnabled = 1;
        s->mapMode = MAPMODE_NAVIGATION;
        ASSERT_EQ(map_changeMode(1), MAPMODE_BIGTURN);
        runFor(20);
        ASSERT_EQ(resource_getWindowId(gui_focusWindow), IDW_MAPBIGTURN);
    }
};

// An RMC sentence at Monaco (valid) or without a fix, at the given speed in knots.
inline std::string mapRmc(bool valid, const char *knots = "0.0")
{
    std::string body = valid ? std::string("GPRMC,100000.000,A,4344.4103,N,00725.1904,E,") + knots + ",,120626,,,A"
                             : "GPRMC,100001.000,V,,,,,,,120626,,,A";
    uint8_t sum = 0;
    for (char c : body) sum ^= static_cast<uint8_t>(c);
    char tail[8];
    std::snprintf(tail, sizeof tail, "*%02X\r\n", sum);
    return "$" + body + tail;
}
