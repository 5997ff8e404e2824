/*
 * Binds the platform's frame buffer to the global context, converts colours between RGB, 8-bit
 * index and RGB565, and fills or blends pixels in that context. Fills and blends branch on the
 * context's depth and write nothing at depths other than 8 and 16 or without a surface. Index to
 * RGB565 conversion reads a table that graph_reinit builds and graph_init does not.
 */
#include "engine/graphics/grmain.h"

#include "engine/graphics/grfont.h"
#include "engine/graphics/grlookup.h"
#include "engine/graphics/grmem.h"
#include "platform/fwreset.h"
#include "platform/platform.h"

#include <cstring>

GraphContext graph_context;

// At power-on no screen is bound.
static void unbindContext() { graph_context = GraphContext{}; }
FW_RESET(unbindContext, FWRESET_GRAPHICS);

static int packIndex(int r, int g, int b);
static int pack565(int r, int g, int b);
static void expand565(int pixel, int *r, int *g, int *b);
static void bindFrameBuffer();

void graph_init() { bindFrameBuffer(); }

int graph_reinit()
{
    graph_buildPalette565();
    bindFrameBuffer();
    // Clearing takes its size, depth and address from the context, so the binding has to come
    // first.
    graph_clear(0);
    return 1;
}

void graph_clear(int pixel)
{
    // The clip is ignored: rows lie end to end, so one run of width x height pixels covers the
    // surface.
    int count = graph_context.width * graph_context.height;
    if (graph_context.pixels == nullptr || count <= 0) return;
    if (graph_context.depth == 8)
        std::memset(graph_context.pixels, pixel & 0xFF, static_cast<size_t>(count));
    else if (graph_context.depth == 16)
        graph_fillPixels16(static_cast<uint16_t *>(graph_context.pixels),
                           static_cast<uint16_t>(pixel), count);
}

int graph_clipToContext(Rect *out, const Rect *in)
{
    return gerect_intersect(out, in, &graph_context.clip);
}

int graph_setClipRect(const Rect *r)
{
    // Rows run from 0 down to 1 - height: a 320 x 240 surface gives left 0, bottom -239, right
    // 319, top 0.
    Rect surface = {0, 1 - graph_context.height, graph_context.width - 1, 0};
    return gerect_intersect(&graph_context.clip, r, &surface);
}

void graph_getClipRect(Rect *out) { *out = graph_context.clip; }

// The struct is copied whole, clip, font and pen included, but the pixel memory stays shared.
void graph_getContext(GraphContext *out) { *out = graph_context; }

void graph_setContext(const GraphContext *context) { graph_context = *context; }

int graph_rgbToPixel(int r, int g, int b)
{
    if (graph_context.depth == 8) return packIndex(r, g, b);
    return pack565(r, g, b);
}

void graph_indexToRgb(uint8_t *r, uint8_t *g, uint8_t *b, int index)
{
    index &= 0xFF;
    *r = lookup_paletteRed.v[index];
    *g = lookup_paletteGreen.v[index];
    *b = lookup_paletteBlue.v[index];
}

// At depths other than 8 and 16 the outputs are left unwritten, so callers preset them.
void graph_pixelToRgb(uint8_t *r, uint8_t *g, uint8_t *b, int pixel)
{
    if (graph_context.depth == 8) {
        graph_indexToRgb(r, g, b, pixel);
    } else if (graph_context.depth == 16) {
        int ir, ig, ib;
        expand565(pixel, &ir, &ig, &ib);
        *r = static_cast<uint8_t>(ir);
        *g = static_cast<uint8_t>(ig);
        *b = static_cast<uint8_t>(ib);
    }
}

int graph_rgb565ToIndex(int rgb565)
{
    int r, g, b;
    expand565(rgb565, &r, &g, &b);
    return packIndex(r, g, b);
}

int graph_indexToRgb565(int index) { return lookup_palette565[index & 0xFF]; }

int graph_indexToPixel(int index)
{
    return graph_context.depth == 8 ? index : graph_indexToRgb565(index);
}

int graph_pixelToIndex(int pixel)
{
    return graph_context.depth == 8 ? (pixel & 0xFF) : graph_rgb565ToIndex(pixel);
}

void graph_buildPalette565()
{
    for (int i = 255; i >= 0; i--)
        lookup_palette565[i] = static_cast<uint16_t>(
            pack565(lookup_paletteRed.v[i], lookup_paletteGreen.v[i], lookup_paletteBlue.v[i]));
}

// Both ends are inclusive: with a clip of 0..319, a span from -5 to 10 becomes 11 pixels from x =
// 0.
void graph_fillSpan(int x0, int x1, int y, int colour)
{
    const Rect &clip = graph_context.clip;
    if (x0 > clip.right || x1 < clip.left) return;
    if (x0 < clip.left) x0 = clip.left;
    if (x1 > clip.right) x1 = clip.right;
    graph_fillRow(x0, y, x1 - x0 + 1, colour);
}

// Nothing is clipped here; the whole run must lie inside the surface.
void graph_fillRow(int x, int y, int count, int colour)
{
    if (graph_context.pixels == nullptr || count <= 0) return;
    if (graph_context.depth == 8)
        std::memset(graph_address8(x, y), colour & 0xFF, static_cast<size_t>(count));
    else if (graph_context.depth == 16)
        graph_fillPixels16(graph_address16(x, y), static_cast<uint16_t>(colour), count);
}

void graph_blendPixelUnclipped(int x, int y, int colour, int transparency)
{
    uint8_t r = 0, g = 0, b = 0;
    graph_pixelToRgb(&r, &g, &b, colour);
    // The two weights add up to 256, so the blended channels stay within 0..255 without clamping.
    // Red 255 at transparency 64 over black gives 255 x 192 >> 8 = 191.
    int w = 256 - transparency;
    graph_blendWeighted(x, y, r * w, g * w, b * w, transparency);
}

void graph_blendWeighted(int x, int y, int rw, int gw, int bw, int transparency)
{
    if (graph_context.pixels == nullptr) return;
    int t = transparency;
    if (graph_context.depth == 8) {
        uint8_t *p = graph_address8(x, y);
        int r = (rw + lookup_paletteRed.v[*p] * t) >> 8;
        int g = (gw + lookup_paletteGreen.v[*p] * t) >> 8;
        int b = (bw + lookup_paletteBlue.v[*p] * t) >> 8;
        *p = static_cast<uint8_t>(packIndex(r, g, b));
    } else if (graph_context.depth == 16) {
        uint16_t *p = graph_address16(x, y);
        int r, g, b;
        expand565(*p, &r, &g, &b);
        *p = static_cast<uint16_t>(
            pack565((rw + r * t) >> 8, (gw + g * t) >> 8, (bw + b * t) >> 8));
    }
}

// The top two bits of each channel are its own level; the remaining six bits of all three
// (green counted twice) share the low level.
static int packIndex(int r, int g, int b)
{
    // The low sum is at most 63 + 126 + 63 = 252, so after the shift it fits bits 1-0 and never
    // carries into red. Pure red (255, 0, 0) gives index 12, which decodes as red 204. Each
    // palette colour packs back to its own index, so a blend at transparency 256 leaves an 8-bit
    // pixel unchanged.
    return (b & 0xC0) | ((g & 0xC0) >> 2) | ((r & 0xC0) >> 4) |
           (((r & 0x3F) + 2 * (g & 0x3F) + (b & 0x3F)) >> 6);
}

static int pack565(int r, int g, int b) { return ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3); }

// The low bits stay 0: white expands to (248, 252, 248).
static void expand565(int pixel, int *r, int *g, int *b)
{
    *r = (pixel & 0xF800) >> 8;
    *g = (pixel & 0x07E0) >> 3;
    *b = (pixel & 0x001F) << 3;
}

static void bindFrameBuffer()
{
    int width = 0, height = 0;
    os_getScreenSize(&width, &height);
    graph_context.pixels = os_getFrameBuffer();
    graph_context.depth = static_cast<uint32_t>(os_getScreenDepth());
    graph_context.width = width;
    graph_context.height = height;
    // Rebinding opens the clip to the full surface, dropping any earlier one; the pen is left as
    // it was.
    graph_context.clip = {0, 1 - height, width - 1, 0};
    GraphFont *const *fonts = graph_getFontTable();
    // The table must be set before binding for its first font to be picked up; an empty table
    // yields NULL through its terminator.
    graph_context.font = fonts != nullptr ? fonts[0] : nullptr;
}
