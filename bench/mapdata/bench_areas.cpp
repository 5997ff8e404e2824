// Area map decoding on the headless unit: every shape and arc of the demo card's polygon,
// topography and arc maps, decoded through the sector locks (vertices and arc points per
// second); and the shape decoder alone per vertex coding on 255-vertex shapes in memory.
// Usage: bench_areas [work folder]
#include "benchcard.h"
#include "apps/mapscan.h"
#include "engine/general/geio.h"
#include "engine/mapdata/enafile.h"
#include "engine/mapdata/enarc.h"
#include "engine/mapdata/enformat.h"
#include "engine/mapdata/eninit.h"
#include "engine/mapdata/enmcache.h"
#include "engine/mapdata/enmfile.h"
#include "engine/mapdata/enpfile.h"
#include "engine/mapdata/enpoly.h"
#include "engine/mapdata/ensvm.h"
#include "mapgen.h"
#include "platform/host/headless/hostunit.h"
#include "platform/platform.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

double secondsSince(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// Both buffers are sized to the decoders' maximum and reused, so a result lasts only until the
// next decode.
PolyVertex s_vertices[ENPOLY_MAX_VERTICES];
ArcPoint s_points[ENARC_MAX_POINTS];
// Gathers decoded coordinates so that the decoding has a result in use; main reads it for the exit
// code.
long s_sink;

// Vertices of every shape in a locked data chunk.
long decodeShapes(const uint8_t *data, const uint8_t *end, int v20)
{
    long vertices = 0;
    PolyShapeCursor c;
    // The start call yields the first shape and enpoly_decodeShape each later one. It stands in
    // the loop header, so a continue below still moves on to the next shape.
    for (int more = enpoly_startShapes(&c, data, end, v20); more; more = enpoly_decodeShape(&c, end, v20)) {
        // For the other map version only the ring counts are read and added up; no coordinates are
        // decoded, so these shapes cost less per vertex counted.
        if (!v20) {
            int32_t shell = 0, donut = 0;
            enpoly_getRingCounts(&c, &shell, &donut);
            vertices += shell + donut;
            continue;
        }
        PolyVertex lo, hi;
        if (enpoly_decodeVerticesWithBounds(&lo, &hi, s_vertices, &c) == nullptr) continue;
        // A shape with a vertex count of 0 is counted as one vertex.
        vertices += enpoly_vertexCount(&c) > 0 ? enpoly_vertexCount(&c) : 1;
        s_sink += lo.x + hi.y;
    }
    return vertices;
}

// Walks the records from the first until the iterator gives null and returns the sum of their
// points.
long decodeArcs(const uint8_t *data, const uint8_t *end)
{
    long points = 0;
    for (const uint8_t *r = enarc_firstArc(data, end); r != nullptr; r = enarc_nextArc(r, end)) {
        points += enarc_decodePoints(s_points, r);
        s_sink += s_points[0].x;
    }
    return points;
}

// One pass over every sector of every loaded area map: {shape vertices, arc points}.
std::pair<long, long> decodeCard()
{
    long vertices = 0, points = 0;
    for (int i = 0; i < englobal_getPolyMapCount(); ++i) {
        MapHandle m = englobal_getPolyMaps()[i];
        // The version decides both the spacing of the sector records in the table and the way
        // decodeShapes reads the data.
        int v20 = polyfile_getMapVersion(m) == FMT_POLY_VERSION;
        uint32_t stride = v20 ? FMT_PS_SIZE : FMT_PS9_STRIDE;
        for (uint32_t s = 0; s < mapfile_chunkRecords(m, FMT_AC_SECTOR_TABLE); ++s) {
            uint8_t *h = svm_getSector(m[FMT_AC_SECTOR_TABLE].address + stride * s, SECTOR_POLY);
            // The lock is tried only on a header that was found, and a sector that fails either
            // test is skipped without an unlock, so locks and unlocks stay paired.
            if (h == nullptr || polyfile_lockSector(h) == 0) continue;
            // The header holds the sector's index among the data chunks: index 3 means chunk
            // FMT_AC_SECTOR_DATA + 3. The data pointer is used only between lock and unlock.
            uint32_t chunk = FMT_AC_SECTOR_DATA + os_readU16(h + FMT_PS_INDEX);
            const uint8_t *data = mapfile_chunkData(m, chunk);
            vertices += decodeShapes(data, data + m[chunk].size, v20);
            polyfile_unlockSector(h);
        }
    }
    for (int i = 0; i < englobal_getArcMapCount(); ++i) {
        MapHandle m = englobal_getArcMaps()[i];
        for (uint32_t s = 0; s < mapfile_chunkRecords(m, FMT_AC_SECTOR_TABLE); ++s) {
            uint8_t *h = svm_getSector(m[FMT_AC_SECTOR_TABLE].address + FMT_AS_SIZE * s, SECTOR_ARC);
            if (h == nullptr || arcfile_lockSector(h) == 0) continue;
            uint32_t chunk = FMT_AC_SECTOR_DATA + os_readU16(h + FMT_AS_INDEX);
            const uint8_t *data = mapfile_chunkData(m, chunk);
            points += decodeArcs(data, data + m[chunk].size);
            // Comes after decodeArcs has returned, since it reads straight from the chunk.
            arcfile_unlockSector(h);
        }
    }
    return {vertices, points};
}

} // namespace

int main(int argc, char **argv)
{
    fs::path work = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / "kx_bench_areas";
    if (!benchcard_write(work, mapgen::CardOptions{})) return 1;
    benchcard_use(work, 16u << 20);
    if (!eninit_initMapEngine()) return 1;
    initMapLoading();
    int arcs = arcfile_loadMaps(), polys = polyfile_loadMaps();
    std::printf("demo card: %d polygon and topography maps, %d arc maps\n", polys, arcs);
    decodeCard(); // the chunks come into the cache once
    long vertices = 0, points = 0, passes = 0;
    auto t = Clock::now();
    // The clock is checked between passes only, so the last one may run past the second; the time
    // is therefore taken again afterwards for the rates.
    while (secondsSince(t) < 1.0) {
        auto [v, p] = decodeCard();
        vertices += v, points += p, ++passes;
    }
    double s = secondsSince(t);
    std::printf("  %ld passes: %.1f M shape vertices/s, %.1f M arc points/s (%ld vertices, %ld points a pass)\n",
                passes, vertices / s / 1e6, points / s / 1e6, vertices / passes, points / passes);

    // The decoder alone: 64 shapes of 255 vertices per coding, laid end to end.
    for (int coding = 0; coding < 4; ++coding) {
        std::vector<uint8_t> chunk;
        for (int k = 0; k < 64; ++k) {
            mapgen::Shape shape;
            // Gives small coordinates, x from -3 to 7 and y from -2 to 2: shape k = 4 at i = 6 has
            // x = 6 - 3 + 4 = 7 and y = 1 - 2 = -1.
            for (int i = 0; i < 255; ++i) shape.shell.push_back({(i % 7) - 3 + (k % 5), (i % 5) - 2});
            shape.coding = coding;
            // Written in the version that the 1 passed to decodeShapes below stands for; the two
            // must change together.
            std::vector<uint8_t> r = mapgen::writeShape(shape, FMT_POLY_VERSION);
            chunk.insert(chunk.end(), r.begin(), r.end());
        }
        long decoded = 0;
        auto c = Clock::now();
        while (secondsSince(c) < 0.5) decoded += decodeShapes(chunk.data(), chunk.data() + chunk.size(), 1);
        std::printf("  coding %d: %.1f M vertices/s\n", coding, decoded / secondsSince(c) / 1e6);
    }
    // Reading the sum here keeps the decoding from being optimised away. The exit code is 0 unless
    // the sum happens to be exactly 42.
    return s_sink == 42 ? 2 : 0;
}
