// Tests of text: metrics of a hand-made font, third-of-a-pixel fonts, glyphs on the cell geometry
// at both depths with clipping, no font or surface, and text rotated by a quarter turn.
#include "engine/graphics/grtext.h"

#include "engine/graphics/grbitmap.h"
#include "engine/graphics/grfont.h"
#include "engine/graphics/grmain.h"
#include "surface.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

namespace {

// A tiny font, ascent 5, descent 2: 'x' a 3 x 3 block on the baseline, 'q' a 2 x 4 stroke
// reaching two rows below it, 'o' a 2 x 2 block lifted one row above the baseline and
// advancing 1 row down, the space blank; every other code a 1 x 1 dot.
struct TinyFont {
    uint8_t block[3] = {0xE0, 0xE0, 0xE0};
    uint8_t stroke[4] = {0xC0, 0xC0, 0xC0, 0xC0};
    uint8_t two[2] = {0xC0, 0xC0};
    uint8_t dot[1] = {0x80};
    uint8_t blank[1] = {0};
    GraphBitmap bitmaps[256] = {};
    GraphGlyph glyphs[256] = {};
    GraphFont font = {};

    explicit TinyFont(char marker)
    {
        for (int code = 0; code < 256; code++) {
            GraphGlyph &g = glyphs[code];
            GraphBitmap &b = bitmaps[code];
            const uint8_t *data = dot;
            g = {1, 1, 0, 1, 2, 0, &b};
            if (code == 'x') data = block, g = {3, 3, 0, 3, 4, 0, &b};
            if (code == 'q') data = stroke, g = {2, 4, 1, 2, 3, 0, &b};
            if (code == 'o') data = two, g = {2, 2, -1, 3, 3, 1, &b};
            if (code == ' ') data = blank, g = {1, 1, 0, 0, 2, 0, &b};
            b.width = g.width;
            b.height = g.height;
            b.depth = 1;
            b.colourKey = 1;
            b.data = data;
            std::snprintf(b.name, sizeof b.name, "Tahoma_10pt%c%03d", marker, code);
            font.glyphs[code] = &g;
        }
        std::strcpy(font.name, "Tiny");
        font.pointSize = 10;
        font.ascent = 5;
        font.descent = 2;
    }
};

TEST(GraphText, MetricsOfAHandMadeFont)
{
    TinyFont tiny('_');
    TestSurface s(8, 8, 8);
    graph_setFont(nullptr, &tiny.font);
    EXPECT_EQ(graph_getFontHeight(), 7);
    EXPECT_EQ(graph_getTextWidth(""), 0);
    EXPECT_EQ(graph_getTextWidth("xq o"), 4 + 3 + 2 + 3);

    // b = -ascent = -5. 'x': top b + 3, bottom top - 2. 'q' at pen 4: columns 5..6, top b + 2,
    // bottom top - 3. 'o' at pen 0: columns -1..0, then the row origin drops by one for 'x'.
    struct Case {
        const char *text;
        Rect want; // left, bottom, right, top relative to the cell's top-left
    } cases[] = {
        {"", {0, 0, 0, 0}},      {"x", {0, -4, 2, -2}}, {"xq", {0, -6, 6, -2}}, {"   ", {100, 100, -100, -100}},
        {"ox", {-1, -5, 5, -2}},
    };
    for (const Case &c : cases) {
        Rect r;
        graph_getTextBounds(&r, c.text);
        EXPECT_EQ((std::vector<int>{r.left, r.bottom, r.right, r.top}),
                  (std::vector<int>{c.want.left, c.want.bottom, c.want.right, c.want.top}))
            << '"' << c.text << '"';
    }
}

TEST(GraphText, ThirdOfAPixelFontsConvertWidthsAndBounds)
{
    TinyFont tiny('@');
    TestSurface s(8, 8, 8);
    graph_setFont(nullptr, &tiny.font);
    EXPECT_EQ(graph_getTextWidth("xx"), (8 - 1) / 3 + 1);
    Rect r;
    graph_getTextBounds(&r, "xx");
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.right, (6 - 1) / 3 + 1);
}

TEST(GraphText, GlyphsLandOnTheCellGeometryAtBothDepthsAndClip)
{
    TinyFont tiny('_');
    for (int depth : {8, 16}) {
        TestSurface s(16, 12, depth, 1);
        s.fill(0);
        graph_setFont(nullptr, &tiny.font);
        graph_drawText("xq", 2, -1, 9);
        // Baseline row -1 - 5 + 1 = -5: 'x' rows -3..-5 at columns 2..4; 'q' (pen 6, xOffset 1)
        // rows -4..-7 at columns 7..8.
        for (int y = 0; y > -12; y--)
            for (int x = 0; x < 16; x++) {
                bool inX = x >= 2 && x <= 4 && y <= -3 && y >= -5;
                bool inQ = x >= 7 && x <= 8 && y <= -4 && y >= -7;
                ASSERT_EQ(s.get(x, y), inX || inQ ? 9 : 0) << depth << " " << x << "," << y;
            }
        // Half outside the clip: only the inside is drawn.
        TestSurface c(16, 12, depth, 3);
        graph_setFont(nullptr, &tiny.font);
        graph_drawText("x", 1, -1, 9);
        EXPECT_TRUE(c.guardIntact());
        EXPECT_EQ(c.get(3, -3), 9);
    }
}

TEST(GraphText, NoFontOrNoSurfaceDrawsNothing)
{
    TinyFont tiny('_');
    TestSurface s(8, 8, 8);
    s.fill(0);
    graph_setFont(nullptr, nullptr);
    graph_drawText("x", 0, 0, 9);
    EXPECT_EQ(s.countNot(0), 0);
    GraphContext other{};
    other.font = &tiny.font;
    graph_setFont(&other, &tiny.font);
    EXPECT_EQ(graph_getFont(&other), &tiny.font);
    EXPECT_EQ(graph_getFont(nullptr), nullptr);
}

TEST(GraphText, RotatedTextByAQuarterTurnRunsUpTheSurface)
{
    graph_buildPalette565();
    TinyFont tiny('_');
    TestSurface s(20, 20, 8);
    s.fill(0);
    graph_setFont(nullptr, &tiny.font);
    ASSERT_EQ(graph_drawTextRotated("xx", 5, -15, 0xFF, 64), 1);
    int minY = 0, maxY = -20, count = 0;
    for (int y = 0; y > -20; y--)
        for (int x = 0; x < 20; x++)
            if (s.get(x, y) != 0) {
                count++;
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
    EXPECT_EQ(count, 18);              // two 3 x 3 blocks
    EXPECT_GE(maxY - minY + 1, 4 + 3); // stacked along the advance, upwards
    // On a 16-bit surface the colour reaches the glyphs through the palette.
    TestSurface deep(20, 20, 16);
    deep.fill(0);
    graph_setFont(nullptr, &tiny.font);
    graph_drawTextRotated("x", 5, -5, 0xF800, 0);
    EXPECT_EQ(deep.countNot(0), 9);
    for (int y = 0; y > -20; y--)
        for (int x = 0; x < 20; x++)
            if (deep.get(x, y) != 0) { EXPECT_EQ(deep.get(x, y), graph_indexToRgb565(graph_rgb565ToIndex(0xF800))); }
    graph_context.pixels = nullptr;
    EXPECT_EQ(graph_drawTextRotated("x", 0, 0, 1, 0), 0);
}

} // namespace
