// The five pages of the test card on a 320 x 240 context of either depth: every font with a
// pangram and the Windows-1252 extras, primitives, polygons, and plain, scaled and turned bitmaps.
#include "testcard_scenes.h"

#include "engine/graphics/grcomplex.h"
#include "engine/graphics/grbitmap.h"
#include "engine/graphics/grfont.h"
#include "engine/graphics/grmain.h"
#include "engine/graphics/grpoly.h"
#include "engine/graphics/grsimple.h"
#include "engine/graphics/grtext.h"

#include <cstdio>
#include <cstdlib>

namespace {

// Called anew for each drawing instead of keeping pixel values in statics, because the same page
// is drawn at 16 and at 8 bits.
int rgb(int r, int g, int b) { return graph_rgbToPixel(r, g, b); }

// Every font: its name, size and weight, a pangram and the Windows-1252 extras.
void drawFonts(int first, int last)
{
    // Draws the table entries first to last, both included, and stops early at a null entry.
    graph_clear(rgb(255, 255, 255));
    GraphFont *const *table = graph_getFontTable();
    int y = -2;
    for (int i = first; i <= last && table[i]; i++) {
        // The font is set before the text and before the height is asked for, so each line moves
        // down by the height of its own font.
        graph_setFont(nullptr, table[i]);
        char line[160];
        // The escapes are single Windows-1252 bytes (three umlauts, an accented e and the euro
        // sign), not UTF-8.
        std::snprintf(line, sizeof line, "%d %dpt%s Quick brown fox 0123456789 \xC4\xD6\xDC\xE9\x80", i,
                      static_cast<int>(table[i]->pointSize), table[i]->bold ? " bold" : "");
        graph_drawText(line, 2, y, rgb(0, 0, 0));
        y -= graph_getFontHeight();
    }
}

// Leaves font 14 set in the context, so a caller that wants another font for its own text has to
// set it after the label.
void label(const char *text, int x, int y)
{
    graph_setFont(nullptr, graph_getFontTable()[14]);
    graph_drawText(text, x, y, rgb(0, 0, 0));
}

void drawPrimitives()
{
    // y is 0 at the top row and gets more negative going down, to -239. A Rect is left, bottom,
    // right, top: {10, -50, 50, -10} lies between 10 and 50 rows below the top.
    graph_clear(rgb(230, 230, 220));
    // Row 1: rectangle, thin lines, circles.
    Rect r = {10, -50, 50, -10};
    graph_fillRect(&r, rgb(200, 0, 0));
    graph_drawLine(60, -10, 120, -50, 0, rgb(0, 0, 160));
    graph_drawLineAA(60, -20, 120, -60, 0, rgb(0, 120, 0));
    graph_drawCircle(160, -32, 22, rgb(0, 0, 0));
    graph_fillCircle(215, -32, 22, rgb(240, 160, 0));
    // Transparent overlay across the rectangle and circle.
    Rect overlay = {30, -45, 235, -25};
    // Comes after the shapes, as it has to blend with pixels that are already there.
    graph_fillRectTransparent(&overlay, rgb(0, 0, 255), 128);
    label("rect  lines  circles  overlay", 4, -62);

    // Row 2: gradients, plain and dithered.
    const int corners[4] = {rgb(255, 0, 0), rgb(0, 255, 0), rgb(0, 0, 255), rgb(255, 255, 255)};
    Rect g1 = {10, -130, 100, -80};
    graph_fillGradientRect(&g1, corners, 0);
    const int sky[4] = {rgb(40, 80, 200), rgb(40, 80, 200), rgb(200, 220, 255), rgb(200, 220, 255)};
    Rect g2 = {110, -130, 200, -80};
    // The first two corners are equal and so are the last two, so the colour changes along one
    // direction only, where g1 blends four different corners.
    graph_fillGradientRect(&g2, sky, 1);
    label("gradients (plain, dithered)", 4, -132);

    // Row 3: thick lines, anti-aliased thick lines, a dashed line.
    for (int w = 1; w <= 4; w++) {
        // Each width moves 25 pixels right: the plain lines start at x 10 to 85 and the
        // anti-aliased ones at 120 to 195, which leaves x 230 onwards for the dashed line.
        graph_drawLine(10 + 25 * (w - 1), -150, 30 + 25 * (w - 1), -200, w, rgb(60, 60, 60));
        graph_drawLineAA(120 + 25 * (w - 1), -150, 140 + 25 * (w - 1), -200, w, rgb(60, 60, 60));
    }
    uint32_t dash = 0xFF00FF00u;
    graph_drawPatternLine(230, -150, 310, -200, rgb(160, 0, 0), 0, &dash);
    label("thick  thick AA  dashed", 4, -210);
}

// Polygon x values carry 9 fraction bits while y is in whole pixels: pv(10, -90) is {5120, -90}.
PolyVertex pv(int x, int y) { return {x << 9, y}; }

void drawPolygons()
{
    graph_clear(rgb(230, 230, 220));
    // A lake with an island (two rings, even-odd), plain and anti-aliased.
    const PolyVertex lake[10] = {pv(10, -90), pv(90, -100), pv(120, -40), pv(40, -10), pv(10, -90),
                                 pv(50, -60), pv(80, -65), pv(70, -40), pv(50, -40), pv(50, -60)};
    // The index of each ring's first vertex: the shore is 0 to 4 and the island 5 to 9. Each ring
    // repeats its first vertex at its end.
    const int16_t rings[2] = {0, 5};
    graph_fillPolygon(10, lake, 2, rings, rgb(90, 150, 230));
    PolyVertex shifted[10];
    // x is already scaled, so the shift of 150 pixels has to be scaled too; y is left alone.
    for (int i = 0; i < 10; i++) shifted[i] = {lake[i].x + (150 << 9), lake[i].y};
    graph_fillPolygonAA(10, shifted, 2, rings, rgb(90, 150, 230));
    label("polygon with hole, plain and AA", 4, -105);
    // Convex: plain, anti-aliased, pattern.
    const PolyVertex arrow[5] = {pv(20, -200), pv(60, -215), pv(90, -170), pv(55, -130), pv(25, -150)};
    // Unlike the rings above, the convex outline does not repeat its first vertex.
    graph_fillConvexPolygon(5, arrow, rgb(0, 140, 0));
    PolyVertex aa[5], pat[5];
    for (int i = 0; i < 5; i++) aa[i] = {arrow[i].x + (100 << 9), arrow[i].y};
    for (int i = 0; i < 5; i++) pat[i] = {arrow[i].x + (200 << 9), arrow[i].y};
    graph_fillConvexPolygonAA(5, aa, rgb(0, 140, 0));
    static uint8_t hatch[8 * 8];
    // Diagonal stripes four pixels apart: row 0 is set at columns 0 and 4, row 1 at 3 and 7. As 8
    // is a multiple of 4, the stripes meet when the tile repeats.
    for (int i = 0; i < 64; i++) hatch[i] = ((i % 8) + (i / 8)) % 4 == 0 ? 0x0C : 0xFF;
    GraphBitmap pattern{};
    pattern.width = pattern.height = 8;
    pattern.depth = 8;
    pattern.data = hatch;
    graph_fillConvexPolygonPattern(5, pat, &pattern);
    label("convex: plain, AA, pattern", 4, -220);
}

} // namespace

// Bitmaps: plain, half transparent, scaled down and up, turned (8-bit) and rotated text.
void drawBitmaps()
{
    graph_clear(rgb(230, 230, 220));
    static uint8_t arrow8[32 * 32];
    static uint16_t arrow16[32 * 32];
    for (int y = 0; y < 32; y++)
        for (int x = 0; x < 32; x++) {
            // An upward arrow: a head triangle over a shaft, transparent around it.
            bool head = y < 14 && std::abs(x - 16) <= y + 1;
            bool shaft = y >= 14 && x >= 11 && x <= 20;
            bool border = x == 0 || y == 0 || x == 31 || y == 31;
            // The arrow wins over the frame where they meet, as at the tip in row 0 (x 15 to 17)
            // and the foot of the shaft in row 31.
            uint8_t index = head || shaft ? 0x0C : border ? 0x3F : 0;
            arrow8[y * 32 + x] = index;
            // Index 0 is stored as 0 without the colour conversion, so the 16-bit copy keeps the
            // same transparent value.
            arrow16[y * 32 + x] = static_cast<uint16_t>(index ? graph_indexToRgb565(index) : 0);
        }
    GraphBitmap bm{};
    bm.width = bm.height = 32;
    bm.depth = 8;
    bm.colourKey = 1;
    bm.data = arrow8;
    // The copy takes over size and colour key; only the depth and the pixels differ.
    GraphBitmap deep = bm;
    deep.depth = 16;
    deep.data = arrow16;
    graph_drawBitmap(&bm, 10, -10, 0);
    graph_drawBitmap(&deep, 50, -10, 0);
    graph_drawBitmap(&bm, 90, -10, 128);
    // A scale of 128 is life size: 64 makes the 32-pixel arrow 16 wide, 192 makes it 48, and 256
    // by 128 doubles the width only.
    graph_drawBitmapScaled(&bm, 130, -10, 64, 64, 0);
    graph_drawBitmapScaled(&deep, 160, -10, 192, 192, 0);
    graph_drawBitmapScaled(&bm, 220, -10, 256, 128, 0);
    label("plain 8/16, transparent, scaled 1/2, 3/2, 2x1", 4, -72);
    // Here 256 is a full turn, so steps of 32 are eighths.
    for (int i = 0; i < 8; i++) graph_drawBitmapRotated(&bm, 16, 16, 25 + i * 38, -110, i * 32, 1);
    label("turned in eighths, smoothed", 4, -132);
    // Needed because the label just above left font 14 set.
    graph_setFont(nullptr, graph_getFontTable()[2]);
    for (int i = 0; i < 4; i++) graph_drawTextRotated("Rotated", 60 + i * 70, -200, rgb(0, 0, 120), i * 16);
    label("rotated text", 4, -222);
}

// Has to agree with the switch below: the caller draws pages 0 to 4, and a page without a case of
// its own would show the bitmaps again.
int testcard_pageCount() { return 5; }

void testcard_drawPage(int page)
{
    switch (page) {
    case 0: drawFonts(0, 7); break;
    case 1: drawFonts(8, 14); break;
    case 2: drawPrimitives(); break;
    case 3: drawPolygons(); break;
    default: drawBitmaps(); break;
    }
}
