// POI access: global addresses resolved to map, super sector and sector, the band search over
// super sectors, the POI record and settlement decoders, content items and arrays A-G.
#include "engine/mapdata/enpoi.h"

#include "engine/general/gebsrch.h"
#include "engine/general/gebytes.h"
#include "engine/mapdata/enformat.h"
#include "engine/mapdata/enmcache.h"
#include "engine/mapdata/enmfile.h"
#include "engine/mapdata/enpifile.h"
#include "engine/mapdata/ensvm.h"
#include "platform/fwreset.h"

#include <array>
#include <cstring>

namespace {

// The map that answered the last successful enpoi_findMap, tried first by the next one. It is
// dereferenced there only once it has been found again in the current map list, so a handle left
// from a closed map is merely compared.
MapHandle s_lastMap;

// Builds the table at compile time: the head plus the size of each optional field whose flag is
// set. A record with a type and a first name takes FMT_POI_HEAD + 2 + 2 bytes. For points just the
// count byte is included, since their 3 bytes each depend on a count stored in the record.
constexpr std::array<uint8_t, 256> makeLengths()
{
    std::array<uint8_t, 256> t{};
    for (int f = 0; f < 256; ++f)
        t[static_cast<size_t>(f)] = static_cast<uint8_t>(FMT_POI_HEAD + (f & FMT_POI_RANK ? 1 : 0) +
                                                         (f & FMT_POI_TYPE ? 2 : 0) + (f & FMT_POI_NAME1 ? 2 : 0) +
                                                         (f & FMT_POI_NAME2 ? 2 : 0) + (f & FMT_POI_VALUE ? 4 : 0) +
                                                         (f & FMT_POI_CONTENT ? 1 : 0) + (f & FMT_POI_POINTS ? 1 : 0));
    return t;
}
constexpr std::array<uint8_t, 256> kRecordLength = makeLengths();

uint32_t startOf(const uint8_t *h) { return gebytes_readU32(h + FMT_IS_START); }
uint32_t endOf(const uint8_t *h) { return gebytes_readU32(h + FMT_IS_END); }
int levelOf(const uint8_t *superSector) { return superSector[FMT_ISS_LEVEL] & 3; }
// Sectors own half-open address ranges: the end address already belongs to the next one. A null
// header holds nothing, which lets callers pass empty hints.
bool holds(const uint8_t *h, uint32_t address) { return h != nullptr && address >= startOf(h) && address < endOf(h); }

// A (super) sector held locked with its data chunk for a scope.
class PoiSectorLock {
  public:
    // A null sector is accepted and simply leaves the lock not held, so callers can pass the
    // result of a failed lookup and test held() once.
    PoiSectorLock(uint8_t *sector, MapHandle map)
        : m_sector(sector), m_map(map), m_held(sector != nullptr && poifile_lockSector(sector, map) != 0)
    {
        if (m_held) m_data = enpoi_getSectorData(sector, map, &m_size);
    }
    ~PoiSectorLock()
    {
        // Depends on m_held and not on held(): a sector that was locked but has no data chunk must
        // still be unlocked.
        if (m_held) poifile_unlockSector(m_sector, m_map);
    }
    // A copy would unlock the same sector a second time.
    PoiSectorLock(const PoiSectorLock &) = delete;
    PoiSectorLock &operator=(const PoiSectorLock &) = delete;
    bool held() const { return m_held && m_data != nullptr; }
    const uint8_t *data() const { return m_data; }
    uint32_t size() const { return m_size; }
    // Offset in the chunk of a global address of the sector, or size() when outside it.
    uint32_t offsetOf(uint32_t address) const
    {
        // The size serves as the "outside" value because it is no valid read position. Callers
        // compare the result with size() or with a range end, which cannot exceed it.
        uint64_t off = uint64_t(address) - startOf(m_sector);
        return address >= startOf(m_sector) && off < m_size ? static_cast<uint32_t>(off) : m_size;
    }
    // Offset in the chunk of a converted memory word, or size() when outside it.
    uint32_t offsetOfWord(int at) const
    {
        if (static_cast<uint32_t>(at) + 4 > m_size) return m_size;
        // The stored word and the chunk's start are both offsets in the map cache, so their
        // difference is the position in the chunk: with the chunk at 1000, a word of 1040 gives
        // 40.
        uint32_t q = mapcache_offsetOf(m_data), word = gebytes_readU32(m_data + at);
        return word >= q && word - q <= m_size ? word - q : m_size;
    }
    // The chunk range [begin, end) that a (global address, length) pair of the data head names,
    // or false when it leaves the chunk.
    bool range(int addressAt, int lengthAt, uint32_t *begin, uint32_t *end) const
    {
        if (static_cast<uint32_t>(lengthAt) + 4 > m_size) return false;
        uint32_t address = gebytes_readU32(m_data + addressAt), length = gebytes_readU32(m_data + lengthAt);
        uint64_t off = uint64_t(address) - startOf(m_sector);
        // The range may not begin inside the data head, and the 64-bit sum keeps a huge length
        // from wrapping past the test. With the sector at 1000, address 1100 and length 50 give
        // [100, 150), which needs a chunk of at least 150 bytes. A length of 0 passes as an empty
        // range.
        if (address < startOf(m_sector) || off < FMT_ISD_SIZE || off + length > m_size) return false;
        *begin = static_cast<uint32_t>(off);
        *end = static_cast<uint32_t>(off + length);
        return true;
    }

  private:
    uint8_t *m_sector;
    MapHandle m_map;
    bool m_held;
    const uint8_t *m_data = nullptr;
    uint32_t m_size = 0;
};

uint32_t tableRecords(MapHandle map, int chunk) { return mapfile_chunkRecords(map, static_cast<uint32_t>(chunk)); }

// A packed position from the sector centre; damaged shifts stay inside 32 bits.
void decodePosition(int32_t *x, int32_t *y, const uint8_t *sector, const uint8_t *p)
{
    int32_t dx = 0, dy = 0;
    gebytes_readS12Pair(&dx, &dy, p);
    // A signed 12-bit offset reaches -2048, and -2048 * 2^19 is -2^30, which fits an int32_t. The
    // sums below are made unsigned so that a damaged centre wraps instead of overflowing a signed
    // value.
    int shift = sector[FMT_IS_SHIFT] > 19 ? 19 : sector[FMT_IS_SHIFT];
    *x = static_cast<int32_t>(static_cast<uint32_t>(gebytes_readU32(sector + FMT_IS_X)) +
                              static_cast<uint32_t>(dx * (1 << shift)));
    *y = static_cast<int32_t>(static_cast<uint32_t>(gebytes_readU32(sector + FMT_IS_Y)) +
                              static_cast<uint32_t>(dy * (1 << shift)));
}

// The sector of an address, from the hint when it holds it.
uint8_t *sectorOf(uint8_t *hint, uint32_t address, MapHandle *map)
{
    // The map comes from the sector itself here, so a matching hint saves both the map and the
    // super sector search.
    if (holds(hint, address)) {
        *map = svm_getSectorMap(hint);
        return hint;
    }
    *map = enpoi_findMap(address);
    if (*map == nullptr) return nullptr;
    return enpoi_findSector(*map, enpoi_findSuperSector(*map, address), address);
}

// Key of the binary search over one level's super sectors: the level's table address and the
// global address looked for.
struct SuperSearch {
    MapHandle map;
    uint32_t table;
    uint32_t address;
};
SuperSearch s_superSearch;

// Three-way comparison for gebsrch_search: 0 when the super sector holds the address, negative
// when the address lies before it, positive when after. An unreadable header is treated like one
// that begins after the address.
int compareSuper(const void *key, int32_t index)
{
    const SuperSearch *s = static_cast<const SuperSearch *>(key);
    const uint8_t *h = svm_getSector(s->table + static_cast<uint32_t>(index) * FMT_ISS_SIZE, SECTOR_POI_SUPER);
    if (h == nullptr) return -1;
    if (s->address < startOf(h)) return -1;
    return s->address < endOf(h) ? 0 : 1;
}

// Lower edge of the super sector's y band, widened by 2 units: centre 1000 and side 200 give 898,
// and bandTop gives 1102. The unsigned arithmetic also yields the right result for negative
// centres once converted back.
int32_t bandBottom(const uint8_t *h)
{
    return static_cast<int32_t>(gebytes_readU32(h + FMT_IS_Y) - gebytes_readU32(h + FMT_IS_SIDE) / 2 - 2);
}
int32_t bandTop(const uint8_t *h)
{
    return static_cast<int32_t>(gebytes_readU32(h + FMT_IS_Y) + gebytes_readU32(h + FMT_IS_SIDE) / 2 + 2);
}

} // namespace

// Forgets the remembered map, so the first lookup scans the map list.
int enpoi_init()
{
    s_lastMap = nullptr;
    return 1;
}

MapHandle enpoi_findMap(uint32_t address)
{
    auto holdsAddress = [address](MapHandle m) {
        return m != nullptr && address >= mapfile_getMapStart(m) && address < mapfile_getMapEnd(m);
    };
    MapHandle *maps = englobal_getPoiMaps();
    int count = englobal_getPoiMapCount();
    // The remembered map counts only while it is still in the list. The handles are compared
    // before holdsAddress reads through the pointer.
    for (int i = 0; i < count && s_lastMap != nullptr; ++i)
        if (maps[i] == s_lastMap && holdsAddress(s_lastMap)) return s_lastMap;
    // Scans from the end, so where address ranges overlap the map listed later wins, unless the
    // remembered map also holds the address and was returned above.
    for (int i = count - 1; i >= 0; --i)
        if (holdsAddress(maps[i])) return s_lastMap = maps[i];
    return nullptr;
}

// Keeps the caller's map when it covers the address and falls back to the search otherwise. Unlike
// enpoi_findMap it leaves the remembered map alone when the hint fits.
MapHandle enpoi_getMapFor(MapHandle map, uint32_t address)
{
    if (map != nullptr && address >= mapfile_getMapStart(map) && address < mapfile_getMapEnd(map)) return map;
    return enpoi_findMap(address);
}

// The table is a chunk of the map, one per level, and its address is taken from the map's chunk
// entry. A level out of range gives 0, as do the three functions below.
uint32_t enpoi_getSectorTable(MapHandle map, int level)
{
    return level >= 0 && level < FMT_POI_LEVELS ? map[FMT_IC_SECTOR_TABLE + level].address : 0;
}
uint32_t enpoi_getSuperSectorTable(MapHandle map, int level)
{
    return level >= 0 && level < FMT_POI_LEVELS ? map[FMT_IC_SUPER_TABLE + level].address : 0;
}
int enpoi_getSectorCount(MapHandle map, int level)
{
    return level >= 0 && level < FMT_POI_LEVELS ? static_cast<int>(tableRecords(map, FMT_IC_SECTOR_TABLE + level)) : 0;
}
int enpoi_getSuperSectorCount(MapHandle map, int level)
{
    return level >= 0 && level < FMT_POI_LEVELS ? static_cast<int>(tableRecords(map, FMT_IC_SUPER_TABLE + level)) : 0;
}
uint8_t *enpoi_getSuperSector(MapHandle map, int level, int i)
{
    // Also rejects a bad level, because the count is 0 there.
    if (i < 0 || i >= enpoi_getSuperSectorCount(map, level)) return nullptr;
    return svm_getSector(enpoi_getSuperSectorTable(map, level) + static_cast<uint32_t>(i) * FMT_ISS_SIZE,
                         SECTOR_POI_SUPER);
}
uint8_t *enpoi_getSector(MapHandle map, int level, int i)
{
    if (i < 0 || i >= enpoi_getSectorCount(map, level)) return nullptr;
    return svm_getSector(enpoi_getSectorTable(map, level) + static_cast<uint32_t>(i) * FMT_IS_SIZE, SECTOR_POI);
}

int enpoi_getLowestLevel(MapHandle map)
{
    for (int l = 0; l < FMT_POI_LEVELS; ++l)
        if (enpoi_getSuperSectorCount(map, l) > 0) return l;
    return -1;
}

// Tries the levels from the highest down. Within a level the super sectors must be in ascending
// address order, as both the span test and the binary search rely on it.
uint8_t *enpoi_findSuperSector(MapHandle map, uint32_t address)
{
    if (map == nullptr) return nullptr;
    for (int l = FMT_POI_LEVELS - 1; l >= 0; --l) {
        int count = enpoi_getSuperSectorCount(map, l);
        if (count == 0) continue;
        const uint8_t *first = enpoi_getSuperSector(map, l, 0), *last = enpoi_getSuperSector(map, l, count - 1);
        // Cheap test against the level's whole span before searching. A level whose first or last
        // header cannot be read is passed over.
        if (first == nullptr || last == nullptr || address < startOf(first) || address >= endOf(last)) continue;
        s_superSearch = {map, enpoi_getSuperSectorTable(map, l), address};
        int32_t i = gebsrch_search(&s_superSearch, compareSuper, count);
        // An address in a gap between two super sectors is not found here, and the loop goes on
        // with the next lower level.
        if (i >= 0) return enpoi_getSuperSector(map, l, i);
    }
    return nullptr;
}

uint8_t *enpoi_getSuperSectorFor(MapHandle map, uint8_t *superSector, uint32_t address)
{
    return holds(superSector, address) ? superSector : enpoi_findSuperSector(map, address);
}

// Walks the sectors of the super sector, which names them as [first, end) in the sector table of
// its own level.
uint8_t *enpoi_findSector(MapHandle map, uint8_t *superSector, uint32_t address)
{
    if (map == nullptr || superSector == nullptr) return nullptr;
    int level = levelOf(superSector);
    int end = gebytes_readU16(superSector + FMT_ISS_END_SECTOR);
    for (int i = gebytes_readU16(superSector + FMT_ISS_FIRST_SECTOR); i < end; ++i) {
        uint8_t *sector = enpoi_getSector(map, level, i);
        // An unreadable header ends the search as not found; the sectors behind it are not tried.
        if (sector == nullptr) return nullptr;
        if (holds(sector, address)) return sector;
    }
    return nullptr;
}

uint8_t *enpoi_getSectorFor(MapHandle map, uint8_t *sector, uint8_t *superSector, uint32_t address)
{
    return holds(sector, address) ? sector : enpoi_findSector(map, superSector, address);
}

// Finds the inclusive index range of super sectors whose y bands can meet the rectangle. Bands
// must ascend with the index. An end of the range may lie just outside the rectangle, so callers
// still have to test each super sector. On 0 the outputs are left untouched.
int enpoi_findSuperSectorRange(int *first, int *last, MapHandle map, int level, const Rect *rect)
{
    int count = enpoi_getSuperSectorCount(map, level);
    if (count == 0) return 0;
    auto band = [&](int i, bool top) {
        const uint8_t *h = enpoi_getSuperSector(map, level, i);
        // An unreadable header stands as an edge at y 0; the loops still end, since each step
        // shrinks the interval whatever the comparison says.
        return h == nullptr ? 0 : (top ? bandTop(h) : bandBottom(h));
    };
    int lo = 0, hi = count - 1;
    // Merely touching the outer edge of the first or last band counts as outside.
    if (rect->top <= band(lo, false) || rect->bottom >= band(hi, true)) return 0;
    // While the ends are more than 1 apart, mid lies strictly between them, so each step makes
    // progress. With bands 0-10, 10-20, 20-30, 30-40 and 40-50 and a rectangle from 22 to 28, mid
    // 2 meets it; the lower end then narrows to 1 and the upper to 3. A single super sector gives
    // 0..0.
    while (hi - lo > 1) {
        int mid = (lo + hi) / 2;
        if (rect->bottom >= band(mid, true)) {
            lo = mid;
        } else if (band(mid, false) < rect->top) {
            // mid's band meets the rectangle: narrow each end towards it on its own.
            for (int a = lo, b = mid; b - a > 1;) {
                int m = (a + b) / 2;
                if (rect->bottom >= band(m, true)) lo = a = m;
                else b = m;
            }
            for (int a = mid, b = hi; b - a > 1;) {
                int m = (a + b) / 2;
                if (band(m, false) >= rect->top) hi = b = m;
                else a = m;
            }
            break;
        } else {
            hi = mid;
        }
    }
    *first = lo;
    *last = hi;
    return 1;
}

const uint8_t *enpoi_getSectorData(const uint8_t *sector, MapHandle map, uint32_t *size)
{
    // The header stores a number relative to the first sector data chunk.
    uint32_t chunk = FMT_IC_SECTOR_DATA + gebytes_readU16(sector + FMT_IS_INDEX);
    // The chunk number comes from map data, so it is checked before it indexes the map's entries.
    // An out-of-range one reports size 0.
    if (size != nullptr) *size = chunk < mapfile_getChunkCount(map) ? map[chunk].size : 0;
    return mapfile_chunkData(map, chunk);
}

Rect enpoi_getSectorSquare(const uint8_t *sector)
{
    // 64-bit: a damaged centre or side must not wrap around to a square elsewhere.
    int64_t x = static_cast<int32_t>(gebytes_readU32(sector + FMT_IS_X)),
            y = static_cast<int32_t>(gebytes_readU32(sector + FMT_IS_Y));
    int64_t half = gebytes_readU32(sector + FMT_IS_SIDE) / 2;
    // Saturates at the int32_t limits: centre 2000000000 with side 1000000000 would end at
    // 2500000000 and is cut to 2147483647.
    auto clamp = [](int64_t v) {
        return static_cast<int32_t>(v < INT32_MIN ? INT32_MIN : (v > INT32_MAX ? INT32_MAX : v));
    };
    return Rect{clamp(x - half), clamp(y - half), clamp(x + half), clamp(y + half)};
}

// Turns the start of a range named by the data head into a global address. Gives 0 for a null
// sector, a failed lock, a range that leaves the chunk, or an empty one.
static uint32_t firstOf(uint8_t *sector, MapHandle map, int addressAt, int lengthAt)
{
    PoiSectorLock lock(sector, map);
    uint32_t begin = 0, end = 0;
    if (!lock.held() || !lock.range(addressAt, lengthAt, &begin, &end) || begin == end) return 0;
    return startOf(sector) + begin;
}
uint32_t enpoi_getFirstPoi(uint8_t *sector, MapHandle map)
{
    return firstOf(sector, map, FMT_ISD_RECORDS, FMT_ISD_RECORD_BYTES);
}
uint32_t enpoi_getFirstSettlement(uint8_t *sector, MapHandle map)
{
    return firstOf(sector, map, FMT_ISD_SETTLEMENTS, FMT_ISD_SETTLEMENT_BYTES);
}

int enpoi_recordLength(uint8_t flags) { return kRecordLength[flags]; }

// Fields whose flag is missing keep what `out` already holds, so rank, type and names are right
// only when the sector's records are decoded in order from the first one into the same, initially
// zeroed record. Value, content length and points are set anew for each record.
uint32_t enpoi_decodePoi(PoiRecord *out, uint8_t *sector, uint32_t address)
{
    MapHandle map = nullptr;
    sector = sectorOf(sector, address, &map);
    PoiSectorLock lock(sector, map);
    uint32_t begin = 0, end = 0;
    if (!lock.held() || !lock.range(FMT_ISD_RECORDS, FMT_ISD_RECORD_BYTES, &begin, &end)) return 0;
    uint32_t at = lock.offsetOf(address);
    // An address outside the chunk arrives as its size, which is at or past `end`, so this test
    // catches it too.
    if (at < begin || at >= end || end - at < FMT_POI_HEAD) return 0;
    const uint8_t *p = lock.data() + at;
    uint8_t flags = p[0];
    uint32_t length = kRecordLength[flags];
    // Must come before the point count is read, as that is the last byte of the fixed part.
    if (end - at < length) return 0;
    uint32_t m = flags & FMT_POI_POINTS ? p[length - 1] : 0;
    // With a fixed part of 12 bytes and 3 points the record takes 12 + 9 = 21 bytes. `out` is
    // written only after this last check, so a failed decode does not disturb the inherited
    // fields.
    if (end - at < length + 3 * m) return 0;
    out->flags = flags;
    decodePosition(&out->x, &out->y, sector, p + 1);
    // The optional fields follow in exactly this order without padding; each read moves q on by
    // the size that makeLengths counted.
    const uint8_t *q = p + FMT_POI_HEAD;
    if (flags & FMT_POI_RANK) out->rank = *q++;
    if (flags & FMT_POI_TYPE) out->type = gebytes_readU16(q), q += 2;
    if (flags & FMT_POI_NAME1) out->nameRef1 = gebytes_readU16(q), out->hasName1 = 1, q += 2;
    if (flags & FMT_POI_NAME2) out->nameRef2 = gebytes_readU16(q), out->hasName2 = 1, q += 2;
    // Tests hasName2 and not the flag: a second name inherited from an earlier record wins even
    // when this record brings just a first one.
    out->lastNameRef = out->hasName2 ? out->nameRef2 : out->nameRef1;
    out->value = 0;
    if (flags & FMT_POI_VALUE) out->value = gebytes_readU32(q), q += 4;
    out->contentLength = 0;
    if (flags & FMT_POI_CONTENT) out->contentLength = *q++;
    out->pointCount = static_cast<uint8_t>(m);
    out->points = m ? address + length : 0;
    out->content = 0;
    out->length = length + 3 * m;
    out->address = address;
    // Kept as a global address and not as a pointer, so the record stays usable after the unlock;
    // later calls fetch the sector again through svm.
    out->sector = svm_getSectorAddress(sector);
    return at + out->length < end ? address + out->length : 0;
}

// Settlement entries inherit nothing: each is complete in itself, so one can be decoded without
// walking those before it.
uint32_t enpoi_decodePoiEntry(PoiSettlementEntry *out, uint8_t *sector, uint32_t address)
{
    MapHandle map = nullptr;
    sector = sectorOf(sector, address, &map);
    PoiSectorLock lock(sector, map);
    uint32_t begin = 0, end = 0;
    if (!lock.held() || !lock.range(FMT_ISD_SETTLEMENTS, FMT_ISD_SETTLEMENT_BYTES, &begin, &end)) return 0;
    uint32_t at = lock.offsetOf(address);
    if (at < begin || at >= end || end - at < FMT_SETTLEMENT_SIZE) return 0;
    const uint8_t *p = lock.data() + at;
    uint16_t head = gebytes_readU16(p);
    // A flag in the head word announces one more byte after the fixed part; the reference shares
    // that same word, hence the mask below.
    uint32_t length = FMT_SETTLEMENT_SIZE + (head & FMT_SETTLEMENT_EXTRA ? 1 : 0);
    if (end - at < length) return 0;
    out->head = head;
    decodePosition(&out->x, &out->y, sector, p + 2);
    out->ref = head & FMT_SETTLEMENT_REF_MASK;
    out->extra = length > FMT_SETTLEMENT_SIZE ? p[FMT_SETTLEMENT_SIZE] : 0;
    out->length = static_cast<uint8_t>(length);
    out->address = address;
    out->sector = svm_getSectorAddress(sector);
    return at + length < end ? address + length : 0;
}

// Needs a record filled by enpoi_decodePoi, whose point and sector addresses it resolves again.
// Points are offsets from the same sector centre as the record's own position.
void enpoi_decodeContentPoints(PoiPoints *out, const PoiRecord *record)
{
    out->count = 0;
    if (record->points == 0 || record->pointCount == 0) return;
    uint8_t *sector = svm_getSector(record->sector, SECTOR_POI);
    if (sector == nullptr) return;
    PoiSectorLock lock(sector, svm_getSectorMap(sector));
    uint32_t begin = 0, end = 0;
    if (!lock.held() || !lock.range(FMT_ISD_RECORDS, FMT_ISD_RECORD_BYTES, &begin, &end)) return;
    uint32_t at = lock.offsetOf(record->points);
    // The stored count can exceed what the output array takes; the surplus points are dropped.
    int n = record->pointCount < FMT_POI_MAX_POINTS ? record->pointCount : FMT_POI_MAX_POINTS;
    for (int i = 0; i < n && at >= begin && at + 3 <= end; ++i, at += 3) {
        decodePosition(&out->points[i].x, &out->points[i].y, sector, lock.data() + at);
        // Updated per point, so a range that ends early leaves the count of the points actually
        // decoded.
        out->count = static_cast<uint8_t>(i + 1);
    }
}

// The texts of a sector lie one after another in record order and carry no addresses, so the
// position is the sum of the lengths before it: earlier records with 10, 0 and 5 bytes put this
// text at 15. The cost grows with the record's place in the sector.
uint32_t enpoi_findContent(PoiRecord *record)
{
    record->content = 0;
    uint8_t *sector = svm_getSector(record->sector, SECTOR_POI);
    if (sector == nullptr || record->contentLength == 0) return 0;
    MapHandle map = svm_getSectorMap(sector);
    uint32_t blob = 0, sum = 0;
    {
        // The inner scope gives the lock back before the walk, whose calls lock the sector
        // themselves.
        PoiSectorLock lock(sector, map);
        if (!lock.held()) return 0;
        blob = lock.offsetOfWord(FMT_ISD_CONTENT);
        if (blob >= lock.size()) return 0;
    }
    PoiRecord walk = {};
    for (uint32_t a = enpoi_getFirstPoi(sector, map); a != 0 && a < record->address;) {
        a = enpoi_decodePoi(&walk, sector, a);
        sum += walk.contentLength;
    }
    record->content = startOf(sector) + blob + sum;
    return record->content;
}

// Reads one item and returns the position of the next. Needs enpoi_findContent to have set the
// content address. With 5 and 6 as plain tags, the bytes 5 A B 6 C give tag 5 "AB" and position 3,
// then tag 6 "C" and position 5, then tag 0 at the end.
int enpoi_nextContentItem(PoiContentItem *out, const PoiRecord *record, int position)
{
    out->text[0] = '\0';
    out->tag = 0;
    uint8_t *sector = record->content != 0 ? svm_getSector(record->sector, SECTOR_POI) : nullptr;
    if (sector == nullptr || position < 0) return position;
    PoiSectorLock lock(sector, svm_getSectorMap(sector));
    if (!lock.held()) return position;
    uint32_t at = lock.offsetOf(record->content);
    if (at >= lock.size()) return position;
    // The text ends at its length or at the chunk's end, whichever comes first.
    uint32_t length = record->contentLength < lock.size() - at ? record->contentLength : lock.size() - at;
    const uint8_t *text = lock.data() + at;
    uint32_t pos = static_cast<uint32_t>(position);
    if (pos >= length) return position;
    uint8_t tag = text[pos];
    if (tag == FMT_CONTENT_ESCAPE) {
        // An escape as the last byte has no tag after it: the text ends with tag 0 and the
        // position moves to the end.
        if (pos + 1 >= length) return static_cast<int>(length);
        // The escaped form can carry tag numbers of 32 and above, which on their own would read as
        // value characters.
        tag = text[pos + 1];
        pos += 2;
    } else if (tag < 32 && tag != FMT_CONTENT_VALUE_CHAR) {
        ++pos;
    } else {
        tag = 0; // a value without its tag ends the text for readers
    }
    int n = 0;
    // The position runs on over the whole value even when the buffer is full; stopping at 255
    // characters would leave the next call in the middle of a value.
    for (; pos < length && (text[pos] >= 32 || text[pos] == FMT_CONTENT_VALUE_CHAR); ++pos)
        if (n < POI_CONTENT_ITEM - 1) out->text[n++] = static_cast<char>(text[pos]);
    out->text[n] = '\0';
    out->tag = tag;
    return static_cast<int>(pos);
}

// Walks from the sector's first record because names are inherited: decoding the one record alone
// would miss a name given earlier. Returns 1 when the record is found, even if it has no names and
// both references stay -1.
int enpoi_findNameRefs(int *first, int *second, uint8_t *sector, uint32_t address)
{
    *first = *second = -1;
    MapHandle map = sector != nullptr ? svm_getSectorMap(sector) : nullptr;
    PoiRecord r = {};
    // With a null sector enpoi_getFirstPoi gives 0 and the loop does not run. An address between
    // two records ends it once it is passed.
    for (uint32_t a = enpoi_getFirstPoi(sector, map); a != 0 && a <= address;) {
        uint32_t next = enpoi_decodePoi(&r, sector, a);
        if (a == address) {
            if (r.hasName1) *first = r.nameRef1;
            if (r.hasName2) *second = r.nameRef2;
            return 1;
        }
        a = next;
    }
    return 0;
}

// Resolves each name in two steps: the record's reference selects an element of the super sector's
// array C, and that holds the index into the map's name table. Both buffers must take
// POI_NAME_SIZE bytes.
int enpoi_getPoiNames(uint32_t address, char *name1, char *name2)
{
    name1[0] = name2[0] = '\0';
    MapHandle map = enpoi_findMap(address);
    uint8_t *super = enpoi_findSuperSector(map, address);
    uint8_t *sector = enpoi_findSector(map, super, address);
    int refs[2] = {-1, -1};
    if (sector == nullptr || !enpoi_findNameRefs(&refs[0], &refs[1], sector, address)) return 0;
    char *names[2] = {name1, name2};
    for (int k = 0; k < 2; ++k) {
        int32_t index = refs[k] < 0 ? -1 : enpoi_getNameRefIndex(map, super, refs[k]);
        // Index 0 is treated as no name, like a missing reference; the buffer then stays empty.
        if (index > 0) enpoi_getPoiName(names[k], map, index);
    }
    return 1;
}

// --- arrays A-G ---

int enpoi_getArrayCount(MapHandle map, uint8_t *superSector, int array)
{
    if (array < POI_ARRAY_A || array > POI_ARRAY_G) return 0;
    PoiSectorLock lock(superSector, map);
    if (!lock.held() || lock.size() < FMT_ISX_SIZE) return 0;
    uint32_t count = gebytes_readU16(lock.data() + FMT_ISX_COUNT[array]);
    // A bad array word comes back as the chunk size, so the sum below exceeds the chunk for a
    // count above 0 and the result is 0.
    uint32_t at = lock.offsetOfWord(FMT_ISX_ARRAYS + 4 * array);
    // An array that does not fit its chunk counts as empty.
    return uint64_t(at) + uint64_t(count) * static_cast<uint32_t>(FMT_ISX_ELEMENT[array]) <= lock.size()
               ? static_cast<int>(count)
               : 0;
}

static bool arrayValue(uint32_t *out, MapHandle map, uint8_t *superSector, int array, int index)
{
    // The count call takes and releases its own lock. Because it gives 0 for an array that does
    // not fit the chunk, an index below it can be read without a further bounds check.
    if (index < 0 || index >= enpoi_getArrayCount(map, superSector, array)) return false;
    PoiSectorLock lock(superSector, map);
    if (!lock.held()) return false;
    int size = FMT_ISX_ELEMENT[array];
    const uint8_t *p = lock.data() + lock.offsetOfWord(FMT_ISX_ARRAYS + 4 * array) + index * size;
    *out = size == 1 ? *p : (size == 2 ? gebytes_readU16(p) : gebytes_readU32(p));
    return true;
}

int32_t enpoi_getArrayValue(MapHandle map, uint8_t *superSector, int array, int index)
{
    uint32_t v = 0;
    return arrayValue(&v, map, superSector, array, index) ? static_cast<int32_t>(v) : -1;
}

// An element of arrays C and F packs two numbers in one word: the place above
// FMT_NAMEREF_PLACE_SHIFT and the table index in the low bits. `place` chooses which part is
// returned.
static int32_t refPart(MapHandle map, uint8_t *superSector, int array, int index, bool place)
{
    uint32_t v = 0;
    if (!arrayValue(&v, map, superSector, array, index)) return -1;
    return static_cast<int32_t>(place ? v >> FMT_NAMEREF_PLACE_SHIFT : v & FMT_NAMEREF_INDEX_MASK);
}

int32_t enpoi_getNameRefIndex(MapHandle map, uint8_t *s, int index)
{
    return refPart(map, s, POI_ARRAY_C, index, false);
}
int32_t enpoi_getNameRefPlace(MapHandle map, uint8_t *s, int index)
{
    return refPart(map, s, POI_ARRAY_C, index, true);
}
int32_t enpoi_getSectorSettlementIndex(MapHandle map, uint8_t *s, int index)
{
    return refPart(map, s, POI_ARRAY_F, index, false);
}
int32_t enpoi_getSettlementRefPlace(MapHandle map, uint8_t *s, int index)
{
    return refPart(map, s, POI_ARRAY_F, index, true);
}
// Reports success separately from the value, so the whole 32-bit word can be used without one
// value standing for failure. On failure *out is 0.
int enpoi_getTypeRef(uint32_t *out, MapHandle map, uint8_t *s, int index)
{
    *out = 0;
    return arrayValue(out, map, s, POI_ARRAY_D, index) ? 1 : 0;
}
int32_t enpoi_getNameRefPlaceEntry(MapHandle map, uint8_t *s, int index)
{
    return enpoi_getArrayValue(map, s, POI_ARRAY_E, index);
}
int32_t enpoi_getSettlementPlaceEntry(MapHandle map, uint8_t *s, int index)
{
    return enpoi_getArrayValue(map, s, POI_ARRAY_G, index);
}
int32_t enpoi_getTypePresent(MapHandle map, uint8_t *s, int index)
{
    return enpoi_getArrayValue(map, s, POI_ARRAY_B, index);
}
int32_t enpoi_getCategoryPresent(MapHandle map, uint8_t *s, int index)
{
    return enpoi_getArrayValue(map, s, POI_ARRAY_A, index);
}

// The remembered map is the one state here that outlives a call; s_superSearch is filled again
// before each search and needs no reset.
void enpoi_reset() { s_lastMap = nullptr; }
FW_RESET(enpoi_reset, FWRESET_MAPDATA);
