// Settlement names of a frame: collected from the POI maps' settlement entries in view, placed
// larger places first where they overlap no label box, drawn after the road names.
#pragma once

#include "engine/display/didisplayline.h"
#include "engine/display/diviewport.h"
#include "engine/mapdata/englobal.h"

#include <cstdint>

struct DiNeighbours;
struct LabelLineStore;

constexpr int DISETTLEMENT_MAX = 30;
constexpr int DISETTLEMENT_POOL_SIZE = 2400;
constexpr int DISETTLEMENT_MAX_PLACED_TYPE = 3; // types above are collected but never placed

struct SettlementName {
    uint16_t name; // pool offset
    WorldPoint position;
    uint8_t type; // size class, 0 the smallest
};

struct SettlementNameSet {
    SettlementName entries[DISETTLEMENT_MAX];
    int count;
    char pool[DISETTLEMENT_POOL_SIZE];
    int poolUsed;
    uint8_t placed[DISETTLEMENT_MAX]; // indexes into entries
    int placedCount;
};

SettlementNameSet *disettlementnameset_get();
void disettlementnameset_reset(SettlementNameSet *set);
// Stores a settlement while fewer than DISETTLEMENT_MAX are held and its name fits the pool; 1
// when stored. The name is the map's text, decoded here.
int disettlementnameset_add(SettlementNameSet *set, const char *name, WorldPoint position, int type);
// Measures each entry of types 3 down to 0 at its projected point and registers the box of
// each that overlaps no label box yet.
void disettlementnameset_place(SettlementNameSet *set, LabelLineStore *store, const Viewport *frame);
void disettlementnameset_draw(const SettlementNameSet *set, const Viewport *frame);
const char *disettlementnameset_name(const SettlementNameSet *set, int index);

// The label of a settlement centred on (a, b): in 2D in the font of slot 2 + min(type, 4), in 3D
// in the label font of its depth. With draw 0 it only measures; *out takes the box.
void dilabel_drawSettlement(const char *text, int a, int b, int textColour, int boxColour, int draw, int type,
                            DisplayLine *out, const Viewport *frame);

// Adds the settlements of a POI map in view at a level 0..3 (4: by depth in 3D) to the set.
void dipoimap_collectSettlements(MapHandle map, Viewport *frame, int level);

// The settlement steps and the collection in the display's neighbour table.
void disettlement_install(DiNeighbours *table);
