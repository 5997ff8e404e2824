// Settlement names: collected by the POI sector walk, placed before the road names so that the
// larger places win, drawn white on a half-transparent dark blue box.
#include "engine/display/disettlement.h"
#include "engine/display/distats.h"

#include "engine/display/di3dengi.h"
#include "engine/display/difonts.h"
#include "engine/display/diline.h"
#include "engine/display/dineighbours.h"
#include "engine/display/dipoi.h"
#include "engine/display/dipoitypes.h"
#include "engine/general/enaccent.h"
#include "engine/general/enlog.h"
#include "engine/graphics/grcomplex.h"
#include "engine/graphics/grfont.h"
#include "engine/graphics/grmain.h"
#include "engine/graphics/grtext.h"
#include "engine/language/la.h"
#include "engine/mapdata/enformat.h"
#include "engine/mapdata/enpifile.h"
#include "engine/mapdata/enpoi.h"
#include "engine/mapdata/ensvm.h"
#include "platform/fwreset.h"

#include <cstring>

namespace {

// Gathers settlement names for a frame and draws those that find room. The steps share one set and
// have to run in order: reset, collect from the POI sectors, place, draw. Collecting copies names
// into a pool and filters by position; placing measures a box for each candidate and reserves it
// in the label store, so a later name cannot cover it. Placing and drawing project the positions
// separately and use the same label function, so the view must not change between them.
constexpr int kFirstFont = 2, kLastFont = 6;
constexpr int kBoxTransparency = 180;
// Bounds the walk through one sector's entry list, whatever its links say.
constexpr int kMaxEntriesPerSector = 16384;

SettlementNameSet g_settlements;

FW_RESET([] { disettlementnameset_reset(&g_settlements); }, FWRESET_GUIDANCE);

// The screen point of a world position; false when it lies behind the 3D camera.
bool project(const Viewport *frame, WorldPoint at, ScreenPoint *s, int32_t *depth)
{
    *depth = 0;
    // The flat map has no depth: it stays 0 although the point is usable, so callers go by the
    // return value.
    if (!frame->is3D) {
        diviewport_worldToScreen(frame, at, s);
        return true;
    }
    const Camera3D &c = *di3Dengi_getCamera();
    *s = di3Dengi_projectGroundPointDepth(at.x - c.cameraX, at.y - c.cameraY, depth);
    return *depth > 0;
}

// The edges count as inside, and y grows from bottom to top. World and screen rectangles are both
// tested this way.
bool inside(const Rect &r, int32_t x, int32_t y) { return x >= r.left && x <= r.right && y >= r.bottom && y <= r.top; }

void collectSector(MapHandle map, uint8_t *super, uint8_t *sector, const Viewport *frame, const Rect &visible,
                   const Rect &clip)
{
    if (!poifile_lockSector(sector, map)) return;
    PoiSettlementEntry e = {};
    char name[POI_NAME_SIZE];
    int entries = 0;
    for (uint32_t a = enpoi_getFirstSettlement(sector, map); a != 0;) {
        const uint32_t next = enpoi_decodePoiEntry(&e, sector, a);
        // An entry must carry its own address and link only forwards, so a damaged list cannot
        // send the walk round in a circle.
        if (e.address != a || (next != 0 && next <= a) || ++entries > kMaxEntriesPerSector) {
            ENLOG_ERROR(LOG_CH_ENGINE, "POI sector %u: bad settlement entry at %u", svm_getSectorAddress(sector), a);
            break;
        }
        // Moved on before the filters, so that their continue statements reach the next entry.
        a = next;
        distats_counters.settlements++;
        if (!(e.head & FMT_SETTLEMENT_MARKER) || !inside(visible, e.x, e.y)) continue;
        if (frame->is3D) {
            const Camera3D &c = *di3Dengi_getCamera();
            const WorldPoint rel = {e.x - c.cameraX, e.y - c.cameraY};
            // These tests need only the position relative to the camera and come before the
            // projection and the name lookup.
            if (!di3Dengi_isPointVisibleRel(rel, &c.footprintPlanes) || dipoi_isBeyondRel(rel.x, rel.y)) continue;
        }
        ScreenPoint s;
        int32_t depth;
        // The world rectangle was only a first filter; the projected point must also lie within
        // the clip area.
        if (!project(frame, {e.x, e.y}, &s, &depth) || !inside(clip, s.x, s.y)) continue;
        name[0] = '\0';
        const int32_t index = enpoi_getSectorSettlementIndex(map, super, e.ref);
        if (index < 0 || enpoi_getSettlementName(name, map, index) <= 0) continue;
        // A refusal means the set has no room for this name, so the rest of the sector is skipped.
        // The break still leads to the unlock below.
        if (!disettlementnameset_add(&g_settlements, name, {e.x, e.y}, e.extra)) break;
    }
    poifile_unlockSector(sector, map);
}

// 0 when neither the slot of the type nor the road names' slot holds a font.
bool selectFont(const Viewport *frame, int a, int b, int type)
{
    GraphFont *font = nullptr;
    // In 3D the font follows the depth at the label's screen point; the type decides only if that
    // gives no font.
    if (frame != nullptr && frame->is3D) font = di3Dengi_getLabelFont(di3Dengi_getScreenPointDepth(a, b));
    // Types 0 to 4 use slots 2 to 6 and larger types share slot 6, so type 3 takes slot 5 and type
    // 9 takes slot 6.
    if (font == nullptr) font = difonts_getFont(kFirstFont + (type < kLastFont - kFirstFont ? type : kLastFont - kFirstFont));
    if (font == nullptr) font = difonts_getFont(0);
    if (font == nullptr) {
        ENLOG_ERROR_LIMIT(LOG_CH_DISPLAY, 1, "no font for the settlement names\n");
        return false;
    }
    // Changes the current font for everybody, which is why placing and drawing save it first and
    // restore it at the end.
    graph_setFont(nullptr, font);
    return true;
}

void stepReset(Viewport *) { disettlementnameset_reset(&g_settlements); }
void stepPlace(Viewport *frame) { disettlementnameset_place(&g_settlements, diline_get(), frame); }
void stepDraw(Viewport *frame) { disettlementnameset_draw(&g_settlements, frame); }

} // namespace

SettlementNameSet *disettlementnameset_get() { return &g_settlements; }

void disettlementnameset_reset(SettlementNameSet *set)
{
    // Resetting the counts is enough: old entries and pool text are not reached any more and get
    // overwritten.
    set->count = 0;
    set->poolUsed = 0;
    set->placedCount = 0;
}

int disettlementnameset_add(SettlementNameSet *set, const char *name, WorldPoint position, int type)
{
    const size_t length = strnlen(name, POI_NAME_SIZE - 1);
    // Tested before anything is written, so a refused name leaves the set unchanged. The extra 1
    // is for the terminator.
    if (set->count >= DISETTLEMENT_MAX || length == 0 || set->poolUsed + int(length) + 1 > DISETTLEMENT_POOL_SIZE)
        return 0;
    char *text = set->pool + set->poolUsed;
    std::memcpy(text, name, length);
    text[length] = '\0';
    // Stored as sort weights in that text mode; drawn as characters.
    if (la_getTransformMode() == 1)
        for (char *c = text; *c != '\0'; c++) *c = char(enaccent_weightToChar(uint8_t(*c)));
    // The name is kept as a 16-bit offset into the pool, so the pool must not grow beyond 65536
    // bytes. Types are limited to a byte: -1 becomes 0 and 300 becomes 255.
    set->entries[set->count++] = {uint16_t(set->poolUsed), position, uint8_t(type < 0 ? 0 : type > 255 ? 255 : type)};
    set->poolUsed += int(length) + 1;
    return 1;
}

const char *disettlementnameset_name(const SettlementNameSet *set, int index)
{
    return index >= 0 && index < set->count ? set->pool + set->entries[index].name : "";
}

void disettlementnameset_place(SettlementNameSet *set, LabelLineStore *store, const Viewport *frame)
{
    set->placedCount = 0;
    GraphFont *saved = graph_getFont(nullptr);
    // Goes from the highest type down, so higher types take their space first; within a type the
    // order of collection decides. Types above the start value are not placed.
    for (int type = DISETTLEMENT_MAX_PLACED_TYPE; type >= 0; type--)
        for (int i = 0; i < set->count; i++) {
            const SettlementName &e = set->entries[i];
            if (e.type != type) continue;
            ScreenPoint s;
            int32_t depth;
            if (!project(frame, e.position, &s, &depth)) continue;
            DisplayLine box;
            // Called with draw set to 0, this only measures. Type and position are the same as
            // when drawing, so the reserved box fits the text.
            dilabel_drawSettlement(set->pool + e.name, s.x, s.y, 0, 0, 0, e.type, &box, frame);
            if (!didisplayline_isOnScreen(&box) || diline_overlapsLabelBox(store, &box)) continue;
            // The break leaves only the inner loop; the next lower type is still tried.
            if (!diline_addLabelBox(store, DILINE_NO_NAME, &box)) break;
            // Stored as an index in one byte, so DISETTLEMENT_MAX must not exceed 256 and the set
            // must stay unchanged until it is drawn.
            set->placed[set->placedCount++] = uint8_t(i);
        }
    graph_setFont(nullptr, saved);
}

void disettlementnameset_draw(const SettlementNameSet *set, const Viewport *frame)
{
    GraphFont *saved = graph_getFont(nullptr);
    const int text = graph_rgbToPixel(255, 255, 255), box = graph_rgbToPixel(0, 0, 64);
    for (int k = 0; k < set->placedCount; k++) {
        const SettlementName &e = set->entries[set->placed[k]];
        ScreenPoint s;
        int32_t depth;
        if (!project(frame, e.position, &s, &depth)) continue;
        DisplayLine ignored;
        dilabel_drawSettlement(set->pool + e.name, s.x, s.y, text, box, 1, e.type, &ignored, frame);
    }
    graph_setFont(nullptr, saved);
}

void dilabel_drawSettlement(const char *text, int a, int b, int textColour, int boxColour, int draw, int type,
                            DisplayLine *out, const Viewport *frame)
{
    if (!selectFont(frame, a, b, type)) {
        // Nothing can be measured: a box that is never on screen, so nothing is placed.
        didisplayline_init(out, -1000, 1000, -1000, 1000);
        return;
    }
    // Measured only after the font has been chosen, since both values depend on the current font.
    const int w = graph_getTextWidth(text), h = graph_getFontHeight();
    // Centred on the point; the box grows 2 pixels beyond the text on every side.
    const int x0 = a - w / 2, y0 = b - h / 2;
    // Text 61 wide and 12 high at (100, 50) starts at (70, 44), and its box runs from (68, 42) to
    // (133, 58).
    didisplayline_init(out, x0 - 2, y0 - 2, x0 + w + 2, y0 + h + 2);
    if (!draw) return;
    const Rect r = {x0 - 2, y0 - 2, x0 + w + 2, y0 + h + 2};
    // The box goes first because the text is drawn on top of it.
    graph_fillRectTransparent(&r, boxColour, kBoxTransparency);
    graph_drawText(text, x0, y0 + h, textColour);
}

void dipoimap_collectSettlements(MapHandle map, Viewport *frame, int level)
{
    const Rect clip = graph_context.clip;
    const Rect visible = *diviewport_getVisibleRect(frame);
    Rect bounds;
    // A map whose bounds are unknown or out of view is left before any sector is walked.
    if (!dipoimap_getBounds(map, &bounds) || !diviewport_isRectVisible(frame, &bounds)) return;
    // In 3D the level comes from the depth of the map's bounds, whatever was passed in. On the
    // flat map 2 stays 2, while 4 and above become 3.
    if (level >= 4 || frame->is3D) level = frame->is3D ? dipoimap_levelByDepth(&bounds, 16) : 3;
    // The callback captures nothing, so its data travels through the context pointer. The struct
    // points to locals and is valid only during this call.
    struct Walk {
        MapHandle map;
        const Viewport *frame;
        const Rect *visible, *clip;
    } w = {map, frame, &visible, &clip};
    dipoimap_walkSectors(map, level, frame, &visible, [](uint8_t *super, uint8_t *sector, void *context) {
        const Walk &w = *static_cast<const Walk *>(context);
        collectSector(w.map, super, sector, w.frame, *w.visible, *w.clip);
    }, &w);
}

// Hooks the steps and the collector into the table, which must exist already. The slots only name
// the steps; the order is up to the code that runs the table.
void disettlement_install(DiNeighbours *table)
{
    table->steps[DISTEP_SETTLEMENTS_RESET] = stepReset;
    table->steps[DISTEP_SETTLEMENTS_PLACE] = stepPlace;
    table->steps[DISTEP_SETTLEMENT_NAMES] = stepDraw;
    table->collectSettlements = dipoimap_collectSettlements;
}
