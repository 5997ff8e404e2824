// Byte layouts of road maps pinned by worked examples. The offsets here are written out from the
// format's description, not taken from enformat.h, so writer and reader cannot agree on a wrong one.
#include "mapfixture.h"

#include <stdexcept>

namespace {

uint32_t le16(const std::vector<uint8_t> &b, size_t at) { return b.at(at) | b.at(at + 1) << 8; }
uint32_t le32(const std::vector<uint8_t> &b, size_t at) { return le16(b, at) | le16(b, at + 2) << 16; }
void put16(std::vector<uint8_t> &b, size_t at, uint32_t v)
{
    b.at(at) = static_cast<uint8_t>(v);
    b.at(at + 1) = static_cast<uint8_t>(v >> 8);
}

// Directory entry i: 4 + 20 i; offset at 0 (bit 31 = dynamic), size at 4.
uint32_t chunkOffset(const mapgen::MapImage &m, int i)
{
    return le32(m.chk, 4 + 20 * static_cast<size_t>(i)) & 0x7FFFFFFF;
}
uint32_t chunkSize(const mapgen::MapImage &m, int i) { return le32(m.chk, 4 + 20 * static_cast<size_t>(i) + 4); }

// File offset of the level-0 road sector header (68 bytes, table chunk 96) whose data holds `at`.
size_t sectorHolding(const mapgen::MapImage &m, uint32_t at)
{
    for (uint32_t h = chunkOffset(m, 96); h < chunkOffset(m, 96) + chunkSize(m, 96); h += 68)
        if (at >= le32(m.file, h) && at < le32(m.file, h + 4)) return h;
    return 0;
}

class FormatTest : public MapFixture {};

TEST_F(FormatTest, RoadGlobalInfoHoldsTheNameAt28AndTheNumberRulesAt60)
{
    mapgen::RoadMap town = mapgen::makeTown({});
    town.title = "ABCDEFGHIJKLMNOPQRSTUVWXYZ01234"; // 31 characters, the most there is room for
    for (int i = 0; i < 16; ++i) {
        mapgen::NumberRule r;
        r.colours[0] = static_cast<uint8_t>(i), r.colours[1] = static_cast<uint8_t>(i + 1),
        r.colours[2] = static_cast<uint8_t>(i + 2);
        r.pattern = i == 0 ? "12345678" : std::string(1, static_cast<char>('A' + i));
        r.minLevel = static_cast<uint8_t>(i % 4);
        r.maxLevel = static_cast<uint8_t>(4 + i % 4);
        town.numberRules.push_back(r);
    }
    mapgen::WrittenRoadMap w = mapgen::writeRoadMap(town);
    const std::vector<uint8_t> &f = w.image.file;
    EXPECT_EQ(chunkOffset(w.image, 0), 0u);
    EXPECT_EQ(chunkSize(w.image, 0), 316u);
    EXPECT_EQ(le16(f, 26), 111u);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(f.data() + 28)), town.title);
    EXPECT_EQ(f[59], 0);
    for (int i = 0; i < 16; ++i) {
        SCOPED_TRACE("rule " + std::to_string(i));
        size_t r = 60 + 16 * static_cast<size_t>(i);
        EXPECT_EQ(f[r], i);
        EXPECT_EQ(f[r + 1], i + 1);
        EXPECT_EQ(f[r + 2], i + 2);
        EXPECT_EQ(std::string(reinterpret_cast<const char *>(f.data() + r + 4), i == 0 ? 8 : 2),
                  i == 0 ? std::string("12345678") : std::string(1, static_cast<char>('A' + i)) + '\0');
        EXPECT_EQ(f[r + 12], i % 4);
        EXPECT_EQ(f[r + 13], 4 + i % 4);
    }

    addMap(town.fileName, w.image);
    ASSERT_EQ(startEngine(), 1);
    char tag[32];
    road_getMapTag(tag, englobal_getRoadMaps()[0]);
    EXPECT_STREQ(tag, town.title.c_str());

    town.title += "5"; // 32 characters leave no room for the NUL
    EXPECT_THROW(mapgen::writeRoadMap(town), std::runtime_error);
}

// A node of flags 0x0302 (two segments, glue, twin) is 17 bytes: flags, packed position, glue id,
// twin offset, two references. References below 0xF000 are short (0xEFFF the last), 0xF000 is
// the first long-table entry; the packed position 0x800FFF is dx = -1, dy = -2048.
TEST_F(FormatTest, NodeRecordReferencesAndPackedPositionFollowTheWorkedExamples)
{
    mapgen::TownOptions o;
    o.streetsX = 7;
    o.streetsY = 6;
    o.spacing = 900;
    o.withGlueEdge = true;
    mapgen::RoadMap town = mapgen::makeTown(o);
    town.sectorSide = 2048;
    mapgen::WrittenRoadMap w = mapgen::writeRoadMap(town);
    mapgen::MapImage image = w.image;
    int chosen = -1;
    size_t header = 0;
    for (size_t n = 0; n < town.nodes.size() && chosen < 0; ++n) {
        uint32_t at = w.nodeOffset[n];
        if (le16(image.file, at) != 0x0302) continue;
        size_t h = sectorHolding(image, at);
        // Its sector must have a long segment table: words 40 (long segments) and 44 (manoeuvres).
        if (h != 0 && le32(image.file, h + 44) - le32(image.file, h + 40) >= 4)
            chosen = static_cast<int>(n), header = h;
    }
    ASSERT_GE(chosen, 0);
    const mapgen::Node &node = town.nodes[static_cast<size_t>(chosen)];
    uint32_t at = w.nodeOffset[static_cast<size_t>(chosen)];
    EXPECT_EQ(le32(image.file, at + 5), node.glueId);
    EXPECT_EQ(le32(image.file, at + 9), w.nodeOffset[static_cast<size_t>(node.twin)]);
    image.file[at + 2] = 0xFF, image.file[at + 3] = 0x0F, image.file[at + 4] = 0x80;
    put16(image.file, at + 13, 0xEFFF);
    put16(image.file, at + 15, 0xF000);
    addMap(town.fileName, image);
    ASSERT_EQ(startEngine(), 1);

    uint32_t base = mapfile_getMapStart(englobal_getRoadMaps()[0]);
    RoadNode n;
    ASSERT_EQ(road_getNode(&n, base + at), 1); // with glue: the only map adds no segments
    EXPECT_EQ(n.flags, 0x0302u);
    EXPECT_EQ(n.recordSize, 17);
    int shift = image.file[header + 22];
    EXPECT_EQ(n.position.x, static_cast<int32_t>(le32(image.file, header + 8)) - (1 << shift));
    EXPECT_EQ(n.position.y, static_cast<int32_t>(le32(image.file, header + 12)) - (2048 << shift));
    EXPECT_EQ(n.segments[0], base + le32(image.file, header + 52) + 0xEFFF);
    EXPECT_EQ(n.segments[1], base + le32(image.file, le32(image.file, header + 40)));
    EXPECT_EQ(n.glueNodeID, node.glueId);
    EXPECT_EQ(n.twin, base + w.nodeOffset[static_cast<size_t>(node.twin)]);
}

} // namespace
