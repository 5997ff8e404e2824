#include "testcard_scenes.h"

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

void drawPrimitives()
{
    graph_clear(rgb(230, 230, 220));
    Rect r = {10, -60, 60, -10};
    graph_fillRect(&r, rgb(200, 0, 0));
    graph_drawLine(70, -10, 150, -60, 0, rgb(0, 0, 160));
    graph_drawLineAA(70, -20, 150, -70, 0, rgb(0, 120, 0));
    graph_drawCircle(200, -40, 25, rgb(0, 0, 0));
    graph_fillCircle(270, -40, 25, rgb(240, 160, 0));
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
