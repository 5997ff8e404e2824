// Tests of the fifteen built-in fonts: found by name, size and weight, their metrics, coverage
// and glyph layout, widths in table order, and drawn letters landing where the cell says.
// The generated fonts against the metrics table the screens were laid out with.
#include "guidef/builtinfonts.h"

#include "engine/graphics/grbitmap.h"
#include "engine/graphics/grfont.h"
#include "engine/graphics/grmain.h"
#include "engine/graphics/grtext.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

// Holds the fifteen built-in fonts to kTable, whose row i gives the expected figures for entry i
// of fonts_builtinTable. The fixture installs that font table before each test and resets the
// fonts afterwards. The tests go from lookup to the stored glyph data, then to text widths, and
// last to pixels drawn into a small in-memory context, so a wrong offset shows up as ink in the
// wrong row or column. Space, digit and em are advances in pixels; the box figures describe the
// hollow square that stands for a code without a character.
struct Metrics {
    int size, bold, ascent, descent, space, digit, em, widest, boxSide, boxLeft, boxStroke;
    const char *prefix;
};

// Row order must match the font table, because tests index both with the same i. Prefixes are the
// start of the glyph bitmaps' names: bold 8 point has two underscores before the code and regular
// 8 point has one, so their names differ.
const Metrics kTable[15] = {
    {10, 0, 13, 3, 4, 7, 10, 18, 10, 2, 1, "Tahoma_10pt_"},  {11, 0, 15, 3, 5, 8, 12, 21, 11, 2, 1, "Tahoma_11pt_"},
    {10, 1, 13, 3, 4, 8, 11, 20, 10, 1, 1, "Tahoma_10pt_"},  {11, 1, 15, 3, 4, 10, 13, 25, 11, 2, 1, "Tahoma_11pt_"},
    {16, 0, 21, 4, 7, 11, 16, 29, 16, 3, 1, "Tahoma_16pt_"}, {8, 1, 11, 2, 3, 7, 10, 18, 8, 1, 1, "Tahoma_8pt__"},
    {16, 1, 21, 4, 6, 13, 19, 35, 16, 3, 1, "Tahoma_16pt_"}, {9, 1, 12, 2, 4, 8, 11, 20, 9, 1, 1, "Tahoma_9pt__"},
    {12, 1, 16, 3, 5, 10, 14, 27, 12, 2, 1, "Tahoma_12pt_"}, {14, 1, 19, 4, 6, 12, 17, 32, 14, 2, 1, "Tahoma_14pt_"},
    {18, 1, 24, 5, 7, 15, 21, 40, 18, 3, 2, "Tahoma_18pt_"}, {24, 1, 32, 7, 9, 20, 29, 54, 24, 4, 2, "Tahoma_24pt_"},
    {14, 0, 19, 4, 6, 10, 15, 26, 14, 2, 1, "Tahoma_14pt_"}, {18, 0, 24, 5, 8, 13, 19, 33, 18, 3, 2, "Tahoma_18pt_"},
    {8, 0, 11, 2, 3, 6, 8, 15, 8, 1, 1, "Tahoma_8pt_"},
};

// Codes shown as the hollow box: the control codes, 127 and the five codes that Windows-1252
// leaves unassigned.
bool isMissing(int code)
{
    return code < 32 || code == 127 || code == 129 || code == 141 || code == 143 || code == 144 || code == 157;
}

class BuiltinFonts : public ::testing::Test {
  protected:
    void SetUp() override { graph_setFontTable(fonts_builtinTable()); }
    void TearDown() override { graph_resetFonts(); }
};

TEST_F(BuiltinFonts, FifteenFontsFoundByNameSizeAndWeight)
{
    GraphFont *const *table = fonts_builtinTable();
    for (int i = 0; i < 15; i++) {
        ASSERT_NE(table[i], nullptr) << i;
        EXPECT_EQ(graph_findFont("Tahoma", kTable[i].size, kTable[i].bold, 0), table[i]) << i;
        EXPECT_EQ(graph_isFont(table[i]), 1);
    }
    EXPECT_EQ(table[15], nullptr);
    // Sizes 9, 12 and 24 exist in bold only, and asking for the regular weight must give null
    // instead of the bold font.
    EXPECT_EQ(graph_findFont("Tahoma", 9, 0, 0), nullptr);
    EXPECT_EQ(graph_findFont("Tahoma", 12, 0, 0), nullptr);
    EXPECT_EQ(graph_findFont("Tahoma", 24, 0, 0), nullptr);
    EXPECT_EQ(graph_findFont("tahoma", 10, 0, 0), nullptr);
    EXPECT_EQ(graph_findFont("Tahoma", 10, 0, 1), nullptr);
    EXPECT_EQ(graph_isFont(nullptr), 0);
}

TEST_F(BuiltinFonts, MetricsCoverageAndGlyphLayoutOfEveryFont)
{
    GraphFont *const *table = fonts_builtinTable();
    std::set<const void *> seen;
    for (int i = 0; i < 15; i++) {
        const Metrics &m = kTable[i];
        const GraphFont *f = table[i];
        SCOPED_TRACE(i);
        EXPECT_STREQ(f->name, "Tahoma");
        EXPECT_EQ(f->ascent, m.ascent);
        EXPECT_EQ(f->descent, m.descent);
        EXPECT_EQ(f->italic, 0);
        for (int code = 0; code < 256; code++) {
            const GraphGlyph *g = f->glyphs[code];
            ASSERT_NE(g, nullptr) << code;
            const GraphBitmap *bm = g->bitmap;
            // The set spans all the fonts, so glyphs, bitmaps and pixel data must be distinct
            // across fonts as well as within one. A repeated address makes insert report false.
            EXPECT_TRUE(seen.insert(g).second && seen.insert(bm).second && seen.insert(bm->data).second)
                << "shared glyph " << code;
            char name[32];
            std::snprintf(name, sizeof name, "%s%03d", m.prefix, code);
            EXPECT_STREQ(bm->name, name);
            EXPECT_EQ(bm->depth, 1);
            EXPECT_EQ(bm->colourKey, 1);
            // One OR tests both flags: the result is 0 only when neither is set.
            EXPECT_EQ(bm->compressed | bm->fileBacked, 0);
            EXPECT_EQ(bm->width, g->width);
            EXPECT_EQ(bm->height, g->height);
            EXPECT_EQ(g->advanceY, 0);
            EXPECT_LE(g->advanceX, m.widest) << code;
            EXPECT_GE(g->xOffset, -2) << code;
            if (code == 32 || code == 160) {
                // A blank is a single clear pixel: 1 x 100 + 1 is 101, where a height of 2 would
                // give 102. Its advance alone makes the gap.
                EXPECT_EQ(g->width * 100 + g->height, 101);
                EXPECT_EQ(static_cast<const uint8_t *>(bm->data)[0], 0);
                EXPECT_EQ(g->advanceX, m.space);
                continue;
            }
            // Inside the cell: not above its top row, not below its bottom row.
            EXPECT_LE(g->yOffset, m.ascent) << code;
            // yOffset counts up from the baseline to the glyph's top, so subtracting the height
            // gives its lower edge. For 'g' in the first font that is 7 - 10 = -3, exactly the
            // descent of 3.
            EXPECT_GE(g->yOffset - g->height, -m.descent) << code;
            if (isMissing(code)) {
                EXPECT_EQ(g->width, m.boxSide);
                EXPECT_EQ(g->height, m.boxSide);
                EXPECT_EQ(g->xOffset, m.boxLeft);
                EXPECT_EQ(g->yOffset, m.boxSide);
                EXPECT_EQ(g->advanceX, m.ascent);
                // Hollow, with the stroke of the table.
                const auto *bits = static_cast<const uint8_t *>(bm->data);
                // Rows are padded to whole bytes, with the leftmost pixel in the top bit. A box 10
                // wide takes 2 bytes a row, so its middle row 5 starts at byte 10. Bit 0x80 there
                // is the left stroke, and the bit just past the stroke must be clear: 0x40 for a
                // stroke of 1, 0x20 for 2.
                int stride = (g->width + 7) / 8, mid = g->height / 2;
                EXPECT_TRUE(bits[mid * stride] & 0x80);
                EXPECT_EQ(!!(bits[mid * stride] & (0x80 >> m.boxStroke)), 0);
            } else if (code >= '0' && code <= '9') {
                EXPECT_EQ(g->advanceX, m.digit) << code;
            } else if (code == 'M') {
                EXPECT_EQ(g->advanceX, m.em);
            }
        }
    }
    const GraphGlyph *a = table[0]->glyphs['A'], *g = table[0]->glyphs['g'];
    EXPECT_EQ((std::vector<int>{a->width, a->height, a->xOffset, a->yOffset, a->advanceX}),
              (std::vector<int>{7, 9, 0, 9, 8}));
    EXPECT_EQ((std::vector<int>{g->width, g->height, g->yOffset}), (std::vector<int>{6, 10, 7}));
}

TEST_F(BuiltinFonts, WidthsAndTheRegularFontsInTableOrder)
{
    GraphFont *const *table = fonts_builtinTable();
    graph_setFont(nullptr, table[0]);
    EXPECT_EQ(graph_getTextWidth(""), 0);
    // Three advances of 8; the height below is ascent 13 plus descent 3.
    EXPECT_EQ(graph_getTextWidth("AAA"), 24);
    EXPECT_EQ(graph_getFontHeight(), 16);
    for (int i = 0; i < 15; i++) {
        graph_setFont(nullptr, table[i]);
        EXPECT_EQ(graph_getTextWidth("0123456789"), 10 * kTable[i].digit) << i;
    }
    std::vector<int> sizes;
    // The first call names the font to start from; passing null afterwards continues the same walk
    // until it returns null.
    for (GraphFont *f = graph_nextFont(table[0], 1, 0, 1, 0); f; f = graph_nextFont(nullptr, 1, 0, 1, 0))
        sizes.push_back(static_cast<int>(f->pointSize));
    EXPECT_EQ(sizes, (std::vector<int>{10, 11, 16, 14, 18, 8}));
}

TEST_F(BuiltinFonts, DrawnLettersAndBoxesLandWhereTheCellSays)
{
    std::vector<uint16_t> pixels(64 * 32, 0);
    GraphContext c{};
    c.pixels = pixels.data();
    c.width = 64;
    c.height = 32;
    c.depth = 16;
    // Rows run downwards from 0 to -31, so the bottom is the smaller number. Pixel (x, y) is
    // therefore at x - y * 64: column 2 of row -3 is element 194.
    c.clip = {0, -31, 63, 0};
    c.font = fonts_builtinTable()[0];
    graph_setContext(&c);
    // Lists the rows with ink between two columns, from the top down. The break enters each row
    // once, so front and back are the top and bottom of the drawn shape.
    auto rowsWithInk = [&](int x0, int x1) {
        std::vector<int> rows;
        for (int y = 0; y > -32; y--)
            for (int x = x0; x <= x1; x++)
                if (pixels[static_cast<size_t>(x - y * 64)] != 0) {
                    rows.push_back(y);
                    break;
                }
        return rows;
    };
    graph_drawText("A", 0, 0, 0xFFFF);
    std::vector<int> rows = rowsWithInk(0, 10);
    ASSERT_FALSE(rows.empty());
    // Row 0 is the top of the cell and the ascent is 13, so the baseline row is -12. 'A' is 9 high
    // and stands on it, which puts its top at -(13 - 9) = -4.
    EXPECT_EQ(rows.front(), -4);
    EXPECT_EQ(rows.back(), -12);

    // Clears the ink of 'A', which would otherwise be counted with the first box.
    std::fill(pixels.begin(), pixels.end(), 0);
    graph_drawText("\x01\x7F\x81", 0, 0, 0xFFFF);
    // Three 10 x 10 boxes at columns 2, 15 and 28, standing on the baseline row -12.
    for (int box = 0; box < 3; box++) {
        // The left bearing is 2 and each box advances by the ascent, 13.
        int left = 2 + 13 * box;
        EXPECT_EQ(rowsWithInk(left, left + 9), (std::vector<int>{-3, -4, -5, -6, -7, -8, -9, -10, -11, -12}));
        // Row -3 is the top edge of the box, so its last column is inked and the next one is
        // already the gap before the following box.
        EXPECT_NE(pixels[static_cast<size_t>(left + 9 + 3 * 64)], 0);
        EXPECT_EQ(pixels[static_cast<size_t>(left + 10 + 3 * 64)], 0);
    }
}

} // namespace
