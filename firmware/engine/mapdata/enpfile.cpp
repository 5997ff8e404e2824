// Polygon and topography map files: the version of a loaded map and the conversion of its
// version-9 sector records to the version-20 layouts.
#include "engine/mapdata/enpfile.h"

#include "engine/general/gebytes.h"
#include "engine/general/geio.h"
#include "engine/general/gemath.h"
#include "engine/mapdata/enformat.h"
#include "engine/mapdata/enmfile.h"

#include <cstring>

int polyfile_getMapVersion(MapHandle map) { return gebytes_readU16(mapfile_chunkData(map, 0) + FMT_AGI_VERSION); }

void polyfile_convertV9Sector(uint8_t *out, const uint8_t *in)
{
    std::memset(out, 0, POLYFILE_V9_SECTOR_KEPT);
    std::memcpy(out + FMT_PS_Y, in + FMT_PS9_Y, 4);
    std::memcpy(out + FMT_PS_X, in + FMT_PS9_X, 4);
    int shift = in[FMT_PS9_SHIFT];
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
    if (d > 8) d = 8;
    if (d == 0) return;
    uint32_t c = 0;
    for (int t = 0; t < FMT_PUS9_MAX_RUNS && c < n; ++t) {
        const uint8_t *triple = in + FMT_PUS9_RUNS + 3 * t;
        for (uint32_t r = 0; r < triple[0] && c < n; ++r) {
            for (uint32_t k = 0; k < triple[1] && c < n; ++k, ++c)
                if (c < d * d) out[FMT_PUS_CELLS + c % d] |= static_cast<uint8_t>(1u << (c / d));
            c += triple[2];
        }
    }
}

int polyfile_readV9Sector(uint8_t *header, GeioSlot *file)
{
    uint8_t in[FMT_PS9_READ];
    if (geio_fread(in, FMT_PS9_READ, file) != FMT_PS9_READ) return 0;
    polyfile_convertV9Sector(header, in);
    return POLYFILE_V9_SECTOR_KEPT;
}

int polyfile_readV9UpperSector(uint8_t *header, GeioSlot *file)
{
    uint8_t in[FMT_PUS9_STRIDE];
    if (geio_fread(in, FMT_PUS9_STRIDE, file) != FMT_PUS9_STRIDE) return 0;
    polyfile_convertV9UpperSector(header, in);
    return POLYFILE_V9_UPPER_KEPT;
}
