// The world module of the display: which maps each layer draws, the area background, the
// line-feature, POI and settlement layers, the partial redraw, and what other subsystems read
// back from the last picture.
#pragma once

#include "engine/display/diviewport.h"
#include "engine/mapdata/englobal.h"

#include <cstdint>

struct GraphBitmap;
struct LayerRequest;

using LayerCallback = void (*)(LayerRequest *request);

enum : uint16_t {
    DIWORLD_LAYER_ROADS = 0x01,
    DIWORLD_LAYER_POIS = 0x02,
    DIWORLD_LAYER_AREAS = 0x7C, // any of 0x04..0x40
    DIWORLD_LAYER_ARCS = 0x80,
    DIWORLD_LAYER_GRID = 0x100,
    DIWORLD_LAYER_SETTLEMENTS = 0x200,
};
constexpr uint32_t DIWORLD_OPTION_CALLBACK = 0x02;

struct LayerRequest {
    uint32_t options; // bit 1: call the callback
    uint16_t layers;
    LayerCallback callback;
    uint8_t stage; // 0 after roads, 1 after POIs
};

// Scales above which a layer is not drawn in 2D.
constexpr uint32_t DIWORLD_MAX_ARC_SCALE = 600000;
constexpr uint32_t DIWORLD_MAX_POI_SCALE = 150000;

int diworld_initPoiDisplay();
void diworld_drawLayers(LayerRequest *request, Viewport *frame);
void diworld_drawAreas(Viewport *frame);
void diworld_drawArcs(Viewport *frame);
void diworld_drawPoiIcons(Viewport *frame);
// The "Show Icons on Map" switch: while off the POI layer draws and lists nothing (on at start).
void diworld_setPoiIconsShown(int shown);
void diworld_drawSettlementNames(Viewport *frame);
// The background the area layer clears to (the land colour, dimmed while class 128 is hidden).
int diworld_getBackground();

int diworld_getPoiDetailLevel(uint32_t scale, int adjust);
int diworld_getSettlementDetailLevel(uint32_t scale, int adjust);
void diworld_getMapsBounds(Rect *out);
int diworld_getShownPoiCount();
// The entry's position and the map-cache offset of its POI record (0 = none); 0 when there is
// no such entry.
int diworld_getShownPoi(WorldPoint *position, uint32_t *address, int index);
GraphBitmap *diworld_findPoiIcon(const char *name);
GraphBitmap *diworld_getPoiIcon(const char *name);

int diworld_getPoiTypeCount();
int diworld_getPoiType(char *description, int index);
void diworld_setPoiTypeShown(int index, int shown);
int diworld_selectPoiTypeFilterMap(MapHandle map);
int diworld_isPoiTypeShown(int type);
