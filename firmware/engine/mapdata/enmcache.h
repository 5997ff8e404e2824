// The map cache: one memory region from the platform holding the open maps as static
// allocations at its bottom and, above them, a heap of 28-byte units for dynamic chunks and
// the routing engine's blocks. Unlocked chunk blocks float: they slide together when free
// space is merged and are evicted, least recently unlocked first, when space runs out.
//
// Addresses kept in 32-bit words (chunk addresses, map handles in sector headers) are offsets
// into the region, converted only by mapcache_offsetOf / mapcache_pointerAt.
#pragma once

#include "engine/mapdata/englobal.h"

#include <cstdint>

constexpr uint32_t MAPCACHE_UNIT = 28;
constexpr uint32_t MAPCACHE_MIN_HEAP = 0x500000;      // static allocations leave 5 MB of heap
constexpr uint32_t MAPCACHE_CHUNK_RESERVE = 0x100000; // routing leaves 1 MB to the chunks
constexpr int MAPCACHE_COMPACT_LIST = 200;
constexpr int MAPCACHE_SECTOR_HIGH = 8749; // locked sectors that trigger eviction
constexpr int MAPCACHE_SECTOR_LOW = 4374;

enum MapCacheState : uint8_t { MAPCACHE_FREE = 0, MAPCACHE_FLOATING = 1, MAPCACHE_LOCKED = 2 };

// Block header, one unit, in front of every heap block. Links are region offsets.
struct MapCacheBlock {
    uint32_t prev, next; // on the one list the block is on
    uint32_t prevBlock;  // physically preceding block, 0 for the first
    uint32_t units;      // header included
    uint32_t ownerMap;   // offset of the owning map's chunk table, 0 for none
    uint32_t chunkIndex;
    uint8_t state;
};

struct MapCacheStats {
    uint32_t heapUnits;
    uint32_t freeBlocks, freeUnits;
    uint32_t floatingBlocks, lockedBlocks;
    uint32_t mallocUnits;
    uint32_t staticTotal;
    uint32_t chunkAllocs, evictions, compactions;
    uint64_t bytesMoved;
};

int mapcache_init();
void *mapcache_allocStatic(uint32_t size);
void *mapcache_allocChunk(uint32_t size, MapHandle map, uint32_t chunkIndex);
void mapcache_lockBlock(void *data);
void mapcache_unlockBlock(void *data);
void *mapcache_malloc(uint32_t size);
void mapcache_free(void *data);
void mapcache_evictAll();

// Region offsets: 0 is none; every other value lies inside the region.
uint32_t mapcache_offsetOf(const void *p);
uint8_t *mapcache_pointerAt(uint32_t offset);

// Tests and benchmarks: counters, the block of a data pointer, and a walk of the heap that
// checks every invariant (returns 0 and logs on the first violation).
void mapcache_getStats(MapCacheStats *stats);
const MapCacheBlock *mapcache_blockOf(const void *data);
int mapcache_check();
void mapcache_reset();

// Internal steps, visible for tests.
MapCacheBlock *mapcache_findFirstFit(uint32_t units);
MapCacheBlock *mapcache_findFreeBlock(uint32_t units);
uint32_t mapcache_compact(uint32_t units);
