// Arc records: lengths of both codings by hand, the writer's arcs of every coding and width
// decoding to its model (also from a loaded map through the sector locks), plain bounds, and
// the walk that stops at a record crossing the chunk's end.
#include "areafixture.h"

#include "engine/mapdata/enarc.h"

#include <algorithm>

namespace {

using mapgen::Arc;
using mapgen::Point;

// A record head: byte 1 the count, byte 3 the coding; the rest zero, padded to `size`.
std::vector<uint8_t> head(uint8_t count, uint8_t coding, size_t size)
{
    std::vector<uint8_t> r(size, 0);
    r[1] = count;
    r[3] = coding;
    return r;
}

TEST(ArcTest, RecordLengthsByCountAndCoding)
{
    // A plain record takes 6 + 3n bytes, and a count byte of 0 stands for 256 points: 6 + 768 =
    // 774. A packed one takes 9 bytes with its first point, then n - 1 steps of 8, 12, 16 or 24
    // bits, rounded up to whole bytes. Bit 0 of the coding selects packing and the two bits above
    // it the step width, so 0x05 with 3 points gives 9 + 2 * 2 = 13.
    struct Case {
        uint8_t count, coding;
        uint32_t length;
    } cases[] = {
        {1, 0x00, 9},   // plain, one point
        {0, 0x00, 774}, // plain, 256 points
        {4, 0x03, 14},  // packed, 12-bit steps: 9 + ceil(36 / 8)
        {0, 0x07, 774}, // packed, 24-bit steps, 255 of them
        {2, 0x01, 10},  // packed, one 8-bit step
        {3, 0x05, 13},  // packed, two 16-bit steps
        {1, 0x07, 9},   // packed without steps
        {5, 0x06, 21},  // the width bits mean nothing to a plain record
    };
    for (const Case &c : cases) {
        std::vector<uint8_t> r = head(c.count, c.coding, 800);
        EXPECT_EQ(enarc_getLength(r.data()), c.length) << int(c.count) << "/" << int(c.coding);
    }
}

std::vector<Arc> arcsOfEveryCoding()
{
    // The points are chosen by their largest step. In wiggle, y falls by 12 every fifth point, too
    // far for a 4-bit half but within a 6-bit one. In big, y jumps by 2000, which needs 12 bits.
    std::vector<Point> wiggle, big;
    for (int i = 0; i < 256; ++i) wiggle.push_back({-1000 + 7 * i, (i % 5) * 3 - 6});
    for (int i = 0; i < 40; ++i) big.push_back({-2048 + 100 * i, (i % 2) ? 1000 : -1000});
    std::vector<Point> small;
    // The unary minus binds first, so y runs 0, -1, -2, -3 and back to 0; with x steps of 2 and
    // -1, each step stays within -8..7.
    for (int i = 0; i < 30; ++i) small.push_back({i % 3 - 1 + i, -i % 4});
    return {
        {1, false, -1, {{5, -7}}},
        {2, false, -1, wiggle},                         // 256 points: stored as 0
        {3, true, -1, small},                           // width 0 (steps of -8..7)
        {4, true, -1, wiggle},                          // width 1
        {5, true, -1, {{0, 0}, {100, -120}, {-27, 7}}}, // width 2
        {15, true, -1, big},                            // width 3
        {6, true, 3, {{1, 1}, {2, 2}}},                 // a wider step than needed
        {7, true, -1, {{-3, 9}}},                       // packed, no steps
    };
}

void expectArc(const uint8_t *r, const Arc &a)
{
    EXPECT_EQ(enarc_pointCount(r), static_cast<int>(a.points.size()));
    EXPECT_EQ(r[2], a.kind);
    // Sized for the largest arc, because the decoder is given no buffer length.
    ArcPoint out[ENARC_MAX_POINTS];
    int n = enarc_decodePoints(out, r);
    ASSERT_EQ(n, static_cast<int>(a.points.size()));
    for (int i = 0; i < n; ++i) {
        EXPECT_EQ(out[i].x, a.points[static_cast<size_t>(i)].x) << "point " << i;
        EXPECT_EQ(out[i].y, a.points[static_cast<size_t>(i)].y) << "point " << i;
    }
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    // A packed record stores steps instead of positions, and the bounds call answers 0 for it, so
    // a caller needing its extent has to decode the points.
    if (a.packed) {
        EXPECT_EQ(enarc_getPlainBounds(r, &x0, &y0, &x1, &y1), 0);
        return;
    }
    ASSERT_EQ(enarc_getPlainBounds(r, &x0, &y0, &x1, &y1), 1);
    // Each axis is compared separately because the extremes may come from different points; for
    // wiggle they are x -1000..785 and y -6..6.
    auto byX = [](Point p, Point q) { return p.x < q.x; };
    auto byY = [](Point p, Point q) { return p.y < q.y; };
    EXPECT_EQ(x0, std::min_element(a.points.begin(), a.points.end(), byX)->x);
    EXPECT_EQ(x1, std::max_element(a.points.begin(), a.points.end(), byX)->x);
    EXPECT_EQ(y0, std::min_element(a.points.begin(), a.points.end(), byY)->y);
    EXPECT_EQ(y1, std::max_element(a.points.begin(), a.points.end(), byY)->y);
}

template <class Check> size_t walkArcs(const uint8_t *start, const uint8_t *end, Check check)
{
    size_t count = 0;
    // The check receives the index before the increment, so the first record is 0. A first record
    // that does not fit gives nullptr at once and a count of 0.
    for (const uint8_t *r = enarc_firstArc(start, end); r != nullptr; r = enarc_nextArc(r, end)) check(r, count++);
    return count;
}

TEST(ArcTest, WrittenArcsDecodeToTheirModel)
{
    std::vector<Arc> arcs = arcsOfEveryCoding();
    std::vector<uint8_t> chunk;
    for (Arc &a : arcs) {
        std::vector<uint8_t> r = mapgen::writeArc(a);
        EXPECT_EQ(enarc_getLength(r.data()), r.size());
        // Records are joined without padding, since the walk finds the next one from the length of
        // the current one.
        chunk.insert(chunk.end(), r.begin(), r.end());
    }
    // The writer stores the width it picked back into the arc: -1 stays for plain arcs, a packed
    // arc gets the narrowest width that holds its steps, and a requested 3 is kept although 0
    // would do.
    const int widths[] = {-1, -1, 0, 1, 2, 3, 3, 0};
    for (size_t i = 0; i < arcs.size(); ++i) EXPECT_EQ(arcs[i].widthCode, widths[i]) << "arc " << i;
    size_t met = walkArcs(chunk.data(), chunk.data() + chunk.size(), [&](const uint8_t *r, size_t i) {
        SCOPED_TRACE("arc " + std::to_string(i));
        expectArc(r, arcs[i]);
    });
    // The checks run only for records the walk reaches, so without this count a walk that ended
    // early would pass.
    EXPECT_EQ(met, arcs.size());

    // Cut anywhere inside the last record, the walk ends before it.
    for (size_t cut = 1; cut < 9; ++cut)
        EXPECT_EQ(walkArcs(chunk.data(), chunk.data() + chunk.size() - cut, [](const uint8_t *, size_t) {}),
                  arcs.size() - 1);
    // One plain point needs 9 bytes and there are 8.
    std::vector<uint8_t> tiny = {0, 1, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(enarc_firstArc(tiny.data(), tiny.data() + tiny.size()), nullptr) << "shorter than any record";
    std::vector<uint8_t> claims = head(0, 0x00, 100); // 256 plain points in 100 bytes
    EXPECT_EQ(enarc_firstArc(claims.data(), claims.data() + claims.size()), nullptr);
}

TEST(ArcTest, TheWriterRefusesArcsTheFormatCannotHold)
{
    std::vector<Point> many(257, Point{0, 0});
    // In order: no points, which a count byte of 0 cannot express as it means 256; 257 points; a
    // coordinate past 2047; a step of 8 where 7 is the limit; and a step too long even for the
    // widest coding.
    Arc cases[] = {
        {0, false, -1, {}},
        {0, false, -1, many},
        {0, false, -1, {{2048, 0}}},
        {0, true, 0, {{0, 0}, {8, 0}}},        // beyond 4-bit halves
        {0, true, 3, {{-2048, 0}, {2047, 0}}}, // a step of 4095
    };
    for (Arc &a : cases) EXPECT_THROW(mapgen::writeArc(a), std::runtime_error);
}

class ArcMapTest : public AreaFixture {};

TEST_F(ArcMapTest, LoadedSectorsHoldTheModelsArcs)
{
    mapgen::ArcMap model;
    std::vector<Arc> arcs = arcsOfEveryCoding();
    for (int i = 0; i < 3; ++i) {
        mapgen::ArcSector s;
        // The sectors are added east to west, x 2008192 down to 2000000, the reverse of their
        // stored order. The comparisons by index further down therefore rely on writeArcMap
        // sorting the model's own sectors too.
        s.centre = {2000000 + 4096 * (2 - i), 4000000};
        s.shift = static_cast<uint8_t>(i);
        // Each sector drops one more leading arc, leaving 8, 7 and 6, so reading the wrong
        // sector's data shows up.
        s.arcs.assign(arcs.begin() + i, arcs.end());
        model.sectors.push_back(s);
    }
    model.upperArcs = {arcs[0], arcs[3]};
    addAreaMap(ARC, "LINESA1.MAP", mapgen::writeArcMap(model));
    // The result is the polygon count, 0 as no polygon map was added; -1 would mean the engine did
    // not start.
    ASSERT_EQ(startAreaEngine(), 0);
    ASSERT_EQ(englobal_getArcMapCount(), 1);
    MapHandle map = englobal_getArcMaps()[0];
    EXPECT_EQ(enarc_getChunkCount(map, 0), 3u);
    EXPECT_EQ(enarc_getChunkCount(map, 1), 1u);
    auto check = [&](uint8_t *header, bool upper, const std::vector<Arc> &expected) {
        ASSERT_NE(header, nullptr);
        // The lock comes before any access to the data, which is in memory only while held. A
        // failed ASSERT leaves just this lambda, and the test goes on with the next sector.
        ASSERT_EQ(upper ? arcfile_lockUpperSector(header) : arcfile_lockSector(header), 1);
        // The header's word at 12 counts data chunks from chunk 5, for both sector kinds.
        uint32_t chunk = 5u + os_readU16(header + 12);
        const uint8_t *data = mapfile_chunkData(map, chunk);
        ASSERT_NE(data, nullptr);
        size_t met =
            walkArcs(data, data + map[chunk].size, [&](const uint8_t *r, size_t k) { expectArc(r, expected[k]); });
        EXPECT_EQ(met, expected.size());
        EXPECT_EQ(upper ? arcfile_unlockUpperSector(header) : arcfile_unlockSector(header), 0);
    };
    int32_t lastX = INT32_MIN;
    for (uint32_t i = 0; i < 3; ++i) {
        SCOPED_TRACE("sector " + std::to_string(i));
        // Headers lie 20 bytes apart in table chunk 1 and are requested by global address, not by
        // file offset.
        uint8_t *header = svm_getSector(map[1].address + 20 * i, SECTOR_ARC);
        ASSERT_NE(header, nullptr);
        int32_t x = static_cast<int32_t>(os_readU32(header + 4));
        EXPECT_GT(x, lastX) << "sectors of one row are stored west to east";
        lastX = x;
        EXPECT_EQ(header[14], model.sectors[i].shift);
        check(header, false, model.sectors[i].arcs);
    }
    uint8_t *upper = svm_getSector(map[2].address, SECTOR_ARC_UPPER);
    ASSERT_NE(upper, nullptr);
    EXPECT_EQ(os_readU16(upper + 16), 0u);
    EXPECT_EQ(os_readU16(upper + 18), 3u);
    check(upper, true, model.upperArcs);
}

} // namespace
