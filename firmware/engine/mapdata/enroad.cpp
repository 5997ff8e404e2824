// The road network of road maps (nodes, segments, sector search, glue nodes, manoeuvres) and their
// texts; every decoder refuses with a log line a record that does not lie inside its chunk.
#include "engine/mapdata/enroad.h"

#include "engine/general/gebytes.h"
#include "engine/mapdata/enformat.h"
#include "engine/mapdata/enmfile.h"
#include "engine/mapdata/enrfile.h"
#include "engine/mapdata/ensvm.h"

#include <cctype>
#include <cstring>

namespace {

// Both cached sectors are kept locked: findSector locks a sector when it enters the cache and
// unlocks it when a third one pushes it out. A pointer stored here without that lock would make
// the later unlock unbalanced.
uint8_t *s_recent[2]; // most recent first; nullptr is the empty placeholder

uint32_t sectorStart(const uint8_t *s) { return gebytes_readU32(s + FMT_RS_START); }
uint32_t sectorEnd(const uint8_t *s) { return gebytes_readU32(s + FMT_RS_END); }
// The end is exclusive, so where one sector ends exactly at the start of the next, the shared
// address belongs to the second one alone.
bool holds(const uint8_t *s, uint32_t a) { return a >= sectorStart(s) && a < sectorEnd(s); }

// True when [address, address + bytes) lies inside the sector's data.
bool inside(const uint8_t *s, uint32_t address, uint32_t bytes)
{
    // Comparing against the bytes left, not against address + bytes, keeps a large size from
    // wrapping past 32 bits. The test on the end has to come first, or the subtraction itself
    // would wrap. With data from 100 to 110, 5 bytes at 105 fit, while at 106 only 4 are left and
    // the test fails.
    return address >= sectorStart(s) && address <= sectorEnd(s) && bytes <= sectorEnd(s) - address;
}

MapHandle mapOf(const uint8_t *sector) { return svm_getSectorMap(sector); }
uint32_t mapStartOf(const uint8_t *sector) { return mapfile_getMapStart(mapOf(sector)); }

// The data chunk of the sector is in memory (its address words are converted).
bool loaded(const uint8_t *sector)
{
    MapHandle map = mapOf(sector);
    uint32_t chunk = FMT_RC_SECTOR_DATA + gebytes_readU16(sector + FMT_RS_INDEX);
    // The chunk number is derived from the index in the sector header, so it is compared with the
    // map's chunk count before it is used to index the map.
    return chunk < mapfile_getChunkCount(map) && map[chunk].address != 0;
}

const uint8_t *mem(const uint8_t *sector, uint32_t address) { return svm_dataAt(sector, address); }

// The global address of a table whose header word is converted while the data is loaded.
uint32_t tableAddress(const uint8_t *sector, int word)
{
    return gebytes_readU32(sector + word) - gebytes_readU32(sector + FMT_RS_CONVERSION);
}

// The result is false in every case, so a decoder can log and fail in one return statement; in
// functions that return a number it becomes 0, their failure value.
bool refuse(const char *what, uint32_t address)
{
    ENLOG_ERROR_LIMIT(LOG_CH_ENGINE, 5, "%s 0x%x outside its sector", what, address);
    return false;
}

// A short reference is added to `base`; a long one is read from the table at header `word`.
uint32_t resolve(const uint8_t *sector, uint32_t ref, uint32_t base, int word)
{
    if (ref < FMT_REF_LONG) return base + ref;
    uint32_t entry = tableAddress(sector, word) + (ref - FMT_REF_LONG);
    if (!inside(sector, entry, 4)) {
        refuse("long reference", entry);
        return 0;
    }
    return gebytes_readU32(mem(sector, entry)) + mapStartOf(sector);
}

// The 6 fixed bytes are 2 for the first node, 3 for the attributes and 1 for a short length; a
// long length needs one byte more. A segment with house numbers, one name and two shape points
// takes 6 + 2 + 2 + 6 = 16 bytes. The order of the optional fields is laid down in
// road_decodeSegment, and a field added there has to be counted here too, since walks over the
// records step by this size.
uint32_t segmentRecordSize(uint32_t attr)
{
    return 6 + ((attr & FMT_SEG_HOUSE_NUMBERS) ? 2 : 0) + ((attr & FMT_SEG_LONG_LENGTH) ? 1 : 0) +
           ((attr & FMT_SEG_END2) ? 2 : 0) + ((attr & FMT_SEG_NAME1) ? 2 : 0) + ((attr & FMT_SEG_NAME2) ? 2 : 0) +
           3 * ((attr & FMT_SEG_SHAPE_MASK) >> FMT_SEG_SHAPE_SHIFT);
}

// Size of the segment record at `address`, 0 when it does not fit its sector.
uint32_t scanSegment(const uint8_t *sector, uint32_t address)
{
    // The size depends on the attributes, which end at byte 5, so these five bytes are checked
    // before they are read and the whole record afterwards.
    if (!inside(sector, address, 5)) return 0;
    uint32_t size = segmentRecordSize(gebytes_readU24(mem(sector, address) + 2));
    return inside(sector, address, size) ? size : 0;
}

// Three bytes hold two signed 12-bit offsets, which are scaled by a power of two and added to the
// origin. With originX 1000, a dx of -3 and shift 4 the result is 1000 - 48 = 952. The shift comes
// from map data, so it is capped at 30: a shift by the full width of the type or more is
// undefined, and the 64-bit product then has ample room.
WorldPoint unpack(const uint8_t *p, int32_t originX, int32_t originY, int shift)
{
    int32_t dx = 0, dy = 0;
    gebytes_readS12Pair(&dx, &dy, p);
    if (shift > 30) shift = 30;
    int64_t scale = int64_t(1) << shift;
    return {static_cast<int32_t>(originX + dx * scale), static_cast<int32_t>(originY + dy * scale)};
}

int shiftOf(const uint8_t *sector) { return sector[FMT_RS_SHIFT]; }

// Version 109 stores no road form: class 0 roads are motorways, the others ordinary roads.
uint32_t formOfVersion(const uint8_t *sector, uint32_t attr)
{
    // The old form bits are cleared before the new ones are set, so applying the rule twice gives
    // the same attributes as applying it once. road_decodeSegmentNameAndShape depends on this,
    // because it may be given attributes that have already passed through here.
    if (roadfile_getMapVersion(mapOf(sector)) != 109) return attr;
    attr &= ~FMT_SEG_FORM_MASK;
    if ((attr & FMT_SEG_CLASS_MASK) == 0) attr |= static_cast<uint32_t>(FMT_FORM_MOTORWAY) << FMT_SEG_FORM_SHIFT;
    return attr;
}

// The binary search needs the road maps sorted by start address and free of overlaps. With no
// maps, or for an address in a gap between two of them, the result is nullptr.
MapHandle mapHolding(uint32_t address)
{
    MapHandle *maps = englobal_getRoadMaps();
    int lo = 0, hi = englobal_getRoadMapCount() - 1;
    while (lo <= hi) {
        int mid = (lo + hi) / 2;
        if (address < mapfile_getMapStart(maps[mid])) hi = mid - 1;
        else if (address >= mapfile_getMapEnd(maps[mid])) lo = mid + 1;
        else return maps[mid];
    }
    return nullptr;
}

// `inRange` tells the caller why nothing was found: false means the address lies outside the span
// of this level or the table is unusable, true means the span covers the address but no readable
// sector does.
uint8_t *searchLevel(MapHandle map, int level, uint32_t address, bool *inRange)
{
    uint32_t table = FMT_RC_SECTOR_TABLE + static_cast<uint32_t>(level);
    uint32_t records = mapfile_chunkRecords(map, table);
    *inRange = false;
    // The product is taken in 64 bits so that an oversized record count cannot wrap and pass the
    // size test.
    if (map[table].address == 0 || records == 0 || uint64_t(records) * FMT_RS_SIZE > map[table].size) return nullptr;
    uint32_t base = map[table].address;
    uint8_t *first = svm_getSector(base, SECTOR_ROAD);
    if (first == nullptr) return nullptr;
    // The start is copied before the next svm_getSector call, so the range test does not depend on
    // `first` still being valid after that call.
    uint32_t lowest = sectorStart(first);
    uint8_t *last = svm_getSector(base + (records - 1) * FMT_RS_SIZE, SECTOR_ROAD);
    if (last == nullptr || address < lowest || address >= sectorEnd(last)) return nullptr;
    *inRange = true;
    int lo = 0, hi = static_cast<int>(records) - 1;
    while (lo <= hi) {
        int mid = (lo + hi) / 2;
        uint8_t *s = svm_getSector(base + static_cast<uint32_t>(mid) * FMT_RS_SIZE, SECTOR_ROAD);
        if (s == nullptr) return nullptr;
        if (address < sectorStart(s)) hi = mid - 1;
        else if (address >= sectorEnd(s)) lo = mid + 1;
        else return s;
    }
    return nullptr;
}

// The road sector holding an address; `fatal` stops the firmware when there is none, as a
// caller that holds a road address relies on it.
uint8_t *findSector(uint32_t address, bool fatal)
{
    // The most recent sector is tested first and needs no reordering, which makes runs of lookups
    // within one sector cheap. A hit on the second entry swaps the two, so the entry given up next
    // is always the one used longer ago.
    if (s_recent[0] && holds(s_recent[0], address)) return s_recent[0];
    if (s_recent[1] && holds(s_recent[1], address)) {
        uint8_t *s = s_recent[1];
        s_recent[1] = s_recent[0];
        s_recent[0] = s;
        return s;
    }
    // The older sector gives up its lock before the search begins. If the search then fails, only
    // the most recent sector stays cached. A caller that needs a sector's data across further
    // lookups must therefore hold a lock of its own, as road_decodeSegmentAtNode does.
    if (s_recent[1]) {
        svm_unlockSector(s_recent[1]);
        s_recent[1] = nullptr;
    }
    MapHandle map = mapHolding(address);
    if (map == nullptr) {
        if (fatal) ENGINE_FATAL("offset 0x%x not within a known sector", address);
        return nullptr;
    }
    // An address outside the span of a level is passed over silently, since the other level may
    // hold it. A log line appears only when a level spans the address and still has no sector for
    // it.
    for (int level = 1; level >= 0; --level) {
        bool inRange = false;
        uint8_t *s = searchLevel(map, level, address, &inRange);
        if (s != nullptr) {
            // This lock is the one released when the sector leaves the cache, so it must be taken
            // before the pointer is stored.
            svm_lockSector(s);
            s_recent[1] = s_recent[0];
            s_recent[0] = s;
            return s;
        }
        if (inRange)
            ENLOG_ERROR_LIMIT(LOG_CH_ENGINE, 5, "road findSector() failed map=[%s] l=%d s=0x%x e=0x%x o=0x%x",
                              mapfile_getName(map), level, mapfile_getMapStart(map), mapfile_getMapEnd(map), address);
    }
    if (fatal)
        ENGINE_FATAL("road findSector() failed map=[%s] s=0x%x e=0x%x o=0x%x", mapfile_getName(map),
                     mapfile_getMapStart(map), mapfile_getMapEnd(map), address);
    return nullptr;
}

// Runs `fn` with the sector's data locked.
template <typename Fn> int withLocked(uint8_t *sector, Fn fn)
{
    RoadSectorLock lock(sector);
    return lock.held() ? fn() : 0;
}

bool nodePosition(WorldPoint *point, uint32_t address, bool fatal)
{
    uint8_t *sector = findSector(address, fatal);
    return sector != nullptr && withLocked(sector, [&] { return road_decodeNodePosition(point, sector, address); });
}

// The box test comes first because it rejects distant points cheaply and bounds dx and dy, so that
// their squares fit in 64 bits. Comparing with the square of distance + 1 gives the rounded-down
// hypotenuse without a root: for distance 10, offsets 10 and 4 give 116 < 121 and pass, offsets 10
// and 5 give 125 and fail.
bool within(const WorldPoint *point, uint32_t address, int32_t distance, bool fatal)
{
    WorldPoint p;
    if (!nodePosition(&p, address, fatal)) return false;
    int64_t dx = int64_t(p.x) - point->x, dy = int64_t(p.y) - point->y;
    if (dx < -distance || dx > distance || dy < -distance || dy > distance) return false;
    return dx * dx + dy * dy < (int64_t(distance) + 1) * (distance + 1); // integer hypot <= distance
}

bool listed(const uint32_t *list, int n, uint32_t value)
{
    for (int i = 0; i < n; ++i)
        if (list[i] == value) return true;
    return false;
}

// The node of a map with a glue id, from its glue table; 0 when it has none.
uint32_t glueNodeOf(MapHandle map, uint32_t glueNodeID)
{
    MapChunkLock glue(map, FMT_RC_GLUE);
    const uint8_t *table = glue.data();
    if (table == nullptr) return 0;
    uint32_t count = mapfile_chunkRecords(map, FMT_RC_GLUE);
    // If the chunk is shorter than its record count promises, the search is limited to the whole
    // records that fit, so it never reads beyond the chunk.
    if (uint64_t(count) * FMT_GLUE_RECORD > map[FMT_RC_GLUE].size) count = map[FMT_RC_GLUE].size / FMT_GLUE_RECORD;
    int lo = 0, hi = static_cast<int>(count) - 1;
    while (lo <= hi) {
        int mid = (lo + hi) / 2;
        uint32_t id = gebytes_readU32(table + mid * FMT_GLUE_RECORD);
        if (id < glueNodeID) lo = mid + 1;
        else if (id > glueNodeID) hi = mid - 1;
        else return mapfile_getMapStart(map) + gebytes_readU32(table + mid * FMT_GLUE_RECORD + 4);
    }
    return 0;
}

// Twin and glue nodes of a node address (decoded with glue).
int joinedNodes(uint32_t *out, uint32_t node)
{
    RoadNode n;
    if (!road_getNodeEx(&n, node, 1)) return 0;
    return road_getGlueNodes(out, 16, &n, 1, 1);
}

} // namespace

// The cache is emptied without unlocking what it held, so this belongs before the first lookup and
// not between lookups.
int road_init()
{
    s_recent[0] = s_recent[1] = nullptr;
    return 1;
}

// The stopping form is used, which is why road_getNodeEx and road_getSegment go on with the result
// without testing it for nullptr.
uint8_t *road_findSector(uint32_t address) { return findSector(address, true); }

// A node record starts with 2 bytes of flags and 3 bytes of packed position, so five bytes are
// enough here even though the whole record may be longer. The offsets count from the origin in the
// sector header. When the record is refused, `point` keeps its old value.
int road_decodeNodePosition(WorldPoint *point, uint8_t *sector, uint32_t address)
{
    if (!loaded(sector) || !inside(sector, address, 5)) return refuse("node", address);
    *point = unpack(mem(sector, address) + 2, static_cast<int32_t>(gebytes_readU32(sector + FMT_RS_X)),
                    static_cast<int32_t>(gebytes_readU32(sector + FMT_RS_Y)), shiftOf(sector));
    return 1;
}

int road_getNodePosition(WorldPoint *point, uint32_t address) { return nodePosition(point, address, true) ? 1 : 0; }

// After the flags and the position come, in this order, the glue id, the twin, the segment
// references and the manoeuvre references, the first two only if their flags are set. The reading
// pointer `q` relies on that order. On failure the node is zeroed except for its address and
// sector.
int road_decodeNode(RoadNode *node, uint8_t *sector, uint32_t address, int withGlue)
{
    std::memset(node, 0, sizeof *node);
    node->address = address;
    node->sector = svm_getSectorAddress(sector);
    if (!loaded(sector) || !inside(sector, address, 5)) return refuse("node", address);
    const uint8_t *p = mem(sector, address);
    uint32_t flags = gebytes_readU16(p);
    uint32_t segments = flags & FMT_NODE_SEGMENT_MASK,
             manoeuvres = (flags & FMT_NODE_MANOEUVRE_MASK) >> FMT_NODE_MANOEUVRE_SHIFT;
    // The full size follows from the flags alone, so it can be checked before any variable part is
    // read. Three segments, one manoeuvre and a glue id give 5 + 6 + 2 + 4 = 17 bytes.
    uint32_t size =
        5 + 2 * segments + 2 * manoeuvres + ((flags & FMT_NODE_GLUE) ? 4 : 0) + ((flags & FMT_NODE_TWIN) ? 4 : 0);
    if (!inside(sector, address, size)) return refuse("node", address);
    node->flags = flags;
    node->recordSize = static_cast<uint8_t>(size);
    road_decodeNodePosition(&node->position, sector, address);
    const uint8_t *q = p + 5;
    if (flags & FMT_NODE_GLUE) node->glueNodeID = gebytes_readU32(q), q += 4;
    if (flags & FMT_NODE_TWIN) node->twin = gebytes_readU32(q) + mapStartOf(sector), q += 4;
    uint32_t segmentBase = gebytes_readU32(sector + FMT_RS_SEGMENT_BASE);
    for (uint32_t i = 0; i < segments; ++i, q += 2)
        node->segments[i] = resolve(sector, gebytes_readU16(q), segmentBase, FMT_RS_LONG_SEGMENTS);
    // This points into the sector's data, not to a copy, so it can be used only as long as that
    // data stays in memory.
    node->manoeuvres = manoeuvres ? q : nullptr;
    // Clearing the flag makes the node look unglued to road_getGlueNodes. It also ends the
    // recursion: road_addGlueSegments decodes the nodes on the other maps without glue, so they do
    // not in turn fetch this node's segments.
    if (!withGlue) node->flags &= ~static_cast<uint32_t>(FMT_NODE_GLUE);
    else if (flags & FMT_NODE_GLUE) road_addGlueSegments(node);
    return 1;
}

int road_decodeNodeGlued(RoadNode *node, uint8_t *sector, uint32_t address)
{
    return road_decodeNode(node, sector, address, 1);
}

int road_getNodeEx(RoadNode *node, uint32_t address, int withGlue)
{
    uint8_t *sector = road_findSector(address);
    return withLocked(sector, [&] { return road_decodeNode(node, sector, address, withGlue); });
}

int road_getNode(RoadNode *node, uint32_t address) { return road_getNodeEx(node, address, 1); }

int road_getSegmentForm(uint32_t attributes)
{
    return static_cast<int>((attributes & FMT_SEG_FORM_MASK) >> FMT_SEG_FORM_SHIFT);
}

// The optional fields have no tags; their presence follows from the attribute bits and their place
// from the order of the reads below, which must match segmentRecordSize and road_scanSegmentName.
// The reads use the stored attributes, and the version's form rule is applied only to the value
// handed out.
int road_decodeSegment(RoadSegment *segment, uint8_t *sector, uint32_t address)
{
    std::memset(segment, 0, sizeof *segment);
    segment->address = address;
    segment->sector = svm_getSectorAddress(sector);
    uint32_t size = loaded(sector) ? scanSegment(sector, address) : 0;
    if (size == 0) return refuse("segment", address);
    const uint8_t *p = mem(sector, address);
    uint32_t nodeBase = gebytes_readU32(sector + FMT_RS_NODE_BASE);
    uint32_t attr = gebytes_readU24(p + 2);
    segment->end1 = nodeBase + gebytes_readU16(p);
    const uint8_t *q = p + 5;
    if (attr & FMT_SEG_HOUSE_NUMBERS) segment->houseNumberCoding = static_cast<uint16_t>(gebytes_readU16(q)), q += 2;
    if (attr & FMT_SEG_LONG_LENGTH) segment->length = static_cast<uint16_t>(gebytes_readU16(q)), q += 2;
    else segment->length = *q++;
    if (attr & FMT_SEG_END2) {
        segment->end2 = resolve(sector, gebytes_readU16(q), nodeBase, FMT_RS_LONG_NODES);
        q += 2;
    } else if (attr & FMT_SEG_END2_NEXT) {
        // A record starts with its first node, so the next record's first two bytes double as this
        // segment's second node. That lets a chain of segments store each shared node once. If no
        // further record fits in the sector, end2 stays 0, meaning unknown.
        if (inside(sector, address + size, 2)) segment->end2 = nodeBase + gebytes_readU16(mem(sector, address + size));
    }
    // nameIndex ends up as the last name present: the second if there is one, else the first, else
    // ROAD_NO_NAME.
    segment->nameIndex1 = segment->nameIndex2 = segment->nameIndex = ROAD_NO_NAME;
    if (attr & FMT_SEG_NAME1)
        segment->nameIndex1 = segment->nameIndex = static_cast<uint16_t>(gebytes_readU16(q)), q += 2;
    if (attr & FMT_SEG_NAME2)
        segment->nameIndex2 = segment->nameIndex = static_cast<uint16_t>(gebytes_readU16(q)), q += 2;
    // The shape points stay in the sector's data and are unpacked on demand by road_getShapePoint,
    // so the sector must still be loaded at that time.
    segment->shape = q;
    segment->recordSize = static_cast<uint8_t>(size);
    segment->attributes = formOfVersion(sector, attr);
    return 1;
}

// A cheaper walk than road_decodeSegment: the result is the record size, which the caller adds to
// the address to reach the next record, or 0 on failure. `position` gets the first name present,
// thus the second name when only that one is stored, and -1 for none. The attributes are the
// stored ones, without the form rule for version 109.
uint32_t road_scanSegmentName(uint32_t *attributes, int32_t *position, uint8_t *sector, uint32_t address)
{
    uint32_t size = loaded(sector) ? scanSegment(sector, address) : 0;
    if (size == 0) return static_cast<uint32_t>(refuse("segment", address));
    const uint8_t *p = mem(sector, address);
    uint32_t attr = gebytes_readU24(p + 2);
    const uint8_t *q = p + 5 + ((attr & FMT_SEG_HOUSE_NUMBERS) ? 2 : 0) + ((attr & FMT_SEG_LONG_LENGTH) ? 2 : 1) +
                       ((attr & FMT_SEG_END2) ? 2 : 0);
    *position = (attr & (FMT_SEG_NAME1 | FMT_SEG_NAME2)) ? static_cast<int32_t>(gebytes_readU16(q)) : -1;
    *attributes = attr;
    return size;
}

int road_getSegment(RoadSegment *segment, uint32_t address)
{
    uint8_t *sector = road_findSector(address);
    return withLocked(sector, [&] { return road_decodeSegment(segment, sector, address); });
}

int road_decodeSegmentNameAndShape(RoadSegment *segment, uint8_t *sector, uint32_t address)
{
    // Decoding into a separate record leaves the caller's segment untouched when the address is
    // refused. The first node, the length and the house-number coding are not copied, so the
    // caller keeps its own values for them.
    RoadSegment full;
    if (!road_decodeSegment(&full, sector, address)) return 0;
    // The caller's attributes stay what it set; only the version's form rule applies again.
    segment->end2 = full.end2;
    segment->nameIndex1 = full.nameIndex1;
    segment->nameIndex2 = full.nameIndex2;
    segment->nameIndex = full.nameIndex;
    segment->shape = full.shape;
    segment->sector = full.sector;
    segment->address = address;
    segment->attributes = formOfVersion(sector, segment->attributes);
    return 1;
}

// `i` is not checked here; the caller must keep it below the number of shape points in the
// segment's attributes. Point i takes the three bytes at 3 * i.
WorldPoint road_getShapePoint(const RoadSegment *segment, const uint8_t *sector, int i)
{
    // The points are relative to the record's own first node; a segment met through a glue node
    // carries the other map's node there instead.
    uint32_t first = segment->end1;
    RoadSegment own;
    if (!holds(sector, first) && road_decodeSegment(&own, const_cast<uint8_t *>(sector), segment->address))
        first = own.end1;
    WorldPoint end1{0, 0};
    road_decodeNodePosition(&end1, const_cast<uint8_t *>(sector), first);
    return unpack(segment->shape + 3 * i, end1.x, end1.y, shiftOf(sector));
}

// On success the end that matched is replaced by `node`, so the caller can compare the ends with
// its own node directly even if the segment belongs to another map. A node of 0 gives 0, although
// the segment has been decoded by then.
int road_decodeSegmentAtNode(RoadSegment *segment, uint8_t *sector, uint32_t address, uint32_t node)
{
    if (!road_decodeSegment(segment, sector, address) || node == 0) return 0;
    if (segment->end1 == node || segment->end2 == node) return 1;
    uint32_t list[17];
    // The lock is needed because joinedNodes looks up other sectors, which can push this one out
    // of the two-sector cache while segment->shape still points into its data.
    int result = withLocked(sector, [&] {
        int n = joinedNodes(list, node);
        if (listed(list, n, segment->end1)) return segment->end1 = node, 1;
        if (segment->end2 && listed(list, n, segment->end2)) return segment->end2 = node, 1;
        // The second pass asks from the other side: it finds a link that is recorded at the
        // segment's own end node but not at `node`.
        n = joinedNodes(list, segment->end1);
        if (listed(list, n, node)) return segment->end1 = node, 1;
        if (segment->end2) {
            n = joinedNodes(list, segment->end2);
            if (listed(list, n, node)) return segment->end2 = node, 1;
        }
        return 0;
    });
    return result;
}

int road_getSegmentAtNode(RoadSegment *segment, uint32_t address, uint32_t node)
{
    uint8_t *sector = road_findSector(address);
    return withLocked(sector, [&] { return road_decodeSegmentAtNode(segment, sector, address, node); });
}

// Records differ in length and carry no marker, so the only way to tell whether an address is the
// start of a record is to walk there from the first one. With records at 100 and 108, of 8 and 10
// bytes, address 108 is accepted; for 110 the walk stops at 108 and the result is 0, with the
// record at 108 left in `segment`.
int road_decodeSegmentInSector(RoadSegment *segment, uint8_t *sector, uint32_t address)
{
    if (sector == nullptr) return 0;
    uint32_t base = gebytes_readU32(sector + FMT_RS_SEGMENT_BASE),
             end = base + gebytes_readU16(sector + FMT_RS_GROUP_END + 4);
    if (address < base || address >= end) return 0;
    segment->nameIndex1 = segment->nameIndex2 = segment->nameIndex = ROAD_NO_NAME;
    return withLocked(sector, [&] {
        uint32_t at = base;
        for (;;) {
            uint32_t size = scanSegment(sector, at);
            if (size == 0) return 0;
            if (at + size > address || at + size >= end) break;
            at += size;
        }
        return road_decodeSegment(segment, sector, at) && at == address ? 1 : 0;
    });
}

// The twin comes first, then at most one node for each other road map, up to `max` in total. The
// node must have been decoded with glue, or its glue flag is missing and only the twin is
// returned.
int road_getGlueNodes(uint32_t *out, int max, const RoadNode *node, int withTwin, int withGlue)
{
    int n = 0;
    if (withTwin && (node->flags & FMT_NODE_TWIN) && max > 0) out[n++] = node->twin;
    if (!withGlue || !(node->flags & FMT_NODE_GLUE)) return n;
    MapHandle own = mapHolding(node->address);
    for (int m = 0; m < englobal_getRoadMapCount() && n < max; ++m) {
        MapHandle map = englobal_getRoadMaps()[m];
        if (map == own) continue;
        const uint8_t *gi = mapfile_chunkData(map, FMT_RC_GLOBAL);
        int32_t x1 = static_cast<int32_t>(gebytes_readU32(gi + FMT_GI_X1)),
                y1 = static_cast<int32_t>(gebytes_readU32(gi + FMT_GI_Y1));
        int32_t x2 = static_cast<int32_t>(gebytes_readU32(gi + FMT_GI_X2)),
                y2 = static_cast<int32_t>(gebytes_readU32(gi + FMT_GI_Y2));
        // Maps whose bounds do not contain the node are skipped before their glue table is locked
        // and searched. The bounds are inclusive, so a node lying exactly on a map's edge is still
        // looked up.
        if (node->position.x < x1 || node->position.x > x2 || node->position.y < y1 || node->position.y > y2) continue;
        uint32_t found = glueNodeOf(map, node->glueNodeID);
        if (found == 0 || found >= mapfile_getMapEnd(map)) continue;
        // The address comes from another map's table, so it is looked up in the form that does not
        // stop the firmware when no sector holds it. Equal ids alone do not join two nodes; they
        // must also lie close together.
        if (within(&node->position, found, ROAD_GLUE_DISTANCE, false)) out[n++] = found;
        else ENLOG_WARN_LIMIT(LOG_CH_ENGINE, 5, "Glue nodes illegally far apart! glueNodeID=%u", node->glueNodeID);
    }
    return n;
}

// The segments of the glued nodes are appended and the new total is written back into the count
// bits of the flags: 2 own segments and 3 from the other map give 5. From then on the flags no
// longer describe the stored record, whose size and manoeuvre pointer road_decodeNode has already
// fixed. Segments beyond ROAD_MAX_SEGMENTS are dropped.
void road_addGlueSegments(RoadNode *node)
{
    uint32_t glued[16];
    int n = road_getGlueNodes(glued, 16, node, 0, 1);
    uint32_t count = node->flags & FMT_NODE_SEGMENT_MASK;
    for (int i = 0; i < n && count < ROAD_MAX_SEGMENTS; ++i) {
        RoadNode other;
        if (!road_getNodeEx(&other, glued[i], 0)) continue;
        for (uint32_t k = 0; k < (other.flags & FMT_NODE_SEGMENT_MASK) && count < ROAD_MAX_SEGMENTS; ++k)
            node->segments[count++] = other.segments[k];
    }
    node->flags = (node->flags & ~static_cast<uint32_t>(FMT_NODE_SEGMENT_MASK)) | count;
}

int road_nodeWithin(const WorldPoint *point, uint32_t address, int32_t distance)
{
    return within(point, address, distance, true) ? 1 : 0;
}

// The low four bits of the first byte give the number of segment references, so that byte is
// checked and read before the rest can be checked. A head of 0x23 means 3 references and a record
// of 7 bytes. If the record is refused, the manoeuvre stays zeroed.
int road_getManoeuvre(RoadManoeuvre *manoeuvre, uint8_t *sector, uint32_t offset)
{
    std::memset(manoeuvre, 0, sizeof *manoeuvre);
    return withLocked(sector, [&] {
        uint32_t at = tableAddress(sector, FMT_RS_MANOEUVRES) + offset;
        if (!inside(sector, at, 1)) return static_cast<int>(refuse("manoeuvre", at));
        uint8_t head = *mem(sector, at);
        uint32_t count = head & 0x0F;
        if (!inside(sector, at, 1 + 2 * count)) return static_cast<int>(refuse("manoeuvre", at));
        manoeuvre->head = head;
        uint32_t base = gebytes_readU32(sector + FMT_RS_SEGMENT_BASE);
        for (uint32_t i = 0; i < count; ++i)
            manoeuvre->segments[i] =
                resolve(sector, gebytes_readU16(mem(sector, at + 1 + 2 * i)), base, FMT_RS_LONG_SEGMENTS);
        return 1;
    });
}

// Only the south and north bounds, rect[1] and rect[3], are used, so the caller has to test east
// and west itself. The super sectors must be ordered from south to north for the binary searches.
// The range is inclusive at both ends, and `first` and `last` are meaningful only when the result
// is 1.
int road_findSuperSectorRange(int *first, int *last, MapHandle map, int level, const int32_t rect[4])
{
    uint32_t table = FMT_RC_SUPER_TABLE + static_cast<uint32_t>(level);
    if (level < 0 || level >= FMT_ROAD_LEVELS) return 0;
    int count = static_cast<int>(mapfile_chunkRecords(map, table));
    if (count == 0 || uint64_t(count) * FMT_RSS_SIZE > map[table].size) return 0;
    uint32_t base = map[table].address;
    auto band = [&](int i, int64_t *south, int64_t *north) {
        const uint8_t *h = svm_getSector(base + static_cast<uint32_t>(i) * FMT_RSS_SIZE, SECTOR_ROAD_SUPER);
        if (h == nullptr) return false;
        int shift = h[FMT_RSS_SHIFT] > 30 ? 30 : h[FMT_RSS_SHIFT];
        int64_t y = static_cast<int32_t>(gebytes_readU32(h + FMT_RSS_Y));
        // Half the height of a band is the reach of a signed 12-bit offset, 2048 units at the
        // band's scale, plus half the side stored in the header. Shift 4 and side 1000 give 32768
        // + 500 = 33268.
        int64_t half = (int64_t(2048) << shift) + (static_cast<int32_t>(gebytes_readU32(h + FMT_RSS_SIDE)) >> 1);
        *south = y - half;
        *north = y + half;
        return true;
    };
    int64_t south, north, rectSouth = rect[1], rectNorth = rect[3];
    if (!band(0, &south, &north) || rectNorth <= south) return 0;
    if (!band(count - 1, &south, &north) || rectSouth >= north) return 0;
    int lo = 0, hi = count - 1;
    while (lo < hi) { // first band whose north end lies above the rectangle's south bound
        int mid = (lo + hi) / 2;
        if (!band(mid, &south, &north)) return 0;
        if (north <= rectSouth) lo = mid + 1;
        else hi = mid;
    }
    *first = lo;
    // The second search starts from `first`, so `last` is never below it. For a rectangle in a gap
    // between two bands the range is the single band north of the gap, although that band does not
    // touch the rectangle.
    hi = count - 1;
    while (lo < hi) { // last band whose south end lies below the rectangle's north bound
        // The middle is rounded up because this loop moves `lo` to `mid`. With lo 3 and hi 4,
        // rounding down would give 3 again and the loop would never end.
        int mid = (lo + hi + 1) / 2;
        if (!band(mid, &south, &north)) return 0;
        if (south >= rectNorth) hi = mid - 1;
        else lo = mid;
    }
    *last = lo;
    return 1;
}

int road_getNetworkLevel(int roadClass)
{
    // Classes outside the table are moved to its nearest end, so -1 reads entry 0 and 9 reads
    // entry 7.
    return FMT_NETWORK_LEVEL_OF_CLASS[roadClass < 0 ? 0 : (roadClass > 7 ? 7 : roadClass)];
}

// The order west, south, east, north is the one road_findSuperSectorRange expects. An odd side
// loses one unit: 5 gives a half of 2 and a square 4 wide.
void road_squareAround(int32_t rect[4], const WorldPoint *centre, int32_t side)
{
    int32_t half = side >> 1;
    rect[0] = centre->x - half;
    rect[1] = centre->y - half;
    rect[2] = centre->x + half;
    rect[3] = centre->y + half;
}

// ---------------------------------------------------------------------------------------------
// Names, places, postal codes and house numbers.

namespace {

static_assert(FMT_RC_ROAD_CHUNKS >= FMT_RC_POSTAL_CHUNKS && FMT_RC_ROAD_CHUNKS >= FMT_RC_PLACE_CHUNKS);

// The chunk i of a store that holds text k, and the text's entry j in it; false (logged) when no
// chunk holds it.
bool locateText(MapHandle map, RoadNameStore store, int k, int *i, uint32_t *j)
{
    int chunks = roadfile_nameChunkCount(store);
    uint32_t before = 0;
    for (*i = 0; *i < chunks; ++*i) {
        uint32_t c = mapfile_chunkRecords(map, static_cast<uint32_t>(roadfile_nameOffsetChunk(store, *i)));
        if (static_cast<uint32_t>(k) < before + c) break;
        before += c;
    }
    if (*i == chunks) {
        if (store == ROAD_STORE_ROADS)
            ENLOG_ERROR_LIMIT(LOG_CH_ENGINE, 5, "invalid chunk %d > %d", FMT_RC_ROAD_OFFS + *i, FMT_RC_ROAD_CHUNKS);
        else if (store == ROAD_STORE_POSTAL) ENLOG_ERROR_LIMIT(LOG_CH_ENGINE, 5, "chunk out of range [%d]", *i);
        return false;
    }
    *j = static_cast<uint32_t>(k) - before;
    return true;
}

// Where text k (entry j of chunk i) lies in its text chunk, read from the chunk's offsets: false,
// logged, when the offsets or the text chunk cannot hold it or it is empty; a text longer than
// 71 characters is cut.
bool textSpan(MapHandle map, RoadNameStore store, int k, int i, uint32_t j, const uint8_t *offsets, int64_t *from,
              int64_t *length)
{
    uint32_t offs = static_cast<uint32_t>(roadfile_nameOffsetChunk(store, i));
    // A text ends where the next one starts, so entry j + 1 is read as well and j + 2 entries must
    // fit in the chunk.
    if (uint64_t(j + 2) * FMT_NAME_OFFSET_ENTRY > map[offs].size) {
        ENLOG_ERROR_LIMIT(LOG_CH_ENGINE, 5, "name offsets of [%s] too short for text %d", mapfile_getName(map), k);
        return false;
    }
    // The offsets count from the same origin as the chunk's own offset, not from the chunk.
    // Offsets 5000 and 5012 in a chunk at 4800 give a text of 12 bytes, 200 bytes into the chunk.
    // Signed 64-bit values let reversed offsets show up as a negative length.
    int64_t start = gebytes_readU24(offsets + 3 * j), end = gebytes_readU24(offsets + 3 * j + 3);
    *length = end - start;
    // An empty text, or a pair of offsets that runs backwards, ends here without a log line.
    if (*length <= 0) return false;
    if (*length > FMT_NAME_MAX_LENGTH) {
        if (store == ROAD_STORE_ROADS)
            ENLOG_WARN_LIMIT(LOG_CH_ENGINE, 3, "invalid road name len=[%d]", static_cast<int>(*length));
        else if (store == ROAD_STORE_POSTAL)
            ENLOG_WARN_LIMIT(LOG_CH_ENGINE, 3, "invalid postal code len=[%d]", static_cast<int>(*length));
        else ENLOG_WARN_LIMIT(LOG_CH_ENGINE, 3, "invalid place name len=[%d]", static_cast<int>(*length));
        *length = FMT_NAME_MAX_LENGTH;
    }
    uint32_t text = static_cast<uint32_t>(roadfile_nameTextChunk(store, i));
    int64_t chunkOffset = map[text].offset & ~FMT_CHUNK_DYNAMIC;
    if (start < chunkOffset || start + *length > chunkOffset + map[text].size) {
        ENLOG_ERROR_LIMIT(LOG_CH_ENGINE, 5, "text %d of [%s] lies outside its chunk", k, mapfile_getName(map));
        return false;
    }
    *from = start - chunkOffset;
    return true;
}

// Stored texts have no terminator, so it is added here; `out` must have room for length + 1 bytes.
// textSpan has already limited the length to FMT_NAME_MAX_LENGTH.
int copyText(char *out, const uint8_t *texts, int64_t from, int64_t length)
{
    std::memcpy(out, texts + from, static_cast<size_t>(length));
    out[length] = '\0';
    return static_cast<int>(length);
}

RoadNameBatch *s_batch; // the open batch, none outside searches

int lookupTextDirect(char *out, MapHandle map, RoadNameStore store, int k)
{
    out[0] = '\0';
    int i;
    uint32_t j;
    if (map == nullptr || k < 0 || !locateText(map, store, k, &i, &j)) return 0;
    int64_t from = 0, length = 0;
    {
        // The inner block releases the offsets before the text chunk is locked, so a direct lookup
        // holds only one chunk at a time. That works because the position and the length have been
        // copied out.
        MapChunkLock offsets(map, static_cast<uint32_t>(roadfile_nameOffsetChunk(store, i)));
        if (!offsets.held() || !textSpan(map, store, k, i, j, offsets.data(), &from, &length)) return 0;
    }
    MapChunkLock texts(map, static_cast<uint32_t>(roadfile_nameTextChunk(store, i)));
    return texts.held() ? copyText(out, texts.data(), from, length) : 0;
}

int storeCount(MapHandle map, RoadNameStore store)
{
    int total = 0;
    for (int i = 0; i < roadfile_nameChunkCount(store); ++i) {
        uint32_t c = mapfile_chunkRecords(map, static_cast<uint32_t>(roadfile_nameOffsetChunk(store, i)));
        total += static_cast<int>(c);
        // Counting ends at the first chunk without records, so the chunks of a store must be
        // filled from the front.
        if (c == 0) break;
    }
    return total;
}

// Entry i of a super sector table (header word `table`, count at `countAt`, `width` bytes).
bool superEntry(uint8_t *superSector, int i, int table, int countAt, int width, uint32_t *value)
{
    if (superSector == nullptr || i < 0 || i >= static_cast<int>(gebytes_readU16(superSector + countAt))) return false;
    return withLocked(superSector, [&] {
               uint32_t at = tableAddress(superSector, table) + static_cast<uint32_t>(i) * static_cast<uint32_t>(width);
               if (!inside(superSector, at, static_cast<uint32_t>(width)))
                   return static_cast<int>(refuse("super sector entry", at));
               const uint8_t *p = mem(superSector, at);
               *value = width == 4 ? gebytes_readU32(p) : gebytes_readU16(p);
               return 1;
           }) != 0;
}

// Codes 0, 1 and 2 are the number of bytes, and code 3 stands for four bytes. Code 0 gives the
// value 0 and reads nothing. `at` advances only after a successful read, so on failure it still
// points at the value that did not fit.
int readSized(const uint8_t *sector, uint32_t *at, int code, bool isSigned, int32_t *value)
{
    uint32_t bytes = code == 3 ? 4 : static_cast<uint32_t>(code);
    if (code == 0) return *value = 0, 1;
    if (!inside(sector, *at, bytes)) return 0;
    const uint8_t *p = mem(sector, *at);
    if (code == 1) *value = isSigned ? static_cast<int8_t>(*p) : *p;
    else if (code == 2)
        *value = isSigned ? static_cast<int16_t>(gebytes_readU16(p)) : static_cast<int32_t>(gebytes_readU16(p));
    else *value = static_cast<int32_t>(gebytes_readU32(p));
    *at += bytes;
    return 1;
}

// House numbers add in 32-bit wrapping arithmetic: stored differences are arbitrary bytes.
int32_t plus(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)); }

// One side of a segment's house numbers; `previous` is the side's last value so far.
int readSide(const uint8_t *sector, uint32_t *at, uint32_t coding, int side, int32_t *first, int32_t *last,
             uint8_t *mixed)
{
    int shift = side * FMT_HN_SIDE_SHIFT;
    int a = (coding >> shift) & 3, b = (coding >> (shift + 2)) & 3;
    bool relative = (coding >> (FMT_HN_RELATIVE_BIT + 2 * side)) & 1;
    bool m = (coding >> (FMT_HN_MIXED_BIT + 2 * side)) & 1;
    // The old last number must be saved before `last` is overwritten, as the relative cases still
    // need it.
    int32_t previous = *last, va = 0, vb = 0;
    if (!readSized(sector, at, a, relative, &va) || !readSized(sector, at, b, relative || a != 0, &vb)) return 0;
    if (a != 0) {
        *first = relative ? plus(previous, va) : va;
        *last = b != 0 ? plus(*first, vb) : *first;
    } else if (b != 0) {
        if (relative) {
            *first = previous;
            *last = plus(*first, vb);
        } else {
            *last = vb;
            *first = (!m && (vb % 2) == 0) ? 2 : 1;
        }
    } else {
        *first = *last = relative ? previous : 0;
    }
    *mixed = m ? 1 : 0;
    return 1;
}

// A text through the open batch's cursor of its store, opened over the least recently used
// one when the batch has none.
int lookupText(char *out, MapHandle map, RoadNameStore store, int k)
{
    if (s_batch == nullptr || map == nullptr) return lookupTextDirect(out, map, store, k);
    RoadNameBatch &b = *s_batch;
    int use = 0;
    for (int i = 0; i < ROAD_BATCH_CURSORS; ++i) {
        if (b.lastUse[i] && b.cursors[i].map == map && b.cursors[i].store == store) {
            use = i;
            break;
        }
        // A use count of 0 marks a free cursor. The clock is raised before it is stored, so used
        // cursors have at least 1 and a free one wins this comparison.
        if (b.lastUse[i] < b.lastUse[use]) use = i; // a free one, else the least recently used
    }
    RoadNameCursor &c = b.cursors[use];
    if (!b.lastUse[use] || c.map != map || c.store != store) {
        // Closing the old cursor releases the chunks it had locked; overwriting it without that
        // would leave them locked.
        if (b.lastUse[use]) road_closeNames(&c);
        road_openNames(&c, map, store);
    }
    b.lastUse[use] = ++b.clock;
    return road_cursorText(out, &c, k);
}

// Reads a chunk's data with the chunk locked: held by the open batch until it closes, or locked
// for the read alone. `read` gets the data, none when the chunk cannot be locked.
template <typename Read> void withChunk(MapHandle map, uint32_t chunk, Read read)
{
    if (s_batch == nullptr) {
        MapChunkLock lock(map, chunk);
        read(lock.data());
        return;
    }
    RoadNameBatch &b = *s_batch;
    int use = 0;
    for (int i = 0; i < ROAD_BATCH_CHUNKS; ++i) {
        if (b.chunks[i].lastUse && b.chunks[i].map == map && b.chunks[i].chunk == chunk) {
            b.chunks[i].lastUse = ++b.clock;
            return read(b.chunks[i].data);
        }
        if (b.chunks[i].lastUse < b.chunks[use].lastUse) use = i;
    }
    RoadNameBatch::Held &h = b.chunks[use];
    if (h.lastUse) mapfile_unlockChunk(h.map, h.chunk);
    // The slot is marked free before the new lock is tried, so if that fails, neither a later
    // reuse nor road_closeBatch unlocks the old chunk a second time.
    h.lastUse = 0;
    if (mapfile_lockChunk(map, chunk) == 0) return read(nullptr);
    h = {map, chunk, mapfile_chunkData(map, chunk), ++b.clock};
    read(h.data);
}

} // namespace

// Only the outermost batch becomes active. One opened inside it does nothing, and neither does
// closing it, so nested searches share the outer batch's locks. The batch must stay in place until
// it is closed, since s_batch points to it. Its cursors need no setup, because a use count of 0
// keeps them from being read.
void road_openBatch(RoadNameBatch *batch)
{
    batch->active = s_batch == nullptr;
    if (!batch->active) return;
    std::memset(batch->lastUse, 0, sizeof batch->lastUse);
    for (RoadNameBatch::Held &h : batch->chunks) h.lastUse = 0;
    batch->clock = 0;
    s_batch = batch;
}

bool road_inBatch() { return s_batch != nullptr; }

void road_closeBatch(RoadNameBatch *batch)
{
    if (!batch->active) return;
    for (int i = 0; i < ROAD_BATCH_CURSORS; ++i)
        if (batch->lastUse[i]) road_closeNames(&batch->cursors[i]);
    for (RoadNameBatch::Held &h : batch->chunks)
        if (h.lastUse) mapfile_unlockChunk(h.map, h.chunk);
    s_batch = nullptr;
}

int road_getRoadName(char *out, MapHandle map, int index) { return lookupText(out, map, ROAD_STORE_ROADS, index); }
int road_getPostalCode(char *out, MapHandle map, int index) { return lookupText(out, map, ROAD_STORE_POSTAL, index); }
int road_getPlaceName(char *out, MapHandle map, int index) { return lookupText(out, map, ROAD_STORE_PLACES, index); }

// Nothing is locked yet. A null map gives a cursor with no chunks, and its texts are all empty.
void road_openNames(RoadNameCursor *cursor, MapHandle map, RoadNameStore store)
{
    cursor->map = map;
    cursor->store = store;
    cursor->chunks = map ? roadfile_nameChunkCount(store) : 0;
    cursor->known = 0;
    for (int i = 0; i < cursor->chunks; ++i) cursor->offsets[i] = cursor->texts[i] = nullptr;
}

// `ends` keeps the running totals of the record counts and grows by one entry the first time a
// lookup gets that far, so later lookups need not ask the map again. Counts of 100 and 50 give
// ends 100 and 150, and text 120 becomes entry 20 of chunk 1.
int road_cursorText(char *out, RoadNameCursor *cursor, int k)
{
    out[0] = '\0';
    MapHandle map = cursor->map;
    int i = 0;
    for (; i < cursor->chunks && k >= 0; ++i) {
        if (i == cursor->known) {
            uint32_t before = i > 0 ? cursor->ends[i - 1] : 0;
            cursor->ends[cursor->known++] =
                before + mapfile_chunkRecords(map, static_cast<uint32_t>(roadfile_nameOffsetChunk(cursor->store, i)));
        }
        if (static_cast<uint32_t>(k) < cursor->ends[i]) break;
    }
    // The direct lookup fails for all three cases as well; it is called so that an index beyond
    // the store is logged in the same way with and without a cursor.
    if (map == nullptr || k < 0 || i == cursor->chunks) return lookupTextDirect(out, map, cursor->store, k);
    uint32_t j = static_cast<uint32_t>(k) - (i > 0 ? cursor->ends[i - 1] : 0);
    // Each chunk is locked by its first read and stays locked until the cursor closes.
    auto held = [&](const uint8_t **data, int chunk) {
        if (*data == nullptr && mapfile_lockChunk(map, static_cast<uint32_t>(chunk)) != 0)
            *data = mapfile_chunkData(map, static_cast<uint32_t>(chunk));
        return *data;
    };
    int64_t from = 0, length = 0;
    const uint8_t *offsets = held(&cursor->offsets[i], roadfile_nameOffsetChunk(cursor->store, i));
    if (offsets == nullptr || !textSpan(map, cursor->store, k, i, j, offsets, &from, &length)) return 0;
    const uint8_t *texts = held(&cursor->texts[i], roadfile_nameTextChunk(cursor->store, i));
    return texts ? copyText(out, texts, from, length) : 0;
}

// A non-null pointer means that the chunk was locked, so only those chunks are unlocked. Clearing
// the pointers makes a second close harmless. The cursor can also be read again afterwards, but it
// then takes new locks and has to be closed once more.
void road_closeNames(RoadNameCursor *cursor)
{
    for (int i = 0; i < cursor->chunks; ++i) {
        if (cursor->offsets[i])
            mapfile_unlockChunk(cursor->map, static_cast<uint32_t>(roadfile_nameOffsetChunk(cursor->store, i)));
        if (cursor->texts[i])
            mapfile_unlockChunk(cursor->map, static_cast<uint32_t>(roadfile_nameTextChunk(cursor->store, i)));
        cursor->offsets[i] = cursor->texts[i] = nullptr;
    }
}

// One table word packs two values: the low 20 bits are the name's index in the map and the upper
// 12 bits are the slot returned by road_getNamePlaceSlot. The word 0x00300010 gives index 16 and
// slot 3. Neither part can be negative, so -1 clearly means failure.
int32_t road_mapSectorNameIndex(uint8_t *superSector, int i)
{
    uint32_t v = 0;
    return superEntry(superSector, i, FMT_RSS_NAME_TABLE, FMT_RSS_NAME_COUNT, 4, &v) ? static_cast<int32_t>(v & 0xFFFFF)
                                                                                     : -1;
}

int32_t road_getNamePlaceSlot(uint8_t *superSector, int i)
{
    uint32_t v = 0;
    return superEntry(superSector, i, FMT_RSS_NAME_TABLE, FMT_RSS_NAME_COUNT, 4, &v) ? static_cast<int32_t>(v >> 20)
                                                                                     : -1;
}

int32_t road_getSuperSectorPlace(uint8_t *superSector, int j)
{
    uint32_t v = 0;
    return superEntry(superSector, j, FMT_RSS_PLACE_SLOTS, FMT_RSS_SLOT_COUNT, 2, &v) ? static_cast<int32_t>(v) : -1;
}

int road_getSectorRoadName(char *out, uint8_t *sector, int i)
{
    out[0] = '\0';
    if (sector == nullptr) return 0;
    uint8_t *super = svm_getSector(gebytes_readU32(sector + FMT_RS_SUPER), SECTOR_ROAD_SUPER);
    if (super == nullptr || i < 0 || i >= static_cast<int>(gebytes_readU16(super + FMT_RSS_NAME_COUNT))) return 0;
    // The map is fetched while the super sector is at hand, so after its lock is released the name
    // lookup needs only the map and the index.
    MapHandle map = mapOf(super);
    int32_t index = -1;
    {
        SvmSectorLock hold(super);
        index = road_mapSectorNameIndex(super, i);
    }
    return index < 0 ? 0 : road_getRoadName(out, map, index);
}

// The results are positions in the name table of the super sector, to be passed to
// road_getSectorRoadName, and not name indexes of the map. A segment without names gives 0, just
// like an address that is not the start of a record.
int road_getSegmentNameIndexes(int32_t *name1, int32_t *name2, uint8_t *sector, uint32_t address)
{
    *name1 = *name2 = -1;
    if (sector == nullptr) return 0;
    uint32_t base = gebytes_readU32(sector + FMT_RS_SEGMENT_BASE);
    uint32_t end = base + gebytes_readU16(sector + FMT_RS_GROUP_END + 4);
    if (address < base || address >= end) return 0;
    return withLocked(sector, [&] {
        // Start the walk at the group holding the address.
        uint32_t at = base;
        // Group ends are offsets from the segment base and must ascend. With base 1000 and ends
        // 400 and 900, address 1450 lets the walk start at 1400 and skip the whole first group.
        for (int g = 0; g < FMT_RS_GROUPS - 1; ++g) {
            uint32_t groupEnd = base + gebytes_readU16(sector + FMT_RS_GROUP_END + 2 * g);
            if (address >= groupEnd) at = groupEnd;
        }
        while (at < address) {
            uint32_t size = scanSegment(sector, at);
            if (size == 0) return 0;
            at += size;
        }
        RoadSegment s;
        if (at != address || !road_decodeSegment(&s, sector, at)) return 0;
        if (s.attributes & FMT_SEG_NAME1) *name1 = s.nameIndex1;
        if (s.attributes & FMT_SEG_NAME2) *name2 = s.nameIndex2;
        return *name1 >= 0 || *name2 >= 0 ? 1 : 0;
    });
}

void road_getSegmentNames(uint32_t address, char *name, char *number)
{
    name[0] = number[0] = '\0';
    uint8_t *sector = road_findSector(address);
    int32_t n1 = -1, n2 = -1;
    if (!road_getSegmentNameIndexes(&n1, &n2, sector, address)) return;
    if (n1 >= 0) road_getSectorRoadName(name, sector, n1);
    if (n2 >= 0) road_getSectorRoadName(number, sector, n2);
}

// The house numbers themselves are stored right behind the last segment record, so the stream
// starts where the records end. Their values have no index and may build on each other, so a
// cursor has to start at the first segment.
void road_startHouseNumbers(HouseNumberCursor *cursor, const uint8_t *sector)
{
    std::memset(cursor, 0, sizeof *cursor);
    uint32_t base = gebytes_readU32(sector + FMT_RS_SEGMENT_BASE);
    cursor->at = base;
    cursor->end = cursor->stream = base + gebytes_readU16(sector + FMT_RS_GROUP_END + 4);
}

// Walks the records from the cursor up to and including `address` (the sector locked).
static int advanceHouseNumbers(HouseNumberRanges *ranges, HouseNumberCursor *c, uint8_t *sector, uint32_t address)
{
    uint32_t lastStart = 0;
    // Every record on the way has to be read, even if only the last one is wanted, because each
    // moves the stream on and sets the numbers from which a relative side continues.
    while (c->at <= address && c->at < c->end) {
        uint32_t size = scanSegment(sector, c->at);
        if (size == 0) return 0;
        uint32_t attr = gebytes_readU24(mem(sector, c->at) + 2);
        HouseNumberRanges &r = c->ranges;
        if (attr & FMT_SEG_HOUSE_NUMBERS) {
            uint32_t coding = gebytes_readU16(mem(sector, c->at) + 5);
            // Side 0 is stored before side 1 in the stream, and the short-circuit keeps that
            // order.
            if (!readSide(sector, &c->stream, coding, 0, &r.first0, &r.last0, &r.mixed0) ||
                !readSide(sector, &c->stream, coding, 1, &r.first1, &r.last1, &r.mixed1)) {
                refuse("house-number stream", c->stream);
                // After a failed read the position in the stream is unknown, so the cursor is
                // moved to the end and later calls with it return 0.
                c->at = c->end;
                return 0;
            }
        } else {
            // A segment without house numbers resets both sides, so a relative side in the next
            // segment counts from 0.
            std::memset(&r, 0, sizeof r);
        }
        lastStart = c->at;
        c->at += size;
    }
    *ranges = c->ranges;
    // If the address falls inside a record, the walk passes it and the result is 0, although
    // `ranges` then holds the numbers of that record.
    return lastStart == address ? 1 : 0;
}

// The caller must have the sector's data locked and must ask for segments in ascending order. The
// cursor stands behind the last segment read, so asking for the same one again gives 0. Segments
// may be skipped, as the walk reads those in between.
int road_nextHouseNumberRanges(HouseNumberRanges *ranges, HouseNumberCursor *cursor, uint8_t *sector, uint32_t address)
{
    std::memset(ranges, 0, sizeof *ranges);
    if (sector == nullptr || address < cursor->at || address >= cursor->end) return 0;
    return advanceHouseNumbers(ranges, cursor, sector, address);
}

// Each call walks from the first segment of the sector. For a run of segments, one cursor with
// road_nextHouseNumberRanges avoids repeating that walk.
int road_getHouseNumberRanges(HouseNumberRanges *ranges, uint8_t *sector, uint32_t address)
{
    if (sector == nullptr) {
        ENLOG_WARN_LIMIT(LOG_CH_ENGINE, 3, "null sector");
        return 0;
    }
    HouseNumberCursor cursor;
    road_startHouseNumbers(&cursor, sector);
    if (address < cursor.at || address >= cursor.end) {
        ENLOG_WARN_LIMIT(LOG_CH_ENGINE, 3, "invalid segment");
        return 0;
    }
    std::memset(ranges, 0, sizeof *ranges);
    return withLocked(sector, [&] { return advanceHouseNumbers(ranges, &cursor, sector, address); });
}

int road_getPlaceRecordSize(MapHandle map)
{
    return roadfile_getMapVersion(map) > 110 ? FMT_PLACE_INDEX_LONG : FMT_PLACE_INDEX_SHORT;
}

// The caller must have the chunk locked. `out` needs FMT_PLACE_INDEX_LONG bytes on older maps too:
// a short record fills only the front and the rest stays zero. An index that does not fit the
// chunk leaves it all zero.
void road_readGlobalPlaceIndex(uint8_t *out, MapHandle map, int k)
{
    std::memset(out, 0, FMT_PLACE_INDEX_LONG);
    uint32_t size = static_cast<uint32_t>(road_getPlaceRecordSize(map));
    const uint8_t *data = mapfile_chunkData(map, FMT_RC_PLACE_INDEX);
    if (data != nullptr && k >= 0 && uint64_t(k + 1) * size <= map[FMT_RC_PLACE_INDEX].size)
        std::memcpy(out, data + static_cast<uint32_t>(k) * size, size);
}

int road_getGlobalPlaceIndex(uint8_t *out, MapHandle map, int k)
{
    std::memset(out, 0, FMT_PLACE_INDEX_LONG);
    if (k < 0 || k >= road_getGlobalPlaceCount(map)) return 0;
    if (uint64_t(k + 1) * static_cast<uint32_t>(road_getPlaceRecordSize(map)) > map[FMT_RC_PLACE_INDEX].size) return 0;
    int read = 0;
    withChunk(map, FMT_RC_PLACE_INDEX, [&](const uint8_t *data) {
        // With the chunk locked here, the reader that expects a locked chunk can be used. `read`
        // tells a failed lock from a record that happens to be all zero.
        if (data != nullptr) read = 1, road_readGlobalPlaceIndex(out, map, k);
    });
    return read;
}

int road_getGlobalPlaceCount(MapHandle map) { return static_cast<int>(mapfile_chunkRecords(map, FMT_RC_PLACE_INDEX)); }
int road_getRoadNameCount(MapHandle map) { return storeCount(map, ROAD_STORE_ROADS); }
int road_getPostalCodeCount(MapHandle map) { return storeCount(map, ROAD_STORE_POSTAL); }
int road_getPlaceNameCount(MapHandle map) { return storeCount(map, ROAD_STORE_PLACES); }
int road_getPlaceTableCount(MapHandle map) { return static_cast<int>(mapfile_chunkRecords(map, FMT_RC_PLACE_TABLE)); }

int road_getNameSearchCount(MapHandle map)
{
    int total = 0;
    for (int i = 0; i < FMT_RC_NAME_SEARCH_CHUNKS; ++i)
        total += static_cast<int>(mapfile_chunkRecords(map, static_cast<uint32_t>(FMT_RC_NAME_SEARCH + i)));
    return total;
}

// The search entries are numbered through several chunks in the way locateText handles names. A
// record begins with a 3-byte value followed by a 2-byte one. Both results stay -1 when the index,
// the chunk size or the lock rules the entry out.
void road_getNameSearchEntry(int32_t *value1, int32_t *value2, MapHandle map, int k)
{
    *value1 = *value2 = -1;
    if (k < 0) return;
    uint32_t before = 0;
    for (int i = 0; i < FMT_RC_NAME_SEARCH_CHUNKS; ++i) {
        uint32_t chunk = static_cast<uint32_t>(FMT_RC_NAME_SEARCH + i), c = mapfile_chunkRecords(map, chunk);
        if (static_cast<uint32_t>(k) >= before + c) {
            before += c;
            continue;
        }
        uint32_t j = static_cast<uint32_t>(k) - before;
        if (uint64_t(j + 1) * FMT_NAME_SEARCH_RECORD > map[chunk].size) return;
        withChunk(map, chunk, [&](const uint8_t *data) {
            if (data == nullptr) return;
            const uint8_t *p = data + j * FMT_NAME_SEARCH_RECORD;
            *value1 = static_cast<int32_t>(gebytes_readU24(p));
            *value2 = static_cast<int32_t>(gebytes_readU16(p + 3));
        });
        return;
    }
}

void road_getPlaceTableEntry(int32_t *value1, int32_t *value2, MapHandle map, int k)
{
    *value1 = *value2 = -1;
    if (k < 0 || k >= road_getPlaceTableCount(map)) return;
    if (uint64_t(k + 1) * FMT_PLACE_TABLE_RECORD > map[FMT_RC_PLACE_TABLE].size) return;
    withChunk(map, FMT_RC_PLACE_TABLE, [&](const uint8_t *data) {
        if (data == nullptr) return;
        const uint8_t *p = data + static_cast<uint32_t>(k) * FMT_PLACE_TABLE_RECORD;
        *value1 = static_cast<int32_t>(gebytes_readU16(p));
        *value2 = static_cast<int32_t>(gebytes_readU16(p + 2));
    });
}

int road_getMapCountryName(char *out, MapHandle map)
{
    uint8_t entry[FMT_PLACE_INDEX_LONG];
    out[0] = '\0';
    if (!road_getGlobalPlaceIndex(entry, map, 0)) return 0;
    // The name index is the seventh 16-bit word, at byte 12, of the map's first place record.
    return road_getPlaceName(out, map, static_cast<int>(gebytes_readU16(entry + 2 * 6)));
}

// `n` carries the length from one call to the next, so the limit applies to the whole text and not
// to each piece. The text is terminated after every call; `out` needs FMT_NAME_MAX_LENGTH + 1
// bytes.
static void appendCut(char *out, size_t *n, const char *from, size_t length)
{
    for (size_t i = 0; i < length && *n < FMT_NAME_MAX_LENGTH; ++i) out[(*n)++] = from[i];
    out[*n] = '\0';
}

// A leading # means the rest is taken as it stands. Otherwise the part after $ goes in front:
// "Gare$Rue de la" becomes "Rue de la Gare". A second $ suppresses the space, and a part from the
// comma on stays last, so "Est$L'$,Nord" becomes "L'Est,Nord". `out` must not overlap `stored`,
// because the front part is written before the rest has been read.
void road_formatName(char *out, const char *stored)
{
    size_t n = 0;
    out[0] = '\0';
    if (stored[0] == '#') return appendCut(out, &n, stored + 1, std::strlen(stored + 1));
    const char *dollar = std::strchr(stored, '$');
    if (dollar == nullptr) return appendCut(out, &n, stored, std::strlen(stored));
    const char *prefix = dollar + 1;
    const char *tail = std::strchr(prefix, ',');
    const char *prefixEnd = tail ? tail : prefix + std::strlen(prefix);
    const char *second = static_cast<const char *>(std::memchr(prefix, '$', static_cast<size_t>(prefixEnd - prefix)));
    appendCut(out, &n, prefix, static_cast<size_t>((second ? second : prefixEnd) - prefix));
    if (second == nullptr) appendCut(out, &n, " ", 1);
    appendCut(out, &n, stored, static_cast<size_t>(dollar - stored));
    if (tail) appendCut(out, &n, tail, std::strlen(tail));
}

// Only a text that starts with a digit and contains ", " is split, so that the name behind the
// number is rearranged on its own: "12, Gare$Rue de la" becomes "12, Rue de la Gare". Formatted as
// a whole, the number would move behind the prefix.
void road_formatAddressName(char *out, const char *stored)
{
    const char *comma = std::strstr(stored, ", ");
    // The cast is needed because isdigit is undefined for negative values, which characters beyond
    // ASCII have where char is signed.
    if (!std::isdigit(static_cast<unsigned char>(stored[0])) || comma == nullptr) return road_formatName(out, stored);
    char rest[ROAD_NAME_SIZE];
    road_formatName(rest, comma + 2);
    size_t n = 0;
    out[0] = '\0';
    appendCut(out, &n, stored, static_cast<size_t>(comma + 2 - stored));
    appendCut(out, &n, rest, std::strlen(rest));
}
