// The graphics context: the one surface every drawing function works on, its pixel
// formats (8-bit palette index BBGGRRLL or RGB565) and the shared pixel routines.
// y grows upward: the top row is 0, the bottom row -(height - 1); pixel (x, y) is
// element x - y * width.
#pragma once

#include "engine/general/gerect.h"
#include "engine/graphics/grpen.h"

#include <cstdint>

struct GraphFont;

struct GraphContext {
    void *pixels;  // NULL: nothing is drawn
    int32_t width; // also the row stride in pixels
    int32_t height;
    uint32_t depth; // 8 or 16
    Rect clip;
    GraphFont *font;
    GraphPen pen;
};

// The current context. Library modules read it directly; everyone else goes through
// graph_getContext / graph_setContext.
extern GraphContext graph_context;

void graph_init();
int graph_reinit();
void graph_clear(int pixel);
int graph_clipToContext(Rect *out, const Rect *in);
int graph_setClipRect(const Rect *r);
void graph_getClipRect(Rect *out);
void graph_getContext(GraphContext *out);
void graph_setContext(const GraphContext *context);

int graph_rgbToPixel(int r, int g, int b);
void graph_indexToRgb(uint8_t *r, uint8_t *g, uint8_t *b, int index);
void graph_pixelToRgb(uint8_t *r, uint8_t *g, uint8_t *b, int pixel);
int graph_rgb565ToIndex(int rgb565);
int graph_indexToRgb565(int index);
int graph_indexToPixel(int index);
int graph_pixelToIndex(int pixel);
void graph_buildPalette565();

// Clipped in x only; the caller keeps y inside the clip and x0 <= x1.
void graph_fillSpan(int x0, int x1, int y, int colour);
// transparency 0 stores the colour, 256 keeps the old pixel.
void graph_blendPixelUnclipped(int x, int y, int colour, int transparency);

// Library-internal helpers shared by the primitives and blitters.
inline uint8_t *graph_address8(int x, int y)
{
    return static_cast<uint8_t *>(graph_context.pixels) + (x - y * graph_context.width);
}
inline uint16_t *graph_address16(int x, int y)
{
    return static_cast<uint16_t *>(graph_context.pixels) + (x - y * graph_context.width);
}
inline bool graph_inClip(int x, int y)
{
    const Rect &c = graph_context.clip;
    return x >= c.left && x <= c.right && y >= c.bottom && y <= c.top;
}
// Writes count pixels of one row at the current depth.
void graph_fillRow(int x, int y, int count, int colour);
// Blends 8-bit channels (already weighted by 256 - t) into pixel (x, y).
void graph_blendWeighted(int x, int y, int rw, int gw, int bw, int transparency);

// The same blend into one RGB565 pixel, inline for the anti-aliased edges' inner loops.
inline void graph_blendWeighted565(uint16_t *p, int rw, int gw, int bw, int transparency)
{
    const int old = *p, t = transparency;
    const int r = (rw + ((old & 0xF800) >> 8) * t) >> 8;
    const int g = (gw + ((old & 0x07E0) >> 3) * t) >> 8;
    const int b = (bw + ((old & 0x001F) << 3) * t) >> 8;
    *p = static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}

// The same blend for a colour given as an RGB565 pixel. Its expanded channels have their low
// bits clear, so each field of the result is (colour field * (256 - t) + old field * t) >> 8
// exactly. The three fields sit in 16-bit lanes of one word (blue at bit 0, red at 16, green
// at 32) and two multiplies weigh all three: a lane stays below 2^14 and carries into no
// other. transparency 0..256.
inline constexpr uint64_t graph_lanes565(unsigned pixel)
{
    return (pixel & 0x001F) | static_cast<uint64_t>(pixel & 0xF800) << 5 | static_cast<uint64_t>(pixel & 0x07E0) << 27;
}
// The lanes of a pixel's low and high byte (green straddles both), added.
struct GraphLaneTables {
    uint64_t low[256], high[256];
};
inline constexpr GraphLaneTables graph_laneTables = [] {
    GraphLaneTables t{};
    for (unsigned i = 0; i < 256; i++) {
        t.low[i] = graph_lanes565(i);
        t.high[i] = graph_lanes565(i << 8);
    }
    return t;
}();
inline void graph_blendLanes565(uint16_t *p, uint64_t colourLanes, int transparency)
{
    const unsigned old = *p;
    const uint64_t lanes = graph_laneTables.low[old & 0xFF] + graph_laneTables.high[old >> 8];
    // colour * (256 - t) + old * t, one multiply: the same word, for the lanes' borrows cancel.
    const uint64_t sum = (colourLanes << 8) + (lanes - colourLanes) * static_cast<uint64_t>(transparency);
    // One multiply gathers the fields (bits 8.., 24.., 40..) to 48, 59 and 53, and no two of
    // the shifted copies overlap, so nothing carries.
    constexpr uint64_t fields = 0x1Full << 8 | 0x1Full << 24 | 0x3Full << 40;
    constexpr uint64_t gather = 1ull << 40 | 1ull << 35 | 1ull << 13;
    *p = static_cast<uint16_t>(((sum & fields) * gather) >> 48);
}

// A colour's channels, expanded once per line rather than once per blended pixel.
struct GraphExpandedColour {
    int colour;
    uint8_t r, g, b;
};
inline GraphExpandedColour graph_expandColour(int colour)
{
    GraphExpandedColour c{colour, 0, 0, 0};
    graph_pixelToRgb(&c.r, &c.g, &c.b, colour);
    return c;
}
// graph_blendPixelUnclipped of an expanded colour.
inline void graph_blendExpanded(int x, int y, const GraphExpandedColour &c, int transparency)
{
    const int w = 256 - transparency;
    if (graph_context.depth == 16 && graph_context.pixels != nullptr)
        graph_blendWeighted565(graph_address16(x, y), c.r * w, c.g * w, c.b * w, transparency);
    else graph_blendWeighted(x, y, c.r * w, c.g * w, c.b * w, transparency);
}
// a / b to the nearest, halves away from zero (b > 0): -a gives the negated result, so mirrored
// lines step alike.
inline int64_t graph_roundDiv(int64_t a, int64_t b)
{
    const int64_t n = (a >= 0 ? a : -a) + b / 2;
    // Screen-sized operands divide in 32 bits, which is quicker.
    const int64_t q = n <= INT32_MAX && b <= INT32_MAX ? int32_t(n) / int32_t(b) : n / b;
    return a >= 0 ? q : -q;
}
// Whether every pixel of the box lies inside the clip: a line inside needs no test per pixel.
inline bool graph_boxInClip(int left, int bottom, int right, int top)
{
    const Rect &c = graph_context.clip;
    return left >= c.left && right <= c.right && bottom >= c.bottom && top <= c.top;
}
