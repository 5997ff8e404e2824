// Shape records of polygon and topography sectors: version 9 (shell and closed hole rings of
// absolute points) and version 20 (one ring in one of four codings, box, attribute blocks).
#include "mapgen.h"

#include "engine/mapdata/enformat.h"

#include <algorithm>
#include <stdexcept>

namespace mapgen {

namespace {

// Turns shapes into the byte records of a polygon sector. writeShapes concatenates what writeShape
// returns for one shape after another, with no count or padding between them, and writeShape picks
// the layout by version. Points go through putPacked, which checks their range before masking, and
// a broken limit throws out of the whole call, so no partial record is returned. Call setBox once
// the shell and the two scale flags are final: writeV20 copies the box as it stands and does not
// compare it with the vertices.
[[noreturn]] void fail(const std::string &why) { throw std::runtime_error("mapgen: " + why); }

// The smallest coding whose steps hold every delta of the ring.
int smallestCoding(const std::vector<Point> &ring)
{
    int coding = 1;
    for (size_t i = 1; i < ring.size(); ++i) {
        int32_t dx = ring[i].x - ring[i - 1].x, dy = ring[i].y - ring[i - 1].y;
        if (coding == 1 && (!fitsSigned(dx, 4) || !fitsSigned(dy, 4))) coding = 2;
        // Not an else branch: a step of 200 raises the coding from 1 to 2 on the line above and to
        // 3 here, in the same pass. Steps too long for coding 3 are left to putVertex.
        if (coding == 2 && (!fitsSigned(dx, 8) || !fitsSigned(dy, 8))) coding = 3;
    }
    return coding;
}

// Appends one vertex after the first: three absolute bytes in coding 0, which ignores the previous
// vertex, otherwise its step from that vertex in one, two or three bytes.
void putVertex(std::vector<uint8_t> &b, int coding, Point previous, Point p)
{
    int32_t dx = p.x - previous.x, dy = p.y - previous.y;
    switch (coding) {
    case 0: putPacked(b, p); return;
    case 1:
        if (!fitsSigned(dx, 4) || !fitsSigned(dy, 4)) fail("vertex step does not fit coding 1");
        // x takes the low nibble and y the high one, in two's complement: a step of (-1, 2)
        // becomes 0x2F.
        put8(b, (static_cast<uint32_t>(dx) & 0xF) | (static_cast<uint32_t>(dy) & 0xF) << 4);
        return;
    case 2:
        if (!fitsSigned(dx, 8) || !fitsSigned(dy, 8)) fail("vertex step does not fit coding 2");
        put8(b, static_cast<uint32_t>(dx) & 0xFF);
        put8(b, static_cast<uint32_t>(dy) & 0xFF);
        return;
    default:
        if (!fitsSigned(dx, 12) || !fitsSigned(dy, 12)) fail("vertex step does not fit coding 3");
        putPacked(b, {dx, dy});
        return;
    }
}

std::vector<uint8_t> writeV9(const Shape &s)
{
    size_t donut = 0;
    for (const std::vector<Point> &hole : s.holes) {
        if (hole.size() < 3) fail("a hole needs 3 vertices");
        // The extra one is the closing repeat written below, so a triangular hole counts as 4.
        donut += hole.size() + 1;
    }
    if (s.shell.size() < 3) fail("a version-9 shell needs 3 vertices");
    // This limit also keeps both counts inside their 12-bit fields of the word written below.
    if (s.shell.size() + donut > 1023) fail("version-9 shape of more than 1023 vertices");
    std::vector<uint8_t> b;
    put32(b, s.detail);
    put8(b, s.polyClass);
    put24(b, static_cast<uint32_t>(s.shell.size()) | static_cast<uint32_t>(donut) << 12);
    for (Point p : s.shell) putPacked(b, p);
    // Every hole ring closes with its first vertex, which is where the reader splits them.
    for (const std::vector<Point> &hole : s.holes) {
        for (Point p : hole) putPacked(b, p);
        putPacked(b, hole.front());
    }
    return b;
}

std::vector<uint8_t> writeV20(Shape &s)
{
    if (s.shell.empty() || s.shell.size() > 255) fail("a version-20 shape holds 1 to 255 vertices");
    if (!s.holes.empty()) fail("version-20 shapes have no holes");
    if (s.detail > 0xFF) fail("version-20 detail limit is 8 bits");
    // A negative coding asks for the smallest fit. The choice is stored in the caller's shape, so
    // a second write reuses it even if the shell has changed.
    if (s.coding < 0) s.coding = smallestCoding(s.shell);
    if (s.coding > 3) fail("vertex coding is 0 to 3");
    uint32_t attributes = 0;
    // The 4 bytes are the length and key in front of the data.
    for (const ShapeAttribute &a : s.attributes) attributes += 4 + static_cast<uint32_t>(a.data.size());
    if (attributes > 0xFFFF) fail("attribute list longer than 65535 bytes");
    uint32_t head = s.detail | static_cast<uint32_t>(s.shell.size()) << 8 | static_cast<uint32_t>(s.polyClass) << 16 |
                    static_cast<uint32_t>(s.coding) << 25;
    if (s.convex) head |= 1u << 24;
    if (s.box) head |= 1u << 28;
    if (s.noBoxTest) head |= 1u << 29;
    if (s.minScaled) head |= 1u << 30;
    if (s.maxScaled) head |= 1u << 31;
    std::vector<uint8_t> b;
    put32(b, head);
    put16(b, attributes);
    put16(b, 0);
    if (s.box) {
        putPacked(b, s.boxMin);
        putPacked(b, s.boxMax);
    }
    // The first vertex is absolute in every coding, since the steps need a starting point.
    putPacked(b, s.shell[0]);
    for (size_t i = 1; i < s.shell.size(); ++i) putVertex(b, s.coding, s.shell[i - 1], s.shell[i]);
    for (const ShapeAttribute &a : s.attributes) {
        put16(b, static_cast<uint32_t>(a.data.size()));
        put16(b, a.key);
        b.insert(b.end(), a.data.begin(), a.data.end());
    }
    return b;
}

// Plain division truncates towards zero, which would move a negative lower corner inwards: -17
// gives -2 here, not -1.
int32_t floorDiv16(int32_t v) { return v >= 0 ? v / 16 : -((-v + 15) / 16); }
int32_t ceilDiv16(int32_t v) { return -floorDiv16(-v); }

} // namespace

bool fitsSigned(int32_t v, int bits) { return v >= -(1 << (bits - 1)) && v < (1 << (bits - 1)); }

void putPacked(std::vector<uint8_t> &b, Point p)
{
    if (!fitsSigned(p.x, 12) || !fitsSigned(p.y, 12)) fail("point outside its sector's 12-bit offsets");
    put24(b, (static_cast<uint32_t>(p.x) & 0xFFF) | (static_cast<uint32_t>(p.y) & 0xFFF) << 12);
}

void setBox(Shape &shape)
{
    if (shape.shell.empty()) fail("a box needs vertices");
    Point lo = shape.shell[0], hi = shape.shell[0];
    for (Point p : shape.shell) {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
    }
    // A coarser corner still encloses the shell.
    shape.boxMin = shape.minScaled ? Point{floorDiv16(lo.x), floorDiv16(lo.y)} : lo;
    // Rounds outwards: a highest x of 17 is stored as 2, which stands for 32.
    shape.boxMax = shape.maxScaled ? Point{ceilDiv16(hi.x), ceilDiv16(hi.y)} : hi;
    shape.box = true;
}

ShapeAttribute heightAttribute(uint16_t metres)
{
    ShapeAttribute a;
    a.key = 13139;
    // Low byte first: 300 metres become 0x2C, 0x01.
    a.data = {static_cast<uint8_t>(metres), static_cast<uint8_t>(metres >> 8)};
    return a;
}

std::vector<uint8_t> writeShape(Shape &shape, int version)
{
    if (version == FMT_POLY_VERSION_V9) return writeV9(shape);
    if (version == FMT_POLY_VERSION) return writeV20(shape);
    fail("polygon version must be 9 or 20");
}

std::vector<uint8_t> writeShapes(std::vector<Shape> &shapes, int version)
{
    std::vector<uint8_t> out;
    for (Shape &s : shapes) {
        std::vector<uint8_t> r = writeShape(s, version);
        out.insert(out.end(), r.begin(), r.end());
    }
    return out;
}

} // namespace mapgen
