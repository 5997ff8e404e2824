// Junction pictures: two 16-bit passes combined by their green component, the route leaving
// by the side the exit arm lies on, round a roundabout in the driving direction, and nonsense
// from the guidance kept inside the picture.
#include "apps/map.h"
#include "engine/graphics/grmain.h"

#include <gtest/gtest.h>

#include <algorithm>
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

TEST(JunctionPicture, TheRouteLeavesByTheExitArm)
{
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

// A close next junction is drawn beyond the exit; arm counts and exits out of range are
// held inside the arrays and the picture.
TEST(JunctionPicture, NextJunctionAndBadShapes)
{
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
