// The polygon map writer: sectors sorted by latitude then longitude, one upper sector over
// them, in the version-20 layout or the older version-9 one.
#include "mapgen.h"

#include "engine/mapdata/enformat.h"

#include <algorithm>
#include <climits>
#include <stdexcept>

namespace mapgen {

namespace {

[[noreturn]] void fail(const std::string &why) { throw std::runtime_error("mapgen: " + why); }

// The first 16 bytes of a version-20 sector or upper sector.
void putSector20(std::vector<uint8_t> &b, const PolySector &s, uint16_t index)
{
    put32(b, static_cast<uint32_t>(s.centre.y));
    put32(b, static_cast<uint32_t>(s.centre.x));
    // The side is stored in units of 2^shift, so the caller must have made sure that side >> shift
    // fits 16 bits.
    put16(b, s.side >> s.shift);
    put16(b, index);
    put8(b, s.shift);
    put8(b, static_cast<uint32_t>(s.sideFlags & 0x0F) | static_cast<uint32_t>(s.classFlags & 0x0F) << 4);
    put16(b, s.records);
}

// Bytes 0-25 of a version-9 record: 8 bytes nobody reads, then the sector's fields.
void putSector9(std::vector<uint8_t> &b, const PolySector &s, uint16_t index)
{
    for (int i = 0; i < 8; ++i) put8(b, 0);
    put32(b, static_cast<uint32_t>(s.centre.y));
    put32(b, static_cast<uint32_t>(s.centre.x));
    // Unlike version 20, the side is stored unshifted in the low 28 bits, and the side flags take
    // the top four.
    put32(b, (s.side & 0x0FFFFFFF) | static_cast<uint32_t>(s.sideFlags & 0x0F) << 28);
    put16(b, index);
    put8(b, s.shift);
    put8(b, s.classFlags & 0x0F);
    put16(b, s.records);
}

// The 8 x 8 cell mask as version-9 (repeat, run, skip) triples: cell c is bit c / 8 of row c % 8.
std::vector<uint8_t> cellRuns(const uint8_t mask[8])
{
    // Cells 3 and 4 alone give skip 3 and run 2, written as (1, 0, 3) (1, 2, 0). A full mask gives
    // (1, 64, 0) and an empty one gives no triples. A gap after the last run is not written: that
    // triple keeps skip 0.
    std::vector<uint8_t> runs;
    int c = 0;
    auto set = [&](int cell) { return (mask[cell % 8] >> (cell / 8)) & 1; };
    while (c < 64) {
        int start = c;
        while (c < 64 && !set(c)) ++c;
        int skip = c - start;
        if (c == 64) break;
        if (!runs.empty()) runs.back() = static_cast<uint8_t>(skip); // the previous triple skips the gap
        else if (skip > 0) runs.insert(runs.end(), {1, 0, static_cast<uint8_t>(skip)});
        int run = c;
        while (c < 64 && set(c)) ++c;
        runs.insert(runs.end(), {1, static_cast<uint8_t>(c - run), 0});
    }
    if (runs.size() > 3 * FMT_PUS9_MAX_RUNS) fail("cell mask needs more than 10 runs");
    return runs;
}

} // namespace

void SquareBounds::add(Point centre, uint32_t side)
{
    // 64-bit arithmetic keeps centre ± half from wrapping near the ends of the 32-bit range. An
    // odd side loses its last unit.
    int64_t half = side / 2;
    x1 = std::min(x1, centre.x - half), x2 = std::max(x2, centre.x + half);
    y1 = std::min(y1, centre.y - half), y2 = std::max(y2, centre.y + half);
}

std::vector<uint8_t> areaGlobalInfo(const SquareBounds &b, int version, uint16_t flags)
{
    if (b.x1 < INT32_MIN || b.x2 > INT32_MAX || b.y1 < INT32_MIN || b.y2 > INT32_MAX) fail("map bounds beyond 32 bits");
    std::vector<uint8_t> gi(FMT_AGI_SIZE, 0);
    set32(gi, FMT_GI_X1, static_cast<uint32_t>(b.x1));
    set32(gi, FMT_GI_Y1, static_cast<uint32_t>(b.y1));
    set32(gi, FMT_GI_X2, static_cast<uint32_t>(b.x2));
    set32(gi, FMT_GI_Y2, static_cast<uint32_t>(b.y2));
    set16(gi, FMT_AGI_VERSION, static_cast<uint32_t>(version));
    set16(gi, FMT_AGI_FLAGS, flags);
    return gi;
}

// Works on the caller's map in place: its sectors end up sorted, with data and record counts
// filled in from their shapes.
MapImage writePolyMap(PolyMap &map)
{
    if (map.version != FMT_POLY_VERSION && map.version != FMT_POLY_VERSION_V9) fail("polygon version must be 9 or 20");
    if (map.sectors.empty()) fail("a polygon map needs sectors");
    // The order settles each sector's index and its data chunk, so it must be final before either
    // is written. Sectors with equal centres keep their given order.
    std::stable_sort(map.sectors.begin(), map.sectors.end(), [](const PolySector &a, const PolySector &b) {
        return a.centre.y != b.centre.y ? a.centre.y < b.centre.y : a.centre.x < b.centre.x;
    });
    bool v9 = map.version == FMT_POLY_VERSION_V9;
    for (PolySector &s : map.sectors) {
        // A sector without shapes keeps the data and record count it came with.
        if (s.shapes.empty()) continue;
        if (s.shapes.size() > 0xFFFF) fail("more than 65535 shapes in a sector");
        s.data = writeShapes(s.shapes, map.version);
        s.records = static_cast<uint16_t>(s.shapes.size());
    }
    size_t n = map.sectors.size();
    // One chunk per sector follows the fixed chunks, and the last one holds the upper sector's
    // shapes.
    std::vector<Chunk> chunks(static_cast<size_t>(FMT_AC_SECTOR_DATA) + n + 1);
    for (int c = 0; c < FMT_AC_SECTOR_DATA; ++c) chunks[static_cast<size_t>(c)].dynamic = false;
    SquareBounds bounds;
    for (const PolySector &s : map.sectors) bounds.add(s.centre, s.side);
    // Bounds given with the map replace the computed ones entirely; the two are not merged.
    bounds = map.bounds.value_or(bounds);
    // This call rejects bounds beyond 32 bits, so it has to come before the narrowing casts below.
    chunks[0].data = areaGlobalInfo(bounds, map.version, map.ownLand ? FMT_PGI_FLAG_OWN_LAND : 0);
    auto x1 = static_cast<int32_t>(bounds.x1), y1 = static_cast<int32_t>(bounds.y1);
    auto x2 = static_cast<int32_t>(bounds.x2), y2 = static_cast<int32_t>(bounds.y2);

    Chunk &table = chunks[FMT_AC_SECTOR_TABLE];
    table.records = static_cast<uint32_t>(n);
    for (size_t i = 0; i < n; ++i) {
        const PolySector &s = map.sectors[i];
        if ((s.side >> s.shift) > 0xFFFF) fail("sector side does not fit 16 bits at its shift");
        if (v9) {
            putSector9(table.data, s, static_cast<uint16_t>(i));
            table.data.resize(table.data.size() + FMT_PS9_STRIDE - FMT_PS9_READ, 0);
        } else {
            putSector20(table.data, s, static_cast<uint16_t>(i));
        }
        chunks[static_cast<size_t>(FMT_AC_SECTOR_DATA) + i].data = s.data;
    }
    // One upper sector over the map's square on level 0.
    PolySector upper;
    upper.centre = {x1 + (x2 - x1) / 2, y1 + (y2 - y1) / 2};
    upper.side = static_cast<uint32_t>(std::max(x2 - x1, y2 - y1));
    // The shift starts at the map's wish and rises until the side fits 16 bits. From 0, a side of
    // 200000 gives 100000 at shift 1 and 50000 at shift 2, so 2 is used.
    upper.shift = map.upperShift;
    while ((upper.side >> upper.shift) > 0xFFFF) ++upper.shift;
    if (map.upperShapes.size() > 0xFFFF) fail("more than 65535 shapes in the upper sector");
    upper.records = static_cast<uint16_t>(map.upperShapes.size());
    Chunk &uppers = chunks[FMT_AC_UPPER_TABLE];
    uppers.records = 1;
    // The upper sector takes the index after the last sector, which is also the place of its data
    // chunk, chunks.back(), counted from FMT_AC_SECTOR_DATA.
    auto index = static_cast<uint16_t>(n);
    if (v9) {
        putSector9(uppers.data, upper, index);
        put16(uppers.data, 0);
        put16(uppers.data, static_cast<uint32_t>(n));
        uppers.data.resize(FMT_PUS9_CELL_COUNT, 0);
        put8(uppers.data, 64);
        std::vector<uint8_t> runs = cellRuns(map.cells);
        uppers.data.insert(uppers.data.end(), runs.begin(), runs.end());
        // The runs vary in length, so zeros fill the record up to its fixed stride.
        uppers.data.resize(FMT_PUS9_STRIDE, 0);
    } else {
        putSector20(uppers.data, upper, index);
        put16(uppers.data, 0);
        put16(uppers.data, static_cast<uint32_t>(n));
        uppers.data.insert(uppers.data.end(), map.cells, map.cells + 8);
    }
    // With no upper shapes the chunk still gets four zero bytes, while the table records a count
    // of 0.
    if (map.upperShapes.empty()) chunks.back().data.assign(4, 0);
    else chunks.back().data = writeShapes(map.upperShapes, map.version);
    return layoutChunks(chunks);
}

} // namespace mapgen
