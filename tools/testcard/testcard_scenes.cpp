#include "testcard_scenes.h"

#include "engine/graphics/grcomplex.h"
#include "engine/graphics/grfont.h"
#include "engine/graphics/grmain.h"
#include "engine/graphics/grsimple.h"
#include "engine/graphics/grtext.h"

#include <cstdio>

namespace {

int rgb(int r, int g, int b) { return graph_rgbToPixel(r, g, b); }

// Every font: its name, size and weight, a pangram and the Windows-1252 extras.
void drawFonts(int first, int last)
{
    graph_clear(rgb(255, 255, 255));
    GraphFont *const *table = graph_getFontTable();
    int y = -2;
    for (int i = first; i <= last && table[i]; i++) {
        graph_setFont(nullptr, table[i]);
        char line[160];
        std::snprintf(line, sizeof line, "%d %dpt%s Quick brown fox 0123456789 \xC4\xD6\xDC\xE9\x80", i,
                      static_cast<int>(table[i]->pointSize), table[i]->bold ? " bold" : "");
        graph_drawText(line, 2, y, rgb(0, 0, 0));
        y -= graph_getFontHeight();
    }
}

void label(const char *text, int x, int y)
{
    graph_setFont(nullptr, graph_getFontTable()[14]);
    graph_drawText(text, x, y, rgb(0, 0, 0));
}

void drawPrimitives()
{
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
    graph_fillRectTransparent(&overlay, rgb(0, 0, 255), 128);
    label("rect  lines  circles  overlay", 4, -62);

    // Row 2: gradients, plain and dithered.
    const int corners[4] = {rgb(255, 0, 0), rgb(0, 255, 0), rgb(0, 0, 255), rgb(255, 255, 255)};
    Rect g1 = {10, -130, 100, -80};
    graph_fillGradientRect(&g1, corners, 0);
    const int sky[4] = {rgb(40, 80, 200), rgb(40, 80, 200), rgb(200, 220, 255), rgb(200, 220, 255)};
    Rect g2 = {110, -130, 200, -80};
    graph_fillGradientRect(&g2, sky, 1);
    label("gradients (plain, dithered)", 4, -132);

    // Row 3: thick lines, anti-aliased thick lines, a dashed line.
    for (int w = 1; w <= 4; w++) {
        graph_drawLine(10 + 25 * (w - 1), -150, 30 + 25 * (w - 1), -200, w, rgb(60, 60, 60));
        graph_drawLineAA(120 + 25 * (w - 1), -150, 140 + 25 * (w - 1), -200, w, rgb(60, 60, 60));
    }
    uint32_t dash = 0xFF00FF00u;
    graph_drawPatternLine(230, -150, 310, -200, rgb(160, 0, 0), 0, &dash);
    label("thick  thick AA  dashed", 4, -210);
}

} // namespace

int testcard_pageCount() { return 3; }

void testcard_drawPage(int page)
{
    switch (page) {
    case 0: drawFonts(0, 7); break;
    case 1: drawFonts(8, 14); break;
    default: drawPrimitives(); break;
    }
}
