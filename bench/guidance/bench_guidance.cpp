// Map matching benchmark on the headless unit: a drive at 30 m/s with fixes 9.9 s apart (dead
// reckoning's worst case) through the stress card's densest sector, per fix with the nodes
// dead reckoning explored, beside decoding every segment of the sectors in reach of the same
// fixes without matching, in the same run.
// Then the guidance list of a long demo-card route (across its three countries) built, beside
// reading every segment shape of the route with path_getSegmentShape, in the same run.
// Usage: bench_guidance [work folder] [stress maps] [segments per map]
#include "apps/mapscan.h"
#include "../../tools/guidedump/guidedrive.h"
#include "engine/general/gebytes.h"
#include "engine/general/geio.h"
#include "engine/general/gelookup.h"
#include "engine/guidance/enguide.h"
#include "engine/guidance/enjourney.h"
#include "engine/guidance/gpparse.h"
#include "engine/guidance/maplock.h"
#include "engine/mapdata/enformat.h"
#include "engine/mapdata/eninit.h"
#include "engine/mapdata/enmcache.h"
#include "engine/mapdata/enmfile.h"
#include "engine/mapdata/enrfile.h"
#include "engine/mapdata/enroad.h"
#include "engine/mapdata/ensvm.h"
#include "engine/routing/rtapi.h"
#include "engine/routing/rtpath.h"
#include "benchcard.h"
#include "interleave.h"
#include "mapgen.h"
#include "platform/host/headless/hostunit.h"
#include "platform/platform.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// planDrive and matchDrive split the drive at kFixes / 2, so the number must be even for equal
// legs out and back.
constexpr int kFixes = 40;
constexpr int32_t kDt = 9900;    // ms
constexpr int32_t kMmps = 30000; // 30 m/s
constexpr int32_t kReach = 2000; // metres: the search's level-0 box

// The centre and side are copied from the header, so decodeDrive can pass over sectors out of
// reach without locking them.
struct Sector {
    uint8_t *header;
    WorldPoint centre;
    int32_t side;
};

std::vector<Sector> s_sectors;
std::vector<WorldPoint> s_fixes;
// Running totals over all drives, except s_nodesMax, which is the highest count at a single fix.
// main divides the totals by drives times fixes.
uint32_t s_nodes, s_nodesMax, s_locked, s_candidates;
long s_decoded;

// The group ends are 16-bit offsets from the segment base, so the last of them is the length in
// bytes of all segment records in the sector.
uint32_t segmentBytes(uint8_t *h) { return gebytes_readU16(h + FMT_RS_GROUP_END + 2 * (FMT_RS_GROUPS - 1)); }

// Needs the road maps loaded. Headers that cannot be fetched are left out, and planDrive and
// decodeDrive then see only the sectors gathered here.
void collectSectors()
{
    for (int m = 0; m < englobal_getRoadMapCount(); ++m) {
        MapHandle map = englobal_getRoadMaps()[m];
        for (uint32_t i = 0; i < mapfile_chunkRecords(map, FMT_RC_SECTOR_TABLE); ++i) {
            uint8_t *h = svm_getSector(map[FMT_RC_SECTOR_TABLE].address + i * FMT_RS_SIZE, SECTOR_ROAD);
            if (h == nullptr) continue;
            s_sectors.push_back({h,
                                 {static_cast<int32_t>(gebytes_readU32(h + FMT_RS_X)),
                                  static_cast<int32_t>(gebytes_readU32(h + FMT_RS_Y))},
                                 static_cast<int32_t>(gebytes_readU32(h + FMT_RS_SIDE))});
        }
    }
}

// A drive east and back west through the centre of the sector with the most segment records.
void planDrive()
{
    const Sector *densest = &s_sectors[0];
    uint32_t most = 0;
    for (const Sector &s : s_sectors) {
        // The lock is held for one turn of the loop. A sector that cannot be locked counts as 0
        // bytes and so is never chosen over another; on a tie the earlier sector stays.
        RoadSectorLock lock(s.header);
        uint32_t bytes = lock.held() ? segmentBytes(s.header) : 0;
        if (bytes > most) {
            most = bytes;
            densest = &s;
        }
    }
    // 30000 mm/s for 9900 ms is 297 m. Dividing by the scaled cosine widens the step in longitude
    // away from the equator: kx = 4096 gives 297 units, kx = 2048 gives 594.
    int32_t kx = gelookup_cosLatitude(gelookup_latitudeBand(densest->centre.y));
    int32_t step = static_cast<int32_t>(int64_t(kMmps) * kDt / 1000 / 1000 * 4096 / kx);
    for (int i = 0; i < kFixes; ++i) {
        // k runs from 0 to 19 and back from 19 to 0, so the turning point is held for two fixes.
        // Less kFixes / 4, the drive spans ten steps west of the centre to nine steps east of it.
        int k = i < kFixes / 2 ? i : kFixes - 1 - i;
        s_fixes.push_back({densest->centre.x + (k - kFixes / 4) * step, densest->centre.y});
    }
    std::printf("  densest sector: %u bytes of segments, centre %d %d; %d fixes %d units apart\n", most,
                densest->centre.x, densest->centre.y, kFixes, step);
}

void matchDrive()
{
    // Without the reset a repetition would begin with the lock left by the one before it, and the
    // repetitions would not measure the same work.
    maplock_reset();
    // Ten in the morning in milliseconds. Forty fixes add 396000, so the time of day does not pass
    // midnight within a drive.
    int32_t time = 36000000;
    for (const WorldPoint &p : s_fixes) {
        gpparse_setLongitude(p.x);
        gpparse_setLatitude(p.y);
        // The pointer difference is the index of the fix. Courses count 256 to the circle, so 64
        // is east for the first half and 192 is west for the way back.
        gpparse_setCourse(&p - &s_fixes[0] < kFixes / 2 ? 64 : 192);
        // The speed is in thousandths of a knot: 30000 * 19438 / 10000 = 58314, which is 58.314
        // knots for 30 m/s. The product stays within 32 bits.
        gpparse_setSpeedKnots(kMmps * 19438 / 10000);
        gpparse_setTimeOfDay(time += kDt);
        // Runs only after all five values are set, so that the matcher sees one complete fix and
        // not a mixture of two.
        maplock_update();
        s_nodes += maplock_getNodesExplored();
        if (maplock_getNodesExplored() > s_nodesMax) s_nodesMax = maplock_getNodesExplored();
        s_locked += static_cast<uint32_t>(maplock_isLocked());
        s_candidates += static_cast<uint32_t>(maplock_getCandidateSegmentCount());
    }
}

void decodeDrive()
{
    for (const WorldPoint &p : s_fixes) {
        int32_t kx = gelookup_cosLatitude(gelookup_latitudeBand(p.y));
        int32_t reach = static_cast<int32_t>(int64_t(kReach) * 4096 / kx);
        for (const Sector &s : s_sectors) {
            // Keeps a sector when its square overlaps the box around the fix: with a reach of 2000
            // and a side of 1000, centres up to 2500 away on each axis are decoded.
            if (std::abs(s.centre.x - p.x) > reach + s.side / 2 || std::abs(s.centre.y - p.y) > reach + s.side / 2)
                continue;
            RoadSectorLock lock(s.header);
            if (!lock.held()) continue;
            uint32_t base = gebytes_readU32(s.header + FMT_RS_SEGMENT_BASE), end = base + segmentBytes(s.header);
            RoadSegment seg;
            // The decode fills in recordSize, which then moves the address on to the next record.
            // The walk ends at the first record that fails to decode, as its size cannot be relied
            // on.
            for (uint32_t at = base; at < end && road_decodeSegment(&seg, s.header, at); at += seg.recordSize)
                ++s_decoded;
        }
    }
}

GuideList s_list;
long s_shapePoints;

void buildList() { enguide_buildList(&s_list, GDLIST_MAX); }

void readShapes()
{
    for (int leg = 0; leg < enjourney_getLegCount(); ++leg) {
        // A leg without a path gives null and is passed over by the loop condition below.
        const RoutePath *path = enjourney_getLegPath(leg);
        for (uint32_t i = 0; path != nullptr && i < path->segments->count; ++i) {
            SegmentShape shape;
            if (path_getSegmentShape(path, i, &shape)) s_shapePoints += shape.count;
        }
    }
}

// Runs after the matching figures are printed, because it puts another card in place and starts
// the map engine again. The headers in s_sectors come from the stress card and must not be used
// from here on.
int benchGuidanceList(const fs::path &work)
{
    fs::path demo = work / "demo";
    mapgen::CardOptions options;
    options.segmentsPerMap = 16000;
    if (!benchcard_write(demo, options)) return 1;
    benchcard_use(demo, 16u << 20);
    if (!eninit_initMapEngine()) return 1;
    initMapLoading();
    roadfile_loadMaps();
    NamedLocation from = guidedrive_place(4500500, 600500), to = guidedrive_place(4515000, 646000);
    rtv3api_appendDestination(&to);
    // 255 means the route is finished and a negative value that it failed; anything else asks for
    // another step.
    int r = rtv3api_calculateRoute(&from);
    while (r >= 0 && r != 255) r = rtv3api_stepCalculation(1000);
    if (r != 255) return std::printf("  the demo route was not calculated: %d\n", r), 1;
    const RoutePath *path = enjourney_getLegPath(0);
    std::vector<BenchSide> sides = {{"build list", buildList}, {"read shapes", readShapes}};
    bench_interleave(sides, 11, 1);
    std::printf("Guidance list of the demo route (%u segments, %d instructions), load %s\n",
                path != nullptr ? path->segments->count : 0, gdlist_getCount(&s_list), bench_loadAverage().c_str());
    for (const BenchSide &s : sides)
        std::printf("  %-11s median %.3f ms, lowest %.3f ms\n", s.name.c_str(), bench_median(s.seconds) * 1000,
                    bench_min(s.seconds) * 1000);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    fs::path work = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / "kx-bench-guidance";
    mapgen::CardOptions options;
    options.countries = 0;
    options.maps = argc > 2 ? std::atoi(argv[2]) : 40;
    options.segmentsPerMap = argc > 3 ? std::atoi(argv[3]) : 6000;
    // The sizes are part of the folder name, so each combination of arguments has a card of its
    // own.
    fs::path unit = work / ("stress-" + std::to_string(options.maps) + "-" + std::to_string(options.segmentsPerMap));
    if (!benchcard_write(unit, options)) return 1;
    benchcard_use(unit, 16u << 20);
    if (!eninit_initMapEngine()) return 1;
    initMapLoading();
    // The road maps are loaded by an argument of this call, so the line cannot be dropped or moved
    // below collectSectors.
    std::printf("Map matching on the stress card (%d maps x %d segments), load %s\n", roadfile_loadMaps(),
                options.segmentsPerMap, bench_loadAverage().c_str());
    maplock_init();
    gpparse_reset();
    // With the held source the position comes from the setters matchDrive calls.
    gpparse_setSource(GPS_SOURCE_HELD);
    collectSectors();
    planDrive();

    std::vector<BenchSide> sides = {{"match", matchDrive}, {"decode", decodeDrive}};
    s_nodes = s_nodesMax = s_locked = s_candidates = 0;
    s_decoded = 0;
    bench_interleave(sides, 11, 1);
    for (const BenchSide &s : sides) {
        std::printf("  %-6s drives (ms):", s.name.c_str());
        for (double t : s.seconds) std::printf(" %.2f", t * 1000);
        std::printf("\n");
    }
    // The counters are zeroed before bench_interleave and so include the warm-up: 12 drives of 40
    // fixes make 480. This number must follow the repetitions passed above.
    int drives = 12; // the warm-up and eleven repetitions
    for (const BenchSide &s : sides)
        std::printf("  %-6s per fix: median %.3f ms, lowest %.3f ms\n", s.name.c_str(),
                    bench_median(s.seconds) * 1000 / kFixes, bench_min(s.seconds) * 1000 / kFixes);
    std::printf("  per fix: %.0f nodes explored on average, %u at most; %.1f candidate segments; %.0f %% locked; "
                "%.0f segments decoded without matching\n",
                double(s_nodes) / (drives * kFixes), s_nodesMax, double(s_candidates) / (drives * kFixes),
                100.0 * s_locked / (drives * kFixes), double(s_decoded) / (drives * kFixes));
    return benchGuidanceList(work);
}
