// The merged POI type list of the map display (categories and types in name order over all POI
// maps of the current map-text mode), its shown flags and the per-map bit sets built from them.
#include "engine/display/dipoitypes.h"

#include "engine/general/enlog.h"
#include "engine/mapdata/enpoi.h"
#include "engine/mapdata/neighbours.h"
#include "platform/fwreset.h"

#include <cstring>

namespace {

// Merges the POI types of all maps in the current text mode into one sorted list, and turns its
// shown flags into a quick per-map test. dipoitypelist_build fills the list once by repeatedly
// asking nextName for the next larger name. dipoitypelist_selectMap matches a map's own types
// against the list and keeps the result as a bit set, which dipoitypelist_isTypeShownInMap then
// reads. Changing a flag discards the bit sets, so a map has to be selected again before its types
// are tested.
struct PoiTypeEntry {
    uint16_t category;
    uint16_t type; // within its map
    MapHandle map;
};

// Bit j stands for the map's own type index j, not for a position in the merged list; shown counts
// the bits set.
struct MapBits {
    MapHandle map;
    int shown;
    uint32_t bits[DIPOITYPES_MAP_BITS / 32];
};

// The shown bits run parallel to entries. selected points into maps, so it must be cleared
// whenever cached goes back to 0.
struct PoiTypeList {
    bool built;
    int count;
    PoiTypeEntry entries[DIPOITYPES_MAX];
    uint32_t shown[DIPOITYPES_MAX / 32];
    int cached;
    MapBits maps[DIPOITYPES_MAPS];
    const MapBits *selected;
};

PoiTypeList g_list;

bool current(MapHandle map) { return enpoi_getMapEncoding(map) == la_getTransformMode(); }

template <typename Visit> void forEachCurrentMap(Visit visit)
{
    MapHandle *maps = englobal_getPoiMaps();
    for (int i = 0; i < englobal_getPoiMapCount(); i++)
        if (current(maps[i])) visit(maps[i]);
}

// The smallest name above `after` ("" = none yet) that `name(map, i, out)` gives over all current
// maps, with the first map and index giving it; false when there is none.
template <typename Count, typename Name>
bool nextName(const char *after, char *best, MapHandle *bestMap, int *bestIndex, Count count, Name name)
{
    // Finds one name per call by scanning all current maps, so no sort buffer is needed. With
    // "Bar" and "Museum" in one map and "Bar" and "Hotel" in the next, successive calls give Bar,
    // Hotel, Museum: a name must be strictly larger than the last one, so the second Bar drops
    // out.
    bool found = false;
    char text[DIPOITYPES_TEXT], previous[DIPOITYPES_TEXT];
    std::strcpy(previous, after); // best may be the same buffer
    forEachCurrentMap([&](MapHandle map) {
        for (int i = 0; i < count(map); i++) {
            if (!name(map, i, text)) continue;
            if (previous[0] != '\0' && std::strcmp(text, previous) <= 0) continue;
            // On equal names the earlier map stays the source.
            if (found && std::strcmp(text, best) >= 0) continue;
            std::strcpy(best, text);
            *bestMap = map, *bestIndex = i, found = true;
        }
    });
    return found;
}

// No range check here, callers do it. Index 37 is bit 5 of word 1.
bool isShown(int index) { return (g_list.shown[index >> 5] >> (index & 31)) & 1; }

} // namespace

// The shown flags need no clearing, because dipoitypelist_build sets them all afresh.
void dipoitypelist_reset()
{
    g_list.built = false;
    g_list.count = 0;
    dipoitypelist_clearCache();
}

// The list holds map handles: a restarted unit (tests, benchmarks) must not meet the old ones.
FW_RESET(dipoitypelist_reset, FWRESET_GUIDANCE);

// Afterwards every type test gives 0 until a map is selected again.
void dipoitypelist_clearCache()
{
    g_list.cached = 0;
    g_list.selected = nullptr;
}

// Runs once until the next reset. Categories come in name order, with their types in name order
// inside each; a rebuild also makes every type shown again, so earlier choices are lost.
void dipoitypelist_build()
{
    if (g_list.built) return;
    dipoitypelist_reset();
    g_list.built = true;
    char category[DIPOITYPES_TEXT] = "";
    MapHandle map = nullptr;
    int index = 0;
    auto categories = [](MapHandle m) { return enpoi_getCategoryCount(m); };
    // Categories without a name, or named "?", are left out together with their types.
    auto categoryName = [](MapHandle m, int i, char *out) {
        return enpoi_getCategoryName(out, m, i) > 0 && std::strcmp(out, "?") != 0;
    };
    while (nextName(category, category, &map, &index, categories, categoryName)) {
        const int code = enpoi_getCategoryCode(map, index);
        char type[DIPOITYPES_TEXT] = "";
        auto types = [](MapHandle m) { return enpoi_getTypeCount(m); };
        // Restricts the scan to types of the present category, compared by code because category
        // indices may differ between maps.
        auto typeName = [code](MapHandle m, int i, char *out) {
            return enpoi_getTypeCategory(m, i) == code && enpoi_getTypeNameDefault(out, m, i) > 0;
        };
        while (nextName(type, type, &map, &index, types, typeName)) {
            if (g_list.count == DIPOITYPES_MAX) {
                ENLOG_ERROR(LOG_CH_ENGINE, "POI type list full at %d types", DIPOITYPES_MAX);
                break;
            }
            // Stores the map and index where the name was first found; types of the same name in
            // other maps are matched by text in dipoitypelist_selectMap.
            g_list.entries[g_list.count++] = {static_cast<uint16_t>(code), static_cast<uint16_t>(index), map};
        }
    }
    std::memset(g_list.shown, 0xFF, sizeof g_list.shown);
}

int dipoitypelist_getCount()
{
    dipoitypelist_build();
    return g_list.count;
}

// The output is zeroed first, so a bad index leaves empty strings and not garbage.
int dipoitypelist_getType(PoiTypeDescription *out, int index)
{
    std::memset(out, 0, sizeof *out);
    if (index < 0 || index >= dipoitypelist_getCount()) return 0;
    const PoiTypeEntry &e = g_list.entries[index];
    out->category = static_cast<uint8_t>(e.category);
    // An entry keeps the category's code, so its name has to be looked up by searching the map's
    // categories.
    for (int c = 0; c < enpoi_getCategoryCount(e.map); c++)
        if (enpoi_getCategoryCode(e.map, c) == e.category) {
            enpoi_getCategoryName(out->categoryName, e.map, c);
            break;
        }
    enpoi_getTypeName(out->typeName, e.map, e.type);
    enpoi_getTypeIcon(out->iconName, e.map, e.type);
    enpoi_getTypeNameDefault(out->defaultName, e.map, e.type);
    return 1;
}

// The cached bit sets were computed from the old flags, so they are dropped along with the
// selection. An index out of range changes nothing.
void dipoitypelist_setShown(int index, int shown)
{
    if (index < 0 || index >= dipoitypelist_getCount()) return;
    const uint32_t bit = 1u << (index & 31);
    if (shown) g_list.shown[index >> 5] |= bit;
    else g_list.shown[index >> 5] &= ~bit;
    dipoitypelist_clearCache();
}

int dipoitypelist_isShown(int index) { return index >= 0 && index < dipoitypelist_getCount() && isShown(index); }

// Returns a cached bit set if there is one, otherwise compares each of the map's types with the
// shown entries by category code and name.
int dipoitypelist_selectMap(MapHandle map)
{
    dipoitypelist_build();
    for (int i = 0; i < g_list.cached; i++)
        if (g_list.maps[i].map == map) {
            g_list.selected = &g_list.maps[i];
            return g_list.maps[i].shown;
        }
    g_list.selected = nullptr;
    MapBits bits = {map, 0, {}};
    char name[DIPOITYPES_TEXT], other[DIPOITYPES_TEXT];
    const int types = enpoi_getTypeCount(map);
    if (types > DIPOITYPES_MAP_BITS) ENLOG_ERROR(LOG_CH_ENGINE, "POI map with %d types", types);
    for (int j = 0; j < types && j < DIPOITYPES_MAP_BITS; j++) {
        const int code = enpoi_getTypeCategory(map, j);
        enpoi_getTypeName(name, map, j);
        for (int e = 0; e < g_list.count; e++) {
            const PoiTypeEntry &entry = g_list.entries[e];
            if (entry.category != code || !isShown(e)) continue;
            enpoi_getTypeName(other, entry.map, entry.type);
            if (std::strcmp(name, other) != 0) continue;
            bits.bits[j >> 5] |= 1u << (j & 31);
            bits.shown++;
            // One match settles the type, so it is counted once even if several entries would fit.
            break;
        }
    }
    if (g_list.cached < DIPOITYPES_MAPS) {
        g_list.maps[g_list.cached] = bits;
        // Points at the stored copy, as the local one ends with this call.
        g_list.selected = &g_list.maps[g_list.cached++];
    }
    return bits.shown;
}

// Gives 0 for a type out of range and also when no map is selected.
int dipoitypelist_isTypeShownInMap(int type)
{
    const MapBits *m = g_list.selected;
    if (m == nullptr || type < 0 || type >= DIPOITYPES_MAP_BITS) return 0;
    return (m->bits[type >> 5] >> (type & 31)) & 1;
}
