/*
 * Manages one memory region for map data: static allocations grow from its start, and the rest is
 * a heap divided into units. Heap blocks lie end to end behind one-unit headers, each on a free,
 * floating (evictable) or locked list. mapcache_allocChunk returns a locked block and
 * mapcache_unlockBlock lets it float; eviction and compaction then report to the map file module
 * when a chunk goes or moves. Links are region offsets, with 0 for none. mapcache_init must run
 * first, and static allocations must precede the first chunk.
 */
#include "engine/mapdata/enmcache.h"

#include "engine/mapdata/enmfile.h"
#include "engine/mapdata/ensvm.h"
#include "platform/fwreset.h"

#include <cassert>
#include <cstdlib>
#include <cstring>

namespace {

// A doubly linked list threaded through the block headers; both ends are 0 when it is empty.
struct BlockList {
    uint32_t head, tail;
};

constexpr uint32_t kReserved = 16; // region offset 0 must stay "none"

uint8_t *s_region;
uint32_t s_regionSize;
uint32_t s_base;     // offset of the next static allocation
// The heap runs from s_heapStart up to, but not including, s_heapEnd. Bytes at the region's end
// that do not fill a unit stay unused.
uint32_t s_heapStart, s_heapEnd, s_heapUnits;
BlockList s_free, s_floating, s_locked;
MapCacheStats s_stats;
// Set by the first mapcache_allocChunk. From then on a static allocation is fatal, because it
// would lay out the heap anew over live chunks.
bool s_dynamicUsed;

MapCacheBlock *at(uint32_t offset) { return reinterpret_cast<MapCacheBlock *>(s_region + offset); }
uint32_t offsetOfBlock(const MapCacheBlock *b) { return static_cast<uint32_t>(reinterpret_cast<const uint8_t *>(b) - s_region); }
uint8_t *dataOf(MapCacheBlock *b) { return reinterpret_cast<uint8_t *>(b) + MAPCACHE_UNIT; }
uint32_t endOf(const MapCacheBlock *b) { return offsetOfBlock(b) + b->units * MAPCACHE_UNIT; }
// The result includes the header unit that dataOf skips. The sum is 64-bit because 0xFFFFFFFF + 55
// would wrap to 54 in 32 bits and turn a huge request into a tiny block.
uint32_t unitsFor(uint32_t bytes) { return static_cast<uint32_t>((uint64_t(bytes) + 55) / MAPCACHE_UNIT); }

void listAppend(BlockList *list, MapCacheBlock *b)
{
    uint32_t o = offsetOfBlock(b);
    b->prev = list->tail;
    b->next = 0;
    if (list->tail) at(list->tail)->next = o;
    else list->head = o;
    list->tail = o;
}

// The block must be on this very list: with no neighbour on a side, the list's own head or tail is
// rewritten. The block's links are left stale until the next listAppend.
void listUnlink(BlockList *list, MapCacheBlock *b)
{
    if (b->prev) at(b->prev)->next = b->next;
    else list->head = b->next;
    if (b->next) at(b->next)->prev = b->prev;
    else list->tail = b->prev;
}

// Steps back one unit from the data to its header. Null and pointers from the static area fail the
// assert, as they lie below the first possible heap data.
MapCacheBlock *blockOfData(const void *data)
{
    uint32_t o = mapcache_offsetOf(data);
    assert(o >= s_heapStart + MAPCACHE_UNIT && o < s_heapEnd);
    return at(o - MAPCACHE_UNIT);
}

MapCacheBlock *nextBlock(MapCacheBlock *b)
{
    uint32_t e = endOf(b);
    return e < s_heapEnd ? at(e) : nullptr;
}

// Forgets all blocks and makes the space above s_base a single free block. Running totals such as
// evictions and staticTotal are kept.
void resetHeap()
{
    s_free = s_floating = s_locked = {0, 0};
    s_heapStart = (s_base + 3) & ~3u;
    // The comparison guards the unsigned subtraction, which would wrap if the aligned start passed
    // the end of the region.
    s_heapUnits = s_heapStart < s_regionSize ? (s_regionSize - s_heapStart) / MAPCACHE_UNIT : 0;
    s_heapEnd = s_heapStart + s_heapUnits * MAPCACHE_UNIT;
    s_stats.freeBlocks = s_stats.freeUnits = s_stats.floatingBlocks = s_stats.lockedBlocks = 0;
    s_stats.mallocUnits = 0;
    s_stats.heapUnits = s_heapUnits;
    s_dynamicUsed = false;
    if (s_heapUnits == 0) return;
    MapCacheBlock *b = at(s_heapStart);
    std::memset(b, 0, sizeof *b);
    b->units = s_heapUnits;
    b->state = MAPCACHE_FREE;
    listAppend(&s_free, b);
    s_stats.freeBlocks = 1;
    s_stats.freeUnits = s_heapUnits;
}

// Cuts a free block so that b keeps the first units and the rest becomes a new free block: 10
// units split at 4 give 4 and 6. freeUnits does not change, but two free blocks now touch, so the
// caller must take one of them at once.
MapCacheBlock *splitBlock(MapCacheBlock *b, uint32_t units)
{
    if (b->state != MAPCACHE_FREE) ENGINE_FATAL("attempt to split non free block");
    if (units > b->units) ENGINE_FATAL("new size of split block specified as larger");
    if (units == b->units) return b;
    MapCacheBlock *rest = at(offsetOfBlock(b) + units * MAPCACHE_UNIT);
    std::memset(rest, 0, sizeof *rest);
    rest->units = b->units - units;
    rest->prevBlock = offsetOfBlock(b);
    rest->state = MAPCACHE_FREE;
    b->units = units;
    listAppend(&s_free, rest);
    s_stats.freeBlocks++;
    // The block behind must name its new physical predecessor, or backward walks and mergeFree
    // would land on the wrong header.
    if (MapCacheBlock *after = nextBlock(rest)) after->prevBlock = offsetOfBlock(rest);
    return b;
}

// Folds `b` into its free neighbours; the survivor goes to the tail of the free list.
MapCacheBlock *mergeFree(MapCacheBlock *b)
{
    // A prevBlock of 0 means b is the first block of the heap. Otherwise a free predecessor
    // absorbs b, whose header is then just part of the free space.
    if (b->prevBlock && at(b->prevBlock)->state == MAPCACHE_FREE) {
        MapCacheBlock *p = at(b->prevBlock);
        listUnlink(&s_free, b);
        p->units += b->units;
        if (MapCacheBlock *after = nextBlock(p)) after->prevBlock = offsetOfBlock(p);
        listUnlink(&s_free, p);
        listAppend(&s_free, p);
        s_stats.freeBlocks--;
        b = p;
    }
    // By now b may be the predecessor. With both neighbours free, three blocks become one and
    // freeBlocks drops by two; freeUnits already includes b, so it is left alone.
    MapCacheBlock *n = nextBlock(b);
    if (n && n->state == MAPCACHE_FREE) {
        listUnlink(&s_free, n);
        b->units += n->units;
        if (MapCacheBlock *after = nextBlock(b)) after->prevBlock = offsetOfBlock(b);
        listUnlink(&s_free, b);
        listAppend(&s_free, b);
        s_stats.freeBlocks--;
    }
    return b;
}

// Subtracts the block's present size, so any split must come before this call.
void takeFree(MapCacheBlock *b)
{
    listUnlink(&s_free, b);
    s_stats.freeBlocks--;
    s_stats.freeUnits -= b->units;
}

// Returns the free block the evicted one became part of.
MapCacheBlock *evictBlock(MapCacheBlock *b)
{
    if (b->state != MAPCACHE_FLOATING) ENGINE_FATAL("attempt to free non floating block");
    // The owner is told first, since ownerMap and chunkIndex identify the chunk and are cleared
    // below. Offset 0 reports that it is no longer in memory.
    if (b->ownerMap) mapfile_moveChunk(reinterpret_cast<MapHandle>(mapcache_pointerAt(b->ownerMap)), b->chunkIndex, 0);
    listUnlink(&s_floating, b);
    s_stats.floatingBlocks--;
    b->state = MAPCACHE_FREE;
    b->ownerMap = 0;
    b->chunkIndex = 0;
    listAppend(&s_free, b);
    s_stats.freeBlocks++;
    s_stats.freeUnits += b->units;
    s_stats.evictions++;
    return mergeFree(b);
}

// Unlocking appends to the tail, so the head is the block that has floated longest. Returns false
// once nothing is floating.
bool evictOldest()
{
    if (!s_floating.head) return false;
    evictBlock(at(s_floating.head));
    return true;
}

// Free units of the stretch between the locked blocks around `b`: what a compaction can join.
uint32_t freeAround(MapCacheBlock *b)
{
    // Floating blocks are passed over but not counted, since they can slide yet still need their
    // room. Between two locked blocks, free 3, floating 5 and free 4 give 7.
    uint32_t total = 0;
    for (MapCacheBlock *p = b; p && p->state != MAPCACHE_LOCKED; p = p->prevBlock ? at(p->prevBlock) : nullptr)
        if (p->state == MAPCACHE_FREE) total += p->units;
    for (MapCacheBlock *n = nextBlock(b); n && n->state != MAPCACHE_LOCKED; n = nextBlock(n))
        if (n->state == MAPCACHE_FREE) total += n->units;
    return total;
}

// Compares instead of subtracting, because an unsigned difference turned into int could have the
// wrong sign.
int compareOffsets(const void *a, const void *b)
{
    uint32_t x = *static_cast<const uint32_t *>(a), y = *static_cast<const uint32_t *>(b);
    return x < y ? -1 : (x > y ? 1 : 0);
}

// Points the floating list at a block that moved from `from` to `to`. Its own links were
// translated already, so neighbours that moved too are addressed at their new places.
void relink(MapCacheBlock *b, uint32_t from, uint32_t to)
{
    if (b->prev) at(b->prev)->next = to;
    else if (s_floating.head == from) s_floating.head = to;
    if (b->next) at(b->next)->prev = to;
    else if (s_floating.tail == from) s_floating.tail = to;
}

// Slides the floating blocks between free blocks f and g down over f; returns the merged free
// block that now ends where g ended.
MapCacheBlock *slideDown(MapCacheBlock *f, MapCacheBlock *g)
{
    // With f of 2 units, 3 floating units and g of 4, the floating blocks move down by 2 and a
    // free block of 6 units follows them.
    uint32_t lo = endOf(f), hi = offsetOfBlock(g), shift = f->units * MAPCACHE_UNIT;
    // Owners see offset 0 while the bytes move, and get the new data offset only after the headers
    // and links are whole again.
    for (uint32_t o = lo; o < hi; o += at(o)->units * MAPCACHE_UNIT) {
        MapCacheBlock *b = at(o);
        if (b->ownerMap) mapfile_moveChunk(reinterpret_cast<MapHandle>(mapcache_pointerAt(b->ownerMap)), b->chunkIndex, 0);
    }
    uint32_t fPrev = f->prevBlock;
    uint32_t units = f->units + g->units;
    // Both free blocks leave their list before the move, because the memmove overwrites the header
    // of f.
    listUnlink(&s_free, f);
    listUnlink(&s_free, g);
    std::memmove(s_region + lo - shift, s_region + lo, hi - lo);
    s_stats.bytesMoved += hi - lo;
    // Only links into the moved range shift; links to floating blocks elsewhere keep their value.
    auto translate = [&](uint32_t o) { return o >= lo && o < hi ? o - shift : o; };
    uint32_t previous = fPrev;
    for (uint32_t o = lo - shift; o < hi - shift; o += at(o)->units * MAPCACHE_UNIT) {
        MapCacheBlock *b = at(o);
        b->prevBlock = previous;
        b->prev = translate(b->prev);
        b->next = translate(b->next);
        previous = o;
    }
    // Needs its own pass: if neighbours were relinked in the loop above, an already updated link
    // could be translated a second time.
    for (uint32_t o = lo - shift; o < hi - shift; o += at(o)->units * MAPCACHE_UNIT) relink(at(o), o + shift, o);
    MapCacheBlock *merged = at(hi - shift);
    std::memset(merged, 0, sizeof *merged);
    merged->units = units;
    merged->prevBlock = previous;
    merged->state = MAPCACHE_FREE;
    listAppend(&s_free, merged);
    // Two free blocks became one, while the total of free units is unchanged.
    s_stats.freeBlocks--;
    if (MapCacheBlock *after = nextBlock(merged)) after->prevBlock = offsetOfBlock(merged);
    for (uint32_t o = lo - shift; o < hi - shift; o += at(o)->units * MAPCACHE_UNIT) {
        MapCacheBlock *b = at(o);
        if (b->ownerMap)
            mapfile_moveChunk(reinterpret_cast<MapHandle>(mapcache_pointerAt(b->ownerMap)), b->chunkIndex,
                              mapcache_offsetOf(dataOf(b)));
    }
    return merged;
}

} // namespace

// Inverse of mapcache_pointerAt, with null and 0 standing for each other. Any other pointer must
// lie in the region beyond the reserved bytes.
uint32_t mapcache_offsetOf(const void *p)
{
    if (p == nullptr) return 0;
    const uint8_t *q = static_cast<const uint8_t *>(p);
    assert(s_region != nullptr && q >= s_region + kReserved && q < s_region + s_regionSize);
    return static_cast<uint32_t>(q - s_region);
}

uint8_t *mapcache_pointerAt(uint32_t offset)
{
    if (offset == 0) return nullptr;
    assert(s_region != nullptr && offset >= kReserved && offset < s_regionSize);
    return s_region + offset;
}

// Returns 0 if the platform gives no usable region. A repeated call starts over with an empty heap
// and cleared statistics.
int mapcache_init()
{
    uint8_t *address = nullptr;
    uint32_t size = 0;
    if (!os_getMapCache(&address, &size) || address == nullptr || size <= kReserved) return 0;
    s_region = address;
    s_regionSize = size;
    ENLOG_DEBUG(LOG_CH_ENGINE, "map cache @ %p (%u bytes)\n", static_cast<void *>(address), size);
    s_stats = MapCacheStats{};
    s_base = kReserved;
    resetHeap();
    return 1;
}

void *mapcache_allocStatic(uint32_t size)
{
    if (void *platform = os_allocStatic()) return platform; // the platform's own memory first
    if (s_region == nullptr) return nullptr;
    uint64_t need = uint64_t(size) + 4;
    // Starts are rounded up to 4 bytes. With s_base at 16, a size of 10 needs 14 bytes and moves
    // s_base to 30, so the next allocation starts at 32.
    uint32_t aligned = (s_base + 3) & ~3u;
    // Refuses a request that would leave less than MAPCACHE_MIN_HEAP behind it; the 64-bit sums
    // keep a very large size from wrapping past this test.
    if (uint64_t(s_regionSize) < uint64_t(aligned) + need + MAPCACHE_MIN_HEAP) return nullptr;
    if (s_dynamicUsed) {
        ENGINE_FATAL("static alloc after dynamic alloc");
        return nullptr;
    }
    s_base = aligned + static_cast<uint32_t>(need);
    s_stats.staticTotal += static_cast<uint32_t>(need);
    resetHeap();
    return s_region + aligned;
}

// Searches in list order, which is neither by address nor by size. The block found stays on the
// free list.
MapCacheBlock *mapcache_findFirstFit(uint32_t units)
{
    for (uint32_t o = s_free.head; o; o = at(o)->next)
        if (at(o)->units >= units) return at(o);
    return nullptr;
}

// Joins free blocks by sliding the floating ones between them, and returns the size of the largest
// free block afterwards. If fewer than units are free in total, nothing moves; 0 therefore asks
// for a compaction in any case.
uint32_t mapcache_compact(uint32_t units)
{
    // With at most one free block, the total is also the largest size.
    if (s_stats.freeBlocks <= 1) return s_stats.freeUnits;
    uint32_t list[MAPCACHE_COMPACT_LIST];
    int count = 0;
    bool cut = false;
    uint32_t largest = 0;
    for (uint32_t o = s_free.head; o; o = at(o)->next) {
        if (at(o)->units > largest) largest = at(o)->units;
        // The array has a fixed size, so further free blocks are left out, though they still count
        // towards largest.
        if (count < MAPCACHE_COMPACT_LIST) list[count++] = o;
        else cut = true;
    }
    if (s_stats.freeUnits < units) return largest;
    s_stats.compactions++;
    // slideDown needs f below g, and the list order says nothing about addresses.
    std::qsort(list, static_cast<size_t>(count), sizeof list[0], compareOffsets);
    MapCacheBlock *f = at(list[0]);
    for (int i = 1; i < count; ++i) {
        MapCacheBlock *g = at(list[i]);
        bool movable = true;
        for (uint32_t o = endOf(f); o < offsetOfBlock(g); o += at(o)->units * MAPCACHE_UNIT) {
            uint8_t state = at(o)->state;
            if (state == MAPCACHE_FLOATING) continue;
            // A locked block pins the gap; a free block here was left out of a cut list.
            if (state == MAPCACHE_LOCKED || cut) movable = false;
            break;
        }
        if (movable) {
            g = slideDown(f, g);
            if (g->units > largest) largest = g->units;
        }
        // The merged block is the next f, so free space gathers upwards: 2, 3 and 4 units with
        // only floating blocks between them end as one block of 9. After a pinned gap the work
        // resumes from g.
        f = g;
    }
    return largest;
}

// Tries the cheap ways first: a plain fit, then compaction, then eviction. The result is still on
// the free list and may be larger than asked, so the caller splits and takes it.
MapCacheBlock *mapcache_findFreeBlock(uint32_t units)
{
    // Above the high mark, the oldest blocks go until the count is down to the low mark or nothing
    // floats. This happens even if a fitting block is free.
    if (svm_getLockedCount() > MAPCACHE_SECTOR_HIGH) {
        while (svm_getLockedCount() > MAPCACHE_SECTOR_LOW && evictOldest()) {
        }
        if (s_stats.freeBlocks >= 3) mapcache_compact(0);
        ENLOG_WARN_LIMIT(LOG_CH_ENGINE, 3, "SVM_MAX_MAP_CACHE_ALLOC reached");
    }
    if (MapCacheBlock *b = mapcache_findFirstFit(units)) return b;
    if (s_stats.freeBlocks >= 2 && s_stats.freeUnits >= units && mapcache_compact(units) >= units)
        return mapcache_findFirstFit(units);
    ENLOG_WARN_LIMIT(LOG_CH_ENGINE, 3, "map cache full, nunits=%d freeBlockCount=%d freeUnitCount=%d",
                     static_cast<int>(units), static_cast<int>(s_stats.freeBlocks), static_cast<int>(s_stats.freeUnits));
    // Evict what is needed, then compact once: compacting after every eviction would make a
    // full cache quadratic.
    uint32_t target = units > s_heapUnits / 8 ? units : s_heapUnits / 8;
    // With 8000 heap units and a request for 20, the target is 1000 free units, which leaves room
    // for later requests.
    while (s_stats.freeUnits < target && evictOldest()) {
    }
    if (mapcache_compact(units) >= units) return mapcache_findFirstFit(units);
    // Fragmented by locked blocks: evict on only until one stretch between them can hold the
    // request, and compact then.
    while (s_floating.head) {
        // This is the merged block, so it may already be big enough without moving anything.
        MapCacheBlock *b = evictBlock(at(s_floating.head));
        if (b->units >= units) return b;
        if (freeAround(b) >= units && mapcache_compact(units) >= units) return mapcache_findFirstFit(units);
    }
    return nullptr;
}

// Returns the data of a locked block, or null when even eviction cannot make room. The map must be
// null or lie in the region, as its header stores the map as an offset.
void *mapcache_allocChunk(uint32_t size, MapHandle map, uint32_t chunkIndex)
{
    if (size == 0)
        ENLOG_WARN_LIMIT(LOG_CH_ENGINE, 3, "0 bytes alloc map=[%s] chunkIndex=%d", map ? mapfile_getName(map) : "",
                         static_cast<int>(chunkIndex));
    if (!s_dynamicUsed) {
        s_dynamicUsed = true;
        ENLOG_DEBUG(LOG_CH_ENGINE, "%d bytes in map cache after static alloc\n", static_cast<int>(s_heapUnits * MAPCACHE_UNIT));
    }
    uint32_t units = unitsFor(size);
    MapCacheBlock *b = mapcache_findFreeBlock(units);
    if (b == nullptr) {
        ENLOG_ERROR_LIMIT(LOG_CH_ENGINE, 5, "can't allocate %d bytes for map chunk", static_cast<int>(size));
        return nullptr;
    }
    // The front part is used and the remainder stays free. The split comes first so that takeFree
    // subtracts only the units really used.
    splitBlock(b, units);
    takeFree(b);
    b->ownerMap = mapcache_offsetOf(map);
    b->chunkIndex = chunkIndex;
    b->state = MAPCACHE_LOCKED;
    listAppend(&s_locked, b);
    s_stats.lockedBlocks++;
    s_stats.chunkAllocs++;
    return dataOf(b);
}

// Takes the block out of reach of eviction and compaction, so its data pointer stays valid until
// it is unlocked. Locks do not nest: a second one is fatal.
void mapcache_lockBlock(void *data)
{
    MapCacheBlock *b = blockOfData(data);
    if (b->state != MAPCACHE_FLOATING) ENGINE_FATAL("locking non floating block status=[%d]\n", b->state);
    listUnlink(&s_floating, b);
    s_stats.floatingBlocks--;
    b->state = MAPCACHE_LOCKED;
    listAppend(&s_locked, b);
    s_stats.lockedBlocks++;
}

// Makes the block the newest floating one. From now on a later allocation or compaction may evict
// or move it, so the data pointer must not be kept.
void mapcache_unlockBlock(void *data)
{
    MapCacheBlock *b = blockOfData(data);
    if (b->state != MAPCACHE_LOCKED) ENGINE_FATAL("freeing unlocked block");
    listUnlink(&s_locked, b);
    s_stats.lockedBlocks--;
    b->state = MAPCACHE_FLOATING;
    listAppend(&s_floating, b);
    s_stats.floatingBlocks++;
}

// Allocates memory without an owner that stays locked until mapcache_free. The sum of these blocks
// must stay below the heap size less MAPCACHE_CHUNK_RESERVE, which keeps room for map chunks.
void *mapcache_malloc(uint32_t size)
{
    uint32_t units = unitsFor(size);
    uint64_t limit = uint64_t(s_heapUnits) * MAPCACHE_UNIT;
    // A heap no larger than the reserve gives a limit of 0, so each request is refused.
    limit = limit > MAPCACHE_CHUNK_RESERVE ? limit - MAPCACHE_CHUNK_RESERVE : 0;
    if (!((uint64_t(units) + s_stats.mallocUnits) * MAPCACHE_UNIT < limit)) {
        ENLOG_WARN(LOG_CH_ENGINE, "alloc fail (%d + %d > %d)", static_cast<int>(units), static_cast<int>(s_stats.mallocUnits),
                   static_cast<int>(limit));
        return nullptr;
    }
    // Only success matters here: the compaction below can merge or move the free block, so it is
    // looked up again.
    if (mapcache_findFreeBlock(units) == nullptr) {
        ENLOG_WARN(LOG_CH_ENGINE, "alloc %d failure", static_cast<int>(size));
        return nullptr;
    }
    mapcache_compact(0);
    MapCacheBlock *b = mapcache_findFirstFit(units);
    if (b == nullptr) return nullptr;
    // From 10 free units and a request for 3, the lower 7 stay free and the upper 3 are taken. An
    // exact fit is used whole.
    if (b->units > units) {
        // Routing memory comes from the top of a free block.
        splitBlock(b, b->units - units);
        b = nextBlock(b);
    }
    takeFree(b);
    b->ownerMap = 0;
    b->chunkIndex = 0;
    b->state = MAPCACHE_LOCKED;
    listAppend(&s_locked, b);
    s_stats.lockedBlocks++;
    s_stats.mallocUnits += units;
    ENLOG_DEBUG(LOG_CH_ENGINE, "allocated %d bytes freeCount=%d lockedBlockCount=%d (%d)\n", static_cast<int>(size),
                static_cast<int>(s_stats.freeBlocks), static_cast<int>(s_stats.lockedBlocks), static_cast<int>(s_stats.mallocUnits));
    return dataOf(b);
}

// Accepts only blocks without an owner. The block passes through the floating state because
// evictBlock takes no other, and it must not be used afterwards, since it may have merged into a
// neighbour.
void mapcache_free(void *data)
{
    MapCacheBlock *b = blockOfData(data);
    if (b->ownerMap) {
        ENLOG_ERROR(LOG_CH_ENGINE, "can't call mapcache_free() on map chunk data");
        return;
    }
    s_stats.mallocUnits -= b->units;
    mapcache_unlockBlock(data);
    evictBlock(b);
    mapcache_compact(0);
}

// Locked blocks stay where they are; only floating ones go.
void mapcache_evictAll()
{
    while (evictOldest()) {
    }
}

void mapcache_getStats(MapCacheStats *stats) { *stats = s_stats; }

const MapCacheBlock *mapcache_blockOf(const void *data) { return blockOfData(data); }

// Checks the heap in three steps: blocks by address, then the three lists, then the counters. The
// state serves as index into counts and lists, so free, floating and locked must be 0, 1 and 2.
int mapcache_check()
{
    uint32_t counts[3] = {0, 0, 0}, freeUnits = 0, previous = 0;
    for (uint32_t o = s_heapStart; o < s_heapEnd; o += at(o)->units * MAPCACHE_UNIT) {
        MapCacheBlock *b = at(o);
        // A block of 0 units would keep the walk on the same spot for ever, and a state out of
        // range would index past counts.
        if (b->units == 0 || b->state > MAPCACHE_LOCKED || b->prevBlock != previous) {
            ENLOG_ERROR(LOG_CH_ENGINE, "heap broken at %u", o);
            return 0;
        }
        if (b->state == MAPCACHE_FREE && previous && at(previous)->state == MAPCACHE_FREE) {
            ENLOG_ERROR(LOG_CH_ENGINE, "unmerged free blocks at %u", o);
            return 0;
        }
        counts[b->state]++;
        if (b->state == MAPCACHE_FREE) freeUnits += b->units;
        previous = o;
    }
    const BlockList *lists[3] = {&s_free, &s_floating, &s_locked};
    for (int s = 0; s < 3; ++s) {
        uint32_t n = 0, back = 0;
        for (uint32_t o = lists[s]->head; o; o = at(o)->next) {
            // Stopping when n exceeds the number of blocks found by address also ends a list that
            // loops back on itself.
            if (at(o)->state != s || at(o)->prev != back || ++n > counts[s]) {
                ENLOG_ERROR(LOG_CH_ENGINE, "list %d broken at %u", s, o);
                return 0;
            }
            back = o;
        }
        if (n != counts[s] || lists[s]->tail != back) {
            ENLOG_ERROR(LOG_CH_ENGINE, "list %d holds %u of %u blocks", s, n, counts[s]);
            return 0;
        }
    }
    if (counts[0] != s_stats.freeBlocks || freeUnits != s_stats.freeUnits || counts[1] != s_stats.floatingBlocks ||
        counts[2] != s_stats.lockedBlocks) {
        ENLOG_ERROR(LOG_CH_ENGINE, "cache counters disagree with the heap");
        return 0;
    }
    return 1;
}

// Drops the region without telling chunk owners; mapcache_init must run before the heap can be
// used again.
void mapcache_reset()
{
    s_region = nullptr;
    s_regionSize = 0;
    s_base = 0;
    s_heapStart = s_heapEnd = s_heapUnits = 0;
    s_free = s_floating = s_locked = {0, 0};
    s_stats = MapCacheStats{};
    s_dynamicUsed = false;
}
FW_RESET(mapcache_reset, FWRESET_MAPDATA);
