// Shape and arc records from arbitrary bytes: the input is a data chunk of exactly its size,
// walked as version-9 shapes, version-20 shapes (vertices, bounds, attributes) and arc records
// (points, plain bounds). Any read outside the chunk is a sanitizer report.
#include "engine/mapdata/enarc.h"
#include "engine/mapdata/enpoly.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

[[maybe_unused]] void walkShapes(const uint8_t *data, const uint8_t *end, int v20)
{
    static PolyVertex vertices[ENPOLY_MAX_VERTICES];
    PolyShapeCursor c;
    for (int more = enpoly_startShapes(&c, data, end, v20); more; more = enpoly_decodeShape(&c, end, v20)) {
        int32_t shell = 0, donut = 0;
        enpoly_getRingCounts(&c, &shell, &donut);
        if (!v20) continue;
        PolyVertex lo, hi;
        enpoly_decodeVerticesWithBounds(&lo, &hi, vertices, &c);
        uint32_t length = 0;
        const uint8_t *found = enpoly_findAttribute(&c, ENPOLY_KEY_HEIGHT, &length);
        if (found != nullptr && length >= 2) vertices[0].x = found[0] | found[length - 1] << 8;
        enpoly_findAttribute(&c, 0xFFFF, &length);
    }
}

[[maybe_unused]] void walkArcs(const uint8_t *data, const uint8_t *end)
{
    static ArcPoint points[ENARC_MAX_POINTS];
    for (const uint8_t *r = enarc_firstArc(data, end); r != nullptr; r = enarc_nextArc(r, end)) {
        enarc_decodePoints(points, r);
        int32_t a, b, c, d;
        enarc_getPlainBounds(r, &a, &b, &c, &d);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // A copy of exactly the input's size, so that the sanitizer sees the chunk's end.
    std::vector<uint8_t> chunk(data, data + size);
    const uint8_t *start = chunk.data(), *end = start + size;
#if FUZZ_ARCS
    walkArcs(start, end);
#else
    walkShapes(start, end, 0);
    walkShapes(start, end, 1);
#endif
    return 0;
}
