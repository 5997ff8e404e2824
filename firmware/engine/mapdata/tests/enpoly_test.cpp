// Polygon shapes: the writer's shapes of both versions decode to exactly its model (codings,
// boxes, attributes, hole rings), through loaded maps too; the shape walk never leaves its
// chunk; and the worked edge cases, with records written out byte by byte.
#include "areafixture.h"

#include "engine/general/gebytes.h"
#include "engine/mapdata/enformat.h"
#include "engine/mapdata/enpoly.h"

#include <algorithm>

namespace {

using mapgen::Point;
using mapgen::Shape;

// A coding of -1 leaves the choice to the writer, which stores the coding it took back in the
// shape.
Shape makeShape(uint8_t cls, std::vector<Point> shell, int coding = -1)
{
    Shape s;
    s.polyClass = cls;
    s.shell = std::move(shell);
    s.coding = coding;
    return s;
}

// Makes a zigzag: x jumps by `step` on odd vertices and y climbs by `step` every second one.
// ring(10, -20, 5, 9) starts (10, -20), (16, -21), (12, -17), (18, -15).
std::vector<Point> ring(int32_t x, int32_t y, int32_t step, int n)
{
    std::vector<Point> r;
    for (int i = 0; i < n; ++i) r.push_back({x + (i % 2 ? step : 0) + i, y + (i / 2) * step - (i % 3)});
    return r;
}

// Shapes that between them use every coding, box flag and attribute case.
std::vector<Shape> v20Shapes()
{
    std::vector<Shape> shapes;
    shapes.push_back(makeShape(0, {{-2048, 2047}, {2047, -2048}, {0, 0}}, 0));               // absolute, the extremes
    // Step 5 is the most that coding 1 can take here: the largest move between two vertices is 5 +
    // 2 = 7 in y, and a signed nibble ends at 7.
    shapes.push_back(makeShape(1, ring(10, -20, 5, 9), 1));                                  // nibble steps
    // The moves reach 101 in x and 102 in y, too much for a nibble but within a signed byte.
    shapes.push_back(makeShape(2, ring(-500, 300, 100, 12), 2));                             // byte steps
    shapes.push_back(makeShape(4, {{-2000, -2000}, {47, -2000}, {47, 47}, {-2000, 47}}, 3)); // steps of 2047
    // The vertex count has 8 bits in the head word, hence 255. Moves of at most 5 let the writer
    // take coding 1, which WrittenShapesDecodeToTheirModelInBothVersions expects of index 4, so
    // this shape must keep its place in the list.
    shapes.push_back(makeShape(13, ring(0, 0, 3, 255))); // the most vertices, coding chosen
    shapes.push_back(makeShape(7, {{5, 5}}, 2));         // one vertex: nothing follows it
    Shape boxed = makeShape(3, ring(-700, -300, 90, 7));
    boxed.convex = true;
    setBox(boxed);
    // Key 0x1234 appears twice to show that a lookup gives the first block, and key 0x0001 has no
    // data, so its length must be 0 while its pointer is not null.
    boxed.attributes = {mapgen::heightAttribute(37), {0x1234, {1, 2, 3}}, {0x1234, {9}}, {0x0001, {}}};
    shapes.push_back(boxed);
    Shape coarse = makeShape(130, ring(-1999, 1000, 200, 6));
    // A scaled corner is stored in units of 16 and must still enclose the ring. The smallest x is
    // -1999, so -125 is needed, which stands for -2000; -124 would give -1984, inside the ring.
    coarse.minScaled = coarse.maxScaled = true;
    coarse.noBoxTest = true;
    setBox(coarse);
    coarse.detail = 0;
    shapes.push_back(coarse);
    Shape halfScaled = makeShape(131, ring(-17, 33, 17, 5));
    // Only the maximum is scaled here, so a decoder or writer that mixes up the two flags is
    // caught.
    halfScaled.maxScaled = true;
    setBox(halfScaled);
    halfScaled.attributes = {{ENPOLY_KEY_HEIGHT, {0xFF, 0xFF}}};
    shapes.push_back(halfScaled);
    return shapes;
}

// Checks the cursor's shape against the model: header fields, vertices, bounds, box, attributes.
void expectShape(const PolyShapeCursor &c, const Shape &s)
{
    // The low byte of the head word is the detail and bits 8 to 15 are the vertex count; class,
    // coding and flags sit above them. record20 takes the same word.
    uint32_t head = enpoly_head(&c);
    EXPECT_EQ(head & 0xFF, s.detail);
    EXPECT_EQ(enpoly_vertexCount(&c), static_cast<int>(s.shell.size()));
    EXPECT_EQ(enpoly_class(&c), s.polyClass);
    EXPECT_EQ(enpoly_coding(&c), s.coding);
    EXPECT_EQ((head & ENPOLY_CONVEX) != 0, s.convex);
    EXPECT_EQ((head & ENPOLY_HAS_BOX) != 0, s.box);
    EXPECT_EQ((head & ENPOLY_NO_BOX_TEST) != 0, s.noBoxTest);
    EXPECT_EQ((head & ENPOLY_MIN_SCALED) != 0, s.minScaled);
    EXPECT_EQ((head & ENPOLY_MAX_SCALED) != 0, s.maxScaled);
    PolyVertex out[ENPOLY_MAX_VERTICES], lo{}, hi{};
    // The result points just past the vertices, where the attribute list begins. The plain decoder
    // below must return the same pointer.
    const uint8_t *attributes = enpoly_decodeVerticesWithBounds(&lo, &hi, out, &c);
    ASSERT_NE(attributes, nullptr);
    // Starts from the first vertex and not from zero, since a ring wholly on one side of the
    // origin would otherwise get bounds that are too wide.
    Point mlo = s.shell[0], mhi = s.shell[0];
    for (size_t i = 0; i < s.shell.size(); ++i) {
        EXPECT_EQ(out[i].x, s.shell[i].x) << "vertex " << i;
        EXPECT_EQ(out[i].y, s.shell[i].y) << "vertex " << i;
        mlo = {std::min(mlo.x, s.shell[i].x), std::min(mlo.y, s.shell[i].y)};
        mhi = {std::max(mhi.x, s.shell[i].x), std::max(mhi.y, s.shell[i].y)};
    }
    EXPECT_EQ(lo.x, mlo.x);
    EXPECT_EQ(lo.y, mlo.y);
    EXPECT_EQ(hi.x, mhi.x);
    EXPECT_EQ(hi.y, mhi.y);
    EXPECT_EQ(enpoly_decodeVertices(out, &c), attributes);
    if (s.box) {
        int32_t x = 0, y = 0;
        // The box comes before the vertices as two points of 3 bytes: the minimum at c.data and
        // the maximum at c.data + 3. They are compared unscaled, as stored.
        gebytes_readS12Pair(&x, &y, c.data);
        EXPECT_EQ((Point{x, y}), s.boxMin);
        // The stored box encloses the ring at its scale.
        EXPECT_LE(x * (s.minScaled ? 16 : 1), mlo.x);
        gebytes_readS12Pair(&x, &y, c.data + 3);
        EXPECT_EQ((Point{x, y}), s.boxMax);
        EXPECT_GE(y * (s.maxScaled ? 16 : 1), mhi.y);
    }
    size_t listLength = 0;
    // A block has 4 bytes in front of its data, the length and the key. Three bytes of data make a
    // block of 7, and an empty one still takes 4.
    for (const mapgen::ShapeAttribute &a : s.attributes) listLength += 4 + a.data.size();
    EXPECT_EQ(enpoly_attributeLength(&c), listLength);
    for (const mapgen::ShapeAttribute &a : s.attributes) {
        // For a repeated key the first block counts: both entries of key 0x1234 must give 1, 2, 3
        // and never 9.
        auto first = std::find_if(s.attributes.begin(), s.attributes.end(),
                                  [&](const mapgen::ShapeAttribute &b) { return b.key == a.key; });
        // Starts at 99 so that an empty attribute, or below a missing key, has to write its 0.
        uint32_t length = 99;
        const uint8_t *data = enpoly_findAttribute(&c, a.key, &length);
        ASSERT_NE(data, nullptr) << "key " << a.key;
        EXPECT_EQ(std::vector<uint8_t>(data, data + length), first->data) << "key " << a.key;
    }
    uint32_t length = 99;
    EXPECT_EQ(enpoly_findAttribute(&c, 0x7777, &length), nullptr);
    EXPECT_EQ(length, 0u);
}

// Version 9: the counts of both rings, the shell, and the hole rings split where each closes.
void expectV9Shape(const PolyShapeCursor &c, const Shape &s)
{
    // In version 9 the whole first word is the detail; the class has a byte of its own after it,
    // followed by the two ring counts in 3 bytes.
    EXPECT_EQ(enpoly_head(&c), s.detail);
    EXPECT_EQ(enpoly_class(&c), s.polyClass);
    int32_t shell = 0, donut = 0;
    enpoly_getRingCounts(&c, &shell, &donut);
    // Stops here on a wrong count, because the split into shell and holes below uses it as an
    // index.
    ASSERT_EQ(shell, static_cast<int32_t>(s.shell.size()));
    std::vector<Point> points;
    // Shell and hole vertices form one run of 3-byte points, with the shell first.
    for (int32_t i = 0; i < shell + donut; ++i) {
        int32_t x = 0, y = 0;
        gebytes_readS12Pair(&x, &y, c.data + 3 * i);
        points.push_back({x, y});
    }
    EXPECT_EQ(std::vector<Point>(points.begin(), points.begin() + shell), s.shell);
    std::vector<std::vector<Point>> holes;
    for (size_t i = static_cast<size_t>(shell); i < points.size(); ++i) {
        // A new ring starts at the first hole point and whenever the current ring has closed. The
        // size test is needed because a ring of one point has equal front and back and would count
        // as closed at once.
        if (holes.empty() || (holes.back().size() > 1 && holes.back().back() == holes.back().front()))
            holes.emplace_back();
        holes.back().push_back(points[i]);
    }
    for (std::vector<Point> &h : holes) {
        // The smallest hole is a triangle, stored as 4 points with the first repeated. The repeat
        // is dropped, since the model keeps its rings open.
        ASSERT_GE(h.size(), 4u);
        EXPECT_EQ(h.back(), h.front()) << "a hole ring closes on its first vertex";
        h.pop_back();
    }
    EXPECT_EQ(holes, s.holes);
}

std::vector<Shape> v9Shapes()
{
    std::vector<Shape> shapes;
    Shape plain = makeShape(3, {{0, 0}, {100, 0}, {100, 100}, {0, 100}});
    // Four different bytes, so a detail cut to one byte or read in the wrong order would not
    // match.
    plain.detail = 0x01020304;
    shapes.push_back(plain);
    Shape donut = makeShape(3, {{-900, -900}, {900, -900}, {900, 900}, {-900, 900}});
    donut.holes = {{{-100, -100}, {100, -100}, {0, 100}}};
    shapes.push_back(donut);
    Shape twoHoles = makeShape(2, {{-2048, -2048}, {2047, -2048}, {2047, 2047}, {-2048, 2047}});
    // Holes of 4 and 3 corners are stored as 5 + 4 = 9 points under a single count, so they can be
    // told apart only by where each ring closes.
    twoHoles.holes = {{{-500, -500}, {-400, -500}, {-400, -400}, {-500, -400}}, {{500, 500}, {600, 500}, {550, 600}}};
    shapes.push_back(twoHoles);
    return shapes;
}

// Walks a chunk with the cursor, calling `check` on each shape; returns how many it met.
template <class Check> size_t walk(const uint8_t *start, const uint8_t *end, int v20, Check check)
{
    PolyShapeCursor c;
    size_t count = 0;
    // The start call already places the cursor on the first shape and returns 0 if no whole one
    // fits. `check` therefore runs before enpoly_decodeShape moves the cursor on.
    for (int more = enpoly_startShapes(&c, start, end, v20); more; more = enpoly_decodeShape(&c, end, v20)) {
        check(c, count);
        ++count;
    }
    return count;
}

// Writes the shapes back to back into one chunk and walks it, so each shape is found only if the
// length of the one before it was right.
TEST(ShapeTest, WrittenShapesDecodeToTheirModelInBothVersions)
{
    for (int version : {20, 9}) {
        SCOPED_TRACE("version " + std::to_string(version));
        std::vector<Shape> shapes = version == 20 ? v20Shapes() : v9Shapes();
        std::vector<uint8_t> chunk;
        std::vector<size_t> lengths;
        // Taken by reference because the writer fills in the coding where the model has -1, and
        // expectShape compares with that value.
        for (Shape &s : shapes) {
            std::vector<uint8_t> r = mapgen::writeShape(s, version);
            lengths.push_back(r.size());
            chunk.insert(chunk.end(), r.begin(), r.end());
        }
        if (version == 20) {
            EXPECT_EQ(shapes[4].coding, 1); // the writer's choice is kept in the model
        }
        size_t met =
            walk(chunk.data(), chunk.data() + chunk.size(), version == 20, [&](const PolyShapeCursor &c, size_t i) {
                SCOPED_TRACE("shape " + std::to_string(i));
                EXPECT_EQ(enpoly_recordLength(&c), lengths[i]);
                if (version == 20) expectShape(c, shapes[i]);
                else expectV9Shape(c, shapes[i]);
            });
        // The checks run inside the walk, so a walk that ends early would pass without this count.
        EXPECT_EQ(met, shapes.size());
    }
}

// Each case breaks one rule and otherwise keeps to the format. A move of 8 is one past the nibble
// and -129 one past the byte, while the long rings stay within 12 bits, so their vertex count
// alone is refused.
TEST(ShapeTest, TheWriterRefusesShapesTheFormatCannotHold)
{
    struct Case {
        const char *what;
        int version;
        Shape shape;
    } cases[] = {
        {"point beyond 12 bits", 20, makeShape(0, {{2048, 0}})},
        {"step beyond coding 1", 20, makeShape(0, {{0, 0}, {8, 0}}, 1)},
        {"step beyond coding 2", 20, makeShape(0, {{0, 0}, {0, -129}}, 2)},
        {"256 vertices", 20, makeShape(0, ring(0, 0, 1, 256))},
        {"holes in version 20", 20,
         [] {
             // The hole lies inside a valid shell, which leaves the version as the only reason to
             // refuse it.
             Shape s = makeShape(0, {{0, 0}, {9, 0}, {0, 9}});
             s.holes = {{{1, 1}, {2, 1}, {1, 2}}};
             return s;
         }()},
        {"shell of 2", 9, makeShape(0, {{0, 0}, {1, 1}})},
        {"1024 vertices", 9, makeShape(0, ring(0, 0, 1, 1024))},
    };
    for (Case &c : cases) EXPECT_THROW(mapgen::writeShape(c.shape, c.version), std::runtime_error) << c.what;
}

// Records written out by hand: a head word, the attribute length, two spare bytes, then points.
std::vector<uint8_t> record20(uint32_t head, std::vector<uint8_t> body, uint16_t attributes = 0)
{
    // The head and the attribute length are stored low byte first. The length is written as given
    // and not derived from `body`, which lets a test claim a list that is not there.
    std::vector<uint8_t> r = {static_cast<uint8_t>(head),
                              static_cast<uint8_t>(head >> 8),
                              static_cast<uint8_t>(head >> 16),
                              static_cast<uint8_t>(head >> 24),
                              static_cast<uint8_t>(attributes),
                              static_cast<uint8_t>(attributes >> 8),
                              0,
                              0};
    r.insert(r.end(), body.begin(), body.end());
    return r;
}

TEST(ShapeTest, WorkedEdgeCases)
{
    // Coding 1, n = 5, no box, no attributes: 8 + 3 + 4 = 15 bytes, and it is the last shape.
    std::vector<uint8_t> five = record20(5u << 8 | 1u << 25, {0x10, 0x00, 0x00, 0x11, 0x1F, 0xFF, 0xFF});
    ASSERT_EQ(five.size(), 15u);
    PolyShapeCursor c;
    ASSERT_EQ(enpoly_startShapes(&c, five.data(), five.data() + five.size(), 1), 1);
    EXPECT_EQ(enpoly_recordLength(&c), 15u);
    PolyVertex v[ENPOLY_MAX_VERTICES];
    // With no attributes the end of the vertices is also the end of the chunk, so the returned
    // pointer must not be read through.
    EXPECT_EQ(enpoly_decodeVertices(v, &c), five.data() + 15);
    // The first three bytes give (16, 0). Each later byte is one move, with x in the low nibble
    // and y in the high one: 0x11 adds (1, 1), 0x1F adds (-1, 1), and each 0xFF adds (-1, -1).
    const PolyVertex expected[] = {{16, 0}, {17, 1}, {16, 2}, {15, 1}, {14, 0}};
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(v[i].x == expected[i].x && v[i].y == expected[i].y) << "vertex " << i;
    EXPECT_EQ(enpoly_decodeShape(&c, five.data() + five.size(), 1), 0);
    EXPECT_EQ(c.data, five.data() + 8) << "the cursor stays on the last shape";
    uint32_t length = 7;
    EXPECT_EQ(enpoly_findAttribute(&c, ENPOLY_KEY_HEIGHT, &length), nullptr) << "an empty list holds nothing";
    EXPECT_EQ(length, 0u);

    // 0xFFFFFF: the vertex (-1, -1), the counts (4095, 4095).
    std::vector<uint8_t> minus = record20(1u << 8, {0xFF, 0xFF, 0xFF});
    ASSERT_EQ(enpoly_startShapes(&c, minus.data(), minus.data() + minus.size(), 1), 1);
    ASSERT_NE(enpoly_decodeVertices(v, &c), nullptr);
    EXPECT_EQ(v[0].x, -1);
    EXPECT_EQ(v[0].y, -1);
    int32_t x = 0, y = 0;
    // The same three bytes read without sign, as the version 9 ring counts are.
    enpoly_decodePoint(&x, &y, minus.data() + 8);
    EXPECT_EQ(x, 4095);
    EXPECT_EQ(y, 4095);
    // 0x800FFF is (-1, -2048) as a vertex.
    std::vector<uint8_t> corner = record20(1u << 8, {0xFF, 0x0F, 0x80});
    ASSERT_EQ(enpoly_startShapes(&c, corner.data(), corner.data() + corner.size(), 1), 1);
    enpoly_decodeVertices(v, &c);
    EXPECT_EQ(v[0].x, -1);
    EXPECT_EQ(v[0].y, -2048);

    // n = 0 still holds its first vertex.
    std::vector<uint8_t> none = record20(0, {0x05, 0x30, 0x00});
    ASSERT_EQ(enpoly_startShapes(&c, none.data(), none.data() + none.size(), 1), 1);
    // The vertex is read whatever the count says, so the result is 8 + 3 = 11 bytes in. The bytes
    // 05 30 00 form 0x003005: x = 5 from the low 12 bits and y = 3 from the high ones.
    EXPECT_EQ(enpoly_decodeVertices(v, &c), none.data() + 11);
    EXPECT_EQ(v[0].x, 5);
    EXPECT_EQ(v[0].y, 3);
}

TEST(ShapeTest, TheWalkAndTheAttributeListStayInsideTheirChunk)
{
    // Three absolute vertices of 3 bytes after the 8-byte header, 17 bytes in all.
    std::vector<uint8_t> good = record20(3u << 8, {0, 0, 0, 1, 0, 0, 2, 0, 0});
    struct Case {
        const char *what;
        std::vector<uint8_t> chunk;
        int v20;
        size_t shapes; // whole shapes the walk meets
    } cases[] = {
        {"a record crossing the end",
         [&] {
             std::vector<uint8_t> b = good;
             // Two records need 34 bytes and the chunk has 33, so the second must not be reported.
             b.insert(b.end(), good.begin(), good.end() - 1);
             return b;
         }(),
         1, 1},
        {"a partial header at the end",
         [&] {
             std::vector<uint8_t> b = good;
             // Three bytes cannot hold the 8-byte header, so the walk must end without reading one
             // from them.
             b.insert(b.end(), {1, 2, 3});
             return b;
         }(),
         1, 1},
        {"a chunk shorter than a header", {1, 2, 3, 4}, 1, 0},
        {"an attribute length past the chunk", record20(1u << 8, {0, 0, 0}, 0xFFFF), 1, 0},
        {"a box that is not there", record20(1u << 8 | ENPOLY_HAS_BOX, {0, 0, 0}), 1, 0},
        {"version-9 counts of 4095 and 4095", {0, 0, 0, 0, 3, 0xFF, 0xFF, 0xFF, 0, 0, 0}, 0, 0},
        {"version-9 donut past the chunk", {0, 0, 0, 0, 3, 3, 0x50, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0, 0},
    };
    // The last two cases turn on the ring counts: 4095 and 4095 would need 24570 bytes of points,
    // while 03 50 00 means a shell of 3 and a donut of 5, and the 9 bytes present hold just the
    // shell.
    for (const Case &c : cases)
        EXPECT_EQ(walk(c.chunk.data(), c.chunk.data() + c.chunk.size(), c.v20, [](const PolyShapeCursor &, size_t) {}),
                  c.shapes)
            << c.what;

    // A block whose length runs past the list is not taken, nor anything after it.
    std::vector<uint8_t> blocks = record20(1u << 8, {0, 0, 0, 2, 0, 0x10, 0x00, 7, 7, 10, 0, 0x20, 0x00, 1, 2}, 12);
    // The list is 12 bytes long. The first block takes 6 of them: length 2, key 0x10 and two bytes
    // of data. The second claims 10 bytes of data where 2 are left, so key 0x20 must not be found.
    PolyShapeCursor cursor;
    ASSERT_EQ(enpoly_startShapes(&cursor, blocks.data(), blocks.data() + blocks.size(), 1), 1);
    uint32_t length = 0;
    const uint8_t *data = enpoly_findAttribute(&cursor, 0x10, &length);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(length, 2u);
    EXPECT_EQ(data[0], 7);
    EXPECT_EQ(enpoly_findAttribute(&cursor, 0x20, &length), nullptr);
    EXPECT_EQ(length, 0u);
}

// Adds nothing to AreaFixture; it gives the tests on loaded maps a suite name of their own.
class ShapeMapTest : public AreaFixture {};

// The writer's maps of both versions, loaded as polygon and as topography maps: every
// sector's data chunk, reached through the sector lock, walks to exactly the model's shapes;
// so does the upper sector's.
TEST_F(ShapeMapTest, LoadedSectorsHoldTheModelsShapes)
{
    struct Case {
        int version;
        Kind kind;
    } cases[] = {{20, POLY}, {9, POLY}, {20, TOPO}};
    for (const Case &kase : cases) {
        int version = kase.version;
        SCOPED_TRACE("version " + std::to_string(version) + (kase.kind == TOPO ? " topography" : " polygons"));
        // Each case brings the engine up and down itself, so that the map counts and locks checked
        // below come from its own map alone.
        SetUp();
        mapgen::PolyMap model;
        model.version = version;
        for (int i = 0; i < 4; ++i) {
            mapgen::PolySector s;
            // Sector centres form a 2 by 2 grid, 4096 apart, with the upper row first: sector 0 is
            // at y = 5004096 and sector 2 at y = 5000000.
            s.centre = {1000000 + 4096 * (i % 2), 5000000 + 4096 * (1 - i / 2)};
            s.shapes = version == 20 ? v20Shapes() : v9Shapes();
            // Sector i gets i + 1 shapes, so a mix-up between sectors shows in the count. The
            // minimum matters for version 9, which has 3 shapes: growing the list to 4 would add
            // an empty one.
            s.shapes.resize(std::min(s.shapes.size(), static_cast<size_t>(i + 1)));
            model.sectors.push_back(s);
        }
        model.upperShapes = version == 20 ? v20Shapes() : v9Shapes();
        addAreaMap(kase.kind, "SHAPEP1.MAP", mapgen::writePolyMap(model));
        ASSERT_EQ(startAreaEngine(), 1);
        EXPECT_EQ(englobal_getTopoMapCount(), kase.kind == TOPO ? 1 : 0);
        // A topography map is found in this list too, as the TOPO case also takes its map from
        // here.
        MapHandle map = englobal_getPolyMaps()[0];
        // The size of one sector header, which differs by version; a wrong value would put every
        // header after the first at the wrong address.
        uint32_t stride = version == 20 ? 16 : 36;
        auto check = [&](uint8_t *header, bool upper, const std::vector<Shape> &shapes) {
            ASSERT_NE(header, nullptr);
            // The data is looked up only after the lock, which has to be taken and given back with
            // the pair of functions for the sector's own level.
            ASSERT_EQ(upper ? polyfile_lockUpperSector(header) : polyfile_lockSector(header), 1);
            // The header stores the number of its data chunk counted from chunk 5, so a stored 2
            // means chunk 7.
            uint32_t chunk = 5u + os_readU16(header + 10);
            const uint8_t *data = mapfile_chunkData(map, chunk);
            ASSERT_NE(data, nullptr);
            // The header has its own shape count, which must agree with what the walk finds in the
            // chunk.
            EXPECT_EQ(os_readU16(header + 14), shapes.size());
            size_t met = walk(data, data + map[chunk].size, version == 20, [&](const PolyShapeCursor &c, size_t k) {
                if (version == 20) expectShape(c, shapes[k]);
                else expectV9Shape(c, shapes[k]);
            });
            EXPECT_EQ(met, shapes.size());
            EXPECT_EQ(upper ? polyfile_unlockUpperSector(header) : polyfile_unlockSector(header), 0);
        };
        for (uint32_t i = 0; i < 4; ++i) {
            SCOPED_TRACE("sector " + std::to_string(i));
            // Chunk 1 holds the headers of the lower sectors one after another; chunk 2, used
            // below, holds that of the upper sector.
            check(svm_getSector(map[1].address + stride * i, SECTOR_POLY), false, model.sectors[i].shapes);
        }
        check(svm_getSector(map[2].address, SECTOR_POLY_UPPER), true, model.upperShapes);
        mapcache_evictAll(); // a sector stays pinned while its data is in memory
        EXPECT_EQ(svm_getLockedCount(), 0);
        EXPECT_EQ(enpoly_getChunkCount(map, 0), 4u);
        EXPECT_EQ(enpoly_getChunkCount(map, 1), 1u);
        // The map has two levels, so asking for a third gives 0.
        EXPECT_EQ(enpoly_getChunkCount(map, 2), 0u);
        TearDown();
    }
}

} // namespace
