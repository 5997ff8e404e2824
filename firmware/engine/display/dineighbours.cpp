// The table of the display's neighbours, with what it starts with: the routing engine's journey
// and bans, guidance's manoeuvres, the engine's snail trail and the GPS statistics overlay;
// the map layers install their own entries.
#include "engine/display/dineighbours.h"

#include "engine/display/diname.h"

#include "engine/display/di3dlayr.h"
#include "engine/display/diarc.h"
#include "engine/display/dibillboard.h"
#include "engine/display/dibuilding.h"
#include "engine/display/dipolymap.h"
#include "engine/display/disnailtr.h"
#include "engine/guidance/enguide.h"
#include "engine/guidance/enguidequery.h"
#include "engine/graphics/grmain.h"
#include "engine/guidance/gpparse.h"
#include "engine/routing/rtapi.h"
#include "platform/fwreset.h"

#include <cstring>

namespace {

// The one table that dineighbours_get hands out. install rewrites it in place, so a kept pointer
// stays valid across a reset, while entries replaced from outside, such as test fakes, are lost.
DiNeighbours g_table;

int succeed() { return 1; }
int no(MapHandle) { return 0; }
int noBounds(MapHandle, Rect *) { return 0; }
int visible(int) { return 1; }

// A leg's start or end as a world point; 0 when the leg or its position is missing.
int located(int (*get)(uint32_t, NamedLocation *), int leg, WorldPoint *out)
{
    NamedLocation loc;
    // A negative leg is refused before the cast, which would turn -1 into 4294967295. An x of -1
    // means no position even when the getter succeeds. On refusal out stays untouched.
    if (leg < 0 || !get(uint32_t(leg), &loc) || loc.x == -1) return 0;
    *out = {loc.x, loc.y};
    return 1;
}

void install()
{
    // Clearing leaves each frame step null, which dineighbours_runStep takes as nothing to do.
    // Entries that callers use untested, such as findBitmap, need a callable default below.
    std::memset(&g_table, 0, sizeof g_table);
    g_table.initPolyClassVisibility = succeed;
    g_table.init3D = succeed;
    // The depth is read when the entry is called, not at installation, so the surface must be set
    // up by then.
    g_table.initBuildings = [] {
        // Textured walls, shaded ones where the surface has no room for textures.
        dibuilding_setRenderMode(graph_context.depth == 8 ? DIBUILDING_SHADED : DIBUILDING_TEXTURED);
        return 1;
    };
    g_table.isPolyClassVisible = visible;
    g_table.isTopoMap = no;
    g_table.isWorldMap = no;
    g_table.getAreaMapBounds = noBounds;
    g_table.drawAreaMap = [](MapHandle, Viewport *, int, int) {};
    g_table.getArcMapBounds = noBounds;
    g_table.drawArcMap = [](MapHandle, Viewport *) {};
    // These follow the defaults because the last write wins; placed earlier, their entries could
    // be overwritten by the no-ops.
    dipolymap_install(&g_table);
    diarcmap_install(&g_table);
    g_table.getPoiMapEncoding = [](MapHandle) { return -1; };
    g_table.getPoiMapBounds = noBounds;
    g_table.buildPoiTypes = [] {};
    g_table.drawPoiMap = [](MapHandle, Viewport *, int, PoiRankList *) {};
    g_table.drawPoiRanks = [](PoiRankList *, Viewport *) {};
    g_table.collectSettlements = [](MapHandle, Viewport *, int) {};
    g_table.getPoiMapIcon = [](MapHandle, const char *) -> GraphBitmap * { return nullptr; };
    g_table.getPoiTypeCount = [] { return 0; };
    // The description is emptied even though the result is 0, so the caller's buffer holds a valid
    // string; it needs room for one character.
    g_table.getPoiType = [](char *description, int) {
        description[0] = 0;
        return 0;
    };
    g_table.setPoiTypeShown = [](int, int) {};
    g_table.selectPoiTypeFilterMap = [](MapHandle) { return 0; };
    g_table.isPoiTypeShown = [](int) { return 1; };
    g_table.openLabelLine = [] {};
    g_table.addLabelLine = [](const DisplayLine *) {};
    g_table.closeLabelLine = [](const RoadSegment *, const Viewport *) {};
    g_table.findBitmap = [](const char *) -> const GraphBitmap * { return nullptr; };
    g_table.drawBillboard = [](const GraphBitmap *bitmap, WorldPoint position, Viewport *frame) {
        Billboard b = {position, bitmap};
        dibillboard_drawPlain(&b, frame);
    };
    di3Dlayr_install(&g_table);
    // The journey and the avoid areas come from the routing engine.
    g_table.getLegCount = rtv3api_getLegCount;
    g_table.getCurrentLeg = rtv3api_getCurrentLeg;
    g_table.getLegStatus = [](int leg) { return rtv3api_getLegStatus(uint32_t(leg)); };
    g_table.isLegRerouted = [](int leg) { return rtapibase_isLegRerouted(uint32_t(leg)); };
    // A null list gives 0 whatever count says, so a caller may loop up to the result without
    // testing the pointer.
    g_table.getLegSegments = [](int leg, const uint32_t **segments) {
        uint32_t count = 0;
        *segments = rtapibase_getLegSegments(uint32_t(leg), &count);
        return *segments != nullptr ? int(count) : 0;
    };
    g_table.getLegEnd = [](int leg, WorldPoint *out) { return located(rtv3api_getLegEnd, leg, out); };
    g_table.getLegStart = [](int leg, WorldPoint *out) { return located(rtv3api_getLegStart, leg, out); };
    // Only index 0 is told apart: it restarts the walk, and any other value takes the next area.
    // Asking 0, 1, 2 gives the first three, but asking 2 right after 0 gives the second.
    g_table.getBanArea = [](int index, Rect *out) {
        // Asked in order from 0, as the avoid-area layer walks them.
        const BanArea *area = index == 0 ? rtv3api_getFirstBanArea() : rtv3api_getNextBanArea();
        uint8_t type;
        return area != nullptr && rtv3api_getBanArea(area, out, &type) ? 1 : 0;
    };
    // The manoeuvres come from guidance; a U-turn due shows in the turn's direction.
    g_table.getInstrCount = enguide_getInstrCount;
    // out is filled even when the result is 0 for a negative style, so callers must test the
    // result. For a U-turn, direction and style both carry GD_STYLE_UTURN.
    g_table.getTurnDetails = [](int instruction, GuideTurn *out) {
        TurnDetails d;
        enguide_getTurnDetailsNoName(&d, instruction);
        *out = {int(d.leg), d.turnStyle == GD_STYLE_UTURN ? int(GD_STYLE_UTURN) : int(d.direction), int(d.turnStyle)};
        return d.turnStyle >= 0 ? 1 : 0;
    };
    g_table.isFinalArrival = enguide_isFinalArrival;
    g_table.getInstrFromSegment = enguide_getInstrFromSegment;
    g_table.getInstrToSegment = enguide_getInstrToSegment;
    g_table.getInstrDistance = enguide_getInstrDistance;
    g_table.getNextInstrIndex = enguide_getNextInstrIndex;
    g_table.getTrailSample = disnailtr_getEngineSample;
    g_table.steps[DISTEP_GPS_STATS] = [](Viewport *) { gpparse_drawStats(nullptr); };
    g_table.getSegmentBanType = rtdeprecated_getSegmentBanType;
    diname_install(&g_table);
}

// The initialiser runs install during static initialisation. Order between source files is not
// fixed, so another file's static initialiser may still find the table all zero.
[[maybe_unused]] const int g_installed = (install(), 1);
FW_RESET(install, FWRESET_GUIDANCE);

} // namespace

DiNeighbours *dineighbours_get() { return &g_table; }

// Brings back the whole start-up table, with its routing, guidance and map layer entries.
void dineighbours_reset() { install(); }

void dineighbours_runStep(DiFrameStep step, Viewport *frame)
{
    // DISTEP_COUNT is one past the last step, so the range test must come before the array is
    // read.
    if (step < DISTEP_COUNT && g_table.steps[step] != nullptr) g_table.steps[step](frame);
}
