#include "engine/graphics/grbitmap.h"

#include "engine/graphics/grmain.h"
#include "surface.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// A 10 x 3 glyph, two bytes per row:
//   row 0: 1100000001  row 1: 0011111100  row 2: 1010101010
const uint8_t kGlyph[] = {0xC0, 0x40, 0x3F, 0x00, 0xAA, 0x80};

bool glyphBit(int column, int row) { return kGlyph[row * 2 + column / 8] & (0x80 >> (column % 8)); }

TEST(GraphGlyph, MonoOpaqueAndTransparentAtBothDepths)
{
    for (int depth : {8, 16}) {
        for (int transparent : {0, 1}) {
            TestSurface s(14, 6, depth, 1);
            graph_clear(5);
            const int colours[2] = {2, 3};
            Rect place = {2, -4, 11, -2};
            graph_drawMonoBitmap(&place, kGlyph, 2, transparent, colours);
            for (int row = 0; row < 3; row++)
                for (int col = 0; col < 10; col++) {
                    int want = glyphBit(col, row) ? 3 : transparent ? 5 : 2;
                    ASSERT_EQ(s.get(2 + col, -2 - row), want) << depth << " " << col << "," << row;
                }
            EXPECT_EQ(s.get(1, -2), 5);
        }
    }
}

// Places that start left of or above the clip show the glyph from the clipped offset on.
TEST(GraphGlyph, MonoClippedOffsets)
{
    struct Case {
        Rect place;
        Rect clip;
    } cases[] = {
        {{-3, -2, 6, 0}, {0, -9, 19, 0}},   // three columns cut on the left
        {{4, -5, 13, -3}, {0, -9, 19, -4}}, // one row cut at the top
        {{4, -5, 13, -3}, {9, -9, 10, -5}}, // a window into the middle
    };
    for (const Case &c : cases) {
        TestSurface s(20, 10, 16);
        graph_clear(0);
        graph_context.clip = c.clip;
        const int colours[2] = {1, 2};
        graph_drawMonoBitmap(&c.place, kGlyph, 2, 0, colours);
        for (int y = 0; y > -10; y--)
            for (int x = 0; x < 20; x++) {
                bool inPlace = x >= c.place.left && x <= c.place.right && y >= c.place.bottom &&
                               y <= c.place.top;
                bool inClip = graph_inClip(x, y);
                int want = !(inPlace && inClip) ? 0 : glyphBit(x - c.place.left, c.place.top - y) ? 2 : 1;
                ASSERT_EQ(s.get(x, y), want) << x << "," << y;
            }
    }
}

TEST(GraphGlyph, CoverageWeights)
{
    TestSurface s(4, 2, 16);
    // Over a white surface in black: full coverage leaves 3/256 of the base.
    const uint8_t cover[4] = {0x40, 0x00, 0x20, 0x7F};
    const int colours[2] = {0, 0x0000};
    s.fill(0xFFFF);
    Rect place = {0, 0, 3, 0};
    graph_drawCoverageBitmap(&place, cover, 4, 1, colours);
    auto channelR = [&](int x) { return (s.get(x, 0) & 0xF800) >> 8; };
    EXPECT_EQ(channelR(0), ((248 * 3) >> 8) & 0xF8);  // 0x40: a = 252
    EXPECT_EQ(channelR(1), ((248 * 255) >> 8) & 0xF8); // 0: a = 0, still rewritten
    EXPECT_EQ(channelR(2), ((248 * (255 - 128)) >> 8) & 0xF8);
    EXPECT_EQ(channelR(3), ((248 * (255 - 252)) >> 8) & 0xF8); // 0x7F: low bits 63

    // Opaque mode blends over the background colour, not the surface.
    TestSurface s8(2, 1, 8);
    s8.fill(0x00);
    const uint8_t zero[2] = {0, 0};
    const int onWhite[2] = {0xFF, 0x00};
    Rect two = {0, 0, 1, 0};
    graph_drawCoverageBitmap(&two, zero, 2, 0, onWhite);
    // 255 * 255 >> 8 = 254 per channel: index of (254, 254, 254).
    EXPECT_EQ(s8.get(0, 0), graph_rgbToPixel(254, 254, 254));
}

TEST(GraphGlyph, SubpixelChannelsFollowTheStartingThird)
{
    TestSurface s(6, 1, 8);
    s.fill(0x00);
    // Starting at third 4 (pixel 1, green): bits 1 1 1 1 -> green, blue of pixel 1, red and
    // green of pixel 2.
    const uint8_t bits[1] = {0xF0};
    const int colours[2] = {0, 0xFF};
    Rect place = {4, 0, 7, 0};
    graph_drawMonoBitmapSubpixel(&place, bits, 1, 0, colours);
    EXPECT_EQ(s.get(0, 0), 0);
    EXPECT_EQ(s.get(1, 0), graph_rgbToPixel(0, 255, 255));
    EXPECT_EQ(s.get(2, 0), graph_rgbToPixel(255, 255, 0));
    EXPECT_EQ(s.get(3, 0), 0);
}

// A surface whose every pixel is unique shows any smear.
void fillUnique(TestSurface &s)
{
    for (int y = 0; y > -s.height(); y--)
        for (int x = 0; x < s.width(); x++) s.set(x, y, static_cast<uint16_t>(x * 997 - y * 7 + 1));
}

TEST(GraphCopyRect, MovesWithoutSmearing)
{
    struct Case {
        int dx, dy;
    } cases[] = {{0, -10}, {0, 10}, {7, 0}, {-7, 0}, {5, -3}, {-4, 6}};
    for (const Case &c : cases) {
        TestSurface s(320, 240, 16);
        fillUnique(s);
        TestSurface before = s;
        Rect whole = {0, -239, 319, 0};
        graph_copyRect(&whole, c.dx, c.dy);
        for (int y = 0; y > -240; y -= 3)
            for (int x = 0; x < 320; x += 3) {
                int sx = x - c.dx, sy = y - c.dy;
                bool moved = sx >= 0 && sx < 320 && sy <= 0 && sy > -240;
                int want = moved ? before.get(sx, sy) : before.get(x, y);
                ASSERT_EQ(s.get(x, y), want) << c.dx << "," << c.dy << " at " << x << "," << y;
            }
    }
}

TEST(GraphCopyRect, ClippedAtBothEnds)
{
    TestSurface s(20, 20, 8, 3);
    fillUnique(s);
    TestSurface before = s;
    Rect source = {0, -10, 10, 0};
    graph_copyRect(&source, 8, -5);
    for (int y = 0; y > -20; y--)
        for (int x = 0; x < 20; x++) {
            int sx = x - 8, sy = y + 5;
            bool srcIn = sx >= 3 && sx <= 10 && sy <= -3 && sy >= -10;
            bool dstIn = graph_inClip(x, y);
            int want = srcIn && dstIn ? before.get(sx, sy) : before.get(x, y);
            ASSERT_EQ(s.get(x, y), want) << x << "," << y;
        }
}

} // namespace
