// Map files and their chunk directories: the open map (a chunk table in static cache memory),
// chunk locking through the map cache, the chunk handlers that follow chunks as they come and
// go, and the load steps every kind's loader shares.
#pragma once

#include "engine/mapdata/englobal.h"

#include <cstdint>

constexpr int MAPFILE_NAME_SIZE = 256;
constexpr int MAPFILE_HANDLERS = 16;
constexpr int MAPFILE_DIR_BATCH = 200;
constexpr int MAPFILE_MAX_KIND_MAPS = 300; // the largest table of loaded maps of one kind

struct MapChunk {
    uint32_t offset; // bit 31: dynamic chunk
    uint32_t size;
    uint32_t info;    // bits 0-23 records, 24-27 lock count, 28-31 handler kind
    uint32_t address; // cache offset of the data, or the first global address of a range chunk
};

// Called with previousAddress 0 after the chunk got memory, and with the old data offset
// after it lost it (its address is then already 0).
using MapChunkHandler = void (*)(MapHandle map, uint32_t index, uint32_t previousAddress);

struct GeioSlot;

int mapfile_init();
int mapfile_registerChunkHandler(MapChunkHandler handler);
int mapfile_countFiles(const char *kind);
GeioSlot *mapfile_openDirectory(const char *mapPath, uint32_t *chunkCount);
MapHandle mapfile_open(const char *mapPath);
const char *mapfile_getName(MapHandle map);
uint32_t mapfile_getChunkCount(MapHandle map);
uint32_t mapfile_readChunkCount(const char *mapPath);
uint32_t mapfile_getChunkTableSize(const char *mapPath);
int mapfile_lockChunk(MapHandle map, uint32_t index);
int mapfile_unlockChunk(MapHandle map, uint32_t index);
void mapfile_readChunk(MapHandle map, uint32_t index, uint8_t *block);
void mapfile_moveChunk(MapHandle map, uint32_t index, uint32_t newAddress);

// The data of a locked chunk (or chunk 0), nullptr when it has none.
uint8_t *mapfile_chunkData(MapHandle map, uint32_t index);
uint32_t mapfile_chunkRecords(MapHandle map, uint32_t index);
inline bool mapfile_isDynamic(const MapChunk &chunk) { return (chunk.offset & 0x80000000u) != 0; }
// Holders of a chunk. The 4 bits of `info` show at most 15; the count itself is 16 bits wide,
// kept beside the chunk table, so that no holder loses its pin.
uint32_t mapfile_lockCount(MapHandle map, uint32_t index);
constexpr uint32_t MAPFILE_MAX_LOCKS = 0xFFFF;

// Shared load steps after the kind's own checks of chunk 0: bounds, relocation by `base`,
// the range chunks' addresses, and the chunks against the map's extent and file. Returns the
// map's total size, or 0 when the map is refused. `extentText` is the kind's spelling.
uint32_t mapfile_placeMap(MapHandle map, uint32_t base, const char *extentText);
// The two load passes every kind with basemaps shares: detailed maps first, then basemaps
// (6th character 'B') of areas (first four characters) that no detailed map covers. A base
// name of fewer than 6 characters or without the kind's letter as its 5th character is said
// through `badName` and still loads as a detailed map in the first pass.
struct MapLoadPlan {
    const char *kind; // of the file-name provider, e.g. "road:"
    char letter;
    int capacity; // the kind's table of loaded maps
    // Opens, checks and places the map into table slot `slot`; its size, or 0 when refused.
    uint32_t (*loadOne)(const char *path, int slot, uint32_t base, bool basemapPass);
    void (*badName)(int index, const char *path);
};
struct MapLoadCounts {
    int detailed, base, conflicts, errors;
};
// Runs both passes over the kind's `found` files from address `base`; the next free address.
uint32_t mapfile_loadKind(const MapLoadPlan *plan, int found, uint32_t base, MapLoadCounts *counts);

// Copies record n of `size` bytes of a dynamic chunk into `out`, zero-filling it first; 1 when
// the chunk holds that record and could be locked.
int mapfile_readRecord(uint8_t *out, MapHandle map, uint32_t chunk, uint32_t n, int size);

// Relocated [mapStart, mapEnd) of a loaded map.
uint32_t mapfile_getMapStart(MapHandle map);
uint32_t mapfile_getMapEnd(MapHandle map);

void mapfile_reset();

// Holds one chunk of a map locked for a scope: every return path gives the lock back.
class MapChunkLock {
  public:
    MapChunkLock(MapHandle map, uint32_t index)
        : m_map(map), m_index(index), m_held(map != nullptr && mapfile_lockChunk(map, index) != 0)
    {
    }
    ~MapChunkLock()
    {
        if (m_held) mapfile_unlockChunk(m_map, m_index);
    }
    MapChunkLock(const MapChunkLock &) = delete;
    MapChunkLock &operator=(const MapChunkLock &) = delete;
    bool held() const { return m_held; }
    const uint8_t *data() const { return m_held ? mapfile_chunkData(m_map, m_index) : nullptr; }

  private:
    MapHandle m_map;
    uint32_t m_index;
    bool m_held;
};
