// The arc map writer: arc records (plain packed points, or steps of 8 to 24 bits in one bit
// stream), sectors sorted by centre y then x, and one upper sector over them.
#include "mapgen.h"

#include "engine/mapdata/enformat.h"

#include <algorithm>
#include <stdexcept>

namespace mapgen {

namespace {

[[noreturn]] void fail(const std::string &why) { throw std::runtime_error("mapgen: " + why); }

// Checks x and y separately, as each gets half of a step's bits. A single point has no steps and
// passes.
bool stepsFit(const std::vector<Point> &points, int half)
{
    for (size_t i = 1; i < points.size(); ++i)
        if (!fitsSigned(points[i].x - points[i - 1].x, half) || !fitsSigned(points[i].y - points[i - 1].y, half))
            return false;
    return true;
}

void putSectorHead(std::vector<uint8_t> &b, const ArcSector &s, uint16_t index, uint8_t level)
{
    put32(b, static_cast<uint32_t>(s.centre.y));
    put32(b, static_cast<uint32_t>(s.centre.x));
    put32(b, s.side);
    put16(b, index);
    put8(b, s.shift);
    put8(b, level);
}

// Records follow one another with no separator. The arcs are not const because writeArc may fill
// in their width, and an empty list gives no bytes, which writeArcMap pads.
std::vector<uint8_t> writeArcs(std::vector<Arc> &arcs)
{
    std::vector<uint8_t> out;
    for (Arc &a : arcs) {
        std::vector<uint8_t> r = writeArc(a);
        out.insert(out.end(), r.begin(), r.end());
    }
    return out;
}

} // namespace

// A packed arc with a negative width code gets the narrowest width that holds all its steps, and
// the choice is stored back in the caller's arc.
std::vector<uint8_t> writeArc(Arc &arc)
{
    size_t n = arc.points.size();
    if (n == 0 || n > 256) fail("an arc holds 1 to 256 points");
    if (arc.packed && arc.widthCode < 0) {
        arc.widthCode = 0;
        while (arc.widthCode < 3 && !stepsFit(arc.points, FMT_ARC_STEP_BITS[arc.widthCode] / 2)) ++arc.widthCode;
    }
    // The search above stops at code 3 without testing it, so this check covers chosen widths as
    // well as given ones. The range test comes first to keep the table index valid.
    if (arc.packed && (arc.widthCode > 3 || !stepsFit(arc.points, FMT_ARC_STEP_BITS[arc.widthCode] / 2)))
        fail("arc steps do not fit their width");
    std::vector<uint8_t> b;
    put8(b, 0);
    put8(b, static_cast<uint32_t>(n & 0xFF)); // 256 is stored as 0
    put8(b, arc.kind);
    put8(b, arc.packed ? FMT_ARC_PACKED | static_cast<uint32_t>(arc.widthCode) << FMT_ARC_WIDTH_SHIFT : 0);
    put16(b, 0);
    // The first point is written whole in both forms, since packed steps are differences from the
    // point before.
    putPacked(b, arc.points[0]);
    if (!arc.packed) {
        for (size_t i = 1; i < n; ++i) putPacked(b, arc.points[i]);
        return b;
    }
    int w = FMT_ARC_STEP_BITS[arc.widthCode], half = w / 2;
    // Rounded up to whole bytes: four points with 12-bit steps need 36 bits, so 5 bytes.
    std::vector<uint8_t> bits((static_cast<size_t>(w) * (n - 1) + 7) / 8, 0);
    size_t at = 0;
    for (size_t i = 1; i < n; ++i) {
        // The mask keeps the low bits of a negative difference in two's complement, x below y.
        // With half = 4, a step of (-1, 2) becomes 0x2F.
        uint32_t mask = (1u << half) - 1;
        uint32_t step = (static_cast<uint32_t>(arc.points[i].x - arc.points[i - 1].x) & mask) |
                        (static_cast<uint32_t>(arc.points[i].y - arc.points[i - 1].y) & mask) << half;
        // Lowest bit first, and the position carries on between steps, so a step may start in the
        // middle of a byte.
        for (int k = 0; k < w; ++k, ++at)
            if ((step >> k) & 1) bits[at / 8] = static_cast<uint8_t>(bits[at / 8] | 1u << (at % 8));
    }
    b.insert(b.end(), bits.begin(), bits.end());
    return b;
}

// Changes its argument: the sectors are left sorted and packed arcs may receive their widths.
MapImage writeArcMap(ArcMap &map)
{
    if (map.sectors.empty()) fail("an arc map needs sectors");
    // Sector numbers are written in 16 bits, and the upper sector takes number n after the last
    // one.
    if (map.sectors.size() >= 0xFFFF) fail("too many arc sectors");
    std::stable_sort(map.sectors.begin(), map.sectors.end(), [](const ArcSector &a, const ArcSector &b) {
        return a.centre.y != b.centre.y ? a.centre.y < b.centre.y : a.centre.x < b.centre.x;
    });
    size_t n = map.sectors.size();
    // The fixed tables come first, then one data chunk per sector in sorted order, then one for
    // the upper arcs.
    std::vector<Chunk> chunks(static_cast<size_t>(FMT_AC_SECTOR_DATA) + n + 1);
    for (int c = 0; c < FMT_AC_SECTOR_DATA; ++c) chunks[static_cast<size_t>(c)].dynamic = false;
    SquareBounds bounds;
    for (const ArcSector &s : map.sectors) bounds.add(s.centre, s.side);
    chunks[0].data = areaGlobalInfo(bounds, FMT_ARC_VERSION, 0);
    int64_t x1 = bounds.x1, y1 = bounds.y1, x2 = bounds.x2, y2 = bounds.y2;

    Chunk &table = chunks[FMT_AC_SECTOR_TABLE];
    table.records = static_cast<uint32_t>(n);
    for (size_t i = 0; i < n; ++i) {
        putSectorHead(table.data, map.sectors[i], static_cast<uint16_t>(i), 0);
        put32(table.data, 0); // map handle
        chunks[static_cast<size_t>(FMT_AC_SECTOR_DATA) + i].data = writeArcs(map.sectors[i].arcs);
        // An empty data chunk would have no memory to lock.
        if (chunks[static_cast<size_t>(FMT_AC_SECTOR_DATA) + i].data.empty())
            chunks[static_cast<size_t>(FMT_AC_SECTOR_DATA) + i].data.assign(4, 0);
    }
    ArcSector upper;
    upper.centre = {static_cast<int32_t>(x1 + (x2 - x1) / 2), static_cast<int32_t>(y1 + (y2 - y1) / 2)};
    // The square takes the longer extent, and the shift grows until half the side, shifted right,
    // is at most 2047. From shift 0, a side of 10000 gives 5000, 2500, then 1250, so 2.
    upper.side = static_cast<uint32_t>(std::max(x2 - x1, y2 - y1));
    while ((static_cast<int64_t>(upper.side) / 2 >> upper.shift) > 2047) ++upper.shift;
    Chunk &uppers = chunks[FMT_AC_UPPER_TABLE];
    uppers.records = 1;
    putSectorHead(uppers.data, upper, static_cast<uint16_t>(n), 0);
    put16(uppers.data, 0);
    put16(uppers.data, static_cast<uint32_t>(n));
    put32(uppers.data, 0);
    // The last chunk is the extra one allotted above, and it gets the same four-byte filler when
    // there are no upper arcs.
    chunks.back().data = writeArcs(map.upperArcs);
    if (chunks.back().data.empty()) chunks.back().data.assign(4, 0);
    return layoutChunks(chunks);
}

} // namespace mapgen
