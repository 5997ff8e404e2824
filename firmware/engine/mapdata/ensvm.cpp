/*
 * Keeps sector headers of road, polygon, arc and POI maps in a fixed pool of slots. svm_getSector
 * looks in a hash table, then in the type's AVL tree, and last reads the header from the map file.
 * An unlocked header sits on a least-recently-used list, whose oldest entry gives up its slot when
 * the pool is full. Loading a header also tags its data chunk with a handler registered by
 * svm_init. That handler finds the header again when the chunk enters or leaves memory, converts
 * addresses for road and POI sectors, and locks or unlocks the header.
 */
#include "engine/mapdata/ensvm.h"

#include "engine/general/gebytes.h"
#include "engine/general/geio.h"
#include "engine/mapdata/enformat.h"
#include "engine/mapdata/enmcache.h"
#include "engine/mapdata/enmfile.h"
#include "engine/mapdata/enpfile.h"
#include "platform/fwreset.h"

#include <cstddef>
#include <cstring>

namespace {

// Layout of one sector type's headers in the file, and where the chunk tables and data chunks of
// that type start. Field offsets are in bytes, table and data numbers are chunk indexes.
struct TypeInfo {
    // May exceed the stride: upper polygon headers are read as 32 bytes though their records lie
    // 28 apart, and the surplus word is then overwritten through mapAt.
    int readSize;
    int stride;
    // Offset of the 16-bit sector index; dataBase plus this index is the number of the sector's
    // data chunk.
    int indexAt;
    int mapAt;            // -1: not written
    int firstTable, lastTable;
    int dataBase;
    const uint8_t *relocated; // offsets of words relocated by mapStart, 0-terminated list
    // Bounds the list above. Offset 0 is itself a word to relocate, so a zero does not end the
    // list.
    int relocatedCount;
    const char *readError;
};

const uint8_t kRoadWords[] = {0, 4, 28, 36, 40, 44, 48, 52};
const uint8_t kSuperWords[] = {0, 4, 28, 40, 44};
const uint8_t kPoiWords[] = {0, 4};

// Indexed by SectorType, so the rows must stay in the order of that enum. An arc header with index
// 3, for example, has its data in chunk 5 + 3 = 8.
const TypeInfo kTypes[SECTOR_TYPES] = {
    {68, 68, 20, 24, FMT_RC_SECTOR_TABLE, FMT_RC_SECTOR_TABLE + 3, FMT_RC_SECTOR_DATA, kRoadWords, 8, "Can't read road sector [%s] fptr=%d"},
    {52, 52, 20, 24, FMT_RC_SUPER_TABLE, FMT_RC_SUPER_TABLE + 3, FMT_RC_SECTOR_DATA, kSuperWords, 5,
     "Can't read road super sector header [%s] fptr=%d"},
    {16, 16, 10, 16, 1, 1, 5, nullptr, 0, "Can't read poly sector header [%s] fptr=%d"},
    {32, 28, 10, 28, 2, 4, 5, nullptr, 0, "Can't read poly upper sector header [%s] fptr=%d"},
    {20, 20, 12, 16, 1, 1, 5, nullptr, 0, "Can't read arc sector header [%s] fptr=%d"},
    {24, 24, 12, 20, 2, 4, 5, nullptr, 0, "Can't read arc upper sector header [%s] fptr=%d"},
    {24, 24, 20, -1, 92, 95, 100, kPoiWords, 2, "Can't read poi sector header [%s] fptr=%d"},
    {28, 28, 20, -1, 96, 99, 100, kPoiWords, 2, "Can't read poi sector header [%s] fptr=%d"},
};

MapSector s_slots[SVM_SLOTS];
// Slots handed out from the array so far. It does not fall when one is given back or recycled;
// only a reset clears it.
int s_used;
MapSector *s_spare; // slots given back after a failed read, chained through `left`
MapSector *s_roots[SECTOR_TYPES];
GeDList s_lru, s_lockedList;
int s_lockedCount;
// One entry per hash value, shared by the sector types; a newer address simply replaces the older
// one, which is still found through its tree.
uint32_t s_hashKey[SVM_HASH];
uint8_t *s_hashHeader[SVM_HASH];
int s_handlerKind[SECTOR_TYPES];
uint32_t s_nextMapAddress;
SvmStats s_stats;


// The version is asked only for the two polygon types, because the type test comes first.
bool isV9Poly(MapHandle map, SectorType type)
{
    return (type == SECTOR_POLY || type == SECTOR_POLY_UPPER) && polyfile_getMapVersion(map) == FMT_POLY_VERSION_V9;
}

// Version-9 polygon maps store their records with sizes of their own.
int strideOf(MapHandle map, SectorType type)
{
    if (isV9Poly(map, type)) return type == SECTOR_POLY ? FMT_PS9_STRIDE : FMT_PUS9_STRIDE;
    return kTypes[type].stride;
}

// Reads the type's header at the file's position; false on a short read.
bool readHeader(uint8_t *header, MapHandle map, SectorType type, GeioSlot *file)
{
    if (!isV9Poly(map, type)) return geio_fread(header, kTypes[type].readSize, file) == kTypes[type].readSize;
    return (type == SECTOR_POLY ? polyfile_readV9Sector(header, file) : polyfile_readV9UpperSector(header, file)) != 0;
}
// Folds the higher address bits onto the low ones before masking. The mask needs SVM_HASH to be a
// power of two.
uint32_t hashOf(uint32_t a) { return (a ^ (a >> 4)) & (SVM_HASH - 1); }

// Steps back from the header bytes to the slot around them. It holds only for pointers this module
// returned, not for a copy of a header.
MapSector *slotOf(const uint8_t *header)
{
    return reinterpret_cast<MapSector *>(const_cast<uint8_t *>(header) - offsetof(MapSector, header));
}

// --- AVL tree keyed by global address, one per type ---
int heightOf(MapSector *n) { return n ? n->height : 0; }
// Takes the children's heights as given, so it has to run from the bottom up.
void fixHeight(MapSector *n)
{
    int l = heightOf(n->left), r = heightOf(n->right);
    n->height = static_cast<int8_t>((l > r ? l : r) + 1);
}
MapSector *rotateRight(MapSector *n)
{
    MapSector *l = n->left;
    n->left = l->right;
    l->right = n;
    // n now hangs below l, so its height must be settled first.
    fixHeight(n);
    fixHeight(l);
    return l;
}
MapSector *rotateLeft(MapSector *n)
{
    MapSector *r = n->right;
    n->right = r->left;
    r->left = n;
    fixHeight(n);
    fixHeight(r);
    return r;
}
// Restores the AVL rule at n once its subtrees are in order, and returns the new top, which the
// caller must store in place of n.
MapSector *rebalance(MapSector *n)
{
    fixHeight(n);
    int balance = heightOf(n->left) - heightOf(n->right);
    if (balance > 1) {
        // When the left child leans right, one right rotation would only move the excess to the
        // other side; turning the child first makes the single rotation enough. The right side
        // below mirrors this.
        if (heightOf(n->left->left) < heightOf(n->left->right)) n->left = rotateLeft(n->left);
        return rotateRight(n);
    }
    if (balance < -1) {
        if (heightOf(n->right->right) < heightOf(n->right->left)) n->right = rotateRight(n->right);
        return rotateLeft(n);
    }
    return n;
}
// An equal key would go to the right, but loadSector inserts only after treeFind has missed, so a
// key occurs once per tree.
MapSector *treeInsert(MapSector *root, MapSector *n)
{
    if (root == nullptr) {
        n->left = n->right = nullptr;
        n->height = 1;
        return n;
    }
    if (n->key < root->key) root->left = treeInsert(root->left, n);
    else root->right = treeInsert(root->right, n);
    return rebalance(root);
}
// Detaches the leftmost node and rebalances the path back up. The detached node keeps stale links,
// which treeRemove overwrites.
MapSector *removeMin(MapSector *root, MapSector **min)
{
    if (root->left == nullptr) {
        *min = root;
        return root->right;
    }
    root->left = removeMin(root->left, min);
    return rebalance(root);
}
// Descends by key but stops at the node itself, so n->key must not have changed since the
// insertion.
MapSector *treeRemove(MapSector *root, MapSector *n)
{
    if (root == nullptr) return nullptr;
    if (root == n) {
        if (n->right == nullptr) return n->left;
        MapSector *min = nullptr;
        // With a right subtree present, the next larger key takes over the place of n, which keeps
        // the order on both sides.
        MapSector *right = removeMin(n->right, &min);
        min->right = right;
        min->left = n->left;
        return rebalance(min);
    }
    if (n->key < root->key) root->left = treeRemove(root->left, n);
    else root->right = treeRemove(root->right, n);
    return rebalance(root);
}
MapSector *treeFind(MapSector *root, uint32_t key)
{
    while (root != nullptr && root->key != key) root = key < root->key ? root->left : root->right;
    return root;
}

// Moves a sector to the young end of the recycling list. A locked one is on s_lockedList instead
// and must not be unlinked from s_lru.
void touch(MapSector *s)
{
    if (s->lockCount != 0) return;
    gedlist_unlink(&s_lru, &s->link);
    gedlist_append(&s_lru, &s->link);
}

MapHandle *mapListOf(SectorType type, int *count)
{
    switch (type) {
    case SECTOR_ROAD:
    case SECTOR_ROAD_SUPER: *count = englobal_getRoadMapCount(); return englobal_getRoadMaps();
    case SECTOR_POLY:
    case SECTOR_POLY_UPPER: *count = englobal_getPolyMapCount(); return englobal_getPolyMaps();
    case SECTOR_ARC:
    case SECTOR_ARC_UPPER: *count = englobal_getArcMapCount(); return englobal_getArcMaps();
    default: *count = englobal_getPoiMapCount(); return englobal_getPoiMaps();
    }
}

// Map ranges are half open: an address equal to a map's end does not belong to that map.
MapHandle findMap(uint32_t address, SectorType type)
{
    int count = 0;
    MapHandle *maps = mapListOf(type, &count);
    for (int i = 0; i < count; ++i)
        if (address >= mapfile_getMapStart(maps[i]) && address < mapfile_getMapEnd(maps[i])) return maps[i];
    return nullptr;
}

// Prefers slots given back, then unused ones, and only then evicts the sector untouched for
// longest. Locked sectors are not on s_lru and so cannot be evicted; if every slot is locked, the
// request fails.
MapSector *takeSlot()
{
    if (s_spare != nullptr) {
        MapSector *s = s_spare;
        s_spare = s->left;
        return s;
    }
    if (s_used < SVM_SLOTS) return &s_slots[s_used++];
    if (s_lru.head == nullptr) {
        ENGINE_FATAL("no nodes left");
        return nullptr;
    }
    // The cast from list link to slot relies on the link being the first member of MapSector.
    MapSector *s = reinterpret_cast<MapSector *>(s_lru.head);
    gedlist_unlink(&s_lru, &s->link);
    s_roots[s->type] = treeRemove(s_roots[s->type], s);
    uint32_t h = hashOf(s->key);
    // The hash entry may by now belong to another sector, so it is cleared only if it still points
    // to this slot. Left in place, it would answer the old address with whatever header the slot
    // holds next.
    if (s_hashKey[h] == s->key && s_hashHeader[h] == s->header) {
        s_hashKey[h] = 0;
        s_hashHeader[h] = nullptr;
    }
    s_stats.recycled++;
    return s;
}

// A slot whose header could not be read is on no list and in no tree: keep it for the next load.
uint8_t *giveBack(MapSector *s)
{
    s->left = s_spare;
    s_spare = s;
    s_stats.failed++;
    return nullptr;
}

// Finds the sector in its tree or reads it from the file. A new slot joins the tree, the list and
// the hash only after the checks have passed, so a refused header can never be found.
uint8_t *loadSector(uint32_t address, SectorType type)
{
    uint32_t h = hashOf(address);
    if (MapSector *found = treeFind(s_roots[type], address)) {
        touch(found);
        s_hashKey[h] = address;
        s_hashHeader[h] = found->header;
        s_stats.treeHits++;
        return found->header;
    }
    // Looked up before a slot is taken, so that an address outside the maps does not evict a
    // sector.
    MapHandle map = findMap(address, type);
    if (map == nullptr) {
        ENLOG_ERROR_LIMIT(LOG_CH_ENGINE, 5, "sector address 0x%x lies in no map of type %d", address, type);
        return nullptr;
    }
    const TypeInfo &t = kTypes[type];
    MapSector *s = takeSlot();
    if (s == nullptr) return nullptr;
    std::memset(s->header, 0, sizeof s->header);
    s->type = type;
    s->lockCount = 0;
    const char *name = mapfile_getName(map);
    uint32_t mapStart = mapfile_getMapStart(map);
    // A global address is the map's start plus the position in its file: with a start of 0x10000,
    // address 0x10200 is read at 0x200.
    int32_t fptr = static_cast<int32_t>(address - mapStart);
    GeioSlot *file = geio_fopen(name, "rb");
    if (file == nullptr) {
        ENLOG_ERROR_LIMIT(LOG_CH_ENGINE, 5, "Can't open [%s]", name);
        return giveBack(s);
    }
    if (geio_fseek(file, fptr, 0) != 0) {
        ENLOG_ERROR_LIMIT(LOG_CH_ENGINE, 5, "Can't seek to [%d] in [%s]", fptr, name);
        geio_fclose(file);
        return giveBack(s);
    }
    if (!readHeader(s->header, map, type, file)) {
        const char *error = isV9Poly(map, type) && type == SECTOR_POLY_UPPER ? "Can't read (v1) poly upper sector header [%s] fptr=%d" : t.readError;
        ENLOG_ERROR_LIMIT(LOG_CH_ENGINE, 5, error, name, fptr);
        geio_fclose(file);
        return giveBack(s);
    }
    geio_fclose(file);
    s_stats.reads++;
    uint32_t index = gebytes_readU16(s->header + t.indexAt);
    // The index comes from the file, so the chunk number is checked before it is used on the chunk
    // table.
    uint32_t dataChunk = static_cast<uint32_t>(t.dataBase) + index;
    if (dataChunk >= mapfile_getChunkCount(map) || !mapfile_isDynamic(map[dataChunk])) {
        ENLOG_ERROR_LIMIT(LOG_CH_ENGINE, 5, "sector at 0x%x of [%s] names data chunk %u, which it has not", address, name, dataChunk);
        return giveBack(s);
    }
    if (type <= SECTOR_ROAD_SUPER) {
        // The header's data range must be its data chunk's: decoders bound every read by it.
        uint32_t start = gebytes_readU32(s->header + FMT_RS_START) + mapStart, end = gebytes_readU32(s->header + FMT_RS_END) + mapStart;
        uint32_t chunkStart = mapStart + (map[dataChunk].offset & ~FMT_CHUNK_DYNAMIC);
        bool dataStartOk = type != SECTOR_ROAD_SUPER || gebytes_readU32(s->header + FMT_RSS_DATA) == gebytes_readU32(s->header + FMT_RS_START);
        if (start != chunkStart || end - start != map[dataChunk].size || !dataStartOk) {
            ENLOG_ERROR_LIMIT(LOG_CH_ENGINE, 5, "sector at 0x%x of [%s] disagrees with its data chunk %u", address, name, dataChunk);
            return giveBack(s);
        }
    }
    s->map = map;
    // Written after the read because this word can lie inside the bytes just read.
    if (t.mapAt >= 0) gebytes_writeU32(s->header + t.mapAt, mapcache_offsetOf(map));
    for (int i = 0; i < t.relocatedCount; ++i)
        gebytes_writeU32(s->header + t.relocated[i], gebytes_readU32(s->header + t.relocated[i]) + mapStart);
    if (type >= SECTOR_POLY && type <= SECTOR_ARC_UPPER) {
        // The compare is signed, so negative values stay as they are. 260000000, for example, is
        // above the limit and becomes 260000000 - 268435456 = -8435456.
        int32_t v = static_cast<int32_t>(gebytes_readU32(s->header + 4));
        if (v > 18000000) gebytes_writeU32(s->header + 4, static_cast<uint32_t>(v - 0x10000000));
    }
    MapChunk &c = map[dataChunk];
    // Replaces only the handler bits of the chunk's info word. This ties the chunk to the handler
    // for this sector type, so the header has to be loaded before its data.
    c.info = (c.info & ~FMT_INFO_HANDLER_MASK) | static_cast<uint32_t>(s_handlerKind[type]) << FMT_INFO_HANDLER_SHIFT;
    s->key = address;
    s_roots[type] = treeInsert(s_roots[type], s);
    gedlist_append(&s_lru, &s->link);
    s_hashKey[h] = address;
    s_hashHeader[h] = s->header;
    return s->header;
}

// The header of sector index i of a map's levels [firstTable, lastTable], searched from the
// top level down; nullptr when no level holds it.
uint8_t *findByIndex(MapHandle map, SectorType type, uint32_t i)
{
    // Indexes are taken to run without gaps within a table, so the first and last records give its
    // range. With first index 10, index 12 and stride 68, the record lies 136 bytes after the
    // base.
    const TypeInfo &t = kTypes[type];
    for (int table = t.lastTable; table >= t.firstTable; --table) {
        uint32_t records = mapfile_chunkRecords(map, static_cast<uint32_t>(table));
        // An empty table has no last record; records - 1 would wrap round.
        if (records == 0) continue;
        uint32_t base = map[table].address;
        uint8_t *first = svm_getSector(base, type);
        if (first == nullptr) return nullptr;
        // Copied out at once, because fetching the last header may recycle the slot of the first.
        uint32_t firstIndex = gebytes_readU16(first + t.indexAt);
        uint32_t stride = static_cast<uint32_t>(strideOf(map, type));
        uint8_t *last = svm_getSector(base + (records - 1) * stride, type);
        if (last == nullptr) return nullptr;
        uint32_t lastIndex = gebytes_readU16(last + t.indexAt);
        if (i < firstIndex || i > lastIndex) continue;
        return svm_getSector(base + (i - firstIndex) * stride, type);
    }
    return nullptr;
}

// Unsigned arithmetic wraps, so a negative shift is passed as its two's complement and a later
// opposite shift restores the word exactly.
void shiftWords(uint8_t *header, const int *words, int count, uint32_t delta)
{
    for (int k = 0; k < count; ++k) gebytes_writeU32(header + words[k], gebytes_readU32(header + words[k]) + delta);
}

// Road sectors and super sectors: word 32 holds data offset - data start while the chunk is in
// memory, and the table words are shifted by it.
void roadHandler(MapHandle map, uint32_t index, uint32_t, SectorType type)
{
    // Runs both when the chunk has arrived in memory and when it has left; a nonzero chunk address
    // tells the two apart.
    bool super = type == SECTOR_ROAD_SUPER;
    if (index < FMT_RC_SECTOR_DATA) {
        ENGINE_FATAL(super ? "Super sector chunk not found, looking for %d\n" : "Sector chunk not found, looking for %d\n",
                     static_cast<int>(index));
        return;
    }
    uint32_t i = index - FMT_RC_SECTOR_DATA;
    uint8_t *header = findByIndex(map, type, i);
    if (header == nullptr) {
        ENGINE_FATAL(super ? "Super sector chunk not found, looking for %d\n" : "Sector chunk not found, looking for %d\n",
                     static_cast<int>(i));
        return;
    }
    // findByIndex computes the record's place from the index range, so the header found must
    // confirm that it is the one wanted.
    uint32_t found = gebytes_readU16(header + FMT_RS_INDEX);
    if (found != i) {
        ENGINE_FATAL(super ? "Incorrect super sector found - expected %d, found = %d\n" : "Incorrect sector found - expected %d, found = %d\n",
                     static_cast<int>(i), static_cast<int>(found));
        return;
    }
    static const int kSectorWords[] = {FMT_RS_LONG_NODES, FMT_RS_LONG_SEGMENTS, FMT_RS_MANOEUVRES};
    static const int kSuperWords2[] = {FMT_RSS_NAME_TABLE, FMT_RSS_PLACE_SLOTS};
    const int *words = super ? kSuperWords2 : kSectorWords;
    int count = super ? 2 : 3;
    uint32_t dataStart = gebytes_readU32(header + (super ? FMT_RSS_DATA : FMT_RS_START));
    if (map[index].address != 0) {
        // Chosen so that global address + delta gives the place in the cache. Data starting at
        // 0x8000 and loaded at 0x5000 gives 0xFFFFD000, and address 0x8010 then maps to 0x5010.
        uint32_t delta = map[index].address - dataStart;
        gebytes_writeU32(header + FMT_RS_CONVERSION, delta);
        shiftWords(header, words, count, delta);
        // The lock keeps the converted header in its slot while the data is in memory; after a
        // recycle and a fresh read the shifts would be lost.
        svm_lockSector(header);
    } else {
        // Takes back the amount stored at load, so the table words are global addresses again
        // before the header may be recycled.
        shiftWords(header, words, count, 0u - gebytes_readU32(header + FMT_RS_CONVERSION));
        svm_unlockSector(header);
    }
}

// A chunk handler is not told the sector type, so each type registers a small function of its own
// that supplies it.
void roadSectorHandler(MapHandle map, uint32_t index, uint32_t previous) { roadHandler(map, index, previous, SECTOR_ROAD); }
void roadSuperHandler(MapHandle map, uint32_t index, uint32_t previous) { roadHandler(map, index, previous, SECTOR_ROAD_SUPER); }

// Poly and arc sectors only follow their data with the sector's lock.
void plainHandler(MapHandle map, uint32_t index, SectorType type, bool upper)
{
    if (index < 5 || mapfile_chunkRecords(map, 1) == 0) {
        ENGINE_FATAL("Sector chunk not found, looking for %d\n", static_cast<int>(index));
        return;
    }
    uint8_t *header = findByIndex(map, type, index - 5);
    if (header == nullptr) {
        // A missing header is fatal only for the upper types; for the lower ones the chunk is
        // passed over without a lock.
        if (upper) ENGINE_FATAL("Sector chunk not found, looking for %d\n", static_cast<int>(index - 5));
        return;
    }
    if (map[index].address != 0) svm_lockSector(header);
    else svm_unlockSector(header);
}

void polyHandler(MapHandle m, uint32_t i, uint32_t) { plainHandler(m, i, SECTOR_POLY, false); }
void polyUpperHandler(MapHandle m, uint32_t i, uint32_t) { plainHandler(m, i, SECTOR_POLY_UPPER, true); }
void arcHandler(MapHandle m, uint32_t i, uint32_t) { plainHandler(m, i, SECTOR_ARC, false); }
void arcUpperHandler(MapHandle m, uint32_t i, uint32_t) { plainHandler(m, i, SECTOR_ARC_UPPER, true); }

// POI sectors convert the leading words of their data chunk itself.
void poiHandler(MapHandle map, uint32_t index, uint32_t previous, SectorType type)
{
    bool super = type == SECTOR_POI_SUPER;
    if (index < 100) {
        ENGINE_FATAL(super ? "Super sector chunk not found, looking for %d\n" : "Sector chunk not found, looking for %d\n",
                     static_cast<int>(index));
        return;
    }
    uint8_t *header = findByIndex(map, type, index - 100);
    if (header == nullptr) {
        ENGINE_FATAL(super ? "Super sector chunk not found, looking for %d\n" : "Sector chunk not found, looking for %d\n",
                     static_cast<int>(index - 100));
        return;
    }
    // On removal the chunk's address is already zero, so the block is reached through its previous
    // place. The words can be restored only if that is the place they were converted for and the
    // bytes are still there.
    uint32_t q = map[index].address != 0 ? map[index].address : previous;
    if (q == 0) {
        ENGINE_FATAL(super ? "super superSector block NULL\n" : "sector block NULL\n");
        return;
    }
    uint32_t size = map[index].size;
    uint8_t *data = mapcache_pointerAt(q);
    uint32_t off = map[index].offset & ~FMT_CHUNK_DYNAMIC, start = mapfile_getMapStart(map);
    int sign = map[index].address != 0 ? 1 : -1;
    auto add = [&](int word, uint32_t amount) {
        // Skips a word that does not fit in the chunk: with 16 bytes, word 3 is changed and word 5
        // is not. Multiplying by the wrapped -1 subtracts the amount again on removal.
        if (static_cast<uint32_t>(word + 1) * 4 <= size) gebytes_writeU32(data + 4 * word, gebytes_readU32(data + 4 * word) + amount * static_cast<uint32_t>(sign));
    };
    if (super) {
        for (int w = 1; w <= 7; ++w) add(w, q - off);
    } else {
        // Word 1 becomes a place in the cache, while words 3 and 5 become global addresses by
        // adding the map's start.
        add(1, q - off);
        add(3, start);
        add(5, start);
    }
    // Word 0 holds the difference between the block's place and the header's first word, which
    // loadSector has already made global. It is zeroed on removal.
    if (size >= 4) gebytes_writeU32(data, sign > 0 ? q - gebytes_readU32(header) : 0);
    if (sign > 0) svm_lockSector(header);
    else svm_unlockSector(header);
}

void poiSectorHandler(MapHandle m, uint32_t i, uint32_t p) { poiHandler(m, i, p, SECTOR_POI); }
void poiSuperHandler(MapHandle m, uint32_t i, uint32_t p) { poiHandler(m, i, p, SECTOR_POI_SUPER); }

} // namespace

// Must run before sectors are loaded, since loadSector writes the handler kinds obtained here into
// the chunks. svm_reset leaves those kinds alone and only marks the slots unused; their contents
// are wiped here.
int svm_init()
{
    svm_reset();
    std::memset(s_slots, 0, sizeof s_slots);
    s_handlerKind[SECTOR_ROAD_SUPER] = mapfile_registerChunkHandler(roadSuperHandler);
    s_handlerKind[SECTOR_ROAD] = mapfile_registerChunkHandler(roadSectorHandler);
    s_handlerKind[SECTOR_POLY_UPPER] = mapfile_registerChunkHandler(polyUpperHandler);
    s_handlerKind[SECTOR_POLY] = mapfile_registerChunkHandler(polyHandler);
    s_handlerKind[SECTOR_ARC_UPPER] = mapfile_registerChunkHandler(arcUpperHandler);
    s_handlerKind[SECTOR_ARC] = mapfile_registerChunkHandler(arcHandler);
    s_handlerKind[SECTOR_POI] = mapfile_registerChunkHandler(poiSectorHandler);
    s_handlerKind[SECTOR_POI_SUPER] = mapfile_registerChunkHandler(poiSuperHandler);
    ENLOG_DEBUG(LOG_CH_ENGINE, "Initialised svm (l1=%d l2=%d)\n", SVM_SLOTS, SVM_HASH);
    return 1;
}

// Returns the header, or null if it cannot be loaded. An unlocked header is valid only until a
// later load recycles its slot, so lock it before keeping the pointer across other calls.
uint8_t *svm_getSector(uint32_t address, SectorType type)
{
    if (type >= SECTOR_TYPES) return nullptr;
    uint32_t h = hashOf(address);
    // The type is compared because the table is shared between types, and the null test keeps
    // address 0 from matching an emptied entry.
    if (s_hashHeader[h] != nullptr && s_hashKey[h] == address && slotOf(s_hashHeader[h])->type == type) {
        touch(slotOf(s_hashHeader[h]));
        s_stats.hashHits++;
        return s_hashHeader[h];
    }
    return loadSector(address, type);
}

// Locks nest. The first one moves the sector off the recycling list, and each needs its own
// unlock.
void svm_lockSector(uint8_t *header)
{
    MapSector *s = slotOf(header);
    // One more lock would overflow the 16-bit count, so it is refused.
    if (s->lockCount == INT16_MAX) {
        ENGINE_FATAL("sector 0x%x locked %d times", s->key, static_cast<int>(s->lockCount));
        return;
    }
    if (s->lockCount++ == 0) {
        gedlist_unlink(&s_lru, &s->link);
        gedlist_append(&s_lockedList, &s->link);
        s_lockedCount++;
    }
}

void svm_unlockSector(uint8_t *header)
{
    MapSector *s = slotOf(header);
    // An unlock too many is logged and ignored; going below zero would upset the count that
    // decides which list the sector is on.
    if (s->lockCount <= 0) {
        ENLOG_ERROR_LIMIT(LOG_CH_ENGINE, 5, "sector 0x%x unlocked while not locked", s->key);
        return;
    }
    if (--s->lockCount == 0) {
        gedlist_unlink(&s_lockedList, &s->link);
        // Released sectors join at the young end, so they are recycled after those already
        // waiting.
        gedlist_append(&s_lru, &s->link);
        s_lockedCount--;
    }
}

// Counts locked sectors, not locks: a sector locked three times counts once.
int svm_getLockedCount() { return s_lockedCount; }
MapHandle svm_getSectorMap(const uint8_t *header) { return slotOf(header)->map; }
uint32_t svm_getSectorAddress(const uint8_t *header) { return slotOf(header)->key; }
uint32_t svm_getNextMapAddress() { return s_nextMapAddress; }
void svm_setNextMapAddress(uint32_t address) { s_nextMapAddress = address; }

// Works for road sectors and super sectors, whose handler writes the conversion word, and only
// while their data chunk is in memory.
uint8_t *svm_dataAt(const uint8_t *header, uint32_t address)
{
    return mapcache_pointerAt(address + gebytes_readU32(header + FMT_RS_CONVERSION));
}

void svm_getStats(SvmStats *stats)
{
    *stats = s_stats;
    // Includes slots waiting on the spare list, since s_used is not lowered for them.
    stats->used = static_cast<uint32_t>(s_used);
    stats->locked = static_cast<uint32_t>(s_lockedCount);
}

// Forgets the cached sectors without unlocking them one by one, so header pointers obtained
// earlier must not be used afterwards.
void svm_reset()
{
    s_used = 0;
    s_spare = nullptr;
    std::memset(s_roots, 0, sizeof s_roots);
    gedlist_init(&s_lru);
    gedlist_init(&s_lockedList);
    s_lockedCount = 0;
    s_nextMapAddress = 0;
    std::memset(s_hashKey, 0, sizeof s_hashKey);
    std::memset(s_hashHeader, 0, sizeof s_hashHeader);
    s_stats = SvmStats{};
}
FW_RESET(svm_reset, FWRESET_MAPDATA);
