// POI map files: loads detailed maps first, then basemaps of areas no detailed POI map covers,
// and holds the chunk locks through which the POI readers reach sectors, names and tables.
#include "engine/mapdata/enpifile.h"

#include "engine/general/gebytes.h"
#include "engine/mapdata/enformat.h"
#include "engine/mapdata/enmfile.h"
#include "engine/mapdata/ensvm.h"
#include "engine/mapdata/neighbours.h"
#include "platform/fwreset.h"

#include <cstring>

namespace {

// Loads the POI maps through the shared map-file loader and turns a sector header, or a chunk
// group and part, into the number of the chunk to lock. poifile_loadMaps hands loadOne to
// mapfile_loadKind, which fills the map table and returns the next free map address; the map count
// published afterwards is what the name and count lookups rely on. A lock call returns a lock
// count or 0, and a lock that was gained is given back by the matching unlock with the same
// arguments. The version and flag readers go straight to chunk 0, which loadOne locks before its
// own first read.
struct GroupInfo {
    int first, parts;
};
// Indexed by PoiChunkGroup, so the rows must keep the order of that enum: POI_CHUNKS_NAME_TEXT is
// 2 and finds FMT_IC_NAME_TEXT in row 2. A row missing at the end would be zero-filled, and its 0
// parts would make poifile_chunkOf refuse the group.
const GroupInfo kGroups[POI_CHUNK_GROUPS] = {
    {FMT_IC_POSTAL_TEXT, FMT_IC_POSTAL_CHUNKS},
    {FMT_IC_POSTAL_OFFS, FMT_IC_POSTAL_CHUNKS},
    {FMT_IC_NAME_TEXT, FMT_IC_NAME_CHUNKS},
    {FMT_IC_NAME_OFFS, FMT_IC_NAME_CHUNKS},
    {FMT_IC_TYPE_TEXT, 1},
    {FMT_IC_TYPE_OFFS, 1},
    {FMT_IC_TAG_TEXT, 1},
    {FMT_IC_TAG_OFFS, 1},
    {FMT_IC_PLACE_TEXT, FMT_IC_PLACE_CHUNKS},
    {FMT_IC_SETTLEMENT_OFFS, FMT_IC_PLACE_CHUNKS},
    {FMT_IC_PLACE_OFFS, FMT_IC_PLACE_CHUNKS},
    {FMT_IC_PLACE_INDEX, 1},
    {FMT_IC_CATEGORY_CODES, 1},
    {FMT_IC_CATEGORY_TEXT, 1},
    {FMT_IC_CATEGORY_OFFS, 1},
    {FMT_IC_TYPE_TABLE, 1},
    {FMT_IC_ICON_TEXT, 1},
    {FMT_IC_ICON_OFFS, 1},
};

// Counts of the latest load run, kept for poifile_getLoadCounts.
int s_detailed, s_base, s_conflicts, s_errors;

const uint8_t *globalInfo(MapHandle map) { return mapfile_chunkData(map, 0); }

// Warnings said once per load run.
struct RunWarnings {
    // One flag per kind of warning, so that a badly named file does not silence a later warning
    // about flags.
    bool name, basemapFlag, detailedFlag;
};
RunWarnings s_said;

// Opens, checks and places one POI map; returns its size, or 0 when it is refused.
uint32_t loadOne(const char *path, int slot, uint32_t base, bool basemapPass)
{
    MapHandle map = mapfile_open(path);
    if (map == nullptr) return 0;
    // The slot is written before the checks below; the returned 0 is what tells the loader that a
    // map was refused.
    englobal_getPoiMaps()[slot] = map;
    if (mapfile_lockChunk(map, 0) == 0) {
        ENLOG_ERROR_LIMIT(LOG_CH_ENGINE, 5, "mapfile_lockChunk failed: [%s] %d", path, 0);
        return 0;
    }
    // The size comes first because the version and the flags are read from this chunk at fixed
    // offsets.
    if (map[0].size < FMT_PGI_SIZE) {
        ENLOG_ERROR_LIMIT(LOG_CH_ENGINE, 5, "incorrect mapNumber global info [%s]", path);
        return 0;
    }
    const uint8_t *gi = globalInfo(map);
    int version = gebytes_readU16(gi + FMT_PGI_VERSION);
    // Both ends of the version range are accepted; the message names the highest one.
    if (version < FMT_POI_VERSION_MIN || version > FMT_POI_VERSION_MAX) {
        ENLOG_WARN_LIMIT(LOG_CH_ENGINE, 5, "map version = %d (expected %d)", version, FMT_POI_VERSION_MAX);
        return 0;
    }
    uint32_t size = mapfile_placeMap(map, base, "mapEnd-mapStart");
    if (size == 0) return 0;
    // A flag that disagrees with the pass is only reported: the map is still loaded, in the pass
    // that opened it.
    bool flagged = (gi[FMT_PGI_FLAGS] & FMT_PGI_FLAG_BASEMAP) != 0;
    if (basemapPass && !flagged && !s_said.basemapFlag) {
        s_said.basemapFlag = true;
        ENLOG_WARN(LOG_CH_ENGINE, "[%s] basemap map without basemap flag", path);
    }
    if (!basemapPass && flagged && !s_said.detailedFlag) {
        s_said.detailedFlag = true;
        ENLOG_WARN(LOG_CH_ENGINE, "[%s] detailed map with basemap flag", path);
    }
    return size;
}

int lockSectorData(uint8_t *header, MapHandle map, bool lock)
{
    if (header == nullptr || map == nullptr) return 0;
    // The chunk number is taken from the header before anything is released, since the unlock path
    // gives up the header first. A header index of 5 means chunk FMT_IC_SECTOR_DATA + 5.
    uint32_t chunk = FMT_IC_SECTOR_DATA + gebytes_readU16(header + FMT_IS_INDEX);
    if (!lock) {
        svm_unlockSector(header);
        return mapfile_unlockChunk(map, chunk);
    }
    if (chunk >= mapfile_getChunkCount(map)) return 0;
    svm_lockSector(header);
    int count = mapfile_lockChunk(map, chunk);
    // A failed data lock gives the header lock back, so a return of 0 leaves the caller nothing to
    // unlock.
    if (count == 0) {
        svm_unlockSector(header);
        return 0;
    }
    return count;
}

} // namespace

int poifile_init() { return 1; }

int poifile_loadMaps()
{
    static const MapLoadPlan kPlan = {"poi:", 'I', FMT_POI_MAX_MAPS, loadOne, [](int, const char *path) {
                                          if (!s_said.name)
                                              ENLOG_WARN(LOG_CH_ENGINE, "map [%s] name doesn't follow convention",
                                                         path);
                                          s_said.name = true;
                                      }};
    int found = mapfile_countFiles("poi:");
    ENLOG_DEBUG(LOG_CH_ENGINE, "%d poi maps found\n", found);
    // Cleared before the run, so a reload can warn again.
    s_said = RunWarnings{};
    MapLoadCounts counts;
    uint32_t next = mapfile_loadKind(&kPlan, found, svm_getNextMapAddress(), &counts);
    s_detailed = counts.detailed, s_base = counts.base, s_conflicts = counts.conflicts, s_errors = counts.errors;
    ENLOG_DEBUG(LOG_CH_ENGINE, "Loaded poi maps: detailed/base=%d/%d conflicts=%d errors=%d\n", s_detailed, s_base,
                s_conflicts, s_errors);
    // The address after the last placed map becomes the start for whatever is loaded next.
    svm_setNextMapAddress(next);
    englobal_setPoiMapCount(s_detailed + s_base);
    return s_detailed + s_base;
}

void poifile_getLoadCounts(int *detailed, int *base, int *conflicts, int *errors)
{
    if (detailed) *detailed = s_detailed;
    if (base) *base = s_base;
    if (conflicts) *conflicts = s_conflicts;
    if (errors) *errors = s_errors;
}

int poifile_lockSector(uint8_t *sector, MapHandle map) { return lockSectorData(sector, map, true); }
int poifile_unlockSector(uint8_t *sector, MapHandle map) { return lockSectorData(sector, map, false); }
// Super sectors share the sector path: their data chunk index is read at the same header offset.
int poifile_lockSuperSector(uint8_t *superSector, MapHandle map) { return lockSectorData(superSector, map, true); }
int poifile_unlockSuperSector(uint8_t *superSector, MapHandle map) { return lockSectorData(superSector, map, false); }

int poifile_chunkOf(PoiChunkGroup group, int i)
{
    // Parts count from 0, so a group of one part accepts just i = 0. The -1 is turned into a lock
    // count of 0 by the two callers below.
    if (group >= POI_CHUNK_GROUPS || i < 0 || i >= kGroups[group].parts) return -1;
    return kGroups[group].first + i;
}
int poifile_partCount(PoiChunkGroup group) { return group < POI_CHUNK_GROUPS ? kGroups[group].parts : 0; }

int poifile_lockChunks(MapHandle map, PoiChunkGroup group, int i)
{
    int chunk = poifile_chunkOf(group, i);
    return chunk < 0 ? 0 : mapfile_lockChunk(map, static_cast<uint32_t>(chunk));
}
int poifile_unlockChunks(MapHandle map, PoiChunkGroup group, int i)
{
    int chunk = poifile_chunkOf(group, i);
    return chunk < 0 ? 0 : mapfile_unlockChunk(map, static_cast<uint32_t>(chunk));
}
int poifile_lockTypeTable(MapHandle map) { return mapfile_lockChunk(map, FMT_IC_TYPE_TABLE); }
int poifile_unlockTypeTable(MapHandle map) { return mapfile_unlockChunk(map, FMT_IC_TYPE_TABLE); }

int poifile_getExtraTableChunk(MapHandle map, int k)
{
    if (k < 0 || k >= FMT_ROAD_EXTRA_TABLES || poifile_getMapVersion(map) < FMT_POI_VERSION_TABLES) return 0;
    // The extra tables lie behind the sector data chunks, whose number is the sum of the records
    // in the sector tables. With tables of 10 and 200 records, extra table 2 is chunk
    // FMT_IC_SECTOR_DATA + 212. The sum is 64 bits wide so that large record counts cannot wrap
    // below the chunk count.
    uint64_t n = FMT_IC_SECTOR_DATA;
    for (int c = FMT_IC_SECTOR_TABLE; c < FMT_IC_SECTOR_DATA; ++c)
        n += mapfile_chunkRecords(map, static_cast<uint32_t>(c));
    n += static_cast<uint64_t>(k);
    // 0 can stand for "no table" because chunk 0 is the global info.
    return n < mapfile_getChunkCount(map) ? static_cast<int>(n) : 0;
}
int poifile_lockExtraTable(MapHandle map, int k)
{
    int chunk = poifile_getExtraTableChunk(map, k);
    return chunk ? mapfile_lockChunk(map, static_cast<uint32_t>(chunk)) : 0;
}
int poifile_unlockExtraTable(MapHandle map, int k)
{
    int chunk = poifile_getExtraTableChunk(map, k);
    return chunk ? mapfile_unlockChunk(map, static_cast<uint32_t>(chunk)) : 0;
}

int poifile_getVersion() { return FMT_POI_VERSION_MAX; }
int poifile_getMapVersion(MapHandle map) { return gebytes_readU16(globalInfo(map) + FMT_PGI_VERSION); }
uint32_t poifile_getChunkTableSize(const char *path) { return mapfile_getChunkTableSize(path); }
int poifile_getMapCount() { return englobal_getPoiMapCount(); }
const char *poifile_getMapName(int i)
{
    return i >= 0 && i < englobal_getPoiMapCount() ? mapfile_getName(englobal_getPoiMaps()[i]) : nullptr;
}
int poifile_isBasemap(MapHandle map) { return (globalInfo(map)[FMT_PGI_FLAGS] & FMT_PGI_FLAG_BASEMAP) ? 1 : 0; }

// Clears the counts alone; the map table and its count live in englobal and are not touched here.
void poifile_reset() { s_detailed = s_base = s_conflicts = s_errors = 0; }
FW_RESET(poifile_reset, FWRESET_MAPDATA);
