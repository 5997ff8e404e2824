// Junction pictures: pieces turned by the arm angles into two 16-bit passes combined by their
// green component, the route leaving by the side the exit arm lies on, round a roundabout in
// the driving direction, and nonsense from the guidance kept inside the picture. The unit's
// artwork is not here: the pieces are made in the test.
#include "apps/map.h"
#include "engine/graphics/grbitmap.h"
#include "engine/graphics/grmain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Picture {
    int w, h;
    std::vector<uint8_t> pixels;
    int at(int x, int y) const { return pixels[size_t(x + y * w)]; } // y downward from the top row
    // The colour is within r pixels of (x, y).
    bool near(int x, int y, int colour, int r = 2) const
    {
        for (int dy = -r; dy <= r; dy++)
            for (int dx = -r; dx <= r; dx++) {
                int px = x + dx, py = y + dy;
                if (px >= 0 && px < w && py >= 0 && py < h && at(px, py) == colour) return true;
            }
        return false;
    }
};

constexpr int route = MAP_JUNCTION_ROUTE;

Picture draw(const JunctionShape &shape, int w, int h)
{
    Picture p{w, h, std::vector<uint8_t>(size_t(w) * size_t(h), 0xAA)};
    map_drawJunction(&shape, p.pixels.data(), w, h);
    return p;
}

JunctionShape crossing(int exitArm)
{
    JunctionShape s{};
    s.arms[0] = 3;
    s.angle[0][0] = 64;  // left
    s.angle[0][1] = 128; // ahead
    s.angle[0][2] = 192; // right
    s.exitArm[0] = exitArm;
    s.trafficSide = 1;
    return s;
}

// Texels by their palette green: 0x2A reads back as 42 (road), 0x2F as 46 (route), 0x20 as 34,
// 0x30 as 51.
struct Piece {
    GraphBitmap bitmap{};
    std::vector<uint8_t> pixels;
    Piece(int w, int h) : pixels(size_t(w) * size_t(h), 0)
    {
        bitmap.width = static_cast<uint16_t>(w);
        bitmap.height = static_cast<uint16_t>(h);
        bitmap.depth = 8;
        bitmap.colourKey = 1;
        bitmap.data = pixels.data();
    }
    // Rows from the top, '.' transparent, letters from the key.
    Piece(std::initializer_list<const char *> rows) : Piece(int(std::strlen(*rows.begin())), int(rows.size()))
    {
        int y = 0;
        for (const char *row : rows) {
            for (int x = 0; row[x] != '\0'; x++) {
                char c = row[x];
                pixels[size_t(y * bitmap.width + x)] = c == 'a' ? 0x2A : c == 'e' ? 0x2F : c == 'p' ? 0x20 : c == 'c' ? 0x30 : 0;
            }
            y++;
        }
    }
    void fill(int x0, int y0, int x1, int y1, uint8_t index) // inclusive, rows from the top
    {
        for (int y = std::max(0, y0); y <= std::min<int>(y1, bitmap.height - 1); y++)
            for (int x = std::max(0, x0); x <= std::min<int>(x1, bitmap.width - 1); x++)
                pixels[size_t(y * bitmap.width + x)] = index;
    }
};

// The pieces put in place for one test, then handed back to the catalogue.
struct Pieces {
    std::vector<Piece> small, big;
    Pieces(std::vector<Piece> s, std::vector<Piece> b) : small(std::move(s)), big(std::move(b))
    {
        for (std::vector<Piece> *set : {&small, &big})
            for (Piece &piece : *set) piece.bitmap.data = piece.pixels.data(); // copies kept the first buffer
        for (int i = 0; i < MAP_JUNCTION_PIECES; i++) {
            map_setJunctionPiece(0, i, i < int(small.size()) ? &small[size_t(i)].bitmap : nullptr);
            map_setJunctionPiece(1, i, i < int(big.size()) ? &big[size_t(i)].bitmap : nullptr);
        }
    }
    ~Pieces()
    {
        for (int i = 0; i < MAP_JUNCTION_PIECES; i++) map_setJunctionPiece(0, i, nullptr), map_setJunctionPiece(1, i, nullptr);
    }
};

// Pieces drawn as the artwork lays them out, at its two sizes: roads 5 (big 15) wide from the
// middle down, the route 3 (7) wide on the way in and out, a ring round an island.
std::vector<Piece> drawnPieces(int w, int h)
{
    const int cx = w / 2, cy = h / 2, size = std::min(w, h), half = (std::max(3, size / 8) | 1) / 2;
    const int stripe = half | 1, ring = (size / 2 - 1) * 21 / 50;
    std::vector<Piece> set(MAP_JUNCTION_PIECES, Piece(w, h));
    set[MAP_JUNCTION_ARM].fill(cx - half, cy, cx + half, h - 1, 0x2A);
    for (int i : {MAP_JUNCTION_EXIT, MAP_JUNCTION_APPROACH}) {
        set[size_t(i)].fill(cx - half, cy, cx + half, h - 1, 0x2A);
        set[size_t(i)].fill(cx - stripe / 2, cy, cx + stripe / 2, h - 1, 0x2F);
    }
    set[MAP_JUNCTION_CENTRE].fill(cx - half, cy - half, cx + half, cy + half, 0x2A);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            int d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
            if (d2 <= (ring + half) * (ring + half))
                set[MAP_JUNCTION_RING].pixels[size_t(y * w + x)] = d2 < (ring - half) * (ring - half) ? 0x20 : 0x2A;
        }
    return set;
}

Pieces drawnSets() { return Pieces(drawnPieces(41, 41), drawnPieces(112, 114)); }

// Hand-made 9 x 9 pieces turned by quarter turns land texel for texel: the arms clockwise from
// the way in at the bottom, the centre under the way in and the exit, the exit drawn last.
TEST(JunctionPicture, PiecesTurnedByTheArmAngles)
{
    // Each piece's middle is texel (4, 4); the arm runs down from it.
    std::vector<Piece> small;
    small.emplace_back(Piece{".........", ".........", ".........", ".........", ".........", "....a....", "....a....",
                             "....a....", "....a...."}); // arm
    small.emplace_back(Piece{".........", ".........", ".........", ".........", "....e....", "....e....", "....e....",
                             "....e....", "...eee..."}); // exit, its arrow at the end
    small.emplace_back(Piece{".........", ".........", ".........", ".........", "....p....", "....p....", "....p....",
                             "....p....", "....p...."}); // way in
    small.emplace_back(Piece{".........", ".........", ".........", "...c.c...", ".........", "...c.c...", ".........",
                             ".........", "........."}); // centre
    Pieces pieces(std::move(small), {});
    JunctionShape s = crossing(2); // left, ahead, and the exit to the right
    Picture p = draw(s, 50, 40);
    // Picture centre (25, 20), rows from the top.
    struct Expected {
        int x, y, colour;
        const char *what;
    } expected[] = {
        {21, 20, 42, "left arm, its end"},        {24, 20, 42, "left arm, by the centre"},
        {20, 20, 0, "beyond the left arm"},       {25, 16, 42, "arm ahead, its end"},
        {25, 19, 42, "arm ahead, by the centre"}, {25, 15, 0, "beyond the arm ahead"},
        {26, 20, 46, "exit by the centre"},       {29, 20, 46, "exit, its end"},
        {30, 20, 0, "beyond the exit"},           {29, 19, 46, "exit arrow, upper side"},
        {29, 21, 46, "exit arrow, lower side"},   {25, 21, 34, "way in by the centre"},
        {25, 24, 34, "way in, its end"},          {25, 20, 46, "the centre under the exit"},
        {24, 19, 51, "centre, upper left"},       {26, 19, 51, "centre, upper right"},
        {24, 21, 51, "centre, lower left"},       {26, 21, 51, "centre, lower right"},
        {1, 1, 0, "transparent"},                 {0, 0, MAP_JUNCTION_FRAME, "frame"},
        {49, 39, MAP_JUNCTION_FRAME, "frame"},    {0, 20, MAP_JUNCTION_FRAME, "frame"},
    };
    for (const Expected &e : expected) EXPECT_EQ(p.at(e.x, e.y), e.colour) << e.what << " at " << e.x << "," << e.y;

    // The exit to the left instead: the pieces turn the other way round.
    Picture q = draw(crossing(0), 50, 40);
    EXPECT_EQ(q.at(22, 20), 46) << "exit to the left";
    EXPECT_EQ(q.at(21, 21), 46) << "its arrow";
    EXPECT_EQ(q.at(28, 20), 42) << "the right arm is an arm";
}

// Arms at any angle keep the pieces' own colours: a pixel on a slanted edge takes one texel, never
// a blend whose green would read as some other colour of the palette.
TEST(JunctionPicture, SlantedArmsHoldOnlyThePiecesColours)
{
    Pieces pieces = drawnSets();
    const std::vector<int> allowed = {0, 42, 46, MAP_JUNCTION_FRAME}; // transparent, road, route, frame
    for (int size = 0; size < 2; size++) {
        const int w = size ? 143 : 50, h = size ? 113 : 40;
        for (int a = 5; a < 128; a += 11) {
            JunctionShape s = crossing(1);
            s.angle[0][0] = static_cast<uint8_t>(a);
            s.angle[0][1] = static_cast<uint8_t>(a + 61);
            s.angle[0][2] = static_cast<uint8_t>(256 - a);
            Picture p = draw(s, w, h);
            int stray = 0;
            for (uint8_t v : p.pixels) stray += std::find(allowed.begin(), allowed.end(), v) == allowed.end();
            EXPECT_EQ(stray, 0) << w << " x " << h << ", arms at " << a << ", " << a + 61 << ", " << 256 - a;
        }
    }
}

TEST(JunctionPicture, PassesCombineByTheLargerGreen)
{
    // Red and blue never count; green 252 (0x07E0) is 63, green 4 (0x0020) is 1.
    const uint16_t first[6] = {0x0000, 0x07E0, 0x05C0, 0xF81F, 0x0020, 0x0000};
    const uint16_t second[6] = {0x0000, 0x0000, 0x0600, 0x07E0, 0x0000, 0xFFFF};
    const uint8_t expected[6] = {0, 63, 48, 63, 1, 63};
    uint8_t out[6];
    std::fill(out, out + 6, 0xAA);
    map_combineJunctionPasses(first, second, out, 6);
    for (int i = 0; i < 6; i++) EXPECT_EQ(out[i], expected[i]) << "pixel " << i;
}

TEST(JunctionPicture, TheRouteLeavesByTheExitArm)
{
    Pieces pieces = drawnSets();
    enum Side { LEFT, AHEAD, RIGHT };
    struct Case {
        const char *what;
        int exitArm;
        int w, h;
        Side to, notTo;
    } cases[] = {
        {"left, row picture", 0, 50, 40, LEFT, RIGHT},
        {"ahead, row picture", 1, 50, 40, AHEAD, RIGHT},
        {"right, row picture", 2, 50, 40, RIGHT, LEFT},
        {"right, big picture", 2, 143, 113, RIGHT, AHEAD},
        {"left, big picture", 0, 143, 113, LEFT, AHEAD},
    };
    for (const Case &c : cases) {
        Picture p = draw(crossing(c.exitArm), c.w, c.h);
        int cx = c.w / 2, cy = c.h / 2, reach = std::min(c.w, c.h) * 3 / 8;
        auto at = [&](Side side, int colour) {
            return side == LEFT ? p.near(cx - reach, cy, colour)
                 : side == RIGHT ? p.near(cx + reach, cy, colour)
                                 : p.near(cx, cy - reach, colour);
        };
        EXPECT_TRUE(at(c.to, route)) << c.what;
        EXPECT_FALSE(at(c.notTo, route)) << c.what;
        EXPECT_TRUE(p.near(cx, cy + reach, route)) << c.what << ": the approach from the bottom";
        EXPECT_EQ(p.at(1, 1), 0) << c.what << ": transparent outside the roads";
        EXPECT_EQ(p.at(0, 0), MAP_JUNCTION_FRAME) << c.what;
        EXPECT_EQ(p.at(c.w - 1, c.h - 1), MAP_JUNCTION_FRAME) << c.what;
    }
}

TEST(JunctionPicture, RoundaboutInTheDrivingDirection)
{
    Pieces pieces = drawnSets();
    const int island = MAP_JUNCTION_ISLAND;
    struct Case {
        const char *what;
        int side;
        int exitAngle;
        bool right, top, left; // the route passes the ring there
    } cases[] = {
        {"right-hand traffic, ahead", 1, 128, true, true, false},
        {"left-hand traffic, ahead", -1, 128, false, true, true},
        {"right-hand traffic, right", 1, 192, true, false, false},
        {"left-hand traffic, right", -1, 192, true, true, true},
        {"right-hand traffic, left", 1, 64, true, true, true},
        {"left-hand traffic, left", -1, 64, false, false, true},
    };
    for (const Case &c : cases) {
        JunctionShape s = crossing(0);
        s.roundabout = 1;
        s.trafficSide = static_cast<int8_t>(c.side);
        s.exitArm[0] = c.exitAngle / 64 - 1;
        Picture p = draw(s, 143, 113);
        int cx = 143 / 2, cy = 113 / 2, ring = 56 * 42 / 100;
        EXPECT_EQ(p.at(cx, cy), island) << c.what;
        EXPECT_EQ(p.near(cx + ring, cy, route), c.right) << c.what;
        EXPECT_EQ(p.near(cx, cy - ring, route), c.top) << c.what;
        EXPECT_EQ(p.near(cx - ring, cy, route), c.left) << c.what;
    }
}

// The arrow round the ring: a piece per started eighth of the way, each of six vertices on the
// ring's road, from the entry at the bottom to the exit on the driving side.
TEST(JunctionPicture, RoundaboutArrowInArcPieces)
{
    struct Case {
        int side, exitAngle, pieces;
        int endAngle; // where the last piece ends, clockwise from the bottom of the picture
    } cases[] = {
        {1, 192, 2, 192},  // right-hand traffic, first right: a quarter anticlockwise
        {1, 128, 4, 128},  // ahead
        {1, 64, 6, 64},    // left: three quarters round
        {1, 40, 7, 40},    // beyond three quarters
        {-1, 64, 2, 64},   // left-hand traffic, first left: a quarter clockwise
        {-1, 192, 6, 192}, // its right: three quarters
        {1, 0, 8, 0},      // back the way it came: the whole ring
    };
    const double cx = 71, cy = -56, radius = 23, half = 3.5;
    auto angleOf = [&](const PolyVertex &v) { // 0..256 clockwise from straight down
        double a = std::atan2(-(v.x / 512.0 - cx), -(v.y - cy)) * 128 / 3.14159265358979;
        return a < 0 ? a + 256 : a;
    };
    for (const Case &c : cases) {
        JunctionShape s = crossing(0);
        s.trafficSide = static_cast<int8_t>(c.side);
        s.angle[0][0] = static_cast<uint8_t>(c.exitAngle);
        RoundaboutArrow arrow;
        map_buildRoundaboutArrow(&s, cx, cy, radius, half, &arrow);
        SCOPED_TRACE(testing::Message() << "side " << c.side << ", exit " << c.exitAngle);
        ASSERT_EQ(arrow.rings, c.pieces);
        for (int r = 0; r < arrow.rings; r++) {
            int begin = arrow.ringStarts[r], end = r + 1 < arrow.rings ? arrow.ringStarts[r + 1] : arrow.count;
            EXPECT_LE(end - begin - 1, 6) << "piece " << r;
            EXPECT_EQ(arrow.vertices[begin].x, arrow.vertices[end - 1].x) << "piece " << r << " closed";
            EXPECT_EQ(arrow.vertices[begin].y, arrow.vertices[end - 1].y) << "piece " << r << " closed";
            for (int i = begin; i < end; i++) {
                double d = std::hypot(arrow.vertices[i].x / 512.0 - cx, arrow.vertices[i].y - cy);
                EXPECT_GT(d, radius - half - 1) << "piece " << r;
                EXPECT_LT(d, radius + half + 2) << "piece " << r;
            }
        }
        EXPECT_NEAR(angleOf(arrow.vertices[0]), 0, 1) << "starts at the entry";
        // The last piece's outer edge ends at its third vertex.
        double last = angleOf(arrow.vertices[arrow.ringStarts[arrow.rings - 1] + 2]);
        EXPECT_NEAR(std::fmod(last + 256 - c.endAngle + 128, 256) - 128, 0, 1) << "ends at the exit";
        // Going the driving way: the second vertex lies anticlockwise (right-hand traffic) of the first.
        double second = angleOf(arrow.vertices[1]);
        EXPECT_EQ(c.side > 0 ? second > 128 : second < 128, true) << "turned to the driving side";
    }
}

// A close next junction is drawn beyond the exit; arm counts and exits out of range are
// held inside the arrays and the picture.
TEST(JunctionPicture, NextJunctionAndBadShapes)
{
    Pieces pieces = drawnSets();
    JunctionShape s = crossing(1);
    s.arms[1] = 2;
    s.angle[1][0] = 64;
    s.angle[1][1] = 192;
    s.exitArm[1] = 1; // right after the straight crossing
    Picture p = draw(s, 143, 113);
    bool rightOfCentre = false;
    for (int y = 0; y < 40; y++)
        for (int x = 143 / 2 + 20; x < 143; x++) rightOfCentre = rightOfCentre || p.at(x, y) == route;
    EXPECT_TRUE(rightOfCentre) << "the route turns right at the next junction, in the upper half";

    JunctionShape bad{};
    bad.arms[0] = 1000;
    bad.exitArm[0] = -5;
    bad.arms[1] = -3;
    bad.exitArm[1] = 77;
    Picture q = draw(bad, 50, 40);
    EXPECT_TRUE(q.near(25, 37, route)) << "drawn all the same";
    std::vector<uint8_t> tiny(16, 0xAA);
    map_drawJunction(&bad, tiny.data(), 4, 4); // too small: left alone
    EXPECT_EQ(tiny[0], 0xAA);
    map_drawJunction(nullptr, tiny.data(), 4, 4);
}

} // namespace
