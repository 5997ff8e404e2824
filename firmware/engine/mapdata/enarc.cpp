// Arc records: their length by coding, the walk over a data chunk that never leaves it,
// plain bounds and the points of both codings.
#include "engine/mapdata/enarc.h"

#include "engine/general/gebytes.h"
#include "engine/mapdata/enformat.h"
#include "engine/mapdata/enmfile.h"

namespace {

// Finds the length of variable-size arc records from their count and coding bytes, steps through a
// data chunk with it and unpacks the points. The walk hands out a record only if it ends inside
// the chunk, which is why the bounds and decoding functions take no end pointer.
bool isPacked(const uint8_t *record) { return (record[FMT_ARC_CODING] & FMT_ARC_PACKED) != 0; }
int stepBits(const uint8_t *record)
{
    return FMT_ARC_STEP_BITS[(record[FMT_ARC_CODING] & FMT_ARC_WIDTH_MASK) >> FMT_ARC_WIDTH_SHIFT];
}

const uint8_t *wholeRecordAt(const uint8_t *at, const uint8_t *end)
{
    // The length needs the count and coding bytes, so the smallest record must fit before they are
    // read.
    if (at >= end || end - at < ENARC_MIN_RECORD) return nullptr;
    return enarc_getLength(at) <= static_cast<uint32_t>(end - at) ? at : nullptr;
}

// Moves the field's sign bit up to bit 31 and shifts back, copying it down: 0xF in 4 bits becomes
// -1.
int32_t signExtend(uint32_t v, int bits) { return static_cast<int32_t>(v << (32 - bits)) >> (32 - bits); }

} // namespace

int enarc_pointCount(const uint8_t *record) { return record[FMT_ARC_COUNT] == 0 ? 256 : record[FMT_ARC_COUNT]; }

uint32_t enarc_getLength(const uint8_t *record)
{
    uint32_t n = static_cast<uint32_t>(enarc_pointCount(record));
    if (!isPacked(record)) return 6 + 3 * n;
    // The 9 bytes are the head and first point; steps round up to whole bytes. Four points at 12
    // bits take 9 + (36 + 7) / 8 = 14.
    return 9 + (static_cast<uint32_t>(stepBits(record)) * (n - 1) + 7) / 8;
}

const uint8_t *enarc_firstArc(const uint8_t *start, const uint8_t *end) { return wholeRecordAt(start, end); }

const uint8_t *enarc_nextArc(const uint8_t *record, const uint8_t *end)
{
    uint32_t length = enarc_getLength(record);
    // Equality means the record ends exactly at the chunk's end, so none follows.
    if (record >= end || length >= static_cast<uint32_t>(end - record)) return nullptr;
    return wholeRecordAt(record + length, end);
}

int enarc_getPlainBounds(const uint8_t *record, int32_t *minX, int32_t *minY, int32_t *maxX, int32_t *maxY)
{
    if (isPacked(record)) return 0;
    int n = enarc_pointCount(record);
    const uint8_t *p = record + FMT_ARC_FIRST_POINT;
    gebytes_readS12Pair(minX, minY, p);
    *maxX = *minX, *maxY = *minY;
    for (int i = 1; i < n; ++i) {
        int32_t x = 0, y = 0;
        gebytes_readS12Pair(&x, &y, p + 3 * i);
        if (x < *minX) *minX = x;
        if (x > *maxX) *maxX = x;
        if (y < *minY) *minY = y;
        if (y > *maxY) *maxY = y;
    }
    return 1;
}

int enarc_decodePoints(ArcPoint *out, const uint8_t *record)
{
    int n = enarc_pointCount(record);
    const uint8_t *p = record + FMT_ARC_FIRST_POINT;
    gebytes_readS12Pair(&out[0].x, &out[0].y, p);
    if (!isPacked(record)) {
        for (int i = 1; i < n; ++i) gebytes_readS12Pair(&out[i].x, &out[i].y, p + 3 * i);
        return n;
    }
    // Steps follow each other in one little-endian bit stream: dx the low half, dy the high.
    int w = stepBits(record), half = w / 2;
    const uint8_t *bits = p + 3;
    uint32_t at = 0;
    for (int i = 1; i < n; ++i) {
        uint32_t step = 0;
        // The bit position carries on between steps without byte alignment: with 12-bit steps the
        // second starts at bit 4 of byte 1.
        for (int b = 0; b < w; ++b, ++at) step |= static_cast<uint32_t>((bits[at >> 3] >> (at & 7)) & 1) << b;
        // Each step adds to the previous point, so points must be decoded in order. An 8-bit step
        // 0x2F gives dx -1, dy 2.
        out[i].x = out[i - 1].x + signExtend(step & ((1u << half) - 1), half);
        out[i].y = out[i - 1].y + signExtend(step >> half, half);
    }
    return n;
}

uint32_t enarc_getChunkCount(MapHandle map, int level)
{
    if (map == nullptr || level < 0 || level > 3) return 0;
    // Levels 0 to 3 map to chunks 1 to 4, just before the sector data at 5.
    return mapfile_chunkRecords(map, static_cast<uint32_t>(level + 1));
}
