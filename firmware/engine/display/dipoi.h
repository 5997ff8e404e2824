// The POI layer of the map: the POIs of shown types in view ranked so that none hides a better
// one within its square, drawn with icons from each POI map's bitmap file, and the tapped POI.
#pragma once

#include "engine/display/dipoiranklist.h"
#include "engine/display/diviewport.h"
#include "engine/graphics/grbitmap.h"
#include "engine/mapdata/englobal.h"

#include <cstdint>

struct DiNeighbours;

constexpr int DIPOI_SQUARE_HALF = 10;      // a POI claims 20 pixels around its point
constexpr int DIPOI_ICON_WORKSPACE = 8232; // bitmap record and pixels of the one icon held
constexpr int DIPOI_ICON_NAME = 256;

int dipoimap_init();
// 3D: a camera-relative point, or a sector's square, beyond the POI distance (threshold 22) for
// its depth factor.
int dipoi_isBeyondRel(int32_t x, int32_t y);
int dipoi_isSectorBeyond(const Rect *square);
// 3D: the level 0..3 of a POI map by the distance and depth factor of its bounds, from the
// thresholds firstThreshold .. firstThreshold + 2 (19 for POIs, 16 for settlements).
int dipoimap_levelByDepth(const Rect *bounds, int firstThreshold);
// Calls visit(super sector, sector, context) for each sector of the level in view (3D: within
// the POI distance too); 0 when the level has none there.
using DiPoiSectorVisit = void (*)(uint8_t *super, uint8_t *sector, void *context);
int dipoimap_walkSectors(MapHandle map, int level, const Viewport *frame, const Rect *visible, DiPoiSectorVisit visit,
                         void *context);
// Ranks the map's POIs in view at a level 0..3 into the list; 0 when nothing was considered.
int dipoimap_drawMap(MapHandle map, Viewport *frame, int level, PoiRankList *list);
// The named icon from the map's bitmap file (its name with "bm" for the last three
// characters); the last one loaded is kept. NULL when there is none.
GraphBitmap *dipoimap_getIcon(MapHandle map, const char *name);
int dipoimap_getBounds(MapHandle map, Rect *out);
// How often an icon was read from a file since start-up.
int dipoimap_getIconLoads();

void dipoiranklist_makeEntry(PlacedPoi *out, int importance, int type, int mapIndex, ScreenPoint at,
                             WorldPoint position, int32_t depth, uint32_t record);
// Rank first, then the fields in order; 0 only for the same POI at the same place.
int dipoiranklist_compare(const PlacedPoi *a, const PlacedPoi *b);
void dipoiranklist_add(PoiRankList *list, const PlacedPoi *entry);
void dipoiranklist_draw(PoiRankList *list, Viewport *frame);
// The POI drawn at a screen point that the geocoder confirms as shown there: 1 and its record.
int dipoiranklist_findAt(const PoiRankList *list, ScreenPoint at, uint32_t *record);
void dipoiranklist_setIconScale(int32_t scale);
int32_t dipoiranklist_getIconScale();
void dipoiranklist_setTransparency(int transparency);
int dipoiranklist_getTransparency();

// The POI entries of the display's neighbour table.
void dipoi_install(DiNeighbours *n);
