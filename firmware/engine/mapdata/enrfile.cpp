// Road map files: loads detailed maps first, then basemaps of areas no detailed map covers, and
// holds the chunk locks through which every reader of road data reaches sectors, names and places.
#include "engine/mapdata/enrfile.h"

#include "engine/general/gebytes.h"
#include "engine/mapdata/enformat.h"
#include "engine/mapdata/enmfile.h"
#include "engine/mapdata/ensvm.h"
#include "engine/mapdata/neighbours.h"
#include "platform/fwreset.h"

#include <cstring>

namespace {

// Results of the last roadfile_loadMaps() run, kept for roadfile_getLoadCounts() until the next
// load or reset.
int s_detailed, s_base, s_conflicts, s_errors;

// Takes no lock; it relies on the one that loadOne() takes on this chunk and does not release. The
// tag, encoding, version and basemap queries below all depend on that.
const uint8_t *globalInfo(MapHandle map) { return mapfile_chunkData(map, FMT_RC_GLOBAL); }

int lockIf(MapHandle map, int chunk) { return mapfile_lockChunk(map, static_cast<uint32_t>(chunk)); }
int unlockIf(MapHandle map, int chunk) { return mapfile_unlockChunk(map, static_cast<uint32_t>(chunk)); }

// Opens, checks and places one road map; returns its size, or 0 when it is refused.
uint32_t loadOne(const char *path, int slot, uint32_t base, bool basemapPass)
{
    MapHandle map = mapfile_open(path);
    if (map == nullptr) return 0;
    // The slot is filled before the checks, so a refusal further down returns 0 with the handle
    // already stored.
    englobal_getRoadMaps()[slot] = map;
    // Not released in this function even on success, because later readers use the global
    // information without locking it.
    if (mapfile_lockChunk(map, FMT_RC_GLOBAL) == 0) {
        ENLOG_ERROR_LIMIT(LOG_CH_ENGINE, 5, "mapfile_lockChunk failed: [%s] %d", path, FMT_RC_GLOBAL);
        return 0;
    }
    // Must come before any field is read, since the version and flags are taken at fixed positions
    // in this chunk.
    if (map[FMT_RC_GLOBAL].size < FMT_RGI_MIN_SIZE) {
        ENLOG_ERROR_LIMIT(LOG_CH_ENGINE, 5, "incorrect map global info map [%s] global.size=%d)", path,
                          static_cast<int>(map[FMT_RC_GLOBAL].size));
        return 0;
    }
    const uint8_t *gi = globalInfo(map);
    int version = gebytes_readU16(gi + FMT_RGI_VERSION);
    if (version < FMT_ROAD_VERSION_MIN || version > FMT_ROAD_VERSION_MAX) {
        ENLOG_WARN_LIMIT(LOG_CH_ENGINE, 5, "map version = %d (expected %d)", version, FMT_ROAD_VERSION_MAX);
        return 0;
    }
    // Placement at the given base comes after the version check, so a map of an unsupported
    // version never gets an address. Its size is also the success value, which is why 0 can mean
    // refused.
    uint32_t size = mapfile_placeMap(map, base, "mapEnd-mapStart");
    if (size == 0) return 0;
    // The basemap flag does not decide which pass a map belongs to. A mismatch is only logged, and
    // the map is loaded all the same.
    bool flagged = (gi[FMT_RGI_FLAGS] & FMT_RGI_FLAG_BASEMAP) != 0;
    if (basemapPass && !flagged) ENLOG_WARN_LIMIT(LOG_CH_ENGINE, 1, "[%s] basemap map without basemap flag", path);
    if (!basemapPass && flagged) ENLOG_WARN_LIMIT(LOG_CH_ENGINE, 1, "[%s] detailed map with basemap flag", path);
    return size;
}

} // namespace

int roadfile_init() { return 1; }

int roadfile_loadMaps()
{
    // Describes road maps to the shared loader, which calls loadOne() for the individual maps. The
    // prefix must be the one used for counting the files below. The lambda captures nothing, so it
    // can be passed as a plain function pointer.
    static const MapLoadPlan kPlan = {"road:", 'R', ENGLOBAL_ROAD_MAPS, loadOne, [](int i, const char *path) {
                                          ENLOG_ERROR_LIMIT(LOG_CH_ENGINE, 5, "map %d [%s] with invalid name", i, path);
                                      }};
    int found = mapfile_countFiles("road:");
    ENLOG_DEBUG(LOG_CH_ENGINE, "%d road maps found\n", found);
    MapLoadCounts counts;
    // Loading starts at the next free map address, and the address that comes back is stored again
    // below. Without that, the next load would start from the old address and overlap these maps.
    uint32_t next = mapfile_loadKind(&kPlan, found, svm_getNextMapAddress(), &counts);
    s_detailed = counts.detailed, s_base = counts.base, s_conflicts = counts.conflicts, s_errors = counts.errors;
    ENLOG_DEBUG(LOG_CH_ENGINE, "Loaded road maps: detailed/base=%d/%d conflicts=%d errors=%d\n", s_detailed, s_base,
                s_conflicts, s_errors);
    svm_setNextMapAddress(next);
    // This count is the upper limit for the map index in roadfile_getMapName() and
    // road_getEncodingBounds(), so it must be set after the load has filled the slots.
    englobal_setRoadMapCount(s_detailed + s_base);
    return s_detailed + s_base;
}

// Any pointer may be null when the caller does not need that count.
void roadfile_getLoadCounts(int *detailed, int *base, int *conflicts, int *errors)
{
    if (detailed) *detailed = s_detailed;
    if (base) *base = s_base;
    if (conflicts) *conflicts = s_conflicts;
    if (errors) *errors = s_errors;
}

static int lockSectorData(uint8_t *header, bool lock)
{
    MapHandle map = svm_getSectorMap(header);
    // Each sector has its own data chunk: an index of 12 in the header means chunk
    // FMT_RC_SECTOR_DATA + 12. Map and chunk are worked out up front, so the header is not read
    // again after its lock has been released.
    uint32_t chunk = FMT_RC_SECTOR_DATA + gebytes_readU16(header + FMT_RS_INDEX);
    if (lock) {
        svm_lockSector(header);
        int count = mapfile_lockChunk(map, chunk);
        // Undoes the header lock when the data cannot be locked, so a result of 0 leaves nothing
        // to unlock. RoadSectorLock relies on this and skips the unlock in that case.
        if (count == 0) svm_unlockSector(header);
        return count;
    }
    svm_unlockSector(header);
    return mapfile_unlockChunk(map, chunk);
}

int roadfile_lockSector(uint8_t *sector) { return lockSectorData(sector, true); }
int roadfile_unlockSector(uint8_t *sector) { return lockSectorData(sector, false); }
// Super sectors keep their chunk index at the same header position as sectors, so both kinds share
// one path.
int roadfile_lockSuperSector(uint8_t *superSector) { return lockSectorData(superSector, true); }
int roadfile_unlockSuperSector(uint8_t *superSector) { return lockSectorData(superSector, false); }

int roadfile_lockGlueTable(MapHandle map) { return lockIf(map, FMT_RC_GLUE); }
int roadfile_unlockGlueTable(MapHandle map) { return unlockIf(map, FMT_RC_GLUE); }
int roadfile_lockPlaceIndex(MapHandle map) { return lockIf(map, FMT_RC_PLACE_INDEX); }
int roadfile_unlockPlaceIndex(MapHandle map) { return unlockIf(map, FMT_RC_PLACE_INDEX); }
int roadfile_lockPlaceTable(MapHandle map) { return lockIf(map, FMT_RC_PLACE_TABLE); }
int roadfile_unlockPlaceTable(MapHandle map) { return unlockIf(map, FMT_RC_PLACE_TABLE); }

// Any store other than roads and postal codes is treated as places, here and in the two functions
// below; a new store needs its own case in all three.
int roadfile_nameChunkCount(RoadNameStore store)
{
    return store == ROAD_STORE_ROADS ? FMT_RC_ROAD_CHUNKS
                                     : (store == ROAD_STORE_POSTAL ? FMT_RC_POSTAL_CHUNKS : FMT_RC_PLACE_CHUNKS);
}
// Adds i without a range check; callers must keep it from 0 to roadfile_nameChunkCount() - 1, or
// the result is a chunk of some other table.
int roadfile_nameTextChunk(RoadNameStore store, int i)
{
    return i + (store == ROAD_STORE_ROADS ? FMT_RC_ROAD_TEXT
                                          : (store == ROAD_STORE_POSTAL ? FMT_RC_POSTAL_TEXT : FMT_RC_PLACE_TEXT));
}
int roadfile_nameOffsetChunk(RoadNameStore store, int i)
{
    return i + (store == ROAD_STORE_ROADS ? FMT_RC_ROAD_OFFS
                                          : (store == ROAD_STORE_POSTAL ? FMT_RC_POSTAL_OFFS : FMT_RC_PLACE_OFFS));
}
// Text and offsets are locked separately, so a reader that needs both must take both locks and
// release each one again.
int roadfile_lockNameText(MapHandle map, RoadNameStore store, int i)
{
    return lockIf(map, roadfile_nameTextChunk(store, i));
}
int roadfile_unlockNameText(MapHandle map, RoadNameStore store, int i)
{
    return unlockIf(map, roadfile_nameTextChunk(store, i));
}
int roadfile_lockNameOffsets(MapHandle map, RoadNameStore store, int i)
{
    return lockIf(map, roadfile_nameOffsetChunk(store, i));
}
int roadfile_unlockNameOffsets(MapHandle map, RoadNameStore store, int i)
{
    return unlockIf(map, roadfile_nameOffsetChunk(store, i));
}
// The index is not checked here and simply selects a chunk after FMT_RC_NAME_SEARCH.
int roadfile_lockNameSearch(MapHandle map, int i) { return lockIf(map, FMT_RC_NAME_SEARCH + i); }
int roadfile_unlockNameSearch(MapHandle map, int i) { return unlockIf(map, FMT_RC_NAME_SEARCH + i); }

int road_getMapEncoding(MapHandle map) { return globalInfo(map)[FMT_RGI_ENCODING]; }

void road_getMapTag(char *out, MapHandle map)
{
    // The output needs FMT_RGI_NAME_SIZE bytes, with the last one reserved for the NUL.
    std::memcpy(out, globalInfo(map) + FMT_RGI_NAME, FMT_RGI_NAME_SIZE - 1);
    out[FMT_RGI_NAME_SIZE - 1] = '\0';
}

// The newest version the loader accepts, not that of a loaded map; roadfile_getMapVersion() gives
// the latter.
int roadfile_getVersion() { return FMT_ROAD_VERSION_MAX; }
int roadfile_getMapVersion(MapHandle map) { return gebytes_readU16(globalInfo(map) + FMT_RGI_VERSION); }
uint32_t roadfile_getChunkTableSize(const char *path) { return mapfile_getChunkTableSize(path); }
int roadfile_getMapCount() { return englobal_getRoadMapCount(); }

const char *roadfile_getMapName(int i)
{
    return i >= 0 && i < englobal_getRoadMapCount() ? mapfile_getName(englobal_getRoadMaps()[i]) : nullptr;
}

int roadfile_isBasemap(MapHandle map) { return (globalInfo(map)[FMT_RGI_FLAGS] & FMT_RGI_FLAG_BASEMAP) ? 1 : 0; }

int road_getEncodingBounds(int32_t rect[4])
{
    // Starts inside out, with the minimums at 2^30 and the maximums at -2^30, so the first
    // matching map replaces all four as long as its bounds lie within that range. If no map
    // matches, the result is 0 and the rectangle stays inverted.
    rect[0] = rect[1] = 0x40000000;
    rect[2] = rect[3] = static_cast<int32_t>(0xC0000000u);
    int found = 0;
    for (int i = 0; i < englobal_getRoadMapCount(); ++i) {
        MapHandle map = englobal_getRoadMaps()[i];
        // Only maps in the current transform mode are joined, since bounds in different encodings
        // cannot be compared.
        if (road_getMapEncoding(map) != la_getTransformMode()) continue;
        const uint8_t *gi = globalInfo(map);
        int32_t b[4];
        for (int k = 0; k < 4; ++k) b[k] = static_cast<int32_t>(gebytes_readU32(gi + FMT_GI_X1 + 4 * k));
        // The first two values take the minimum and the last two the maximum: left edges of 100
        // and 50 give 50.
        if (b[0] < rect[0]) rect[0] = b[0];
        if (b[1] < rect[1]) rect[1] = b[1];
        if (b[2] > rect[2]) rect[2] = b[2];
        if (b[3] > rect[3]) rect[3] = b[3];
        found = 1;
    }
    return found;
}

int roadfile_getExtraTableChunk(MapHandle map, int k)
{
    // Maps up to version 110 have no extra tables. The result 0 is the global chunk and so can
    // mean none.
    if (k < 0 || k >= FMT_ROAD_EXTRA_TABLES || roadfile_getMapVersion(map) <= 110) return 0;
    uint64_t n = FMT_RC_SECTOR_DATA;
    // The extra tables follow the sector data, which has one chunk per record of the sector
    // tables. If those tables hold 10, 40 and 200 records, table k = 2 is chunk FMT_RC_SECTOR_DATA
    // + 252. The sum is 64 bits wide so that damaged record counts cannot wrap into a valid chunk
    // number.
    for (int c = FMT_RC_SECTOR_TABLE; c < FMT_RC_SECTOR_DATA; ++c)
        n += mapfile_chunkRecords(map, static_cast<uint32_t>(c));
    n += static_cast<uint64_t>(k);
    return n < mapfile_getChunkCount(map) ? static_cast<int>(n) : 0;
}

int roadfile_getExtraTableCount(MapHandle map, int k)
{
    int chunk = roadfile_getExtraTableChunk(map, k);
    return chunk ? static_cast<int>(mapfile_chunkRecords(map, static_cast<uint32_t>(chunk))) : 0;
}

int roadfile_readExtraRecord(uint8_t *out, MapHandle map, int k, uint32_t n)
{
    // A k out of range leads to a size of 0 and chunk 0, so mapfile_readRecord() is asked for no
    // bytes.
    int size = k >= 0 && k < FMT_ROAD_EXTRA_TABLES ? FMT_ROAD_EXTRA_RECORD[k] : 0;
    return mapfile_readRecord(out, map, static_cast<uint32_t>(roadfile_getExtraTableChunk(map, k)), n, size);
}

// Clears only the four counters; the map table and the road map count in englobal are not touched
// here.
void roadfile_reset() { s_detailed = s_base = s_conflicts = s_errors = 0; }
FW_RESET(roadfile_reset, FWRESET_MAPDATA);
