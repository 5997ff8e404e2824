// Readers of POI results and records: result addresses and locations, the POI nearest to a point
// (in the records or among those drawn), the details of a POI with its content text, the icon of
// a type result, and the centring of a place on its one settlement.
#include "engine/general/gebytes.h"
#include "engine/mapdata/enformat.h"
#include "engine/mapdata/eninit.h"
#include "engine/mapdata/enmfile.h"
#include "engine/mapdata/enpigeopriv.h"
#include "engine/mapdata/neighbours.h"

#include <cstdlib>
#include <cstring>

namespace {

// The box in enpigeo_findPoiRecord is this wide in total, so it reaches 2500 units either way from
// the query. enpigeo_findDisplayedPoiAt uses the full 5000 in each direction.
constexpr int32_t kNearSide = 5000; // world units: the box and the drawn-POI reach

bool current(const PoiResult *r)
{
    // Map handles, keys and record addresses in a result belong to one engine generation, so
    // readers make this test before they use them.
    if (eninit_isCurrentGeneration(r->generation)) return true;
    ENLOG_ERROR(LOG_CH_ENGINE, "struct computed before re-initialising engine %d %d\n", static_cast<int>(r->generation),
                static_cast<int>(eninit_getGenerationMark()));
    return false;
}

bool mapLoaded(MapHandle map)
{
    // Compares handles only and reads nothing through `map`, so a handle that is not in the table
    // is simply refused.
    for (int i = 0; i < englobal_getPoiMapCount(); ++i)
        if (englobal_getPoiMaps()[i] == map) return true;
    return false;
}

Rect boundsOf(MapHandle map)
{
    // The bounds are stored as unsigned 32-bit words. The casts bring back negative coordinates.
    const uint8_t *gi = enpoi_getGlobalInfo(map);
    return Rect{
        static_cast<int32_t>(gebytes_readU32(gi + FMT_GI_X1)), static_cast<int32_t>(gebytes_readU32(gi + FMT_GI_Y1)),
        static_cast<int32_t>(gebytes_readU32(gi + FMT_GI_X2)), static_cast<int32_t>(gebytes_readU32(gi + FMT_GI_Y2))};
}

bool overlaps(const Rect &a, const Rect &b)
{
    // Y grows upwards, so bottom <= top. Edges are inclusive: rectangles that merely touch count
    // as overlapping.
    return a.left <= b.right && b.left <= a.right && a.bottom <= b.top && b.bottom <= a.top;
}
bool inside(const Rect &r, int32_t x, int32_t y) { return x >= r.left && x <= r.right && y >= r.bottom && y <= r.top; }

// The seven place names and the postal code of a place entry.
void placeNames(char (*place)[GEO_NAME_SIZE], char *postalCode, MapHandle map, int entry)
{
    // The entry is a row of 16-bit indexes, one per level and one for the postal code. Index 0
    // means no name there, and its output slot is left as it was, so callers clear the output
    // first.
    uint8_t raw[FMT_POI_PLACE_ENTRY];
    if (!enpoi_getGlobalPlaceIndex(raw, map, entry)) return;
    for (int l = 0; l < GEO_LEVELS; ++l) {
        int index = gebytes_readU16(raw + 2 * l);
        if (index != 0) enpoi_getPlaceName(place[l], map, index);
    }
    int postal = gebytes_readU16(raw + 2 * FMT_PLACE_POSTAL);
    if (postal != 0) enpoi_getPostalCode(postalCode, map, postal);
}

void mapName(char *out, MapHandle map)
{
    // Copies a fixed FMT_PGI_NAME_SIZE bytes, so `out` must hold at least that many. No terminator
    // is added here; the callers have zeroed the whole structure beforehand.
    char tag[FMT_PGI_NAME_SIZE];
    enpoi_getMapTag(tag, map);
    std::memcpy(out, tag, sizeof tag);
}

void copyName(char *out, const char *name)
{
    // Longer names are cut to GEO_NAME_SIZE - 1 bytes, which keeps room for the terminator.
    size_t n = strnlen(name, GEO_NAME_SIZE - 1);
    std::memcpy(out, name, n);
    out[n] = '\0';
}

void failedLocation(NamedLocation *out)
{
    out->name[0] = '\0';
    out->x = out->y = -1;
}

// Walks a sector's records to the one at `address`: the record with its inherited fields.
bool recordAt(PoiRecord *out, uint8_t *sector, MapHandle map, uint32_t address)
{
    *out = PoiRecord{};
    // Records take fields over from those before them, so the walk starts at the sector's first
    // record and keeps decoding into the same `out`. Addresses ascend: with records at 100, 112
    // and 130, a search for 120 decodes the first two and gives up at 130.
    for (uint32_t a = enpoi_getFirstPoi(sector, map); a != 0 && a <= address;) {
        uint32_t next = enpoi_decodePoi(out, sector, a);
        if (out->address == address) return true;
        // The decoder reports the address of what it decoded. A mismatch means no valid record
        // starts here, so `next` cannot be relied on either.
        if (out->address != a) return false;
        a = next;
    }
    return false;
}

// Visits the sectors of a map's lowest level whose squares overlap `box`, in super sectors that
// overlap it and have references of array C (or F) in the name range [names[0], names[1]]:
// visit(super, sector, level, refs) with the inclusive range of those references.
template <typename Visit>
void forEachSectorIn(MapHandle map, const Rect &box, int array, const int names[2], Visit visit)
{
    // Level -1 stands for a map without POI levels; nothing is visited then.
    int level = enpoi_getLowestLevel(map), first = 0, last = -1;
    if (level < 0 || !enpoi_findSuperSectorRange(&first, &last, map, level, &box)) return;
    for (int s = first; s <= last; ++s) {
        uint8_t *super = enpoi_getSuperSector(map, level, s);
        // The references are local to one super sector, so the global name range is translated
        // anew for each. An empty translation skips all its sectors before one of them is loaded.
        int refs[2] = {0, -1};
        if (super == nullptr || !overlaps(enpoi_getSectorSquare(super), box) ||
            !enpigeo_refRange(&refs[0], &refs[1], map, super, array, names[0], names[1]))
            continue;
        // The sector range is half open: the end sector itself belongs to the next range.
        int end = gebytes_readU16(super + FMT_ISS_END_SECTOR);
        for (int i = gebytes_readU16(super + FMT_ISS_FIRST_SECTOR); i < end; ++i) {
            uint8_t *sector = enpoi_getSector(map, level, i);
            if (sector != nullptr && overlaps(enpoi_getSectorSquare(sector), box)) visit(super, sector, level, refs);
        }
    }
}

// A place result: the first place entry with its name at one of its own levels and the
// parent's at one of the parent's; the names from the matching levels.
int placeAddress(PoiAddress *out, const PoiResult *result)
{
    // A key packs the name index in bits 0 to 15, the lowest level in bits 16 to 23 and the
    // highest in bits 24 to 31. 0x03010025 is name 0x25 at levels 1 to 3.
    MapHandle map = result->map;
    uint32_t own = result->nameKey & 0xFFFF, parent = result->parentKey & 0xFFFF;
    int ownLo = (result->nameKey >> 16) & 0xFF, ownHi = (result->nameKey >> 24) & 0xFF;
    int parentLo = (result->parentKey >> 16) & 0xFF, parentHi = (result->parentKey >> 24) & 0xFF;
    uint8_t raw[FMT_POI_PLACE_ENTRY];
    for (int e = 0; e < enpoi_getPlaceIndexCount(map); ++e) {
        enpoi_getGlobalPlaceIndex(raw, map, e);
        // Parent 0 means no parent is required. Setting parentAt to GEO_LEVELS passes the test
        // below and also makes the loop that fills in the parent names run zero times.
        int ownAt = -1, parentAt = parent == 0 ? GEO_LEVELS : -1;
        // Levels are tried upwards and the search stops at the first match, so the lowest matching
        // level receives the name.
        for (int l = ownLo; l <= ownHi && l < GEO_LEVELS && ownAt < 0; ++l)
            if (gebytes_readU16(raw + 2 * l) == own) ownAt = l;
        for (int l = parentLo; parent != 0 && l <= parentHi && l < GEO_LEVELS && parentAt < 0; ++l)
            if (gebytes_readU16(raw + 2 * l) == parent) parentAt = l;
        if (ownAt < 0 || parentAt < 0) continue;
        enpoi_getPlaceName(out->place[ownAt], map, static_cast<int>(own));
        // Names start at the parent's level. Levels between the place and its parent stay empty,
        // as they were not part of the match.
        for (int l = parentAt; l < GEO_LEVELS; ++l)
            if (gebytes_readU16(raw + 2 * l) != 0) enpoi_getPlaceName(out->place[l], map, gebytes_readU16(raw + 2 * l));
        mapName(out->mapName, map);
        return 1;
    }
    return 0;
}

// A postal code result: the first place entry with that postal code and the parent's name at one
// of the parent's levels; the names from that level up.
int postalAddress(PoiAddress *out, const PoiResult *result)
{
    // The parent key is packed as in placeAddress, while only the low 16 bits of nameKey count,
    // since a postal code has no level.
    MapHandle map = result->map;
    uint32_t postal = result->nameKey & 0xFFFF, parent = result->parentKey & 0xFFFF;
    int parentLo = (result->parentKey >> 16) & 0xFF, parentHi = (result->parentKey >> 24) & 0xFF;
    uint8_t raw[FMT_POI_PLACE_ENTRY];
    for (int e = 0; e < enpoi_getPlaceIndexCount(map); ++e) {
        enpoi_getGlobalPlaceIndex(raw, map, e);
        // The postal code is compared first, so the parent's levels are examined only in entries
        // that already carry it.
        if (gebytes_readU16(raw + 2 * FMT_PLACE_POSTAL) != postal) continue;
        int at = -1;
        for (int l = parentLo; l <= parentHi && l < GEO_LEVELS && at < 0; ++l)
            if (gebytes_readU16(raw + 2 * l) == parent) at = l;
        if (at < 0) continue;
        for (int l = at; l < GEO_LEVELS; ++l)
            if (gebytes_readU16(raw + 2 * l) != 0) enpoi_getPlaceName(out->place[l], map, gebytes_readU16(raw + 2 * l));
        enpoi_getPostalCode(out->postalCode, map, static_cast<int>(postal));
        mapName(out->mapName, map);
        return 1;
    }
    return 0;
}

} // namespace

int enpigeo_getResultAddress(PoiAddress *out, const PoiResult *result)
{
    // Clearing first means that fields a result kind does not supply read as empty strings, and
    // that a refused result leaves an empty address.
    std::memset(out, 0, sizeof *out);
    if (!current(result) || !mapLoaded(result->map)) return 0;
    MapHandle map = result->map;
    switch (result->kind) {
    case POI_RESULT_BY_NAME:
    case POI_RESULT_NEARBY:
    case POI_RESULT_SETTLEMENT:
        // For these three kinds nameKey is a plain index, into the settlement names or the POI
        // names, and parentKey is the number of a place entry. The packed form with levels applies
        // only to the place and postal code kinds.
        if (result->kind == POI_RESULT_SETTLEMENT)
            enpoi_getSettlementName(out->name, map, static_cast<int>(result->nameKey));
        else enpoi_getPoiName(out->name, map, static_cast<int>(result->nameKey));
        if (result->kind == POI_RESULT_NEARBY) out->distance = result->distance;
        placeNames(out->place, out->postalCode, map, static_cast<int>(result->parentKey));
        mapName(out->mapName, map);
        return 1;
    // The top two levels are fixed: country in slot 6, region in slot 5. The name comes from the
    // result itself, with no map lookup.
    case POI_RESULT_COUNTRY: copyName(out->place[6], result->name); return 1;
    case POI_RESULT_REGION: copyName(out->place[5], result->name); return 1;
    case POI_RESULT_NAME_ONLY:
    case POI_RESULT_SETTLEMENT_NAME: copyName(out->name, result->name); return 1;
    case POI_RESULT_POSTAL_CODE: return postalAddress(out, result);
    // Kinds 8 and 10 have no enumerator but carry the same packed keys as a place, so they take
    // the same path.
    case 8:
    case POI_RESULT_PLACE:
    case 10: return placeAddress(out, result);
    default: return 0;
    }
}

// The index of `value` in an ascending array of a super sector, -1 when absent; `key` maps an
// element to what is compared.
static int findInArray(MapHandle map, uint8_t *super, int array, uint32_t value, uint32_t (*key)(uint32_t))
{
    // Binary search, so `key` must keep the array's ascending order. An empty array gives hi = -1
    // and the loop is not entered. Searching 12 in 3, 8, 12, 20 tests index 1, moves lo to 2 and
    // returns 2.
    int lo = 0, hi = enpoi_getArrayCount(map, super, array) - 1;
    while (lo <= hi) {
        int mid = lo + (hi - lo) / 2;
        uint32_t v = key(static_cast<uint32_t>(enpoi_getArrayValue(map, super, array, mid)));
        if (v == value) return mid;
        if (v < value) lo = mid + 1;
        else hi = mid - 1;
    }
    return -1;
}

// A POI found by name (or a settlement): the first record (entry) of its map's lowest level with
// its name reference, place and type.
static int locateByName(NamedLocation *out, const PoiResult *result, bool settlement)
{
    // Narrows down in steps: the place entry gives a local place index in the super sector, that
    // and the name give a name reference, and the sectors are then scanned for the first record
    // holding that reference. If either lookup fails, the super sector is skipped without loading
    // its sectors.
    MapHandle map = result->map;
    int level = enpoi_getLowestLevel(map);
    if (level < 0) return 0;
    // Settlements have no POI type, so the context's type filter applies to POIs only.
    bool filter = !settlement && enpigeo_typeFilterActive();
    // Has to run before the scan, which asks enpigeo_typeMarked about this map's types. When no
    // type passes, the map cannot supply the POI.
    if (filter && !enpigeo_applyTypeFilter(map)) return 0;
    for (int s = 0; s < enpoi_getSuperSectorCount(map, level); ++s) {
        uint8_t *super = enpoi_getSuperSector(map, level, s);
        // The context's area is applied to whole super sectors, and not at all when noArea is set.
        if (super == nullptr || (!g_poi.context.noArea && !overlaps(enpoi_getSectorSquare(super), g_poi.rect)))
            continue;
        // parentKey numbers a place entry of the whole map. The position found here is that
        // place's index within this super sector, which is what the name references store.
        int local = findInArray(map, super, settlement ? POI_ARRAY_G : POI_ARRAY_E, result->parentKey,
                                [](uint32_t v) { return v; });
        if (local < 0) continue;
        // Name references sort by name index, then local place: one key of both.
        uint32_t want = (result->nameKey & FMT_NAMEREF_INDEX_MASK) << 12 | static_cast<uint32_t>(local);
        int ref = findInArray(map, super, settlement ? POI_ARRAY_F : POI_ARRAY_C, want, [](uint32_t v) {
            return (v & FMT_NAMEREF_INDEX_MASK) << 12 | v >> FMT_NAMEREF_PLACE_SHIFT;
        });
        if (ref < 0) continue;
        int end = gebytes_readU16(super + FMT_ISS_END_SECTOR);
        for (int i = gebytes_readU16(super + FMT_ISS_FIRST_SECTOR); i < end; ++i) {
            uint8_t *sector = enpoi_getSector(map, level, i);
            if (sector == nullptr) continue;
            int32_t x = 0, y = 0;
            bool found = false;
            if (settlement) {
                PoiSettlementEntry e = {};
                for (uint32_t a = enpoi_getFirstSettlement(sector, map); a != 0 && !found;) {
                    a = enpoi_decodePoiEntry(&e, sector, a);
                    found = e.ref == ref;
                }
                x = e.x, y = e.y;
            } else {
                // Kept outside the loop because decoding fills in fields carried over from the
                // previous record.
                PoiRecord r = {};
                for (uint32_t a = enpoi_getFirstPoi(sector, map); a != 0 && !found;) {
                    a = enpoi_decodePoi(&r, sector, a);
                    // Either of the two names may match. A nonzero typePlusOne demands one exact
                    // type, so 8 accepts only type 7; with 0 the context's filter decides, if it
                    // is active.
                    found = ((r.hasName1 && r.nameRef1 == ref) || (r.hasName2 && r.nameRef2 == ref)) &&
                            (result->typePlusOne ? r.type == result->typePlusOne - 1
                                                 : !filter || enpigeo_typeMarked(r.type));
                }
                x = r.x, y = r.y;
            }
            if (!found) continue;
            if (settlement) enpoi_getSettlementName(out->name, map, static_cast<int>(result->nameKey));
            else enpoi_getPoiName(out->name, map, static_cast<int>(result->nameKey));
            out->x = x;
            out->y = y;
            return 1;
        }
    }
    return 0;
}

int enpigeo_getSettlementLocation(NamedLocation *out, const PoiResult *result)
{
    // Failure is reported as an empty name at (-1, -1) together with the return value 0.
    failedLocation(out);
    if (!current(result) || result->kind != POI_RESULT_SETTLEMENT || !mapLoaded(result->map)) return 0;
    if (locateByName(out, result, true)) return 1;
    failedLocation(out);
    return 0;
}

int enpigeo_getPoiLocation(NamedLocation *out, const PoiResult *result)
{
    failedLocation(out);
    if (!current(result)) return 0;
    // A result found by name holds no record address and must be located again through the map's
    // indexes. A nearby result carries its address and is decoded directly below.
    if (result->kind == POI_RESULT_BY_NAME) {
        if (mapLoaded(result->map) && locateByName(out, result, false)) return 1;
        failedLocation(out);
        return 0;
    }
    if (result->kind != POI_RESULT_NEARBY) return 0;
    MapHandle map = enpoi_findMap(result->address);
    PoiRecord r = {};
    uint8_t *super = enpoi_findSuperSector(map, result->address);
    uint8_t *sector = enpoi_findSector(map, super, result->address);
    if (sector == nullptr) return 0;
    // Decoding starts at the record itself, without the walk that recordAt does. That is enough
    // here: only the address and position are read, and the name comes from nameKey.
    enpoi_decodePoi(&r, sector, result->address);
    // Confirms that a record really starts at the stored address before its position is used.
    if (r.address != result->address) return 0;
    enpoi_getPoiName(out->name, map, static_cast<int>(result->nameKey));
    out->x = r.x;
    out->y = r.y;
    out->houseNumber = 0;
    return 1;
}

int enpigeo_findPoiRecord(PoiHit *out, const NamedLocation *query, int minimumRank, int shownTypesOnly)
{
    std::memset(out, 0, sizeof *out);
    // Clamping to half the int32 range keeps the box edges from overflowing: 1073741823 + 2500
    // still fits.
    int32_t x = query->x < INT32_MIN / 2 ? INT32_MIN / 2 : (query->x > INT32_MAX / 2 ? INT32_MAX / 2 : query->x);
    int32_t y = query->y < INT32_MIN / 2 ? INT32_MIN / 2 : (query->y > INT32_MAX / 2 ? INT32_MAX / 2 : query->y);
    Rect box{x - kNearSide / 2, y - kNearSide / 2, x + kNearSide / 2, y + kNearSide / 2};
    uint32_t best = 0xFFFFFFFFu;
    bool found = false;
    const PoiDisplayServices *display = enpigeo_display();
    for (int m = 0; m < englobal_getPoiMapCount(); ++m) {
        MapHandle map = englobal_getPoiMaps()[m];
        if (!overlaps(boundsOf(map), box)) continue;
        // The display must be switched to this map before isTypeShown is asked below, since type
        // numbers belong to a map. A map with none of its types shown is skipped.
        if (shownTypesOnly ? display->selectTypeFilterMap(map) == 0 : enpoi_getTypeCount(map) == 0) continue;
        int names[2] = {0, -1};
        // The query name works as a prefix, and an empty one selects the whole table.
        if (!enpigeo_findNameRange(&names[0], &names[1], map, POI_TABLE_NAMES, query->name, 1)) continue;
        // A map without POI levels is passed over: the maps after it may hold the POI.
        forEachSectorIn(map, box, POI_ARRAY_C, names, [&](uint8_t *, uint8_t *sector, int level, const int *refs) {
            // A name that is absent does not match, so a record without names is passed over even
            // when the query name is empty.
            auto inRange = [&](bool present, int ref) { return present && ref >= refs[0] && ref <= refs[1]; };
            PoiRecord r = {};
            for (uint32_t a = enpoi_getFirstPoi(sector, map); a != 0;) {
                a = enpoi_decodePoi(&r, sector, a);
                if (shownTypesOnly && !display->isTypeShown(r.type)) continue;
                if (r.rank < minimumRank || (!inRange(r.hasName1, r.nameRef1) && !inRange(r.hasName2, r.nameRef2)))
                    continue;
                // Unsigned subtraction may wrap, but the square comes out right modulo 2^32: a
                // difference of -3 becomes 4294967293, whose square is 9.
                uint32_t dx = static_cast<uint32_t>(r.x) - static_cast<uint32_t>(query->x);
                uint32_t dy = static_cast<uint32_t>(r.y) - static_cast<uint32_t>(query->y);
                uint32_t d = dx * dx + dy * dy; // world units, 32 bits
                // On equal distances the record met first stays.
                if (d >= best) continue;
                best = d;
                found = true;
                *out = PoiHit{r.address, r.x, r.y, static_cast<uint8_t>(level)};
            }
        });
    }
    return found ? 1 : 0;
}

int enpigeo_findDisplayedPoiAt(NamedLocation *out, const WorldPoint *position, const char *prefix)
{
    std::memset(out, 0, sizeof *out);
    out->houseNumber = -1;
    const PoiDisplayServices *display = enpigeo_display();
    // A null prefix counts as empty and accepts any drawn POI, named or not.
    size_t n = prefix != nullptr ? std::strlen(prefix) : 0;
    uint64_t best = UINT64_MAX;
    bool taken = false;
    char names[2][GEO_NAME_SIZE];
    for (int i = 0; i < display->shownPoiCount(); ++i) {
        WorldPoint p;
        uint32_t address = 0;
        display->shownPoi(&p, &address, i);
        // 64-bit differences keep the squares from overflowing, however far apart the two points
        // are.
        int64_t dx = int64_t(p.x) - position->x, dy = int64_t(p.y) - position->y;
        if (std::llabs(dx) >= kNearSide || std::llabs(dy) >= kNearSide) continue;
        uint64_t d = uint64_t(dx * dx + dy * dy);
        // Distance is tested before the names are read, so names are looked up only for a POI that
        // could replace the best one.
        if (d >= best) continue;
        // Cleared on each turn, because a drawn POI with address 0 has no names to read and would
        // otherwise be matched against those of the previous one.
        names[0][0] = names[1][0] = '\0';
        if (address != 0) enpoi_getPoiNames(address, names[0], names[1]);
        if (n > 0 && std::strncmp(names[0], prefix, n) != 0 && std::strncmp(names[1], prefix, n) != 0) continue;
        best = d;
        taken = true;
        // The second name is preferred here, while the record search below prefers the first.
        copyName(out->name, names[1][0] != '\0' ? names[1] : names[0]);
        out->x = p.x;
        out->y = p.y;
    }
    if (taken) return 1;
    // Nothing drawn is near enough, so the map records are searched with the same prefix. The
    // display's detail level serves as the lowest rank and only shown types count.
    NamedLocation query = {};
    copyName(query.name, prefix != nullptr ? prefix : "");
    query.x = position->x;
    query.y = position->y;
    PoiHit hit;
    if (!enpigeo_findPoiRecord(&hit, &query, display->poiDetailLevel(), 1)) return 0;
    enpoi_getPoiNames(hit.address, names[0], names[1]);
    copyName(out->name, names[0][0] != '\0' ? names[0] : names[1]);
    out->x = hit.x;
    out->y = hit.y;
    return 1;
}

// The content text of a record: "tag: value" lines while they fit the buffer.
static void contentText(char *text, int size, PoiRecord *r, MapHandle map)
{
    if (text == nullptr || size <= 0) return;
    text[0] = '\0';
    // Locates the content in the record; the items read below depend on it.
    enpoi_findContent(r);
    int length = 0;
    PoiContentItem item;
    char tag[GEO_NAME_SIZE];
    for (int pos = 0;;) {
        pos = enpoi_nextContentItem(&item, r, pos);
        if (item.tag == 0) return;
        int tagLength = enpoi_getContentTag(tag, map, item.tag);
        if (tagLength == 0) return;
        int valueLength = static_cast<int>(std::strlen(item.text));
        // The 4 covers the line break, colon, space and terminator. With 20 bytes, a 5-byte tag
        // and a 10-byte value need 19 and fit, while an 11-byte value needs 20 and is refused. The
        // first item that does not fit ends the text, even if a later one would.
        if (length + tagLength + valueLength + 4 >= size) return;
        if (length > 0) text[length++] = '\n';
        std::memcpy(text + length, tag, static_cast<size_t>(tagLength));
        length += tagLength;
        text[length++] = ':';
        text[length++] = ' ';
        std::memcpy(text + length, item.text, static_cast<size_t>(valueLength));
        length += valueLength;
        // Terminated after each item, so a return at any later point leaves only whole lines.
        text[length] = '\0';
    }
}

int enpigeo_getPoiDetails(PoiDetails *out, char *content, int contentSize, const NamedLocation *query)
{
    std::memset(out, 0, sizeof *out);
    if (content != nullptr && contentSize > 0) content[0] = '\0';
    PoiHit hit;
    // Rank 0 and no type filter: the nearest matching record is taken whether or not the display
    // would show it.
    if (!enpigeo_findPoiRecord(&hit, query, 0, 0) || hit.address == 0) return 0;
    MapHandle map = enpoi_findMap(hit.address);
    uint8_t *super = enpoi_findSuperSector(map, hit.address);
    uint8_t *sector = enpoi_findSector(map, super, hit.address);
    PoiRecord r;
    // The walk from the sector's start is needed here, since the fields read below can be
    // inherited from earlier records.
    if (sector == nullptr || !recordAt(&r, sector, map, hit.address)) return 0;
    contentText(content, contentSize, &r, map);
    out->position = WorldPoint{r.x, r.y};
    out->flag20 = (r.flags & FMT_POI_FLAG20) != 0;
    out->flag10 = (r.flags & FMT_POI_VALUE) != 0;
    PoiPoints points;
    enpoi_decodeContentPoints(&points, &r);
    std::memcpy(out->points, points.points, sizeof out->points);
    out->pointCount = points.count;
    // Name references are local to the super sector and must be turned into the map's name index
    // before a name can be read.
    if (r.hasName1) enpoi_getPoiName(out->name, map, enpoi_getNameRefIndex(map, super, r.nameRef1));
    if (r.hasName2) enpoi_getPoiName(out->name2, map, enpoi_getNameRefIndex(map, super, r.nameRef2));
    enpoi_getTypeName(out->typeName, map, r.type);
    enpoi_getTypeIcon(out->iconName, map, r.type);
    int code = enpoi_getTypeCategory(map, r.type);
    // A type without a category gives a negative code, stored as 0, and the category name then
    // stays empty.
    out->categoryCode = static_cast<uint8_t>(code < 0 ? 0 : code);
    // The category code is not an index into the category table, so the table is searched for it.
    for (int i = 0; code > 0 && i < enpoi_getCategoryCount(map); ++i)
        if (enpoi_getCategoryCode(map, i) == code) {
            enpoi_getCategoryName(out->categoryName, map, i);
            break;
        }
    if (r.hasName1 || r.hasName2) {
        // Two steps lead to the place: the name reference gives a place index local to the super
        // sector, and that gives the map's place entry. A record without names has no reference to
        // start from, so its place stays empty.
        int local = enpoi_getNameRefPlace(map, super, r.lastNameRef);
        placeNames(out->place, out->postalCode, map, enpoi_getNameRefPlaceEntry(map, super, local));
    }
    mapName(out->mapName, map);
    return 1;
}

int enpigeo_getPoiTypeIcon(char *out, const PoiResult *result)
{
    out[0] = '\0';
    if (result->kind != POI_RESULT_TYPE || !current(result)) return 0;
    int32_t cx = 0, cy = 0;
    enpigeo_display()->getCentre(&cx, &cy);
    char name[GEO_NAME_SIZE];
    // The first pass takes only maps whose bounds contain the view centre, the second takes them
    // all, so a map under the view wins when several have a type of this name.
    for (int pass = 0; pass < 2; ++pass) {
        for (int m = 0; m < englobal_getPoiMapCount(); ++m) {
            MapHandle map = englobal_getPoiMaps()[m];
            // Names are compared byte by byte, which means something only when the map's text
            // encoding matches the current one.
            if (enpoi_getMapEncoding(map) != la_getTransformMode() || (pass == 0 && !inside(boundsOf(map), cx, cy)))
                continue;
            for (int t = 0; t < enpoi_getTypeCount(map); ++t) {
                enpoi_getTypeName(name, map, t);
                if (std::strncmp(name, result->name, GEO_NAME_SIZE) != 0) continue;
                enpoi_getTypeIcon(out, map, t);
                return 1;
            }
        }
    }
    return 0;
}

int enpigeo_centreOnSettlement(Rect *rect, const char *name)
{
    // The search uses this copy of the caller's rectangle, which is changed only on success.
    const Rect area = *rect;
    int found = 0;
    int64_t sumX = 0, sumY = 0;
    char text[GEO_NAME_SIZE];
    for (int m = 0; m < englobal_getPoiMapCount(); ++m) {
        MapHandle map = englobal_getPoiMaps()[m];
        if (enpoi_getMapEncoding(map) != la_getTransformMode() || !overlaps(boundsOf(map), area)) continue;
        int names[2] = {0, -1};
        if (!enpigeo_findNameRange(&names[0], &names[1], map, POI_TABLE_SETTLEMENTS, name, 1)) continue;
        forEachSectorIn(map, area, POI_ARRAY_F, names, [&](uint8_t *super, uint8_t *sector, int, const int *refs) {
            PoiSettlementEntry e = {};
            for (uint32_t a = enpoi_getFirstSettlement(sector, map); a != 0;) {
                a = enpoi_decodePoiEntry(&e, sector, a);
                // The sector only overlaps the area, so the position of each entry is tested as
                // well.
                if (e.ref < refs[0] || e.ref > refs[1] || !inside(area, e.x, e.y)) continue;
                enpoi_getSettlementName(text, map, enpoi_getSectorSettlementIndex(map, super, e.ref));
                // The range was selected by prefix, so a search for "Berg" also covers "Bergen".
                // Only the complete name counts.
                if (std::strncmp(text, name, GEO_NAME_SIZE) != 0) continue;
                ++found;
                // The sums are used only when exactly one settlement was found, and then they are
                // its coordinates.
                sumX += e.x;
                sumY += e.y;
            }
        });
    }
    // With no match or several, the rectangle stays unchanged.
    if (found != 1) return 0;
    // Shifts the rectangle without resizing it. With left 0, right 100 and a settlement at x =
    // 130, dx is 130 - 50 = 80 and the new sides are 80 and 180. The 64-bit sum keeps the midpoint
    // from overflowing.
    int64_t dx = sumX - (int64_t(area.left) + area.right) / 2, dy = sumY - (int64_t(area.bottom) + area.top) / 2;
    *rect = Rect{static_cast<int32_t>(area.left + dx), static_cast<int32_t>(area.bottom + dy),
                 static_cast<int32_t>(area.right + dx), static_cast<int32_t>(area.top + dy)};
    return 1;
}
