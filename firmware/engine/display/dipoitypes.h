// The merged POI type list over all POI maps of the current map-text mode, a shown flag per
// merged type, and per map the bit set of its own types that are shown.
#pragma once

#include "engine/mapdata/englobal.h"

#include <cstdint>

constexpr int DIPOITYPES_MAX = 1024;
constexpr int DIPOITYPES_MAP_BITS = 1056;
constexpr int DIPOITYPES_MAPS = 150;
constexpr int DIPOITYPES_TEXT = 72;

struct PoiTypeDescription {
    uint8_t category;
    char categoryName[DIPOITYPES_TEXT];
    char typeName[DIPOITYPES_TEXT];
    char iconName[DIPOITYPES_TEXT];
    char defaultName[DIPOITYPES_TEXT];
};

// Forget the merged list (types reloaded), or only the per-map bit sets.
void dipoitypelist_reset();
void dipoitypelist_clearCache();
void dipoitypelist_build();
int dipoitypelist_getCount();
// 0 past the end.
int dipoitypelist_getType(PoiTypeDescription *out, int index);
void dipoitypelist_setShown(int index, int shown);
int dipoitypelist_isShown(int index);
// Selects the map for type tests; the number of its types shown.
int dipoitypelist_selectMap(MapHandle map);
int dipoitypelist_isTypeShownInMap(int type);
