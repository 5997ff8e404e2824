// What the frame asks of the display's neighbours (area, arc and POI drawing, name placement,
// the highlights, the car, the 3D engine's frame steps, guidance, the trail, the journey): one
// table of function pointers that the product fills at start-up and tests can fake.
#pragma once

#include "engine/display/diviewport.h"
#include "engine/mapdata/englobal.h"

#include <cstdint>

struct GraphBitmap;
struct PoiRankList;
struct DisplayLine;
struct RoadSegment;

struct GuideTurn {
    int leg;
    int direction;
    int style; // 2 roundabout entry, 3 its exit
};

// One sample of the snail trail: a GPS position and, when matched to a road, the matched
// position on a segment at a shape-point index (0 the first node). Neither: a gap.
struct TrailSample {
    WorldPoint gps;
    WorldPoint matched;
    uint8_t hasGps;
    uint8_t isMatched;
    uint8_t source; // the GPS source the sample came from
    uint32_t segment;
    int16_t shapeIndex;
};

// The overlay steps of a frame, in drawing order; each takes the frame viewport (the global
// one for the overlays that read it).
enum DiFrameStep : uint8_t {
    DISTEP_3D_BEGIN,    // 3D: camera set-up and polygon reset
    DISTEP_NAMES_RESET, // road name set
    DISTEP_SETTLEMENTS_RESET,
    DISTEP_LABEL_LINES_CLEAR,
    DISTEP_HIGHLIGHTS, // 2D only
    DISTEP_SKY,        // 3D only
    DISTEP_3D_FLUSH,   // 3D only
    DISTEP_SETTLEMENTS_PLACE,
    DISTEP_ROAD_NAMES,
    DISTEP_SETTLEMENT_NAMES,
    DISTEP_CAR,
    DISTEP_GPS_STATS,
    DISTEP_COUNT
};

using DiStepFn = void (*)(Viewport *frame);

struct DiNeighbours {
    DiStepFn steps[DISTEP_COUNT];
    // Module starts of the display's start-up; 1 on success.
    int (*initPolyClassVisibility)();
    int (*init3D)();
    int (*initBuildings)();
    // Area maps (topography and polygons share the engine's table).
    int (*isPolyClassVisible)(int polyClass);
    int (*isTopoMap)(MapHandle map);
    int (*isWorldMap)(MapHandle map);
    int (*getAreaMapBounds)(MapHandle map, Rect *out);
    void (*drawAreaMap)(MapHandle map, Viewport *frame, int detail, int pass);
    // Arc maps.
    int (*getArcMapBounds)(MapHandle map, Rect *out);
    void (*drawArcMap)(MapHandle map, Viewport *frame);
    // POI maps and their type list.
    int (*getPoiMapEncoding)(MapHandle map);
    int (*getPoiMapBounds)(MapHandle map, Rect *out);
    void (*buildPoiTypes)();
    void (*drawPoiMap)(MapHandle map, Viewport *frame, int detail, PoiRankList *list);
    void (*drawPoiRanks)(PoiRankList *list, Viewport *frame);
    void (*collectSettlements)(MapHandle map, Viewport *frame, int detail);
    GraphBitmap *(*getPoiMapIcon)(MapHandle map, const char *name);
    int (*getPoiTypeCount)();
    int (*getPoiType)(char *description, int index);
    void (*setPoiTypeShown)(int index, int shown);
    int (*selectPoiTypeFilterMap)(MapHandle map);
    int (*isPoiTypeShown)(int type);
    // Label lines and names of the roads drawn (the border pass records them).
    void (*openLabelLine)();
    void (*addLabelLine)(const DisplayLine *line);
    void (*closeLabelLine)(const RoadSegment *segment, const Viewport *frame);
    // Built-in bitmaps by name (the GUI's definitions sit above the display).
    const GraphBitmap *(*findBitmap)(const char *name);
    // 3D: a standing picture at a world position, and a one-way arrow on the ground.
    void (*drawBillboard)(const GraphBitmap *bitmap, WorldPoint position, Viewport *frame);
    void (*draw3DArrow)(int direction, WorldPoint position, Viewport *frame);
    // The journey of the routing engine: legs (status 255 = calculated), their segment lists
    // (global segment addresses in route order), ends, starts and the avoid areas by index.
    int (*getLegCount)();
    int (*getCurrentLeg)();
    int (*getLegStatus)(int leg);
    int (*isLegRerouted)(int leg);
    int (*getLegSegments)(int leg, const uint32_t **segments);
    int (*getLegEnd)(int leg, WorldPoint *out);
    int (*getLegStart)(int leg, WorldPoint *out);
    int (*getBanArea)(int index, Rect *out);
    // Guidance: its instructions with their leg, direction (7: a U-turn is due) and turn style,
    // the segments by which the route reaches and leaves each, their distances, and the next
    // instruction ahead of the vehicle (-1 when not locked on the route).
    int (*getInstrCount)();
    int (*getTurnDetails)(int instruction, GuideTurn *out);
    int (*isFinalArrival)(int style);
    uint32_t (*getInstrFromSegment)(int instruction);
    uint32_t (*getInstrToSegment)(int instruction);
    int32_t (*getInstrDistance)(int instruction);
    int (*getNextInstrIndex)();
    // The snail trail's samples, oldest first; 0 past the last.
    int (*getTrailSample)(int index, TrailSample *out);
    // The routing engine's ban of a segment: 0 none, 1 detour, 2 expensive, 3 forbidden.
    int (*getSegmentBanType)(uint32_t segment);
};

// The built-in pictures the map draws by name through findBitmap: no screen names them, yet the
// artwork must hold them.
inline constexpr const char *DINEIGHBOURS_NAMED_BITMAPS[] = {"arrow_trans", "blocked_trans", "greenFlag", "redFlag",
                                                             "checkedFlag"};

DiNeighbours *dineighbours_get();
// Every entry back to its no-op.
void dineighbours_reset();
void dineighbours_runStep(DiFrameStep step, Viewport *frame);
