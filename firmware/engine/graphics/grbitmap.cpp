#include "engine/graphics/grbitmap.h"

#include "engine/graphics/grlookup.h"
#include "engine/graphics/grmain.h"

#include <cstring>

static uint8_t *pixelAddress(int x, int y);
static int readPixel(int x, int y);
static void writePixel(int x, int y, int pixel);

// One loop per pixel type: bits are consumed by shifting, a source byte read only when
// its bits are needed.
template <typename Pixel>
static void monoRow(Pixel *dst, const uint8_t *src, int firstColumn, int count, int transparent,
                    const int colours[2])
{
    uint8_t byte = static_cast<uint8_t>(*src++ << (firstColumn % 8));
    int left = 8 - firstColumn % 8; // bits still in `byte`
    for (int i = 0; i < count; i++, dst++) {
        if (left == 0) {
            byte = *src++;
            left = 8;
        }
        if (byte & 0x80)
            *dst = static_cast<Pixel>(colours[1]);
        else if (!transparent)
            *dst = static_cast<Pixel>(colours[0]);
        byte = static_cast<uint8_t>(byte << 1);
        left--;
    }
}

void graph_drawMonoBitmap(const Rect *r, const uint8_t *bits, int bytesPerRow, int transparent,
                          const int colours[2])
{
    Rect c;
    if (graph_context.pixels == nullptr || !graph_clipToContext(&c, r)) return;
    int firstColumn = c.left - r->left;
    int count = c.right - c.left + 1;
    for (int y = c.top; y >= c.bottom; y--) {
        const uint8_t *src = bits + (r->top - y) * bytesPerRow + firstColumn / 8;
        if (graph_context.depth == 8)
            monoRow(graph_address8(c.left, y), src, firstColumn, count, transparent, colours);
        else
            monoRow(graph_address16(c.left, y), src, firstColumn, count, transparent, colours);
    }
}

void graph_drawCoverageBitmap(const Rect *r, const uint8_t *cover, int bytesPerRow,
                              int transparent, const int colours[2])
{
    Rect c;
    if (graph_context.pixels == nullptr || !graph_clipToContext(&c, r)) return;
    uint8_t fr = 0, fg = 0, fb = 0, br = 0, bg = 0, bb = 0;
    graph_pixelToRgb(&fr, &fg, &fb, colours[1]);
    if (!transparent) graph_pixelToRgb(&br, &bg, &bb, colours[0]);
    for (int y = c.top; y >= c.bottom; y--) {
        const uint8_t *src = cover + (r->top - y) * bytesPerRow + (c.left - r->left);
        for (int x = c.left; x <= c.right; x++, src++) {
            int k = *src == 0x40 ? 63 : (*src & 0x3F);
            int a = 4 * k;
            uint8_t pr = br, pg = bg, pb = bb;
            if (transparent) graph_pixelToRgb(&pr, &pg, &pb, readPixel(x, y));
            int nr = (pr * (255 - a) + fr * a) >> 8;
            int ng = (pg * (255 - a) + fg * a) >> 8;
            int nb = (pb * (255 - a) + fb * a) >> 8;
            writePixel(x, y, graph_rgbToPixel(nr, ng, nb));
        }
    }
}

// Each set bit takes one channel (red, green, blue of successive pixels) from the
// foreground's palette colour; a clear bit keeps the surface's channel.
void graph_drawMonoBitmapSubpixel(const Rect *r, const uint8_t *bits, int bytesPerRow,
                                  int transparent, const int colours[2])
{
    (void)bytesPerRow;
    (void)transparent;
    if (graph_context.pixels == nullptr || graph_context.depth != 8) return;
    uint8_t fore[3];
    graph_indexToRgb(&fore[0], &fore[1], &fore[2], colours[1]);
    int bitsPerRow = r->right - r->left + 1;
    int rowBytes = (bitsPerRow + 7) / 8;
    int firstChannel = r->left % 3;
    for (int y = r->top; y >= r->bottom; y--) {
        const uint8_t *row = bits + (r->top - y) * rowBytes;
        int bit = 0;
        int x = r->left / 3;
        int channel = firstChannel;
        while (bit < bitsPerRow) {
            uint8_t *p = graph_address8(x, y);
            uint8_t rgb[3];
            graph_indexToRgb(&rgb[0], &rgb[1], &rgb[2], *p);
            for (; channel < 3 && bit < bitsPerRow; channel++, bit++)
                if (row[bit / 8] & (0x80 >> (bit % 8))) rgb[channel] = fore[channel];
            *p = static_cast<uint8_t>(graph_rgbToPixel(rgb[0], rgb[1], rgb[2]));
            channel = 0;
            x++;
        }
    }
}

void graph_drawCoverageBitmapSubpixel(const Rect *r, const uint8_t *cover, int bytesPerRow,
                                      int transparent, const int colours[2])
{
    graph_drawCoverageBitmap(r, cover, bytesPerRow, transparent, colours);
}

void graph_copyRect(const Rect *r, int dx, int dy)
{
    Rect a, b;
    if (graph_context.pixels == nullptr || (graph_context.depth != 8 && graph_context.depth != 16))
        return;
    if (!graph_clipToContext(&a, r)) return;
    Rect moved = {a.left + dx, a.bottom + dy, a.right + dx, a.top + dy};
    if (!graph_clipToContext(&b, &moved)) return;
    a = {b.left - dx, b.bottom - dy, b.right - dx, b.top - dy};

    size_t bytesPerPixel = graph_context.depth == 16 ? 2 : 1;
    size_t rowBytes = static_cast<size_t>(a.right - a.left + 1) * bytesPerPixel;
    int rows = a.top - a.bottom + 1;
    // Moving up copies from the top row down, moving down from the bottom row up, so no
    // source row is overwritten before it is read.
    for (int i = 0; i < rows; i++) {
        int y = dy >= 0 ? a.top - i : a.bottom + i;
        std::memmove(pixelAddress(b.left, y + dy), pixelAddress(a.left, y), rowBytes);
    }
}

static uint8_t *pixelAddress(int x, int y)
{
    if (graph_context.depth == 16) return reinterpret_cast<uint8_t *>(graph_address16(x, y));
    return graph_address8(x, y);
}

static int readPixel(int x, int y)
{
    return graph_context.depth == 16 ? *graph_address16(x, y) : *graph_address8(x, y);
}

static void writePixel(int x, int y, int pixel)
{
    if (graph_context.depth == 8)
        *graph_address8(x, y) = static_cast<uint8_t>(pixel);
    else if (graph_context.depth == 16)
        *graph_address16(x, y) = static_cast<uint16_t>(pixel);
}
