// Sector memory: a cache of up to 10000 sector headers read one by one from the maps' table
// chunks, found by global address through a hash and per-type search trees, recycled least
// recently used when unlocked. Through chunk handlers it converts a sector's address words
// into cache offsets while its data chunk is in memory, and keeps the sector locked meanwhile.
#pragma once

#include "engine/general/gedlist.h"
#include "engine/mapdata/englobal.h"

#include <cstdint>

enum SectorType : uint8_t {
    SECTOR_ROAD = 0,
    SECTOR_ROAD_SUPER = 1,
    SECTOR_POLY = 2,
    SECTOR_POLY_UPPER = 3,
    SECTOR_ARC = 4,
    SECTOR_ARC_UPPER = 5,
    SECTOR_POI = 6,
    SECTOR_POI_SUPER = 7,
    SECTOR_TYPES = 8
};

constexpr int SVM_SLOTS = 10000;
constexpr int SVM_HASH = 8192;
constexpr int SVM_HEADER_SIZE = 68;

struct MapSector {
    GeDListNode link; // LRU list while unlocked, locked list while locked
    MapSector *left, *right;
    uint32_t key;
    uint8_t header[SVM_HEADER_SIZE];
    SectorType type;
    int16_t lockCount; // every holder counts: a lost count would free a header still in use
    int8_t height; // of the slot's subtree in its type's search tree
    MapHandle map;
};

int svm_init();
uint8_t *svm_getSector(uint32_t address, SectorType type);
void svm_lockSector(uint8_t *header);
void svm_unlockSector(uint8_t *header);
int svm_getLockedCount();
MapHandle svm_getSectorMap(const uint8_t *header);
uint32_t svm_getSectorAddress(const uint8_t *header);

// The next free address of the global map address space.
uint32_t svm_getNextMapAddress();
void svm_setNextMapAddress(uint32_t address);

// The memory of a global address of a sector whose data chunk is locked.
uint8_t *svm_dataAt(const uint8_t *header, uint32_t address);

struct SvmStats {
    uint32_t used, locked, reads, hashHits, treeHits, recycled, failed;
};
void svm_getStats(SvmStats *stats);
void svm_reset();

// Holds a sector header (not its data) locked for a scope.
class SvmSectorLock {
  public:
    explicit SvmSectorLock(uint8_t *header) : m_header(header)
    {
        if (m_header != nullptr) svm_lockSector(m_header);
    }
    ~SvmSectorLock()
    {
        if (m_header != nullptr) svm_unlockSector(m_header);
    }
    SvmSectorLock(const SvmSectorLock &) = delete;
    SvmSectorLock &operator=(const SvmSectorLock &) = delete;

  private:
    uint8_t *m_header;
};
