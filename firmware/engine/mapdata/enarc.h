// Arc records of arc sectors: line features other than roads (borders, rivers, railways),
// points as plain packed positions or as packed steps of 8 to 24 bits.
#pragma once

#include "engine/mapdata/englobal.h"

#include <cstdint>

constexpr int ENARC_MAX_POINTS = 256;
constexpr int ENARC_MIN_RECORD = 9; // a plain record of one point

struct ArcPoint {
    int32_t x, y; // offsets from the sector centre, in 2^shift steps
};

// Length of the record at `record` by its count and coding (at least ENARC_MIN_RECORD bytes
// must be readable there).
uint32_t enarc_getLength(const uint8_t *record);
// The first record of a data chunk [start, end), nullptr when no whole record is there.
const uint8_t *enarc_firstArc(const uint8_t *start, const uint8_t *end);
// The record after `record`, nullptr at the chunk's end or at a record that crosses it.
const uint8_t *enarc_nextArc(const uint8_t *record, const uint8_t *end);
// Bounds of a plain record's points (raw offsets); 0 for a packed record.
int enarc_getPlainBounds(const uint8_t *record, int32_t *minX, int32_t *minY, int32_t *maxX, int32_t *maxY);
// The points of a record of either coding into `out` (ENARC_MAX_POINTS); returns their count.
int enarc_decodePoints(ArcPoint *out, const uint8_t *record);
int enarc_pointCount(const uint8_t *record);
// The record count of the map's sector table of a level (0-3).
uint32_t enarc_getChunkCount(MapHandle map, int level);
