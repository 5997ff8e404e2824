// The world module: the area background and layer, line features, POI icons and settlement
// names by scale, the partial redraw by layer mask, and the queries on the maps and on the
// POIs of the last picture.
#include "engine/display/diworld.h"

#include "engine/display/dicolour.h"
#include "engine/display/diartwork.h"
#include "engine/display/dilatlong.h"
#include "engine/display/dilod.h"
#include "engine/display/dineighbours.h"
#include "engine/display/dionewaybuffer.h"
#include "engine/display/dipoi.h"
#include "engine/display/dipoiranklist.h"
#include "engine/display/diroad.h"
#include "engine/display/diroadstyle.h"
#include "engine/display/direct.h"
#include "engine/display/display.h"
#include "engine/display/diframe.h"
#include "engine/graphics/grbitmap.h"
#include "engine/graphics/grmain.h"
#include "engine/mapdata/enpigeo.h"
#include "engine/mapdata/englobal.h"
#include "engine/mapdata/enrfile.h"
#include "engine/mapdata/neighbours.h"
#include "platform/fwreset.h"

namespace {

constexpr int kAltitudeClass = 128;

// Filled by diworld_drawPoiIcons and read by the shown-POI queries, so those answers describe the
// last icon pass until the list is cleared or drawn again.
PoiRankList g_ranks;
// The last land colour dimmed and its result; -1 so the first frame computes it.
int g_dimmedFrom = -1, g_dimmed;
bool g_poiIconsHidden;
FW_RESET(
    [] {
        // g_dimmed needs no reset: g_dimmedFrom at -1 forces it to be computed again.
        g_ranks.count = 0;
        g_dimmedFrom = -1;
        g_poiIconsHidden = false;
    },
    FWRESET_GUIDANCE);

DiNeighbours *n() { return dineighbours_get(); }

// One switch with two effects: it lets topographic maps into the area walk, and it decides whether
// the land colour is used at full strength or dimmed.
bool altitudeShown() { return n()->isPolyClassVisible(kAltitudeClass) != 0; }

// Area maps in drawing order: topography first, then polygons; topography only while the
// altitude class is shown.
template <class F> void forEachAreaMap(bool withTopo, F f)
{
    MapHandle *maps = englobal_getPolyMaps();
    int count = englobal_getPolyMapCount();
    // Walks the list twice instead of sorting it. A visitor that returns false ends the whole
    // walk, including the second round.
    for (int topo = 1; topo >= 0; topo--) {
        if (topo && !withTopo) continue;
        for (int i = 0; i < count; i++)
            if ((n()->isTopoMap(maps[i]) != 0) == (topo != 0) && !f(maps[i])) return;
    }
}

void tilePattern()
{
    // Tiles start at the clip's left and bottom edges and run past the far ones, so a partial last
    // tile is still drawn: with left 0 and right 319 the last column starts at x = 320.
    const Rect &c = graph_context.clip;
    for (int y = c.bottom; y < c.top + 4; y += 4)
        for (int x = c.left; x < c.right + 4; x += 4) graph_drawBitmap(&diartwork_outPolBasemap, x, y + 3, 0);
}

// Clears what the world base maps cover and patterns the rest of the view.
void drawBaseMaps(Viewport *frame, int background)
{
    const Rect *v = diviewport_getVisibleRect(frame);
    bool patterned = false, covered = false;
    forEachAreaMap(altitudeShown(), [&](MapHandle map) {
        Rect b;
        if (!n()->isWorldMap(map) || !n()->getAreaMapBounds(map, &b)) return true;
        // A single world map holding the whole visible rectangle needs one clear, which also
        // replaces anything painted for earlier maps, so the walk stops.
        if (v->left >= b.left && v->right <= b.right && v->bottom >= b.bottom && v->top <= b.top) {
            graph_clear(background);
            covered = true;
            return false;
        }
        if (!gerect_overlaps(v, &b)) return true;
        // The pattern is laid once, before the first partial fill; laying it again would paint
        // over the maps already filled.
        if (!patterned) tilePattern();
        patterned = covered = true;
        direct_fillWorldRect(&b, frame, background);
        return true;
    });
    // No world map touches the view, so the pattern is all there is.
    if (!covered) tilePattern();
}

int areaDetail(const Viewport *frame, int pass)
{
    // In 3D the first pass gets level 0 and the later ones -1.
    if (frame->is3D) return pass == 0 ? 0 : -1;
    uint32_t s = frame->scale;
    if (pass == 0) return s > 3000000 ? 1 : 0;
    // Counts the thresholds passed, giving 0 to 3: a scale of 600000 gives 2.
    return (s > 120000) + (s > 500000) + (s > 2400000);
}

bool poiMapCurrent(MapHandle map) { return n()->getPoiMapEncoding(map) == la_getTransformMode(); }

// a = scale less the detail adjustment, as the POI and settlement levels read it.
int64_t adjustedScale(uint32_t scale, int adjust) { return int64_t(scale) - int64_t(adjust) * (scale / 2) / 100; }

int levelOf(int64_t a, const int64_t (&limits)[3])
{
    // The limits must be in descending order. Larger scales get higher levels, from 3 down to 0
    // for values below the last limit, negative ones included.
    for (int i = 0; i < 3; i++)
        if (a >= limits[i]) return 3 - i;
    return 0;
}

bool anyMap(MapHandle) { return true; }
bool roadMapCurrent(MapHandle map) { return road_getMapEncoding(map) == la_getTransformMode(); }

void extendBy(Rect *out, MapHandle *maps, int count, int (*bounds)(MapHandle, Rect *), bool (*taken)(MapHandle))
{
    for (int i = 0; i < count; i++) {
        Rect b;
        // Maps whose bounds cannot be read are skipped. The rectangle only grows, so the caller
        // must empty it first.
        if (taken(maps[i]) && bounds(maps[i], &b)) direct_union(out, &b);
    }
}

} // namespace

// Only the count is reset; old entries stay in the array, and readers must go by the count.
void dipoiranklist_clear(PoiRankList *list) { list->count = 0; }

PoiRankList *diworld_getPoiRankList() { return &g_ranks; }

int diworld_initPoiDisplay()
{
    g_ranks.count = 0;
    // The POI search's lookups at a point see the POIs of the last picture and its type filter.
    static const PoiDisplayServices kServices = {
        diworld_getShownPoiCount,
        [](WorldPoint *position, uint32_t *address, int index) { diworld_getShownPoi(position, address, index); },
        [](MapHandle map) { return n()->selectPoiTypeFilterMap(map); },
        [](int type) { return n()->isPoiTypeShown(type); },
        [] { return diworld_getPoiDetailLevel(display_getScale(), dilod_getLevel(dilod_get())); },
        display_getCentre,
    };
    // The table is static, so its address stays valid after this function returns. The detail
    // entry reads the scale and level of detail when it is called, not when it is registered.
    enpigeo_setDisplayServices(&kServices);
    return dipoimap_init();
}

int diworld_getBackground()
{
    int land = dicolour_getAltitudeColour(0);
    if (altitudeShown()) return land;
    // The dimmed colour is kept until the land colour changes. Each component drops to 220/256 of
    // its value, so 255 becomes 219; the product is computed as int and does not overflow the
    // byte.
    if (land != g_dimmedFrom) {
        uint8_t r, g, b;
        graph_pixelToRgb(&r, &g, &b, land);
        g_dimmed = graph_rgbToPixel(r * 220 / 256, g * 220 / 256, b * 220 / 256);
        g_dimmedFrom = land;
    }
    return g_dimmed;
}

void diworld_drawAreas(Viewport *frame)
{
    // The base goes down first because it clears or patterns the view and would cover the passes
    // below.
    drawBaseMaps(frame, diworld_getBackground());
    bool topo = altitudeShown();
    for (int pass = 0; pass < 3; pass++) {
        int detail = areaDetail(frame, pass);
        // Each pass visits its maps before the next one begins, so one map's early pass cannot
        // cover another map's later one. Topographic maps are left out of pass 1 even when shown.
        forEachAreaMap(topo && pass != 1, [&](MapHandle map) {
            n()->drawAreaMap(map, frame, detail, pass);
            return true;
        });
    }
}

void diworld_drawArcs(Viewport *frame)
{
    // The scale limit holds for the flat map only; in 3D the arcs are drawn at any scale.
    if (!frame->is3D && frame->scale > DIWORLD_MAX_ARC_SCALE) return;
    MapHandle *maps = englobal_getArcMaps();
    for (int i = 0; i < englobal_getArcMapCount(); i++) n()->drawArcMap(maps[i], frame);
}

void diworld_drawPoiIcons(Viewport *frame)
{
    if (g_poiIconsHidden || display_getScale() > DIWORLD_MAX_POI_SCALE) {
        // Emptying the list matters even when nothing is drawn, or the shown-POI queries would
        // keep reporting icons that are no longer on the picture.
        dipoiranklist_clear(&g_ranks);
        return;
    }
    n()->buildPoiTypes();
    // 3D uses level 4, which the scale-based levels never reach.
    int detail = frame->is3D ? 4 : diworld_getPoiDetailLevel(frame->scale, dilod_getLevel(dilod_get()));
    dipoiranklist_clear(&g_ranks);
    MapHandle *maps = englobal_getPoiMaps();
    for (int i = 0; i < englobal_getPoiMapCount(); i++)
        if (poiMapCurrent(maps[i])) n()->drawPoiMap(maps[i], frame, detail, &g_ranks);
    // The maps share one rank list, so it is cleared before the first map and drawn only after the
    // last.
    n()->drawPoiRanks(&g_ranks, frame);
}

// Takes effect at the next icon pass; the current list is left as it is.
void diworld_setPoiIconsShown(int shown) { g_poiIconsHidden = shown == 0; }

void diworld_drawSettlementNames(Viewport *frame)
{
    // This layer has no scale limit of its own; only the detail level changes with scale.
    int detail = frame->is3D ? 4 : diworld_getSettlementDetailLevel(frame->scale, dilod_getLevel(dilod_get()));
    MapHandle *maps = englobal_getPoiMaps();
    for (int i = 0; i < englobal_getPoiMapCount(); i++)
        if (poiMapCurrent(maps[i])) n()->collectSettlements(maps[i], frame, detail);
}

void diworld_drawLayers(LayerRequest *request, Viewport *frame)
{
    // The mask and the callback choice are read once, so a callback that alters the request's
    // layers or options does not change which layers this call draws.
    uint16_t mask = request->layers;
    bool callback = (request->options & DIWORLD_OPTION_CALLBACK) && request->callback != nullptr;
    if (mask & DIWORLD_LAYER_AREAS) diworld_drawAreas(frame);
    if (mask & DIWORLD_LAYER_ARCS) diworld_drawArcs(frame);
    if (mask & DIWORLD_LAYER_ROADS) {
        // What the previous road pass left behind is cleared before the roads are drawn, and the
        // one-way buffer is drawn after them so that its content lies on top.
        diroadstyle_reset(diviewport_getRoadStyle());
        dionewaybuffer_clear(diviewport_getOneWayBuffer());
        dineighbours_runStep(DISTEP_LABEL_LINES_CLEAR, frame);
        diworld_drawRoads(frame);
        dionewaybuffer_draw(diviewport_getOneWayBuffer(), frame);
        if (callback) {
            // The callback runs between layers: what it draws here lies over the roads but under
            // the grid, icons and names.
            request->stage = 0;
            request->callback(request);
        }
    }
    if (mask & DIWORLD_LAYER_GRID) {
        GridSpacing spacing;
        dilatlong_getGridSpacing(&spacing.x, &spacing.y);
        dilatlong_draw(&spacing, frame);
    }
    if (mask & DIWORLD_LAYER_POIS) {
        diworld_drawPoiIcons(frame);
        if (callback) {
            request->stage = 1;
            request->callback(request);
        }
    }
    if (mask & DIWORLD_LAYER_SETTLEMENTS) diworld_drawSettlementNames(frame);
}

int diworld_getPoiDetailLevel(uint32_t scale, int adjust)
{
    static const int64_t kLimits[3] = {15000, 3000, 700};
    // Scale 4000 without adjustment reaches 3000 and gives level 2; with adjust 60 it reads as
    // 2800 and gives 1.
    return levelOf(adjustedScale(scale, adjust), kLimits);
}

int diworld_getSettlementDetailLevel(uint32_t scale, int adjust)
{
    static const int64_t kLimits[3] = {50000, 20000, 6000};
    return levelOf(adjustedScale(scale, adjust), kLimits);
}

void diworld_getMapsBounds(Rect *out)
{
    // Must precede the unions, which only extend the rectangle. If no map supplies bounds, it
    // stays empty.
    direct_setEmpty(out);
    // Road and POI maps of another text encoding are never drawn: the browse map must not reach them.
    extendBy(out, englobal_getRoadMaps(), englobal_getRoadMapCount(), diroadmap_getBounds, roadMapCurrent);
    extendBy(out, englobal_getPolyMaps(), englobal_getPolyMapCount(), n()->getAreaMapBounds, anyMap);
    extendBy(out, englobal_getPoiMaps(), englobal_getPoiMapCount(), n()->getPoiMapBounds, poiMapCurrent);
    extendBy(out, englobal_getArcMaps(), englobal_getArcMapCount(), n()->getArcMapBounds, anyMap);
}

int diworld_getShownPoiCount() { return g_ranks.count; }

int diworld_getShownPoi(WorldPoint *position, uint32_t *address, int index)
{
    // An index out of range leaves both outputs untouched.
    if (index < 0 || index >= g_ranks.count) return 0;
    *position = g_ranks.entries[index].position;
    *address = g_ranks.entries[index].recordOffset;
    return 1;
}

GraphBitmap *diworld_findPoiIcon(const char *name)
{
    MapHandle *maps = englobal_getPoiMaps();
    int count = englobal_getPoiMapCount();
    WorldPoint c;
    display_getCentre(&c.x, &c.y);
    // Maps around the view first: a name may stand for different pictures in different maps.
    for (int round = 0; round < 2; round++)
        for (int i = 0; i < count; i++) {
            Rect b;
            bool around =
                n()->getPoiMapBounds(maps[i], &b) && c.x >= b.left && c.x <= b.right && c.y >= b.bottom && c.y <= b.top;
            // The second round takes maps anywhere. It asks those around the centre again, which
            // costs time but changes nothing, as they had no such icon.
            if (round == 0 && !around) continue;
            if (GraphBitmap *icon = n()->getPoiMapIcon(maps[i], name)) return icon;
        }
    return nullptr;
}

GraphBitmap *diworld_getPoiIcon(const char *name) { return diworld_findPoiIcon(name); }

int diworld_getPoiTypeCount()
{
    // Builds the type list before counting it; diworld_getPoiType reads by index without building.
    n()->buildPoiTypes();
    return n()->getPoiTypeCount();
}

int diworld_getPoiType(char *description, int index) { return n()->getPoiType(description, index); }

void diworld_setPoiTypeShown(int index, int shown) { n()->setPoiTypeShown(index, shown); }

int diworld_selectPoiTypeFilterMap(MapHandle map) { return n()->selectPoiTypeFilterMap(map); }

int diworld_isPoiTypeShown(int type) { return n()->isPoiTypeShown(type); }
