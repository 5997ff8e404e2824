// Bitmaps: pixels from memory or from LZW-compressed resource files kept in a cache of unpacked
// pixels; plain, rotated and scaled drawing, the mono and coverage glyph blitters, and rect copy.
#include "engine/graphics/grbitmap.h"

#include "engine/general/gebytes.h"
#include "engine/general/gedlist.h"
#include "engine/general/geio.h"
#include "engine/general/geheap.h"
#include "engine/general/gelzwd.h"
#include "engine/general/gemath.h"
#include "engine/general/enlog.h"
#include "engine/graphics/grbmfile.h"
#include "engine/graphics/grlookup.h"
#include "engine/graphics/grmain.h"
#include "engine/graphics/grmem.h"
#include "platform/fwreset.h"
#include "platform/platform.h"

#include <bit>
#include <cstddef>
#include <cstdio>
#include <cstring>

// Room for a 320 x 240 16-bit picture: the longest row a blitter converts at once.
static constexpr int kRowChunk = 512;

// One slot of the cache table. A slot with a handle is linked in s_cacheList and one without is
// not; cacheAdd, cacheFind and evictOldest keep the two in step.
struct BitmapCacheEntry {
    GeDListNode node; // first: the list's nodes are the entries
    // Holds a terminated key; longer ones are cut when stored.
    char key[GRAPH_CACHE_KEY];
    GeHeapHandle handle; // NULL = free
};

// Holds one unpacked bitmap at a time. The next unpacking overwrites it, so pixels that are to
// last must be copied to the cache or the workspace.
static uint8_t *s_decompress;
static uint32_t s_decompressSize;
// Receives the raw bytes of a file-backed bitmap, compressed or plain, and is overwritten by the
// next such read.
static uint8_t *s_storage;
static uint32_t s_storageSize;
// The start of this memory is the GeHeap itself. A null pointer turns caching off: lookups miss
// and additions hand back the caller's bytes.
static uint8_t *s_cacheBuffer;
static uint32_t s_cacheSize;
static BitmapCacheEntry s_cache[GRAPH_CACHE_ENTRIES];
// Equals the number of slots with a handle, which is also the length of s_cacheList.
static int s_cacheUsed;
static GeDList s_cacheList; // oldest at the head
// Scratch row for scaled drawing, used as 16-bit pixels or, through a byte pointer, as 8-bit ones.
// It is shared, so two scaled draws must not run at once.
static uint16_t s_row[kRowChunk];

static uint8_t *pixelAddress(int x, int y);
static int readPixel(int x, int y);
static void writePixel(int x, int y, int pixel);
static const uint8_t *readFileBacked(const GraphBitmap *bm, char *key, const uint8_t **source);
static const uint8_t *decompress(const GraphBitmap *bm, const uint8_t *block);
static void evictOldest(int keepEntry);
static int32_t readFile(GeioSlot *f, void *buffer, int32_t count);
static void blitRow(void *dst, const void *src, int srcDepth, int count, int key, int t);

// Keeps the pointer without copying, so the buffer must outlive its use here. A negative size
// counts as 0.
void graph_setDecompressBuffer(uint8_t *buffer, int32_t size)
{
    s_decompress = buffer;
    s_decompressSize = size > 0 ? static_cast<uint32_t>(size) : 0;
}

void graph_setBitmapStorageBuffer(uint8_t *buffer, int32_t size)
{
    s_storage = buffer;
    s_storageSize = size > 0 ? static_cast<uint32_t>(size) : 0;
}

// Starts an empty cache in the given memory. Whatever was cached before is forgotten, so pointers
// obtained from the old cache must no longer be used.
void graph_setCacheBuffer(uint8_t *buffer, int32_t size)
{
    os_debugPrintf("graph_setCacheBuffer() buffer = %p, size = %u\n", static_cast<void *>(buffer),
                   static_cast<unsigned>(size));
    // The heap keeps records at the buffer's start: begin at an aligned address.
    const uintptr_t skip =
        buffer ? (GEHEAP_ALIGN - reinterpret_cast<uintptr_t>(buffer) % GEHEAP_ALIGN) % GEHEAP_ALIGN : 0;
    // With an alignment of 8, for example, an address that leaves remainder 3 skips 5 bytes, and
    // the size below shrinks by the same 5.
    s_cacheBuffer = buffer ? buffer + skip : nullptr;
    // A buffer no larger than the skip gives size 0; a plain unsigned subtraction would wrap to a
    // huge size.
    s_cacheSize = size > static_cast<int32_t>(skip) ? static_cast<uint32_t>(size) - static_cast<uint32_t>(skip) : 0;
    // Zeroed handles mark each slot as free, to match the zero count and the empty list.
    std::memset(s_cache, 0, sizeof s_cache);
    s_cacheUsed = 0;
    gedlist_init(&s_cacheList);
    // Entries must never move: they are handed out as plain pointers.
    if (!geheap_init(s_cacheBuffer, s_cacheSize, GRAPH_CACHE_ENTRIES, 0)) {
        ENLOG_ERROR(LOG_CH_GRAPHICS, "can't init bitmap cache");
        // cacheFind and cacheAdd test this pointer, so they will not touch a heap that failed to
        // start.
        s_cacheBuffer = nullptr;
        os_exitFatal("grbitmap", __LINE__);
    }
}

// Drops the pointers without freeing anything, as the buffers belong to whoever passed them in.
// Until they are set again, file-backed and compressed bitmaps yield no pixels, while plain memory
// bitmaps still draw.
void graph_resetBitmaps()
{
    s_decompress = s_storage = s_cacheBuffer = nullptr;
    s_decompressSize = s_storageSize = s_cacheSize = 0;
    std::memset(s_cache, 0, sizeof s_cache);
    s_cacheUsed = 0;
    gedlist_init(&s_cacheList);
}
FW_RESET(graph_resetBitmaps, FWRESET_GRAPHICS);

// Returns the unpacked pixels, or null after logging. The pointer may lead to the bitmap's own
// data, a cache block, the storage buffer or the decompress buffer. Apart from the first, it holds
// just until a later load reuses the buffer or evicts the block, so callers draw at once and do
// not keep it.
const uint8_t *graph_getBitmapData(const GraphBitmap *bm)
{
    if (bm == nullptr) {
        ENLOG_ERROR_LIMIT(LOG_CH_GRAPHICS, 10, "bitmap=NULL");
        return nullptr;
    }
    if (bm->data == nullptr) {
        ENLOG_ERROR_LIMIT(LOG_CH_GRAPHICS, 10, "bitmap->data=NULL");
        return nullptr;
    }
    // The room beyond GRAPH_CACHE_KEY lets a key be built with its suffix before the cache cuts
    // it.
    char key[GRAPH_CACHE_KEY + 16] = "";
    const uint8_t *source = nullptr;
    if (bm->fileBacked) {
        const uint8_t *hit = readFileBacked(bm, key, &source);
        // Two nulls mean a failure that is already logged. A null hit with a source means the
        // bytes were read and still need unpacking or caching.
        if (hit != nullptr || source == nullptr) return hit;
        // When the cache can't take the pixels, this returns the storage buffer itself, so drawing
        // works without a cache.
        if (!bm->compressed) return graph_cacheAdd(key, source, graph_bitmapBytes(bm));
    } else {
        if (!bm->compressed) return static_cast<const uint8_t *>(bm->data);
        if (bm->name[0] != '\0') {
            // Just 19 characters of the name count, so compressed memory bitmaps must differ
            // within them. The suffix keeps these keys apart from those of files and loaded
            // records.
            std::snprintf(key, sizeof key, "%.19s:mem", bm->name);
            if (const uint8_t *hit = graph_cacheFind(key)) return hit;
        }
        source = static_cast<const uint8_t *>(bm->data);
    }
    const uint8_t *pixels = decompress(bm, source);
    // Without a key the result stays in the decompress buffer and is unpacked again on the next
    // call.
    if (pixels == nullptr || key[0] == '\0') return pixels;
    return graph_cacheAdd(key, pixels, graph_bitmapBytes(bm));
}

// Finds a named bitmap in a resource file and leaves a GraphBitmap followed by its unpacked pixels
// in the workspace, returning 1, or 0 on failure. The workspace doubles as the read buffer for
// headers and stored data, so a failed call may leave it altered.
int graph_loadFileBitmap(const char *fileName, const char *bitmapName, void *workspace, int32_t size)
{
    auto *ws = static_cast<uint8_t *>(workspace);
    const uint32_t record = sizeof(GraphBitmap);
    uint8_t *pixelPlace = ws + record;
    char key[GRAPH_CACHE_KEY + 16];
    size_t nameLength = std::strlen(bitmapName);
    // Keeps the last 72 characters of a long name: one of 100 starts at character 28.
    std::snprintf(key, sizeof key, "%s:name", bitmapName + (nameLength > 72 ? nameLength - 72 : 0));

    if (const uint8_t *hit = graph_cacheFind(key)) {
        GraphBitmap cached;
        std::memcpy(&cached, hit, record);
        // The cached block has the same layout as the workspace, record first and pixels after it,
        // so its own header tells its length.
        uint32_t need = record + graph_bitmapBytes(&cached);
        // The sign is tested before the cast, which would turn a negative size into a huge one.
        if (size >= 0 && need <= static_cast<uint32_t>(size)) {
            // The cached record still points into the workspace of the call that stored it, so the
            // pointer must be redirected to this one.
            cached.data = pixelPlace;
            std::memcpy(ws, &cached, record);
            std::memcpy(pixelPlace, hit + record, need - record);
            return 1;
        }
        ENLOG_ERROR_LIMIT(LOG_CH_GRAPHICS, 10, "workspace too small %d for cache bm %dx%d", size, cached.width,
                          cached.height);
    }
    // The header is read into the workspace, so it must fit there. The signed comparison also
    // refuses negative sizes, which makes the later cast of size harmless.
    if (size < static_cast<int32_t>(BMFILE_HEADER_SIZE)) return 0;

    // Through the engine's file slots: the file stays open for the next miss.
    GeioSlot *f = geio_fopen(fileName, "rb");
    if (f == nullptr) return 0;
    uint32_t offset = 0;
    uint32_t recordSize;
    for (;;) {
        // A short read is also how the scan ends when no record carries the name.
        if (readFile(f, ws, BMFILE_HEADER_SIZE) != static_cast<int32_t>(BMFILE_HEADER_SIZE)) {
            geio_fclose(f);
            return 0;
        }
        // The record size counts the header too, so adding it to offset leads to the next record.
        // A sum that wraps past 32 bits ends the search.
        recordSize = gebytes_readU32(ws);
        const char *name = reinterpret_cast<const char *>(ws + BMFILE_OFF_NAME);
        // Comparing one byte beyond the name takes in its terminator, so "ab" does not match
        // "abc"; the length test keeps the comparison inside the name field.
        if (nameLength < BMFILE_NAME_SIZE && std::memcmp(name, bitmapName, nameLength + 1) == 0) break;
        // A record shorter than its header would make the scan stand still.
        if (recordSize < BMFILE_HEADER_SIZE || offset + recordSize < offset ||
            geio_fseek(f, static_cast<int32_t>(offset += recordSize), SEEK_SET) < 0) {
            geio_fclose(f);
            return 0;
        }
    }

    // The zeroed fields leave fileBacked off, so graph_getBitmapData later takes the pixels
    // straight from the workspace.
    GraphBitmap out{};
    out.width = gebytes_readU16(ws + BMFILE_OFF_WIDTH);
    out.height = gebytes_readU16(ws + BMFILE_OFF_HEIGHT);
    uint8_t format = ws[BMFILE_OFF_FORMAT];
    // The low four bits of the format give the pixel size; a 1 in the high four bits marks LZW
    // data.
    if ((format & 0x0F) == BMFILE_FORMAT_8BIT) out.depth = 8;
    else if ((format & 0x0F) == BMFILE_FORMAT_16BIT) out.depth = 16;
    else {
        ENLOG_WARN_LIMIT(LOG_CH_GRAPHICS, 10, "filename=[%s] bm=[%s] format=0x%x not supported", fileName, bitmapName,
                         format);
        geio_fclose(f);
        return 0;
    }
    out.colourKey = ws[BMFILE_OFF_FLAGS] & BMFILE_FLAG_COLOURKEY;
    out.compressed = (format >> 4) == 1;
    out.data = pixelPlace;

    uint32_t pixels = graph_bitmapBytes(&out);
    uint32_t stored = recordSize - BMFILE_HEADER_SIZE;
    // The stored bytes land in the workspace too, and LZW data may outgrow its pixels.
    uint32_t need = record + (stored > pixels ? stored : pixels);
    if (static_cast<uint32_t>(size) < need) {
        ENLOG_ERROR_LIMIT(LOG_CH_GRAPHICS, 10, "workspace too small %d < %d", size, static_cast<int>(need));
        geio_fclose(f);
        return 0;
    }
    // A plain record must hold at least the pixels its width and height call for.
    if (readFile(f, pixelPlace, static_cast<int32_t>(stored)) != static_cast<int32_t>(stored) ||
        (!out.compressed && stored < pixels)) {
        ENLOG_ERROR_LIMIT(LOG_CH_GRAPHICS, 10, "can't read bitmap");
        geio_fclose(f);
        return 0;
    }
    if (out.compressed) {
        // The first four stored bytes count the codes behind them. Testing stored against 4 first
        // keeps the subtraction from wrapping.
        if (s_decompress == nullptr || pixels > s_decompressSize || stored < 4 ||
            gebytes_readU32(pixelPlace) > stored - 4) {
            geio_fclose(f);
            return 0;
        }
        // The codes lie where the pixels must end up, so unpacking goes through the decompress
        // buffer and the result is copied back.
        uint32_t n = lzw_decompress(s_decompress, pixels, pixelPlace);
        if (n != pixels) {
            ENLOG_ERROR_LIMIT(LOG_CH_GRAPHICS, 10, "lzw_decompress failed byteCount=%d dataSize=%d\n",
                              static_cast<int>(n), static_cast<int>(pixels));
            geio_fclose(f);
            return 0;
        }
        std::memcpy(pixelPlace, s_decompress, pixels);
        // Cleared before the record is stored, or later readers would try to unpack plain pixels.
        out.compressed = 0;
    }
    // The record goes in last because the file header occupied the same bytes until its fields had
    // been read.
    std::memcpy(ws, &out, record);
    // The result can be ignored: the workspace already holds the bitmap whether or not the cache
    // took a copy.
    graph_cacheAdd(key, ws, record + pixels);
    geio_fclose(f);
    return 1;
}

// Searches from the most recently used entry back. A hit moves to the tail, so the head is the
// entry unused for longest and the first to be evicted.
const uint8_t *graph_cacheFind(const char *key)
{
    if (s_cacheBuffer == nullptr) return nullptr;
    for (GeDListNode *n = s_cacheList.tail; n != nullptr; n = n->prev) {
        auto *e = reinterpret_cast<BitmapCacheEntry *>(n);
        if (std::strncmp(e->key, key, GRAPH_CACHE_KEY) == 0) {
            // Relinking changes the node's neighbours, so the loop must not go on from it; the
            // return below sees to that.
            gedlist_unlink(&s_cacheList, n);
            gedlist_append(&s_cacheList, n);
            return static_cast<const uint8_t *>(*e->handle);
        }
    }
    return nullptr;
}

// Copies the bytes into the cache and returns the copy, or returns the caller's own pointer when
// they can't be kept. It does not look for an existing key, so callers search first. The bytes
// must not lie in the cache itself, as making room may free them.
const uint8_t *graph_cacheAdd(const char *key, const void *bytes, uint32_t length)
{
    const auto *uncached = static_cast<const uint8_t *>(bytes);
    // Rounds up to a multiple of 4, so 5 becomes 8. A length within 3 of the 32-bit limit wraps to
    // 0 and, like an empty one, is turned away below.
    uint32_t n = (length + 3) & ~3u;
    if (s_cacheBuffer == nullptr || n == 0 || n > s_cacheSize) return uncached;
    auto *heap = reinterpret_cast<GeHeap *>(s_cacheBuffer);
    GeHeapHandle handle;
    // Evicts one entry at a time, oldest first, until the block fits. An empty cache that still
    // can't hold it leaves the bitmap uncached.
    while ((handle = geheap_alloc(heap, n)) == nullptr) {
        if (s_cacheUsed == 0) return uncached;
        evictOldest(0);
    }
    BitmapCacheEntry *e;
    // With the table full, the oldest entry gives up its block and its slot is refilled below, so
    // the count stays the same.
    if (s_cacheUsed == GRAPH_CACHE_ENTRIES) {
        e = reinterpret_cast<BitmapCacheEntry *>(s_cacheList.head);
        evictOldest(1);
    } else {
        // The search needs no bound: a count below GRAPH_CACHE_ENTRIES means some slot has a null
        // handle.
        e = s_cache;
        while (e->handle != nullptr) e++;
        s_cacheUsed++;
    }
    // A key cut here would not be found again, since cacheFind compares one character more;
    // callers therefore trim long names beforehand.
    const size_t keyLength = strnlen(key, GRAPH_CACHE_KEY - 1);
    std::memcpy(e->key, key, keyLength);
    e->key[keyLength] = '\0';
    e->handle = handle;
    auto *copy = static_cast<uint8_t *>(*handle);
    std::memcpy(copy, bytes, length);
    std::memset(copy + length, 0, n - length);
    gedlist_append(&s_cacheList, &e->node);
    return copy;
}

int graph_cacheCount() { return s_cacheUsed; }

// Draws with (x, y) as the top left pixel. Transparency runs from 0, opaque, to 256, where nothing
// is drawn. A null bitmap is left to graph_getBitmapData, which logs it and returns null before
// any field is read.
void graph_drawBitmap(const GraphBitmap *bm, int x, int y, int transparency)
{
    if (graph_context.pixels == nullptr) return;
    if (bm != nullptr && bm->depth == 1) {
        ENLOG_WARN_LIMIT(LOG_CH_GRAPHICS, 10, "glyph bitmap [%s] refused", bm->name);
        return;
    }
    const uint8_t *data = graph_getBitmapData(bm);
    if (data == nullptr) return;
    // y grows upwards, so a bitmap 10 wide and 4 high at (20, 50) covers columns 20 to 29 and rows
    // 47 to 50.
    Rect r = {x, y - bm->height + 1, x + bm->width - 1, y};
    Rect c;
    if (!graph_clipToContext(&c, &r) || transparency >= 256) return;
    int srcDepth = graph_context.depth == 8 ? (bm->depth == 8 ? 8 : 16) : (bm->depth == 16 ? 16 : 8);
    int bytes = srcDepth / 8;
    // The top row is stored first. With width 10, 3 rows clipped at the top and 2 columns at the
    // left, reading starts 32 pixels in.
    const uint8_t *src = data + (static_cast<size_t>(y - c.top) * bm->width + (c.left - x)) * bytes;
    int count = c.right - c.left + 1;
    for (int row = c.top; row >= c.bottom; row--, src += static_cast<size_t>(bm->width) * bytes)
        blitRow(pixelAddress(c.left, row), src, srcDepth, count, bm->colourKey, transparency);
}

// Turns an 8-bit bitmap about its pivot, which lands on (x, y). It first bounds the turned
// corners, then walks the surface pixels in that box and maps each back into the bitmap; going
// from bitmap to surface would leave holes. With smooth, edge pixels are blended with the surface.
void graph_drawBitmapRotated(const GraphBitmap *bm, int pivotX, int pivotY, int x, int y, int angle, int smooth)
{
    if (graph_context.pixels == nullptr) return;
    if (bm != nullptr && bm->depth != 8) {
        ENLOG_WARN_LIMIT(LOG_CH_GRAPHICS, 5, "not implemented in 16 bits");
        return;
    }
    const uint8_t *data = graph_getBitmapData(bm);
    if (data == nullptr) {
        ENLOG_WARN_LIMIT(LOG_CH_GRAPHICS, 10, "can't find bitmap [%s]", bm ? bm->name : "");
        return;
    }
    // Sine and cosine at scale 65536.
    const int64_t s = imath_sin(angle & 0xFF) * 16;
    // The mask takes the angle modulo 256, so -1 is the same as 255.
    const int64_t c = imath_cos(angle & 0xFF) * 16;
    // Corners relative to the pivot, with the far edges one past the last pixel.
    const int corners[4][2] = {{-pivotX, -pivotY},
                               {bm->width - pivotX, -pivotY},
                               {bm->width - pivotX, bm->height - pivotY},
                               {-pivotX, bm->height - pivotY}};
    // Starts inside out so that the first corner sets each edge.
    Rect box = {10000, 10000, -10000, -10000};
    for (const auto &corner : corners) {
        int X = x + static_cast<int>((c * corner[0] - s * corner[1]) >> 16);
        int Y = y + static_cast<int>((c * corner[1] + s * corner[0]) >> 16);
        if (X < box.left) box.left = X;
        if (Y < box.bottom) box.bottom = Y;
        // The shift rounds down, so the far edges get one more pixel: a corner at 2.5 gives 2 on
        // the near side and 3 on the far side.
        if (X + 1 > box.right) box.right = X + 1;
        if (Y + 1 > box.top) box.top = Y + 1;
    }
    Rect clipped;
    if (!graph_clipToContext(&clipped, &box)) return;

    // The reverse rotation for the lower left pixel of the clipped box, in source pixels times
    // 65536. From there one step right adds (c, -s) and one step up adds (s, c), so the loops need
    // no multiplication.
    int64_t rowU = (static_cast<int64_t>(pivotX) << 16) + c * (clipped.left - x) + s * (clipped.bottom - y);
    int64_t rowV = (static_cast<int64_t>(pivotY) << 16) - s * (clipped.left - x) + c * (clipped.bottom - y);
    for (int Y = clipped.bottom; Y <= clipped.top; Y++, rowU += s, rowV += c) {
        int64_t u = rowU, v = rowV;
        for (int X = clipped.left; X <= clipped.right; X++, u += c, v -= s) {
            uint32_t sample = graph_sampleBitmap(bm, data, static_cast<int32_t>(u), static_cast<int32_t>(v));
            int a = static_cast<int>(sample >> 24);
            int R = sample & 0xFF, G = (sample >> 8) & 0xFF, B = (sample >> 16) & 0xFF;
            // The sampled colour is already reduced to the covered share, and a is the share that
            // is missing. Half covered by red 200 gives R = 100 and a = 127; over a surface red of
            // 60 that makes (25600 + 7620) >> 8 = 129.
            if (smooth) {
                // The bitmap contributes nothing here, so the surface pixel stays as it is.
                if (a == 255) continue;
                R <<= 8, G <<= 8, B <<= 8;
                if (a > 0) {
                    uint8_t oldR = 0, oldG = 0, oldB = 0;
                    graph_pixelToRgb(&oldR, &oldG, &oldB, readPixel(X, Y));
                    R += oldR * a, G += oldG * a, B += oldB * a;
                }
                R = R >> 8 > 255 ? 255 : R >> 8;
                G = G >> 8 > 255 ? 255 : G >> 8;
                B = B >> 8 > 255 ? 255 : B >> 8;
            } else if (a >= 128) {
                // Without smoothing, a pixel about half or more uncovered is left alone and the
                // others are written without reading the surface.
                continue;
            }
            writePixel(X, Y, graph_rgbToPixel(R, G, B));
        }
    }
}

// Draws with (x, y) as the top left pixel and 128 as the scale of natural size. Each target row is
// first gathered into s_row by picking the nearest source pixels, then handed to blitRow, which
// deals with the colour key, transparency and change of depth.
void graph_drawBitmapScaled(const GraphBitmap *bm, int x, int y, int scaleX, int scaleY, int transparency)
{
    // Refusing scales of 0 and below also protects the divisions that follow.
    if (graph_context.pixels == nullptr || transparency >= 256 || scaleX <= 0 || scaleY <= 0) return;
    if (bm != nullptr && bm->depth == 1) {
        ENLOG_WARN_LIMIT(LOG_CH_GRAPHICS, 10, "glyph bitmap [%s] refused", bm->name);
        return;
    }
    const uint8_t *data = graph_getBitmapData(bm);
    if (data == nullptr) {
        ENLOG_WARN_LIMIT(LOG_CH_GRAPHICS, 10, "can't find bitmap [%s]", bm ? bm->name : "");
        return;
    }
    if (graph_context.depth == 8 && bm->depth != 8) return;
    const int srcDepth = graph_context.depth == 8 ? 8 : (bm->depth == 16 ? 16 : 8);
    // The source step per target pixel, in 128ths. At scale 256 it is 64, half a source pixel, so
    // target columns 2 and 3 both read source column 1.
    const uint32_t ix = 16384u / static_cast<uint32_t>(scaleX);
    const uint32_t iy = 16384u / static_cast<uint32_t>(scaleY);
    // The target size rounded to whole pixels: 10 pixels at scale 256 give (2560 + 63) >> 7 = 20.
    const int64_t W = (static_cast<int64_t>(scaleX) * bm->width + 63) >> 7;
    const int64_t H = (static_cast<int64_t>(scaleY) * bm->height + 63) >> 7;
    const Rect &clip = graph_context.clip;
    // Clipping is done on the ranges themselves: j counts columns from x, i counts rows down from
    // y. A bitmap outside the clip gives an empty range and the loops do nothing.
    int64_t j0 = clip.left - x > 0 ? clip.left - x : 0;
    int64_t j1 = clip.right - x < W - 1 ? clip.right - x : W - 1;
    int64_t i0 = y - clip.top > 0 ? y - clip.top : 0;
    int64_t i1 = y - clip.bottom < H - 1 ? y - clip.bottom : H - 1;
    auto *row8 = reinterpret_cast<uint8_t *>(s_row);
    for (int64_t i = i0; i <= i1; i++) {
        // Rounding to the nearest source pixel can land one past the last: stay inside.
        uint64_t r = (iy * static_cast<uint64_t>(i) + 63) >> 7;
        if (r >= bm->height) r = bm->height - 1u;
        const uint8_t *srcRow = data + r * bm->width * (srcDepth / 8);
        // Rows wider than the scratch buffer go out in pieces: 1000 pixels as 512 and 488.
        for (int64_t j = j0; j <= j1; j += kRowChunk) {
            int count = static_cast<int>(j1 - j + 1 < kRowChunk ? j1 - j + 1 : kRowChunk);
            for (int k = 0; k < count; k++) {
                uint64_t col = (ix * static_cast<uint64_t>(j + k) + 63) >> 7;
                if (col >= bm->width) col = bm->width - 1u;
                if (srcDepth == 8) row8[k] = srcRow[col];
                else std::memcpy(&s_row[k], srcRow + col * 2, 2);
            }
            blitRow(pixelAddress(static_cast<int>(x + j), static_cast<int>(y - i)), s_row, srcDepth, count,
                    bm->colourKey, transparency);
        }
    }
}

// Blends the four source pixels around a position given in 65536ths, with v counted from the
// bottom row. Returns red in the lowest byte, then green and blue, and in the top byte the share
// not covered by the bitmap.
uint32_t graph_sampleBitmap(const GraphBitmap *bm, const uint8_t *data, int32_t u, int32_t v)
{
    // The shift rounds down, so a position just left of the bitmap gives column -1, which counts
    // as absent.
    const int c = u >> 16, r = v >> 16;
    // Just two bits of fraction are used, so the weights are in sixteenths and add up to 16. A u
    // of 1.5 with a whole v gives column 1 and weights 8, 8, 0, 0.
    const int fu = (u >> 14) & 3, fv = (v >> 14) & 3;
    const int weights[4] = {(4 - fu) * (4 - fv), fu * (4 - fv), (4 - fu) * fv, fu * fv};
    int red = 0, green = 0, blue = 0, alpha = 0;
    for (int k = 0; k < 4; k++) {
        if (weights[k] == 0) continue;
        int tc = c + (k & 1), tr = r + (k >> 1);
        bool present = tc >= 0 && tc < bm->width && tr >= 0 && tr < bm->height;
        // Rows are stored from the top down, so the row counted from the bottom is turned round.
        int index = present ? data[(bm->height - 1 - tr) * bm->width + tc] : 0;
        // Pixels of the key colour count as missing, which gives the cut-out shape the same soft
        // edge as the border.
        if (present && bm->colourKey && index == 0) present = false;
        if (present) {
            red += lookup_paletteRed.v[index] * weights[k];
            green += lookup_paletteGreen.v[index] * weights[k];
            blue += lookup_paletteBlue.v[index] * weights[k];
        } else {
            alpha += 255 * weights[k];
        }
    }
    // Absent pixels added no colour, so the colours come out already scaled by coverage and must
    // not be multiplied by it again.
    return static_cast<uint32_t>(red / 16) | static_cast<uint32_t>(green / 16) << 8 |
           static_cast<uint32_t>(blue / 16) << 16 | static_cast<uint32_t>(alpha / 16) << 24;
}

// One loop per pixel type: bits are consumed by shifting, a source byte read only when
// its bits are needed.
template <typename Pixel>
static void monoRow(Pixel *dst, const uint8_t *src, int firstColumn, int count, int transparent, const int colours[2])
{
    // The caller has already skipped whole bytes; this drops the clipped bits of the first one. At
    // column 10, src is byte 1, two bits are shifted out and six are left.
    uint8_t byte = static_cast<uint8_t>(*src++ << (firstColumn % 8));
    int left = 8 - firstColumn % 8; // bits still in `byte`
    for (int i = 0; i < count; i++, dst++) {
        if (left == 0) {
            byte = *src++;
            left = 8;
        }
        if (byte & 0x80) *dst = static_cast<Pixel>(colours[1]);
        else if (!transparent) *dst = static_cast<Pixel>(colours[0]);
        byte = static_cast<uint8_t>(byte << 1);
        left--;
    }
}

// The transparent form visits only the set bits of each source byte: text is mostly clear.
// It reads the same source bytes as monoRow.
template <typename Pixel> static void monoRowInk(Pixel *dst, const uint8_t *src, int firstColumn, int count, Pixel ink)
{
    // at: the pixel of the current byte's top bit, relative to dst.
    for (int at = -(firstColumn % 8); at < count; at += 8, src++) {
        unsigned byte = *src;
        // Clears the bits left of the clip: with at = -3 the mask is 0x1F.
        if (at < 0) byte &= 0xFFu >> -at;
        // Clears the bits right of the clip: with 5 pixels left, the low byte of 0xFF00 >> 5 is
        // 0xF8, the top five bits.
        if (count - at < 8) byte &= 0xFF00u >> (count - at);
        // byte & (byte - 1) removes the lowest set bit, so the loop runs once for each ink pixel.
        // Bit 0 is the rightmost of the eight, at + 7.
        for (; byte != 0; byte &= byte - 1) dst[at + 7 - std::countr_zero(byte)] = ink;
    }
}

// monoRowInk on a 16-bit surface: the eight pixels under a source byte are read and written
// whole, the ink only where its bits are set, for a branch on each bit is guessed wrong as
// often as not. A byte whose eight pixels would leave the surface goes bit by bit. room: the
// offsets from dst of the surface's first pixel and of its eighth last.
static void monoRowInk16(uint16_t *dst, const uint8_t *src, int firstColumn, int count, uint16_t ink,
                         ptrdiff_t roomBefore, ptrdiff_t roomAfter)
{
    const uint64_t quad = graph_quad16(ink);
    for (int at = -(firstColumn % 8); at < count; at += 8, src++) {
        unsigned byte = *src;
        if (at < 0) byte &= 0xFFu >> -at;
        if (count - at < 8) byte &= 0xFF00u >> (count - at);
        // Both offsets are relative to dst. The eight pixels may reach outside the clip, but the
        // masks above have cleared those bits, so their pixels keep their values.
        if (at >= roomBefore && at <= roomAfter) {
            graph_storeBits16(dst + at, quad, byte);
            continue;
        }
        for (; byte != 0; byte &= byte - 1) dst[at + 7 - std::countr_zero(byte)] = ink;
    }
}

// monoRowInk16 of every row, where every byte's eight pixels lie in the surface: the masks of
// the first and last byte, the rows' addresses and the test of the surface's ends are worked
// out once, not per row (the rows of a label's glyphs are a byte or two each).
static bool monoInkInside16(const Rect &c, const Rect *r, const uint8_t *bits, int bytesPerRow, uint16_t ink)
{
    const int firstColumn = c.left - r->left, shift = firstColumn % 8, count = c.right - c.left + 1;
    // With shift 3, 10 pixels touch (10 + 3 + 7) / 8 = 2 source bytes.
    const int bytes = (count + shift + 7) / 8;
    // A pixel lies at x - y * width from the surface's start, so lower rows, having smaller y,
    // come later in memory.
    const ptrdiff_t stride = graph_context.width;
    // Offsets, not pointers, for the test: a pointer before the surface is not to be formed.
    const ptrdiff_t top = c.left - shift - c.top * stride, bottom = c.left - shift - c.bottom * stride;
    // The top row starts at the lowest offset and the bottom row ends at the highest, so these two
    // tests cover all the rows between. Refusing happens before anything is drawn, which lets the
    // caller take the slower path from the start.
    if (top < 0 || bottom + 8 * bytes > stride * graph_context.height) return false;
    uint16_t *row = static_cast<uint16_t *>(graph_context.pixels) + top;
    const uint8_t *src = bits + (r->top - c.top) * bytesPerRow + firstColumn / 8;
    // For shift 3 and 10 pixels the first mask is 0x1F and the last one keeps 13 - 8 = 5 bits,
    // 0xF8 in its low byte.
    const unsigned firstMask = 0xFFu >> shift, lastMask = 0xFF00u >> (count + shift - 8 * (bytes - 1));
    const uint64_t quad = graph_quad16(ink);
    auto store = [quad](uint16_t *dst, unsigned byte) { graph_storeBits16(dst, quad, byte); };
    if (bytes == 1) {
        // A single byte is both first and last, so both masks apply.
        const unsigned mask = firstMask & lastMask;
        for (int y = c.top; y >= c.bottom; y--, row += stride, src += bytesPerRow) store(row, *src & mask);
        return true;
    }
    for (int y = c.top; y >= c.bottom; y--, row += stride, src += bytesPerRow) {
        store(row, *src & firstMask);
        for (int k = 1; k + 1 < bytes; k++) store(row + 8 * k, src[k]);
        store(row + 8 * (bytes - 1), src[bytes - 1] & lastMask);
    }
    return true;
}

// Draws one-bit glyph rows, stored top first with the leftmost pixel in the highest bit. Set bits
// take colours[1]; clear bits take colours[0], or leave the surface alone when transparent.
void graph_drawMonoBitmap(const Rect *r, const uint8_t *bits, int bytesPerRow, int transparent, const int colours[2])
{
    Rect c;
    if (graph_context.pixels == nullptr || !graph_clipToContext(&c, r)) return;
    // Tries the whole glyph at once; a glyph whose bytes reach past the surface's ends falls
    // through to the row loop, which tests byte by byte.
    if (transparent && graph_context.depth == 16 &&
        monoInkInside16(c, r, bits, bytesPerRow, static_cast<uint16_t>(colours[1])))
        return;
    int firstColumn = c.left - r->left;
    int count = c.right - c.left + 1;
    for (int y = c.top; y >= c.bottom; y--) {
        const uint8_t *src = bits + (r->top - y) * bytesPerRow + firstColumn / 8;
        if (graph_context.depth == 8) {
            if (transparent)
                monoRowInk(graph_address8(c.left, y), src, firstColumn, count, static_cast<uint8_t>(colours[1]));
            else monoRow(graph_address8(c.left, y), src, firstColumn, count, transparent, colours);
        } else {
            if (transparent) {
                uint16_t *const dst = graph_address16(c.left, y);
                // Zero or negative: the distance back to the surface's first pixel, from which the
                // limit for a whole group of eight is worked out.
                const ptrdiff_t before = static_cast<uint16_t *>(graph_context.pixels) - dst;
                monoRowInk16(dst, src, firstColumn, count, static_cast<uint16_t>(colours[1]), before,
                             before + ptrdiff_t(graph_context.width) * graph_context.height - 8);
            } else {
                monoRow(graph_address16(c.left, y), src, firstColumn, count, transparent, colours);
            }
        }
    }
}

void graph_drawCoverageBitmap(const Rect *r, const uint8_t *cover, int bytesPerRow, int transparent,
                              const int colours[2])
{
    Rect c;
    if (graph_context.pixels == nullptr || !graph_clipToContext(&c, r)) return;
    uint8_t fr = 0, fg = 0, fb = 0, br = 0, bg = 0, bb = 0;
    // Unpacked once, as the ink is the same for the whole glyph; so is the background when it is
    // opaque.
    graph_pixelToRgb(&fr, &fg, &fb, colours[1]);
    if (!transparent) graph_pixelToRgb(&br, &bg, &bb, colours[0]);
    for (int y = c.top; y >= c.bottom; y--) {
        const uint8_t *src = cover + (r->top - y) * bytesPerRow + (c.left - r->left);
        for (int x = c.left; x <= c.right; x++, src++) {
            // 0x40 stands for full coverage, but its low six bits are 0, so without this case the
            // solid parts of a glyph would vanish.
            int k = *src == 0x40 ? 63 : (*src & 0x3F);
            int a = 4 * k;
            uint8_t pr = br, pg = bg, pb = bb;
            if (transparent) graph_pixelToRgb(&pr, &pg, &pb, readPixel(x, y));
            // Coverage 32 gives a = 128, so ink 200 over 0 yields 25600 >> 8 = 100. The highest a
            // is 252, so full coverage still lets a trace of the background through.
            int nr = (pr * (255 - a) + fr * a) >> 8;
            int ng = (pg * (255 - a) + fg * a) >> 8;
            int nb = (pb * (255 - a) + fb * a) >> 8;
            writePixel(x, y, graph_rgbToPixel(nr, ng, nb));
        }
    }
}

// Each set bit takes one channel (red, green, blue of successive pixels) from the
// foreground's palette colour; a clear bit keeps the surface's channel.
void graph_drawMonoBitmapSubpixel(const Rect *r, const uint8_t *bits, int bytesPerRow, int transparent,
                                  const int colours[2])
{
    (void)bytesPerRow;
    (void)transparent;
    if (graph_context.pixels == nullptr || graph_context.depth != 8) return;
    uint8_t fore[3];
    graph_indexToRgb(&fore[0], &fore[1], &fore[2], colours[1]);
    // Horizontally, r counts colour channels, three to a surface pixel, so each bit of the row is
    // one channel.
    int bitsPerRow = r->right - r->left + 1;
    int rowBytes = (bitsPerRow + 7) / 8;
    // A left edge of 7 starts in pixel 2 at channel 1, green.
    int firstChannel = r->left % 3;
    for (int y = r->top; y >= r->bottom; y--) {
        const uint8_t *row = bits + (r->top - y) * rowBytes;
        int bit = 0;
        int x = r->left / 3;
        int channel = firstChannel;
        while (bit < bitsPerRow) {
            uint8_t *p = graph_address8(x, y);
            uint8_t rgb[3];
            // The pixel is read first because channels with clear bits, or outside the glyph's
            // row, must keep their colour.
            graph_indexToRgb(&rgb[0], &rgb[1], &rgb[2], *p);
            for (; channel < 3 && bit < bitsPerRow; channel++, bit++)
                if (row[bit / 8] & (0x80 >> (bit % 8))) rgb[channel] = fore[channel];
            *p = static_cast<uint8_t>(graph_rgbToPixel(rgb[0], rgb[1], rgb[2]));
            // Just the first pixel of a row can begin partway through; the following ones start at
            // red.
            channel = 0;
            x++;
        }
    }
}

// Takes r in whole pixels, unlike the one-bit form above, as it merely passes its arguments on.
void graph_drawCoverageBitmapSubpixel(const Rect *r, const uint8_t *cover, int bytesPerRow, int transparent,
                                      const int colours[2])
{
    graph_drawCoverageBitmap(r, cover, bytesPerRow, transparent, colours);
}

// Moves a rectangle of the surface by (dx, dy), even onto itself. Source and target are both
// clipped, so pixels that come from or go outside the clip are left out.
void graph_copyRect(const Rect *r, int dx, int dy)
{
    Rect a, b;
    if (graph_context.pixels == nullptr || (graph_context.depth != 8 && graph_context.depth != 16)) return;
    if (!graph_clipToContext(&a, r)) return;
    Rect moved = {a.left + dx, a.bottom + dy, a.right + dx, a.top + dy};
    if (!graph_clipToContext(&b, &moved)) return;
    // Carries the target's clipping back to the source so both have the same size. Columns 0 to 9
    // moved by 5 against a right edge of 11 land on 5 to 11, so just columns 0 to 6 are read.
    a = {b.left - dx, b.bottom - dy, b.right - dx, b.top - dy};

    size_t bytesPerPixel = graph_context.depth == 16 ? 2 : 1;
    size_t rowBytes = static_cast<size_t>(a.right - a.left + 1) * bytesPerPixel;
    int rows = a.top - a.bottom + 1;
    // Moving up copies from the top row down, moving down from the bottom row up, so no
    // source row is overwritten before it is read.
    for (int i = 0; i < rows; i++) {
        int y = dy >= 0 ? a.top - i : a.bottom + i;
        // With dy = 0 a row can overlap itself, which memmove allows and memcpy does not.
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
    if (graph_context.depth == 8) *graph_address8(x, y) = static_cast<uint8_t>(pixel);
    else if (graph_context.depth == 16) *graph_address16(x, y) = static_cast<uint16_t>(pixel);
}

// Fills `key` for a file-backed bitmap; returns a cache hit, or NULL with `source` set to
// the bytes read (or left NULL on a failure, already logged).
static const uint8_t *readFileBacked(const GraphBitmap *bm, char *key, const uint8_t **source)
{
    // Tested before the cache lookup, so even a cached file bitmap needs the storage buffer to be
    // set.
    if (s_storage == nullptr) {
        ENLOG_ERROR_LIMIT(LOG_CH_GRAPHICS, 10, "bitmapStorageBuffer=NULL");
        return nullptr;
    }
    // Works on a copy, so the terminator can be forced without writing to the bitmap.
    BitmapFileSlot slot = *graph_bitmapSlot(bm);
    slot.fileName[sizeof slot.fileName - 1] = '\0';
    size_t length = std::strlen(slot.fileName);
    // The offset tells apart bitmaps kept in the same file. Up to 65 characters from the end of
    // the path are used.
    std::snprintf(key, GRAPH_CACHE_KEY + 16, "%x#%s:file", static_cast<unsigned>(slot.fileOffset),
                  slot.fileName + (length > 65 ? length - 65 : 0));
    if (const uint8_t *hit = graph_cacheFind(key)) return hit;
    if (slot.dataSize > s_storageSize) {
        ENLOG_ERROR_LIMIT(LOG_CH_GRAPHICS, 10, "dataSize(%d) > bitmapStorageSize(%d)", static_cast<int>(slot.dataSize),
                          static_cast<int>(s_storageSize));
        return nullptr;
    }
    GeioSlot *f = geio_fopen(slot.fileName, "rb");
    if (f == nullptr) {
        ENLOG_ERROR_LIMIT(LOG_CH_GRAPHICS, 10, "can't open [%s][%s] lite bitmap", bm->name, slot.fileName);
        return nullptr;
    }
    // Any short read fails: a partial block would decode to garbage or be cached as pixels.
    int32_t want = static_cast<int32_t>(slot.dataSize);
    // The tests stop at the first failure. Plain pixels must fill the whole bitmap; compressed
    // ones are measured after unpacking.
    bool ok = geio_fseek(f, static_cast<int32_t>(slot.fileOffset), SEEK_SET) >= 0 &&
              readFile(f, s_storage, want) == want && (bm->compressed || slot.dataSize >= graph_bitmapBytes(bm));
    // Closes the file before the result is looked at, so failure and success both release it.
    geio_fclose(f);
    if (!ok) {
        ENLOG_ERROR_LIMIT(LOG_CH_GRAPHICS, 10, "can't read [%s][%s] lite bitmap %d", bm->name, slot.fileName, want);
        return nullptr;
    }
    if (bm->compressed) {
        uint32_t codes = gebytes_readU32(s_storage);
        // The leading count excludes its own four bytes. A block claiming more codes than were
        // read would send the unpacker past them.
        if (slot.dataSize < 4 || codes > slot.dataSize - 4) {
            ENLOG_ERROR_LIMIT(LOG_CH_GRAPHICS, 10, "lzw block %u > dataSize(%d) [%s]", codes, want, bm->name);
            return nullptr;
        }
    }
    *source = s_storage;
    return nullptr;
}

static const uint8_t *decompress(const GraphBitmap *bm, const uint8_t *block)
{
    if (s_decompress == nullptr) {
        ENLOG_ERROR_LIMIT(LOG_CH_GRAPHICS, 10, "no decomp buffer");
        return nullptr;
    }
    uint32_t length = gebytes_readU32(block);
    if (length > s_decompressSize) {
        ENLOG_ERROR_LIMIT(LOG_CH_GRAPHICS, 10, "not enough mem to decompress");
        return nullptr;
    }
    uint32_t n = lzw_decompress(s_decompress, s_decompressSize, block);
    // The output must match the bitmap's dimensions exactly, as the drawing code works out its row
    // addresses from them.
    if (n != graph_bitmapBytes(bm)) {
        ENLOG_ERROR_LIMIT(LOG_CH_GRAPHICS, 10, "lzw decompress failed [%d] name=[%s] width=%d height=%d depth=%d",
                          static_cast<int>(n), bm->name, bm->width, bm->height, bm->depth);
        return nullptr;
    }
    return s_decompress;
}

// Frees the oldest entry's block; `keepCounted` leaves the count as it is (the entry is
// reused at once).
static void evictOldest(int keepCounted)
{
    // Needs a non-empty list, which both callers check through s_cacheUsed. Pixels handed out
    // earlier from this entry are gone after the free.
    auto *e = reinterpret_cast<BitmapCacheEntry *>(s_cacheList.head);
    geheap_free(reinterpret_cast<GeHeap *>(s_cacheBuffer), e->handle);
    // The null handle marks the slot as free for cacheAdd's search.
    e->handle = nullptr;
    gedlist_unlink(&s_cacheList, &e->node);
    if (!keepCounted) s_cacheUsed--;
}

static int32_t readFile(GeioSlot *f, void *buffer, int32_t count)
{
    return count == 0 ? 0 : geio_fread(buffer, count, f);
}

// Spreads the channels to a 0 to 255 scale with the low bits left at 0, so white 0xFFFF becomes
// 248, 252, 248.
static inline void expand565(int p, int *r, int *g, int *b)
{
    *r = (p & 0xF800) >> 8;
    *g = (p & 0x07E0) >> 3;
    *b = (p & 0x001F) << 3;
}

// One row of a bitmap onto the surface at the current depth. srcDepth says how the source
// is read (8 or 16); key skips source pixels of value 0.
static void blitRow(void *dst, const void *src, int srcDepth, int count, int key, int t)
{
    const bool dst8 = graph_context.depth == 8;
    const bool src8 = srcDepth == 8;
    auto *d8 = static_cast<uint8_t *>(dst);
    auto *d16 = static_cast<uint16_t *>(dst);
    const auto *s8 = static_cast<const uint8_t *>(src);
    const auto *s16 = static_cast<const uint16_t *>(src);
    // Opaque rows need no look at the surface's colours: equal depths are copied and unequal ones
    // are converted through the palette.
    if (t == 0) {
        if (dst8 && src8) {
            if (key) graph_copyBytesKeyed(d8, s8, count);
            else std::memcpy(d8, s8, static_cast<size_t>(count));
        } else if (!dst8 && !src8) {
            if (key) graph_copyPixels16Keyed(d16, s16, count);
            else std::memcpy(d16, s16, static_cast<size_t>(count) * 2);
        } else if (dst8) {
            for (int i = 0; i < count; i++)
                if (!key || s16[i] != 0) d8[i] = static_cast<uint8_t>(graph_rgb565ToIndex(s16[i]));
        } else {
            for (int i = 0; i < count; i++)
                if (!key || s8[i] != 0) d16[i] = lookup_palette565[s8[i]];
        }
        return;
    }
    // t is the weight of the surface and w that of the bitmap, adding up to 256. With t = 64, a
    // source value of 200 over 100 gives (200 * 192 + 100 * 64) >> 8 = 175.
    const int w = 256 - t;
    for (int i = 0; i < count; i++) {
        int value = src8 ? s8[i] : s16[i];
        // The key is tested on the raw pixel value, before the palette, so another index that also
        // looks black is still drawn.
        if (key && value == 0) continue;
        int sr, sg, sb, r, g, b;
        if (src8) {
            sr = lookup_paletteRed.v[value], sg = lookup_paletteGreen.v[value], sb = lookup_paletteBlue.v[value];
        } else {
            expand565(value, &sr, &sg, &sb);
        }
        if (dst8) {
            r = lookup_paletteRed.v[d8[i]], g = lookup_paletteGreen.v[d8[i]], b = lookup_paletteBlue.v[d8[i]];
        } else {
            expand565(d16[i], &r, &g, &b);
        }
        r = (sr * w + r * t) >> 8, g = (sg * w + g * t) >> 8, b = (sb * w + b * t) >> 8;
        if (dst8) d8[i] = static_cast<uint8_t>(graph_rgbToPixel(r, g, b));
        else d16[i] = static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
    }
}
