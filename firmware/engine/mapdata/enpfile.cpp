// Polygon and topography map files: the loader, the sector locks, world maps, and the
// conversion of version-9 sector records to the version-20 layouts.
#include "engine/mapdata/enpfile.h"

#include "engine/general/gebytes.h"
#include "engine/general/geio.h"
#include "engine/general/gemath.h"
#include "engine/mapdata/enafile.h"
#include "engine/mapdata/enformat.h"
#include "engine/mapdata/enmfile.h"
#include "engine/mapdata/ensvm.h"
#include "platform/fileprov.h"
#include "platform/fwreset.h"

#include <cstring>

// Loads topography and polygon maps into one shared table, topography first, gives each the next
// stretch of the global address space, and counts those wide enough to be world maps. Sector locks
// go to the shared mapsector code. The version-9 functions rewrite old sector records in the
// version-20 layout, from memory or from an open file, and the upper sector conversion builds on
// the plain one.
static int s_worldMaps;

int polyfile_init() { return 1; }

// Returns the number of maps loaded. Topography fills the first slots and polygons follow, so the
// poly map count set at the end covers both.
int polyfile_loadMaps()
{
    static const char *const kKinds[2] = {"topo:", "poly:"};
    static const char *const kWords[2] = {"topo", "poly"};
    uint32_t base = svm_getNextMapAddress();
    s_worldMaps = 0;
    int i = 0;
    for (int pass = 0; pass < 2; ++pass) {
        int found = mapfile_countFiles(kKinds[pass]);
        ENLOG_DEBUG(LOG_CH_ENGINE, "%d %s found\n", found, kWords[pass]);
        if (found > ENGLOBAL_POLY_MAPS) {
            ENLOG_WARN(LOG_CH_ENGINE, "too many poly maps (%d > %d)", found, ENGLOBAL_POLY_MAPS);
            found = ENGLOBAL_POLY_MAPS;
        }
        for (int f = 0; f < found && i < ENGLOBAL_POLY_MAPS; ++f) {
            const char *path = os_getFileName(f, kKinds[pass]);
            if (path == nullptr) {
                ENLOG_WARN_LIMIT(LOG_CH_ENGINE, 5, "no poly name pass=%d", pass);
                continue;
            }
            uint32_t size = mapsector_loadMap(path, &englobal_getPolyMaps()[i], base, false);
            // A refused map leaves i and base alone, so the next file takes the same slot and
            // address.
            if (size == 0) continue;
            if (polyfile_isWorldMap(englobal_getPolyMaps()[i])) s_worldMaps++;
            base += size;
            ++i;
        }
        if (pass == 0) {
            englobal_setTopoMapCount(i);
            ENLOG_DEBUG(LOG_CH_ENGINE, "%d topo loaded\n", i);
        } else {
            englobal_setPolyMapCount(i);
            ENLOG_DEBUG(LOG_CH_ENGINE, "%d poly loaded\n", i - englobal_getTopoMapCount());
        }
        svm_setNextMapAddress(base);
    }
    return i;
}

int polyfile_lockSector(uint8_t *sector) { return mapsector_lockData(sector, FMT_PS_INDEX); }
int polyfile_unlockSector(uint8_t *sector) { return mapsector_unlockData(sector, FMT_PS_INDEX); }
// An upper sector begins with the plain sector's fields, so its chunk index lies at the same
// offset.
int polyfile_lockUpperSector(uint8_t *sector) { return mapsector_lockData(sector, FMT_PS_INDEX); }
int polyfile_unlockUpperSector(uint8_t *sector) { return mapsector_unlockData(sector, FMT_PS_INDEX); }

// Chunk 0 must be loaded. The bounds are subtracted in 64 bits because the distance between two
// int32 values may not fit in one.
int polyfile_isWorldMap(MapHandle map)
{
    const uint8_t *gi = mapfile_chunkData(map, 0);
    int64_t x1 = static_cast<int32_t>(gebytes_readU32(gi + FMT_GI_X1));
    int64_t x2 = static_cast<int32_t>(gebytes_readU32(gi + FMT_GI_X2));
    return x2 - x1 > FMT_WORLD_MAP_WIDTH ? 1 : 0;
}

int polyfile_getWorldMapCount() { return s_worldMaps; }

int polyfile_getMapVersion(MapHandle map) { return gebytes_readU16(mapfile_chunkData(map, 0) + FMT_AGI_VERSION); }

int polyfile_getVersion(int i)
{
    static const int kVersions[2] = {FMT_POLY_VERSION_V9, FMT_POLY_VERSION};
    return i >= 0 && i < 2 ? kVersions[i] : 0;
}

const char *polyfile_getMapName(int i)
{
    return i >= 0 && i < englobal_getPolyMapCount() ? mapfile_getName(englobal_getPolyMaps()[i]) : nullptr;
}

int polyfile_getMapCount() { return englobal_getPolyMapCount(); }
uint32_t polyfile_getChunkTableSize(const char *path) { return mapfile_getChunkTableSize(path); }

void polyfile_reset() { s_worldMaps = 0; }
FW_RESET(polyfile_reset, FWRESET_MAPDATA);

// A side of 0x30000400 with shift 4 and class 5 becomes 0x40 steps and flags 0x53: the side's top
// bits go low, the class goes high.
void polyfile_convertV9Sector(uint8_t *out, const uint8_t *in)
{
    std::memset(out, 0, POLYFILE_V9_SECTOR_KEPT);
    std::memcpy(out + FMT_PS_Y, in + FMT_PS9_Y, 4);
    std::memcpy(out + FMT_PS_X, in + FMT_PS9_X, 4);
    int shift = in[FMT_PS9_SHIFT];
    // Shifting a 32-bit value by 32 or more is undefined, so the shift is held at 31 here, while
    // its byte is stored unchanged.
    uint32_t side = gebytes_readU32(in + FMT_PS9_SIDE);
    // The side becomes a count of 2^shift steps; its top 4 bits are flags of their own.
    gebytes_writeU16(out + FMT_PS_SIDE, (side & 0x0FFFFFFF) >> (shift > 31 ? 31 : shift));
    std::memcpy(out + FMT_PS_INDEX, in + FMT_PS9_INDEX, 2);
    out[FMT_PS_SHIFT] = static_cast<uint8_t>(shift);
    out[FMT_PS_FLAGS] = static_cast<uint8_t>((side >> 28) | (in[FMT_PS9_CLASS] & 0x0F) << 4);
    std::memcpy(out + FMT_PS_COUNT, in + FMT_PS9_COUNT, 2);
}

void polyfile_convertV9UpperSector(uint8_t *out, const uint8_t *in)
{
    uint8_t sector[POLYFILE_V9_SECTOR_KEPT];
    polyfile_convertV9Sector(sector, in);
    std::memset(out, 0, POLYFILE_V9_UPPER_KEPT);
    std::memcpy(out, sector, FMT_PS_SIZE);
    std::memcpy(out + FMT_PUS_FIRST, in + FMT_PUS9_FIRST, 2);
    std::memcpy(out + FMT_PUS_END, in + FMT_PUS9_END, 2);
    // The cell mask comes as (repeat, run, skip) triples over the n cells of a d x d grid:
    // repeat times, run cells set and skip cells left.
    uint32_t n = in[FMT_PUS9_CELL_COUNT], d = imath_sqrt(n);
    if (n > POLYFILE_V9_MAX_CELLS) {
        // A grid side above 8 would set bits past the mask: such a record keeps no cells.
        ENLOG_ERROR_LIMIT(LOG_CH_ENGINE, 5, "poly upper sector of %d cells (at most %d)", static_cast<int>(n),
                          POLYFILE_V9_MAX_CELLS);
        return;
    }
    // An empty grid has no mask, and d is the divisor below.
    if (d == 0) return;
    uint32_t c = 0;
    // Cell c is bit c / d of byte c % d. With n = 16, the triple (2, 3, 1) sets cells 0 to 2 and 4
    // to 6, which leaves 0x03 in bytes 0 to 2. The tests against n cut off runs that go too far.
    for (int t = 0; t < FMT_PUS9_MAX_RUNS && c < n; ++t) {
        const uint8_t *triple = in + FMT_PUS9_RUNS + 3 * t;
        for (uint32_t r = 0; r < triple[0] && c < n; ++r) {
            for (uint32_t k = 0; k < triple[1] && c < n; ++k, ++c)
                if (c < d * d) out[FMT_PUS_CELLS + c % d] |= static_cast<uint8_t>(1u << (c / d));
            c += triple[2];
        }
    }
}

// Returns the number of bytes written to header, or 0 after a short read, with header untouched.
int polyfile_readV9Sector(uint8_t *header, GeioSlot *file)
{
    uint8_t in[FMT_PS9_READ];
    if (geio_fread(in, FMT_PS9_READ, file) != FMT_PS9_READ) return 0;
    polyfile_convertV9Sector(header, in);
    return POLYFILE_V9_SECTOR_KEPT;
}

// Reads a whole record stride, so repeated calls step through consecutive upper sectors.
int polyfile_readV9UpperSector(uint8_t *header, GeioSlot *file)
{
    uint8_t in[FMT_PUS9_STRIDE];
    if (geio_fread(in, FMT_PUS9_STRIDE, file) != FMT_PUS9_STRIDE) return 0;
    polyfile_convertV9UpperSector(header, in);
    return POLYFILE_V9_UPPER_KEPT;
}
