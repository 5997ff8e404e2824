// The test card: every font and every primitive drawn by the firmware's graphics library on a
// 320 x 240 surface at 16 and at 8 bits per pixel, side by side in one PNG.
//   testcard <out.png>
#include "engine/graphics/grbitmap.h"
#include "engine/graphics/grfont.h"
#include "engine/graphics/grmain.h"
#include "engine/graphics/grsimple.h"
#include "engine/graphics/grtext.h"
#include "guidef/builtinfonts.h"
#include "pngout.h"
#include "testcard_scenes.h"

#include <cstdio>
#include <vector>

namespace {

constexpr int W = 320, H = 240;

// Binds a fresh surface of the depth as the current context.
std::vector<uint16_t> bind(int depth)
{
    std::vector<uint16_t> pixels(W * H);
    GraphContext c{};
    c.pixels = pixels.data();
    c.width = W;
    c.height = H;
    c.depth = static_cast<uint32_t>(depth);
    c.clip = {0, 1 - H, W - 1, 0};
    c.font = fonts_builtinTable()[0];
    graph_initPen(&c.pen);
    graph_setContext(&c);
    return pixels;
}

void copyOut(RgbImage &image, int left, int top, const std::vector<uint16_t> &pixels)
{
    graph_context.pixels = const_cast<uint16_t *>(pixels.data());
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++) {
            uint8_t r, g, b;
            int p = graph_context.depth == 8 ? reinterpret_cast<const uint8_t *>(pixels.data())[y * W + x]
                                             : pixels[static_cast<size_t>(y * W + x)];
            graph_pixelToRgb(&r, &g, &b, p);
            image.set(left + x, top + y, r, g, b);
        }
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: testcard out.png\n");
        return 2;
    }
    graph_setFontTable(fonts_builtinTable());
    graph_buildPalette565();
    int pages = testcard_pageCount();
    RgbImage image(2 * W + 8, pages * (H + 8), 128);
    for (int page = 0; page < pages; page++)
        for (int d = 0; d < 2; d++) {
            int depth = d == 0 ? 16 : 8;
            std::vector<uint16_t> pixels = bind(depth);
            testcard_drawPage(page);
            copyOut(image, d * (W + 8), page * (H + 8), pixels);
        }
    return pngout_save(argv[1], image) ? 0 : 1;
}
