// Bitmaps: the bitmap record, pixels from memory or from bitmap resource files (LZW
// compressed, kept in a cache of decompressed pixels), plain, rotated and scaled drawing;
// and the glyph blitters and on-surface rectangle copy. A glyph's place is a Rect whose
// top-left receives its first row and column; colours are {background, foreground} pixel
// values of the current depth.
#pragma once

#include "engine/general/gerect.h"

#include <cstdint>

// Where a built-in bitmap's data lies; filled from the bitmap resource files at start-up.
struct BitmapFileSlot {
    uint32_t dataSize;   // bytes of data in the file (record size - 84)
    uint32_t fileOffset; // the byte after the record's header
    char fileName[128];  // empty while no file supplied the bitmap
};

struct GraphBitmap {
    const GraphBitmap *prev, *next; // definition order; not used by the library
    uint16_t width;
    uint16_t height;
    uint8_t depth; // 1 (glyphs), 8 (palette indices) or 16 (RGB565)
    char name[19];
    // Pixels; an LZW block when compressed; the (writable) BitmapFileSlot when file-backed.
    const void *data;
    uint8_t colourKey; // pixels of value 0 are not drawn
    uint8_t compressed;
    uint8_t fileBacked;
};

constexpr int GRAPH_CACHE_ENTRIES = 50;
constexpr int GRAPH_CACHE_KEY = 80;

inline BitmapFileSlot *graph_bitmapSlot(const GraphBitmap *bm)
{
    return static_cast<BitmapFileSlot *>(const_cast<void *>(bm->data));
}
inline uint32_t graph_bitmapBytes(const GraphBitmap *bm)
{
    return static_cast<uint32_t>(bm->width) * bm->height * (bm->depth / 8);
}

void graph_setDecompressBuffer(uint8_t *buffer, int32_t size);
void graph_setBitmapStorageBuffer(uint8_t *buffer, int32_t size);
void graph_setCacheBuffer(uint8_t *buffer, int32_t size);
// Valid until the next call of this function or of graph_loadFileBitmap; NULL (logged) on
// failure.
const uint8_t *graph_getBitmapData(const GraphBitmap *bm);
// The workspace receives a GraphBitmap record followed by the pixels; 1 when found.
int graph_loadFileBitmap(const char *fileName, const char *bitmapName, void *workspace, int32_t size);
const uint8_t *graph_cacheFind(const char *key);
// Returns the cached copy, or `bytes` themselves when they cannot be cached.
const uint8_t *graph_cacheAdd(const char *key, const void *bytes, uint32_t length);
int graph_cacheCount();
// Forgets the buffers and empties the cache (tests).
void graph_resetBitmaps();

// Transparency 0..256 (256 draws nothing). Depth-1 glyph bitmaps are refused.
void graph_drawBitmap(const GraphBitmap *bm, int x, int y, int transparency);
// The pivot is in the bitmap's frame: columns from its left edge, rows up from its bottom.
void graph_drawBitmapRotated(const GraphBitmap *bm, int pivotX, int pivotY, int x, int y, int angle, int smooth);
// Scale 128 = 1.0 per axis; 0 draws nothing.
void graph_drawBitmapScaled(const GraphBitmap *bm, int x, int y, int scaleX, int scaleY, int transparency);
// u, v in 16.16 of the rotation frame; bytes 0-2 red, green, blue, byte 3 alpha (255 = none).
uint32_t graph_sampleBitmap(const GraphBitmap *bm, const uint8_t *data, int32_t u, int32_t v);

void graph_drawMonoBitmap(const Rect *r, const uint8_t *bits, int bytesPerRow, int transparent, const int colours[2]);
// Coverage byte 0x40 is full (63); otherwise the low 6 bits.
void graph_drawCoverageBitmap(const Rect *r, const uint8_t *cover, int bytesPerRow, int transparent,
                              const int colours[2]);
// r.left and r.right in thirds of a pixel; 8-bit surfaces only and not clipped.
void graph_drawMonoBitmapSubpixel(const Rect *r, const uint8_t *bits, int bytesPerRow, int transparent,
                                  const int colours[2]);
void graph_drawCoverageBitmapSubpixel(const Rect *r, const uint8_t *cover, int bytesPerRow, int transparent,
                                      const int colours[2]);
// Moves the pixels of r by (dx, dy), clipped at both ends, without smearing.
void graph_copyRect(const Rect *r, int dx, int dy);
