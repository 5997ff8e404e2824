// The POI layer: the sector walk of each POI map, the rank list in which a POI keeps its place
// only when no better-ranked one lies within its square, icon loading and drawing, the tap test.
#include "engine/display/dipoi.h"

#include "engine/display/di3dengi.h"
#include "engine/display/dilod.h"

#include "engine/display/dicolour.h"
#include "engine/display/dineighbours.h"
#include "engine/display/dipoitypes.h"
#include "engine/display/direct.h"
#include "engine/display/disettlement.h"
#include "engine/display/distats.h"
#include "engine/general/enlog.h"
#include "engine/general/gebytes.h"
#include "engine/general/gerect.h"
#include "engine/graphics/grmain.h"
#include "engine/mapdata/enformat.h"
#include "engine/mapdata/enmfile.h"
#include "engine/mapdata/enpifile.h"
#include "engine/mapdata/enpigeo.h"
#include "engine/mapdata/enpoi.h"
#include "engine/mapdata/ensvm.h"

#include <cstring>

namespace {

// Collects the POIs that fall in view, keeps the better-ranked ones where they crowd each other,
// and draws them as icons. dipoimap_drawMap selects the map's shown types, walks its super sectors
// and sectors, and passes accepted records to place(), which projects them and adds them to the
// rank list. dipoiranklist_draw then paints that list and dipoiranklist_findAt reads it for a tap,
// so both need a list filled beforehand. The one held icon, the icon scale and the transparency
// are state shared by all calls.
constexpr int POI_HIDDEN_BELOW_TOP = 0x10; // flag of records drawn only at the closest level
// Upper bound on the records followed in one sector, so a damaged chain ends with an error instead
// of a very long walk.
constexpr int MAX_RECORDS_PER_SECTOR = 65535;

// An empty name means the workspace holds no usable icon. The workspace is read as a GraphBitmap,
// hence the alignment to 8.
struct IconCache {
    char name[DIPOI_ICON_NAME];
    MapHandle map;
    alignas(8) uint8_t workspace[DIPOI_ICON_WORKSPACE];
    int loads;
};

IconCache g_icon;
// In 128ths: 128 draws a bitmap at its own size, 64 at half.
int32_t g_iconScale = 128;
int g_transparency = 0;

template <typename T> int order(T a, T b) { return a < b ? -1 : a > b ? 1 : 0; }

// Touching edges count as overlap: with squares reaching 10 pixels each way, centres 20 apart
// still collide and 21 apart do not.
bool overlaps(const PlacedPoi &a, const PlacedPoi &b)
{
    return a.x0 <= b.x1 && b.x0 <= a.x1 && a.y0 <= b.y1 && b.y0 <= a.y1;
}

// Edges are included, and bottom must not exceed top. This holds for the screen clip as well as
// for world rectangles, otherwise nothing would pass.
bool inside(const Rect &r, int32_t x, int32_t y) { return x >= r.left && x <= r.right && y >= r.bottom && y <= r.top; }

} // namespace

// The threshold is in 128ths of the depth factor: with f = 100 and a threshold of 256 the limit is
// 200. The product is formed in 64 bits because it can exceed 32. A point exactly on the limit
// still counts as within.
int dipoi_isBeyondRel(int32_t x, int32_t y)
{
    int32_t e, f;
    di3Dengi_getDepthFactorRel(x, y, &e, &f);
    return e > ((int64_t(f) * dilod_threshold(dilod_get(), 22)) >> 7);
}

// Same limit as for a point, but a square exactly on it already counts as beyond.
int dipoi_isSectorBeyond(const Rect *square)
{
    int32_t e, f;
    di3Dengi_getRectDepthFactor(square, &e, &f);
    return e >= ((int64_t(f) * dilod_threshold(dilod_get(), 22)) >> 7);
}

namespace {

// A map absent from the table gives -1, which makeEntry stores as 65535; the draw loop's range
// test then falls back to the plain marker.
int mapIndexOf(MapHandle map)
{
    MapHandle *maps = englobal_getPoiMaps();
    for (int i = 0; i < englobal_getPoiMapCount(); i++)
        if (maps[i] == map) return i;
    return -1;
}

// Tests run from cheap to costly: world rectangle, then ground visibility and distance, then
// projection and clip. Only the POI's point is tested, so an icon near the border may reach past
// it.
void place(const PoiRecord &r, int mapIndex, const Viewport *frame, const Rect &visible, const Rect &clip,
           PoiRankList *list)
{
    if (!inside(visible, r.x, r.y)) return;
    ScreenPoint s;
    int32_t depth = 0;
    if (frame->is3D) {
        // 3D: inside the ground the camera sees, projected with its depth (never divided by 0).
        const Camera3D &c = *di3Dengi_getCamera();
        WorldPoint rel = {r.x - c.cameraX, r.y - c.cameraY};
        if (!di3Dengi_isPointVisibleRel(rel, &c.footprintPlanes) || dipoi_isBeyondRel(rel.x, rel.y)) return;
        s = di3Dengi_projectGroundPointDepth(rel.x, rel.y, &depth);
        // A positive depth is needed later: drawBitmapCentred divides by it and takes 0 to mean a
        // 2D picture.
        if (depth <= 0) return;
    } else {
        diviewport_worldToScreen(frame, {r.x, r.y}, &s);
    }
    if (!inside(clip, s.x, s.y)) return;
    PlacedPoi e;
    dipoiranklist_makeEntry(&e, r.rank, r.type, mapIndex, s, {r.x, r.y}, depth, r.address);
    dipoiranklist_add(list, &e);
}

// Decodes the record chain of one sector while it is locked. A bad record leaves the loop by
// break, not return, so that the unlock is still reached; records placed before it stay in the
// list.
void drawSector(MapHandle map, uint8_t *sector, int level, int mapIndex, const Viewport *frame, const Rect &visible,
                const Rect &clip, PoiRankList *list)
{
    if (!poifile_lockSector(sector, map)) return;
    // One record buffer per sector: a record without an optional field keeps the one before.
    PoiRecord r = {};
    int records = 0;
    for (uint32_t a = enpoi_getFirstPoi(sector, map); a != 0;) {
        uint32_t next = enpoi_decodePoi(&r, sector, a);
        // Addresses must rise along the chain, with 0 as its end. A link pointing back or to
        // itself would otherwise loop until the record limit.
        if (r.address != a || (next != 0 && next <= a) || ++records > MAX_RECORDS_PER_SECTOR) {
            ENLOG_ERROR(LOG_CH_ENGINE, "POI sector %u: bad record at %u", svm_getSectorAddress(sector), a);
            break;
        }
        distats_counters.poiRecords++;
        // The type test reads the map selected last, so dipoitypelist_selectMap must have run for
        // this map before the walk.
        if (!((r.flags & POI_HIDDEN_BELOW_TOP) && level != 0) && dipoitypelist_isTypeShownInMap(r.type))
            place(r, mapIndex, frame, visible, clip, list);
        a = next;
    }
    poifile_unlockSector(sector, map);
}


void drawBitmapCentred(const GraphBitmap *bm, ScreenPoint c, int32_t depth)
{
    if (depth > 0) {
        // 3D: smaller with depth, the near ones kept from growing without bound.
        int32_t f = static_cast<int32_t>(int64_t(128) * di3Dengi_getCamera()->axisDistance / depth);
        // The floor of 40 keeps distant icons visible: at axis distance 1000 and depth 4000 the
        // quotient is 32 and becomes 40, so a 20 pixel bitmap is drawn 6 wide.
        f = f < 40 ? 40 : f;
        // Ceiling for near icons, falling from about 256 at depth 0 towards 128 far away. At axis
        // distance 1000 and depth 500, f is 256 but g is 26 + 128 = 154, so at icon scale 128 a 20
        // pixel bitmap becomes 24 wide.
        int32_t g = 16384 / (depth + 128) + 128;
        int32_t scale = g_iconScale * (f < g ? f : g) / 128;
        const int w = bm->width * scale / 128, h = bm->height * scale / 128;
        graph_drawBitmapScaled(bm, c.x - w / 2, c.y + h / 2, scale, scale, g_transparency);
        return;
    }
    if (g_iconScale == 128) {
        graph_drawBitmap(bm, c.x - bm->width / 2, c.y + bm->height / 2, g_transparency);
        return;
    }
    const int w = bm->width * g_iconScale / 128, h = bm->height * g_iconScale / 128;
    graph_drawBitmapScaled(bm, c.x - w / 2, c.y + h / 2, g_iconScale, g_iconScale, g_transparency);
}

} // namespace

// Drops the held icon and the merged type list, so both are built again on demand. The load
// counter keeps running.
int dipoimap_init()
{
    g_icon.name[0] = '\0';
    g_icon.map = nullptr;
    dipoitypelist_reset();
    return 1;
}

int dipoimap_getIconLoads() { return g_icon.loads; }

// The corners come from chunk 0 of the map file and are signed values stored as 32-bit words.
// Without that chunk the result is 0 and out stays untouched.
int dipoimap_getBounds(MapHandle map, Rect *out)
{
    const uint8_t *gi = mapfile_chunkData(map, 0);
    if (gi == nullptr) return 0;
    out->left = static_cast<int32_t>(gebytes_readU32(gi + FMT_GI_X1));
    out->bottom = static_cast<int32_t>(gebytes_readU32(gi + FMT_GI_Y1));
    out->right = static_cast<int32_t>(gebytes_readU32(gi + FMT_GI_X2));
    out->top = static_cast<int32_t>(gebytes_readU32(gi + FMT_GI_Y2));
    return 1;
}

// The result points into the one shared workspace, so it is valid only until the next call that
// loads another icon; draw it before asking again.
GraphBitmap *dipoimap_getIcon(MapHandle map, const char *name)
{
    GraphBitmap *cached = reinterpret_cast<GraphBitmap *>(g_icon.workspace);
    if (g_icon.name[0] != '\0' && std::strcmp(name, g_icon.name) == 0) return cached;
    // Cleared before loading, since a failed load may leave the workspace changed. The name is set
    // again only on success, so a missing icon is tried anew at each request.
    g_icon.name[0] = '\0';
    const char *mapName = mapfile_getName(map);
    const size_t length = std::strlen(mapName), nameLength = std::strlen(name);
    char file[MAPFILE_NAME_SIZE + 2];
    // Too short a map name has no extension to replace: no icons rather than a wrong file.
    if (length < 3 || length + 2 > sizeof file || nameLength == 0 || nameLength >= DIPOI_ICON_NAME) return nullptr;
    // Replaces the last three characters but keeps the dot: "area.xyz" becomes "area.bm".
    std::memcpy(file, mapName, length - 3);
    std::strcpy(file + length - 3, "bm");
    g_icon.loads++;
    if (!graph_loadFileBitmap(file, name, g_icon.workspace, DIPOI_ICON_WORKSPACE)) return nullptr;
    std::strcpy(g_icon.name, name);
    g_icon.map = map;
    return cached;
}

// Returns 0 when the map is out of view, has no shown type or has no sectors there. A result of 1
// means the walk took place, not that a POI was added.
int dipoimap_drawMap(MapHandle map, Viewport *frame, int level, PoiRankList *list)
{
    const Rect clip = graph_context.clip;
    const Rect visible = *diviewport_getVisibleRect(frame);
    Rect bounds;
    if (!dipoimap_getBounds(map, &bounds) || !diviewport_isRectVisible(frame, &bounds)) return 0;
    // Also makes this map the one that drawSector's type tests refer to, so it has to come before
    // the walk.
    if (dipoitypelist_selectMap(map) == 0) return 0;
    // In 3D the caller's level is replaced by one derived from the distance of the map's bounds.
    if (frame->is3D) level = dipoimap_levelByDepth(&bounds, 19);
    // The visitor is a plain function pointer and its lambda cannot capture, so everything it
    // needs travels through the context pointer. It may live on the stack because the walk ends
    // before this function returns.
    struct Walk {
        MapHandle map;
        int level, mapIndex;
        Viewport *frame;
        const Rect *visible, *clip;
        PoiRankList *list;
    } w = {map, level, mapIndexOf(map), frame, &visible, &clip, list};
    poifile_lockTypeTable(map);
    const int walked = dipoimap_walkSectors(map, level, frame, &visible, [](uint8_t *, uint8_t *sector, void *context) {
        const Walk &w = *static_cast<const Walk *>(context);
        drawSector(w.map, sector, w.level, w.mapIndex, w.frame, *w.visible, *w.clip, w.list);
    }, &w);
    poifile_unlockTypeTable(map);
    return walked;
}

// Takes the first threshold that the distance stays under. With f = 128 and thresholds 100, 200
// and 400, a distance of 150 gives level 1, and 400 or more gives level 3.
int dipoimap_levelByDepth(const Rect *bounds, int firstThreshold)
{
    int32_t e, f;
    di3Dengi_getRectDepthFactor(bounds, &e, &f);
    for (int k = 0; k < 3; k++)
        if (e < int64_t(f) * dilod_threshold(dilod_get(), firstThreshold + k) / 128) return k;
    return 3;
}

// Tests the super sector's square first, so that a whole group of sectors is skipped at once. A
// super sector or sector that cannot be fetched is passed over and the walk goes on.
int dipoimap_walkSectors(MapHandle map, int level, const Viewport *frame, const Rect *visible, DiPoiSectorVisit visit,
                         void *context)
{
    int first = 0, last = -1;
    if (!enpoi_findSuperSectorRange(&first, &last, map, level, visible)) return 0;
    const int sectors = enpoi_getSectorCount(map, level);
    for (int s = first; s <= last; s++) {
        uint8_t *super = enpoi_getSuperSector(map, level, s);
        if (super == nullptr) continue;
        Rect square = enpoi_getSectorSquare(super);
        if (!gerect_overlaps(&square, visible)) continue;
        int end = gebytes_readU16(super + FMT_ISS_END_SECTOR);
        // The end index is exclusive and comes from map data; it is cut to the level's sector
        // count so that no sector beyond it is requested.
        if (end > sectors) {
            ENLOG_ERROR(LOG_CH_ENGINE, "POI super sector %d: sectors up to %d of %d", s, end, sectors);
            end = sectors;
        }
        for (int i = gebytes_readU16(super + FMT_ISS_FIRST_SECTOR); i < end; i++) {
            uint8_t *sector = enpoi_getSector(map, level, i);
            if (sector == nullptr) continue;
            square = enpoi_getSectorSquare(sector);
            if (frame->is3D && dipoi_isSectorBeyond(&square)) continue;
            if (gerect_overlaps(&square, visible)) visit(super, sector, context);
        }
    }
    return 1;
}

// The square is symmetric about the point, (100, 50) giving 90..110 by 40..60. dipoiranklist_draw
// gets the centre back from x0 and y0, so the two must change together.
void dipoiranklist_makeEntry(PlacedPoi *out, int importance, int type, int mapIndex, ScreenPoint at,
                             WorldPoint position, int32_t depth, uint32_t record)
{
    *out = {};
    out->rank = static_cast<int16_t>(3 - importance);
    out->type = static_cast<uint16_t>(type);
    out->mapIndex = static_cast<uint16_t>(mapIndex);
    out->x0 = at.x - DIPOI_SQUARE_HALF;
    out->y0 = at.y - DIPOI_SQUARE_HALF;
    out->x1 = at.x + DIPOI_SQUARE_HALF;
    out->y1 = at.y + DIPOI_SQUARE_HALF;
    out->position = position;
    out->depth = depth;
    out->recordOffset = record;
}

// The order must be total, because dipoiranklist_add uses it for its binary search. x1 and y1 are
// left out as they follow from x0 and y0.
int dipoiranklist_compare(const PlacedPoi *a, const PlacedPoi *b)
{
    // Field by field, never the raw bytes: padding and addresses would make ties random.
    int c = order(a->rank, b->rank);
    if (c == 0) c = order(a->type, b->type);
    if (c == 0) c = order(a->mapIndex, b->mapIndex);
    if (c == 0) c = order(a->recordOffset, b->recordOffset);
    if (c == 0) c = order(a->position.x, b->position.x);
    if (c == 0) c = order(a->position.y, b->position.y);
    if (c == 0) c = order(a->x0, b->x0);
    if (c == 0) c = order(a->y0, b->y0);
    if (c == 0) c = order(a->depth, b->depth);
    return c;
}

// Expects the list sorted by dipoiranklist_compare and free of overlaps, and leaves it so. An
// entry that overlaps a better one is refused; otherwise it removes the worse ones it overlaps and
// takes its sorted place.
void dipoiranklist_add(PoiRankList *list, const PlacedPoi *entry)
{
    int lo = 0, hi = list->count;
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        const int c = dipoiranklist_compare(entry, &list->entries[mid]);
        if (c == 0) return; // the same POI again
        if (c < 0) hi = mid;
        else lo = mid + 1;
    }
    const int k = lo;
    for (int i = 0; i < k; i++)
        if (overlaps(list->entries[i], *entry)) return;
    // Closes the gaps in place. With A, B, C and a new N that sorts after A and overlaps only B, k
    // is 1 and C moves to slot 1; then C shifts back to slot 2, N goes into slot 1 and the count
    // is 3.
    int kept = k;
    for (int i = k; i < list->count; i++)
        if (!overlaps(list->entries[i], *entry)) list->entries[kept++] = list->entries[i];
    // The slot past the last counted one takes what falls out, or a new entry ranked behind all.
    for (int i = kept; i > k; i--) list->entries[i] = list->entries[i - 1];
    list->entries[k] = *entry;
    list->count = kept + 1 > DIPOIRANKLIST_MAX ? DIPOIRANKLIST_MAX : kept + 1;
}

// In 3D this reorders the list by depth, so dipoiranklist_add must not be used on it again before
// it is cleared. The insertion sort swaps only on strictly smaller depth, so equal depths keep
// their rank order.
void dipoiranklist_draw(PoiRankList *list, Viewport *frame)
{
    if (frame->is3D) {
        // Far icons first, so near ones lie on top.
        for (int i = 1; i < list->count; i++)
            for (int j = i; j > 0 && list->entries[j - 1].depth < list->entries[j].depth; j--) {
                const PlacedPoi t = list->entries[j];
                list->entries[j] = list->entries[j - 1];
                list->entries[j - 1] = t;
            }
    }
    MapHandle *maps = englobal_getPoiMaps();
    char icon[POI_NAME_SIZE];
    for (int i = 0; i < list->count; i++) {
        const PlacedPoi &e = list->entries[i];
        const ScreenPoint c = {e.x0 + DIPOI_SQUARE_HALF, e.y0 + DIPOI_SQUARE_HALF};
        GraphBitmap *bm = nullptr;
        if (e.mapIndex < englobal_getPoiMapCount()) {
            MapHandle map = maps[e.mapIndex];
            enpoi_getTypeIcon(icon, map, e.type);
            bm = dipoimap_getIcon(map, icon);
        }
        if (bm == nullptr) {
            // Marker for a POI without an icon: a point at (100, 50) gives a square from (97, 47)
            // to (102, 52).
            const Rect square = {c.x - 3, c.y - 3, c.x + 2, c.y + 2};
            direct_drawFramed(&square, dicolour_getSchemeColour(1), dicolour_getSchemeColour(2));
            continue;
        }
        drawBitmapCentred(bm, c, frame->is3D ? e.depth : 0);
    }
}

// Works in rank or depth order alike, since the squares of a list built by dipoiranklist_add share
// no pixel. If the geocoder does not confirm the POI, the result is 0 and record is not written.
int dipoiranklist_findAt(const PoiRankList *list, ScreenPoint at, uint32_t *record)
{
    char names[2][POI_NAME_SIZE];
    for (int i = 0; i < list->count; i++) {
        const PlacedPoi &e = list->entries[i];
        if (at.x < e.x0 || at.x > e.x1 || at.y < e.y0 || at.y > e.y1) continue;
        // Emptied first, so an entry without a record gives a null name rather than leftovers of
        // an earlier one.
        names[0][0] = names[1][0] = '\0';
        if (e.recordOffset != 0) enpoi_getPoiNames(e.recordOffset, names[0], names[1]);
        // The second name is preferred, then the first.
        const char *name = names[1][0] != '\0' ? names[1] : names[0][0] != '\0' ? names[0] : nullptr;
        NamedLocation found;
        if (!enpigeo_findDisplayedPoiAt(&found, &e.position, name)) continue;
        *record = e.recordOffset;
        return 1;
    }
    return 0;
}

// Takes effect at the next draw; the value is stored without a range check.
void dipoiranklist_setIconScale(int32_t scale) { g_iconScale = scale; }
int32_t dipoiranklist_getIconScale() { return g_iconScale; }
void dipoiranklist_setTransparency(int transparency) { g_transparency = transparency; }
int dipoiranklist_getTransparency() { return g_transparency; }

void dipoi_install(DiNeighbours *n)
{
    n->getPoiMapEncoding = enpoi_getMapEncoding;
    n->getPoiMapBounds = dipoimap_getBounds;
    n->buildPoiTypes = dipoitypelist_build;
    n->drawPoiMap = [](MapHandle map, Viewport *frame, int level, PoiRankList *list) {
        dipoimap_drawMap(map, frame, level, list);
    };
    n->drawPoiRanks = dipoiranklist_draw;
    n->getPoiMapIcon = dipoimap_getIcon;
    n->getPoiTypeCount = dipoitypelist_getCount;
    // The caller's buffer must hold DIPOITYPES_TEXT bytes, as the whole field is copied. For a bad
    // index dipoitypelist_getType has zeroed the description, so an empty name is delivered.
    n->getPoiType = [](char *description, int index) {
        PoiTypeDescription d;
        const int found = dipoitypelist_getType(&d, index);
        std::memcpy(description, d.typeName, sizeof d.typeName);
        return found;
    };
    n->setPoiTypeShown = dipoitypelist_setShown;
    n->selectPoiTypeFilterMap = dipoitypelist_selectMap;
    n->isPoiTypeShown = dipoitypelist_isTypeShownInMap;
    disettlement_install(n);
}
