// Polygon and building shapes: the shape cursor over a data chunk, vertex decoding in the four
// codings of version-20 shapes, bounding boxes and the attribute list.
#include "engine/mapdata/enpoly.h"

#include "engine/general/gebytes.h"
#include "engine/mapdata/enmfile.h"

#include <cstring>

namespace {

// Indexed by the coding, and must match the bytes read by the switch in
// enpoly_decodeVerticesWithBounds(), since record lengths are computed from it.
constexpr int kBytesPerVertex[4] = {3, 1, 2, 3};
constexpr uint32_t kBoxBytes = 6;

// Sign-extends four bits: 7 stays 7, 8 becomes -8 and 15 becomes -1.
int32_t signed4(uint32_t v) { return static_cast<int32_t>((v & 0xF) ^ 0x8) - 0x8; }

// Record length from a header; version 9 counts both rings, version 20 always holds its
// first vertex.
uint32_t lengthOf(const uint8_t *header, int v20)
{
    // Each vertex takes 3 bytes, so rings of 4 and 3 vertices give 8 + 21 = 29 bytes.
    if (!v20) {
        int32_t shell = 0, donut = 0;
        enpoly_decodePoint(&shell, &donut, header + 5);
        return ENPOLY_HEADER + 3u * static_cast<uint32_t>(shell + donut);
    }
    uint32_t head = gebytes_readU32(header);
    uint32_t n = (head >> 8) & 0xFF;
    // Counts of 0 and 1 both leave just the first vertex. Five vertices in coding 1 with a box and
    // 10 attribute bytes make 8 + 6 + 3 + 4 + 10 = 31.
    uint32_t further = n > 1 ? n - 1 : 0;
    return ENPOLY_HEADER + ((head & ENPOLY_HAS_BOX) ? kBoxBytes : 0) + 3 +
           further * static_cast<uint32_t>(kBytesPerVertex[(head >> ENPOLY_CODING_SHIFT) & 3]) +
           gebytes_readU16(header + 4);
}

// Takes the shape at `at` when its whole record lies before `end`.
int take(PolyShapeCursor *cursor, const uint8_t *at, const uint8_t *end, int v20)
{
    // The header must fit before lengthOf() may read it. Nothing is written until all tests pass,
    // so a failed move leaves the cursor on its old shape.
    if (at >= end || end - at < ENPOLY_HEADER || lengthOf(at, v20) > static_cast<uint32_t>(end - at)) return 0;
    // The header is copied, but data still points into the chunk, which must stay in memory as
    // long as the cursor is used.
    std::memcpy(cursor->header, at, ENPOLY_HEADER);
    cursor->data = at + ENPOLY_HEADER;
    cursor->end = end;
    cursor->v20 = v20;
    return 1;
}

// A version-20 shape whose record lies in its chunk (a cursor that did not come from the walk
// may claim more).
bool fits(const PolyShapeCursor *cursor)
{
    // False for version-9 shapes, so the vertex and attribute functions return nullptr for them.
    // The header is added on the right because data starts after it.
    return cursor->v20 && cursor->data != nullptr && cursor->end >= cursor->data &&
           lengthOf(cursor->header, 1) <= static_cast<uint32_t>(cursor->end - cursor->data) + ENPOLY_HEADER;
}

} // namespace

int enpoly_startShapes(PolyShapeCursor *cursor, const uint8_t *start, const uint8_t *end, int v20)
{
    // If no shape is found, the cursor keeps a zero header and an empty range, which fits()
    // refuses.
    std::memset(cursor, 0, sizeof *cursor);
    cursor->data = start;
    cursor->end = start;
    cursor->v20 = v20;
    return take(cursor, start, end, v20);
}

int enpoly_decodeShape(PolyShapeCursor *cursor, const uint8_t *end, int v20)
{
    uint32_t step = lengthOf(cursor->header, v20) - ENPOLY_HEADER;
    // A step that ends exactly at the chunk's end means there is no next shape.
    if (cursor->data >= end || step >= static_cast<uint32_t>(end - cursor->data)) return 0;
    return take(cursor, cursor->data + step, end, v20);
}

uint32_t enpoly_recordLength(const PolyShapeCursor *cursor) { return lengthOf(cursor->header, cursor->v20); }

void enpoly_getRingCounts(const PolyShapeCursor *cursor, int32_t *shell, int32_t *donut)
{
    // Only meaningful for version 9; in version 20 the attribute length overlaps these bytes.
    enpoly_decodePoint(shell, donut, cursor->header + 5);
}

const uint8_t *enpoly_decodeVerticesWithBounds(PolyVertex *min, PolyVertex *max, PolyVertex *out,
                                               const PolyShapeCursor *cursor)
{
    uint32_t head = enpoly_head(cursor);
    const uint8_t *p = cursor->data + ((head & ENPOLY_HAS_BOX) ? kBoxBytes : 0);
    int coding = static_cast<int>((head >> ENPOLY_CODING_SHIFT) & 3);
    int n = static_cast<int>((head >> 8) & 0xFF);
    // Checks the whole record once, so the loop reads its vertices without further bounds tests.
    if (!fits(cursor)) return nullptr;
    int32_t x = 0, y = 0;
    gebytes_readS12Pair(&x, &y, p);
    p += 3;
    // Written even for a count of 0, so the buffer needs at least one element.
    out[0] = {x, y};
    PolyVertex lo = out[0], hi = out[0];
    for (int i = 1; i < n; ++i) {
        int32_t a = 0, b = 0;
        switch (coding) {
        case 0: gebytes_readS12Pair(&x, &y, p); break;
        // The low four bits move x and the high four move y: 0xF2 adds 2 to x and -1 to y.
        case 1: x += signed4(p[0]), y += signed4(p[0] >> 4); break;
        case 2: x += static_cast<int8_t>(p[0]), y += static_cast<int8_t>(p[1]); break;
        // Reads the same packed pair as coding 0, but as a step from the previous vertex and not
        // as a position.
        default: gebytes_readS12Pair(&a, &b, p), x += a, y += b; break;
        }
        p += kBytesPerVertex[coding];
        out[i] = {x, y};
        // The else is enough because both bounds start at the first vertex, so one value cannot
        // pass both.
        if (x < lo.x) lo.x = x;
        else if (x > hi.x) hi.x = x;
        if (y < lo.y) lo.y = y;
        else if (y > hi.y) hi.y = y;
    }
    if (min) *min = lo;
    if (max) *max = hi;
    return p;
}

const uint8_t *enpoly_decodeVertices(PolyVertex *out, const PolyShapeCursor *cursor)
{
    return enpoly_decodeVerticesWithBounds(nullptr, nullptr, out, cursor);
}

const uint8_t *enpoly_findAttribute(const PolyShapeCursor *cursor, uint16_t key, uint32_t *length)
{
    *length = 0;
    uint32_t listLength = enpoly_attributeLength(cursor);
    if (!fits(cursor)) return nullptr;
    // The list is the record's tail.
    const uint8_t *listEnd = cursor->data + (lengthOf(cursor->header, 1) - ENPOLY_HEADER);
    const uint8_t *p = listEnd - listLength;
    while (listEnd - p >= 4) {
        uint32_t blockLength = gebytes_readU16(p);
        // Comparing with what remains after the 4-byte block head avoids forming a pointer past
        // the list.
        if (blockLength > static_cast<uint32_t>(listEnd - p - 4)) return nullptr; // a block past the list
        if (gebytes_readU16(p + 2) == key) {
            *length = blockLength;
            // A matching block without data returns a non-null pointer with length 0; only nullptr
            // means that the key was not found.
            return p + 4;
        }
        p += 4 + blockLength;
    }
    return nullptr;
}

void enpoly_decodePoint(int32_t *x, int32_t *y, const uint8_t *p)
{
    // The low 12 bits are x and the high 12 are y, so the value 0x003005 gives x = 5 and y = 3.
    uint32_t v = gebytes_readU24(p);
    *x = static_cast<int32_t>(v & 0xFFF);
    *y = static_cast<int32_t>((v >> 12) & 0xFFF);
}

uint32_t enpoly_getChunkCount(MapHandle map, int level)
{
    if (map == nullptr || level < 0 || level > 3) return 0;
    // The table of level 0 is chunk 1, that of level 3 is chunk 4.
    return mapfile_chunkRecords(map, static_cast<uint32_t>(level + 1));
}

int enpoly_init() { return 1; }
