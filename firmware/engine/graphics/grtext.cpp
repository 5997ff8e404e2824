// Text metrics and drawing in the context's font: Windows-1252 glyphs in formats told by their
// bitmap names, with rotated text drawn glyph by glyph through an 8-bit scratch surface.
#include "engine/graphics/grtext.h"

#include "engine/general/gemath.h"
#include "engine/graphics/grbitmap.h"
#include "engine/graphics/grfont.h"
#include "engine/graphics/grmain.h"

#include <cstring>

// Glyph formats, told by the fourth character from the end of a glyph bitmap's name.
enum GlyphFormat { FORMAT_MONO, FORMAT_COVERAGE, FORMAT_MONO_SUBPIXEL, FORMAT_COVERAGE_SUBPIXEL };

// A scratch 8-bit surface for one rotated glyph: a bitmap record and its pixels.
static constexpr int kScratchSize = 32768;
// The first bytes hold a GraphBitmap reached through a cast, hence the alignment; the pixels
// follow it directly. The buffer is shared by all calls, so rotated drawing must not be
// re-entered.
alignas(8) static uint8_t s_scratch[kScratchSize];

// The glyph whose bitmap name tells a font's glyph format.
static constexpr int kMarkerGlyph = 'a';

static GlyphFormat formatOfName(const char *name, size_t at);
static GlyphFormat formatOfGlyph(const GraphGlyph *g);
static bool inThirds(GlyphFormat f);
static const GraphGlyph *glyphOf(const GraphFont *font, char c);
static void drawGlyph(const GraphGlyph *g, GlyphFormat format, int left, int top, int colour);

uint16_t graph_getFontHeight()
{
    const GraphFont *f = graph_context.font;
    return static_cast<uint16_t>(f->ascent + f->descent);
}

// Adds up the pen advances and, for subpixel fonts, turns thirds into whole pixels rounded up: a
// sum of 7 gives (7 - 1) / 3 + 1 = 3. The zero test matters because sum is unsigned and 0 - 1
// would wrap.
uint16_t graph_getTextWidth(const char *text)
{
    const GraphFont *f = graph_context.font;
    unsigned sum = 0;
    for (const char *p = text; *p; p++) sum += static_cast<unsigned>(glyphOf(f, *p)->advanceX);
    // The marker is read at a fixed place of the 'a' glyph's name (right for two-digit sizes).
    if (sum != 0 && inThirds(formatOfName(f->glyphs[kMarkerGlyph]->bitmap->name, 11))) sum = (sum - 1) / 3 + 1;
    return static_cast<uint16_t>(sum);
}

void graph_getTextBounds(Rect *out, const char *text)
{
    if (*text == '\0') {
        *out = {0, 0, 0, 0};
        return;
    }
    const GraphFont *f = graph_context.font;
    // Starts inverted so that glyph edges can only widen it. Spaces move the pen further down but
    // add no ink.
    Rect r = {100, 100, -100, -100};
    int b = -f->ascent, pen = 0;
    for (const char *p = text; *p; p++) {
        const GraphGlyph *g = glyphOf(f, *p);
        if (*p != ' ') {
            if (pen + g->xOffset < r.left) r.left = pen + g->xOffset;
            if (pen + g->xOffset + g->width - 1 > r.right) r.right = pen + g->xOffset + g->width - 1;
            if (b + g->yOffset > r.top) r.top = b + g->yOffset;
            if (b + g->yOffset - g->height + 1 < r.bottom) r.bottom = b + g->yOffset - g->height + 1;
        }
        b -= g->advanceY;
        pen += g->advanceX;
    }
    // Only the horizontal edges are in thirds; top and bottom are already rows. The right edge
    // rounds up, so third 7 becomes pixel 3.
    if (inThirds(formatOfName(f->glyphs[kMarkerGlyph]->bitmap->name, 11))) {
        r.left /= 3;
        r.right = (r.right - 1) / 3 + 1;
    }
    *out = r;
}

void graph_drawText(const char *text, int x, int y, int colour)
{
    const GraphFont *f = graph_context.font;
    if (graph_context.pixels == nullptr || f == nullptr || *text == '\0') return;
    // The first character decides the format for the whole string, so a font's glyphs must share
    // one format.
    GlyphFormat format = formatOfGlyph(glyphOf(f, *text));
    int row = y - f->ascent + 1; // the baseline row
    int pen = inThirds(format) ? 3 * x : x;
    for (const char *p = text; *p; p++) {
        const GraphGlyph *g = glyphOf(f, *p);
        // A glyph whose yOffset equals the ascent gets its top row exactly on y, since the
        // baseline row was set to y - ascent + 1.
        drawGlyph(g, format, pen + g->xOffset, row + g->yOffset - 1, colour);
        row -= g->advanceY;
        pen += g->advanceX;
    }
}

int graph_drawTextRotated(const char *text, int x, int y, int colour, int angle)
{
    const GraphFont *f = graph_context.font;
    if (graph_context.pixels == nullptr || f == nullptr) return 0;
    // A full turn is 256 steps. The factor 16 brings the sine up to 16 fraction bits, matching px
    // and py, and 64-bit products keep large coordinates from overflowing.
    const int64_t s = imath_sin(angle & 0xFF) * 16, c = imath_cos(angle & 0xFF) * 16;
    int64_t px = (static_cast<int64_t>(x) << 16) + s * f->ascent;
    int64_t py = (static_cast<int64_t>(y) << 16) - c * f->ascent + 65536;
    // The scratch is 8-bit: the colour goes in as a palette index (0 is its colour key).
    const int index = graph_pixelToIndex(colour);
    // Index 0 would vanish as the colour key, so such a colour is drawn with index 64 instead.
    const int ink = index == 0 ? 64 : index;
    auto *bm = reinterpret_cast<GraphBitmap *>(s_scratch);
    uint8_t *pixels = s_scratch + sizeof(GraphBitmap);
    for (const char *p = text; *p; p++) {
        const GraphGlyph *g = glyphOf(f, *p);
        // A glyph that does not fit the scratch together with its record is left out, but the pen
        // still moves past it.
        if (sizeof(GraphBitmap) + static_cast<size_t>(g->width) * g->height <= sizeof s_scratch) {
            *bm = GraphBitmap{};
            bm->width = g->width;
            bm->height = g->height;
            bm->depth = 8;
            bm->colourKey = 1;
            bm->data = pixels;
            GraphContext saved;
            graph_getContext(&saved);
            GraphContext scratch = saved;
            scratch.pixels = pixels;
            scratch.width = g->width;
            scratch.height = g->height;
            scratch.depth = 8;
            // Rows run downwards from 0 to negative y, so a glyph 9 rows high has its bottom row
            // at -8.
            scratch.clip = {0, 1 - g->height, g->width - 1, 0};
            graph_setContext(&scratch);
            // Clearing to the key removes what the previous glyph left behind.
            graph_clear(0);
            drawGlyph(g, FORMAT_MONO, 0, 0, ink);
            // The real surface must be back in the context before the rotated draw, which would
            // otherwise write into its own source.
            graph_setContext(&saved);
            // The pivot is the pen on the baseline, counted from the bitmap's bottom-left corner:
            // xOffset 2, yOffset 7 and height 9 give (-2, 2).
            graph_drawBitmapRotated(bm, -g->xOffset, g->height - g->yOffset, static_cast<int>(px >> 16),
                                    static_cast<int>(py >> 16), angle, 1);
        }
        px += c * g->advanceX - s * g->advanceY;
        py += c * g->advanceY + s * g->advanceX;
    }
    return 1;
}

static GlyphFormat formatOfName(const char *name, size_t at)
{
    switch (name[at]) {
    case '~': return FORMAT_COVERAGE;
    case '@': return FORMAT_MONO_SUBPIXEL;
    case '#': return FORMAT_COVERAGE_SUBPIXEL;
    default: return FORMAT_MONO;
    }
}

static GlyphFormat formatOfGlyph(const GraphGlyph *g)
{
    size_t length = strnlen(g->bitmap->name, sizeof g->bitmap->name);
    // Names under four characters would wrap the unsigned subtraction. A 15-character name is read
    // at index 11, the place the metrics use.
    return length < 4 ? FORMAT_MONO : formatOfName(g->bitmap->name, length - 4);
}

static bool inThirds(GlyphFormat f) { return f == FORMAT_MONO_SUBPIXEL || f == FORMAT_COVERAGE_SUBPIXEL; }

// The cast keeps bytes above 127 from becoming negative indices where char is signed.
static const GraphGlyph *glyphOf(const GraphFont *font, char c) { return font->glyphs[static_cast<uint8_t>(c)]; }

static void drawGlyph(const GraphGlyph *g, GlyphFormat format, int left, int top, int colour)
{
    const GraphBitmap *bm = g->bitmap;
    Rect place = {left, top - g->height + 1, left + bm->width - 1, top};
    const int colours[2] = {0, colour};
    const auto *data = static_cast<const uint8_t *>(bm->data);
    // Mono rows are padded to whole bytes: 8 columns take 1 byte, 9 take 2. Coverage rows hold one
    // byte per pixel, so their stride is the width.
    const int monoStride = ((bm->width - 1) >> 3) + 1;
    switch (format) {
    case FORMAT_MONO: graph_drawMonoBitmap(&place, data, monoStride, 1, colours); break;
    case FORMAT_COVERAGE: graph_drawCoverageBitmap(&place, data, bm->width, 1, colours); break;
    case FORMAT_MONO_SUBPIXEL: graph_drawMonoBitmapSubpixel(&place, data, monoStride, 1, colours); break;
    case FORMAT_COVERAGE_SUBPIXEL: graph_drawCoverageBitmapSubpixel(&place, data, bm->width, 1, colours); break;
    }
}
