// Polygon and building shapes of polygon and topography sectors: the shape cursor that walks a
// data chunk, the vertex codings of version-20 shapes, bounding boxes and attribute blocks.
// The cursor only ever holds a shape whose whole record lies inside the chunk.
#pragma once

#include "engine/mapdata/englobal.h"

#include <cstdint>

constexpr int ENPOLY_HEADER = 8;
constexpr int ENPOLY_MAX_VERTICES = 256;      // version 20 counts in 8 bits
constexpr uint16_t ENPOLY_KEY_HEIGHT = 13139; // 'S', '3': a building's height, u16

// Head word bits of a version-20 shape.
constexpr uint32_t ENPOLY_CONVEX = 1u << 24;
constexpr int ENPOLY_CODING_SHIFT = 25;
constexpr uint32_t ENPOLY_HAS_BOX = 1u << 28;
constexpr uint32_t ENPOLY_NO_BOX_TEST = 1u << 29;
constexpr uint32_t ENPOLY_MIN_SCALED = 1u << 30;
constexpr uint32_t ENPOLY_MAX_SCALED = 1u << 31;

struct PolyShapeCursor {
    uint8_t header[ENPOLY_HEADER]; // of the current shape
    const uint8_t *data;           // the byte after the header
    const uint8_t *end;            // of the data chunk
    int v20;
};

struct PolyVertex {
    int32_t x, y; // offsets from the sector centre, in 2^shift steps
};

// Starts at the first shape of a data chunk [start, end); 0 when no whole shape is there.
int enpoly_startShapes(PolyShapeCursor *cursor, const uint8_t *start, const uint8_t *end, int v20);
// Moves to the next shape; 0 at the end of the chunk or at a record that crosses it (the
// cursor then stays).
int enpoly_decodeShape(PolyShapeCursor *cursor, const uint8_t *end, int v20);
// Version 20: the vertices into `out` (ENPOLY_MAX_VERTICES); returns the start of the
// attribute list.
const uint8_t *enpoly_decodeVertices(PolyVertex *out, const PolyShapeCursor *cursor);
// The same, and the smallest and largest x and y over them.
const uint8_t *enpoly_decodeVerticesWithBounds(PolyVertex *min, PolyVertex *max, PolyVertex *out,
                                               const PolyShapeCursor *cursor);
// Version 20: the data of the first attribute block of `key`, or nullptr with length 0.
const uint8_t *enpoly_findAttribute(const PolyShapeCursor *cursor, uint16_t key, uint32_t *length);
// The packed point as two unsigned 12-bit values (the counts of version-9 shapes).
void enpoly_decodePoint(int32_t *x, int32_t *y, const uint8_t *p);
// The record count of the map's sector table of a level (0-3).
uint32_t enpoly_getChunkCount(MapHandle map, int level);
int enpoly_init();

// Fields of the current shape's header.
inline uint32_t enpoly_head(const PolyShapeCursor *c)
{
    return static_cast<uint32_t>(c->header[0]) | static_cast<uint32_t>(c->header[1]) << 8 |
           static_cast<uint32_t>(c->header[2]) << 16 | static_cast<uint32_t>(c->header[3]) << 24;
}
inline int enpoly_vertexCount(const PolyShapeCursor *c) { return c->header[1]; }
inline int enpoly_class(const PolyShapeCursor *c) { return c->v20 ? c->header[2] : c->header[4]; }
inline int enpoly_coding(const PolyShapeCursor *c) { return (c->header[3] >> 1) & 3; }
inline uint32_t enpoly_attributeLength(const PolyShapeCursor *c)
{
    return static_cast<uint32_t>(c->header[4]) | static_cast<uint32_t>(c->header[5]) << 8;
}
// Version 9: shell and donut vertex counts.
void enpoly_getRingCounts(const PolyShapeCursor *cursor, int32_t *shell, int32_t *donut);
// Length of the current shape's record.
uint32_t enpoly_recordLength(const PolyShapeCursor *cursor);
