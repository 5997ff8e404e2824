// Arc map files: the loader of the "arc:" maps, and the sector locks that arc and polygon
// sectors share (header first, then the data chunk named by the sector's index).
#include "engine/mapdata/enafile.h"

#include "engine/general/gebytes.h"
#include "engine/mapdata/enformat.h"
#include "engine/mapdata/enmfile.h"
#include "engine/mapdata/ensvm.h"
#include "platform/fileprov.h"

// Opens map files, checks their global info and gives each a range in the sector address space,
// then pins sectors in memory for readers. mapsector_loadMap takes one file through open, chunk 0
// lock, size and version checks and placement. arcfile_loadMaps runs it over the "arc:" files,
// passing a base address that grows by each accepted map's size. The sector locks pair a header
// with its data chunk, and the arc functions only supply the offset of the index.
uint32_t mapsector_loadMap(const char *path, MapHandle *slot, uint32_t base, bool arcs)
{
    MapHandle map = mapfile_open(path);
    if (map == nullptr) return 0;
    *slot = map;
    if (mapfile_lockChunk(map, 0) == 0) {
        if (!arcs) ENLOG_ERROR_LIMIT(LOG_CH_ENGINE, 5, "mapfile_lockChunk failed: [%s] %d", path, 0);
        return 0;
    }
    if (map[0].size != FMT_AGI_SIZE) {
        if (arcs) ENLOG_ERROR_LIMIT(LOG_CH_ENGINE, 5, "incorrect arc global info [%s]", path);
        else ENLOG_ERROR_LIMIT(LOG_CH_ENGINE, 5, "incorrect poly global info [%s]", path);
        return 0;
    }
    int version = gebytes_readU16(mapfile_chunkData(map, 0) + FMT_AGI_VERSION);
    if (arcs && version != FMT_ARC_VERSION) {
        ENLOG_WARN_LIMIT(LOG_CH_ENGINE, 5, "incorrect arc version %d [%s]", version, path);
        return 0;
    }
    if (!arcs && version != FMT_POLY_VERSION_V9 && version != FMT_POLY_VERSION) {
        ENLOG_ERROR_LIMIT(LOG_CH_ENGINE, 5, "incorrect poly version: %d [%s]", version, path);
        return 0;
    }
    // Chunk sizes that disagree with the map's extent are refused: ranges would overlap.
    return mapfile_placeMap(map, base, "mapEnd - mapStart");
}

int arcfile_init() { return 1; }

int arcfile_loadMaps()
{
    uint32_t base = svm_getNextMapAddress();
    int found = mapfile_countFiles("arc:");
    ENLOG_DEBUG(LOG_CH_ENGINE, "%d arcs found\n", found);
    if (found > ENGLOBAL_ARC_MAPS) {
        ENLOG_WARN(LOG_CH_ENGINE, "too many arc maps (%d > %d)", found, ENGLOBAL_ARC_MAPS);
        // The cut comes before loading, so files past the limit are not tried even when earlier
        // ones are refused.
        found = ENGLOBAL_ARC_MAPS;
    }
    int count = 0;
    for (int f = 0; f < found && count < ENGLOBAL_ARC_MAPS; ++f) {
        const char *path = os_getFileName(f, "arc:");
        if (path == nullptr) continue;
        uint32_t size = mapsector_loadMap(path, &englobal_getArcMaps()[count], base, true);
        // A refused map advances neither count nor base, so the next file reuses its slot and
        // address and the loaded maps stay contiguous.
        if (size == 0) continue;
        base += size;
        ++count;
    }
    // Stored once after the loop, so whatever is placed next starts behind the last accepted arc
    // map.
    svm_setNextMapAddress(base);
    englobal_setArcMapCount(count);
    ENLOG_DEBUG(LOG_CH_ENGINE, "%d arcs loaded\n", count);
    return count;
}

int mapsector_lockData(uint8_t *sector, int indexAt)
{
    svm_lockSector(sector);
    // The index is read from the header, which therefore has to be locked first. Index 7 names
    // chunk 5 + 7 = 12.
    uint32_t chunk = FMT_AC_SECTOR_DATA + static_cast<uint32_t>(gebytes_readU16(sector + indexAt));
    int count = mapfile_lockChunk(svm_getSectorMap(sector), chunk);
    // Gives the header lock back when the data chunk can't be locked, so a caller that gets 0 has
    // nothing to unlock.
    if (count == 0) svm_unlockSector(sector);
    return count;
}

int mapsector_unlockData(uint8_t *sector, int indexAt)
{
    svm_unlockSector(sector);
    uint32_t chunk = FMT_AC_SECTOR_DATA + static_cast<uint32_t>(gebytes_readU16(sector + indexAt));
    return mapfile_unlockChunk(svm_getSectorMap(sector), chunk);
}

int arcfile_lockSector(uint8_t *sector) { return mapsector_lockData(sector, FMT_AS_INDEX); }
int arcfile_unlockSector(uint8_t *sector) { return mapsector_unlockData(sector, FMT_AS_INDEX); }
int arcfile_lockUpperSector(uint8_t *sector) { return mapsector_lockData(sector, FMT_AS_INDEX); }
int arcfile_unlockUpperSector(uint8_t *sector) { return mapsector_unlockData(sector, FMT_AS_INDEX); }

int arcfile_getVersion() { return FMT_ARC_VERSION; }

const char *arcfile_getMapName(int i)
{
    return i >= 0 && i < englobal_getArcMapCount() ? mapfile_getName(englobal_getArcMaps()[i]) : nullptr;
}

int arcfile_getMapCount() { return englobal_getArcMapCount(); }
uint32_t arcfile_getChunkTableSize(const char *path) { return mapfile_getChunkTableSize(path); }
