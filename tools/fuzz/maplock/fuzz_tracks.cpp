// Map matching under random tracks: the input chooses a drive over a generated street grid
// (turns, U-turns, world-wide jumps), the receiver's faults (noise, outliers, gaps, tunnels,
// midnight, damaged bytes) and a journey of random legs; every query runs after every fix,
// with indexes out of range. Aborts when a query leaves its range.
#include "engine/general/geio.h"
#include "engine/guidance/enjourney.h"
#include "engine/guidance/gpparse.h"
#include "engine/guidance/maplock.h"
#include "engine/language/la.h"
#include "engine/mapdata/eninit.h"
#include "engine/mapdata/englobal.h"
#include "engine/mapdata/enmcache.h"
#include "engine/mapdata/enmfile.h"
#include "engine/mapdata/enrfile.h"
#include "engine/mapdata/enroad.h"
#include "engine/mapdata/ensvm.h"
#include "engine/routing/rtpath.h"
#include "engine/routing/rtsegmentlist.h"
#include "fuzzmapunit.h"
#include "nmeagen.h"
#include "platform/fileprov.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

mapgen::TrackGrid s_grid;
mapgen::WrittenRoadMap s_written;
// Start of the loaded map. Added to a segment's offset in the written file, it gives the segment
// id used in the journeys.
uint32_t s_base;

struct Input {
    const uint8_t *data;
    size_t size, at = 0;
    // Takes one byte per call, so the result is below the bound and never above 255: byte 200 with
    // bound 60 gives 20. Once the input is used up each call gives 0, and a bound of 0 gives 0
    // without using a byte.
    uint32_t next(uint32_t bound) { return bound == 0 ? 0 : (at < size ? data[at++] : 0) % bound; }
};

void setUp()
{
    fuzzmapunit_start("tracks");
    mapgen::TrackGridOptions o;
    o.columns = o.rows = 8;
    o.spacing = 60; // short blocks: many nodes in reach of dead reckoning
    o.parallelRow = 4;
    s_grid = mapgen::makeTrackGrid(o);
    s_written = mapgen::writeRoadMap(s_grid.map);
    fuzzmapunit_save(s_written.image);
    filename_addKind("road:", fuzzmapunit_roadFile);
    // Names in the collation code, as the unit's start-up sets from config.ini's default.
    setLanguageEncoding(1);
    // The generated map is not damaged here, so a failure to load it is an error of the setup and
    // stops the fuzzer at once.
    if (!eninit_initMapEngine() || roadfile_loadMaps() != 1) std::abort();
    s_base = mapfile_getMapStart(englobal_getRoadMaps()[0]);
}

nmeagen::Point nodeAt(int n)
{
    const mapgen::Point &p = s_grid.map.nodes[static_cast<size_t>(n)].pos;
    return {double(p.x), double(p.y)};
}

// A drive: from a node, random steps to neighbours (or back), sometimes a jump far away.
std::vector<nmeagen::Piece> drive(Input &in)
{
    std::vector<nmeagen::Piece> path;
    int cols = s_grid.options.columns, rows = s_grid.options.rows;
    int c = static_cast<int>(in.next(cols)), r = static_cast<int>(in.next(rows));
    int steps = 2 + static_cast<int>(in.next(12));
    for (int i = 0; i < steps; ++i) {
        int way = static_cast<int>(in.next(5));
        // The comparisons count as 0 or 1: way 0 and 1 go one column up or down, 2 and 3 one row
        // up or down.
        int nc = c + (way == 0) - (way == 1), nr = r + (way == 2) - (way == 3);
        if (way == 4) { // a jump of up to 40 degrees east
            nmeagen::Point a = nodeAt(s_grid.node(c, r)), far{a.x + in.next(4000000), a.y};
            // The piece belongs to no segment, hence -1. Column and row stay as they are, so the
            // next piece starts again from the node before the jump.
            path.push_back({-1, {a, far}});
            continue;
        }
        // A step off the grid is dropped but still counts, so the path can have fewer pieces than
        // steps, or none.
        if (nc < 0 || nr < 0 || nc >= cols || nr >= rows) continue;
        // A segment is looked up by the lower of its two columns or rows, so driving from column 3
        // to 2 finds the same one as driving from 2 to 3.
        int segment = nc != c ? s_grid.horizontal(std::min(c, nc), r) : s_grid.vertical(c, std::min(r, nr));
        path.push_back({segment, {nodeAt(s_grid.node(c, r)), nodeAt(s_grid.node(nc, nr))}});
        c = nc;
        r = nr;
    }
    return path;
}

// Legs over random segments: some empty, some of one segment, some sharing no node.
struct RandomJourney {
    // The paths in the journey point into the lists and vectors of this same object, so it must
    // neither move nor go away while the engine uses the journey. The one instance is therefore a
    // static.
    Journey journey{};
    std::vector<uint32_t> ids[3], index[3];
    SegmentList lists[3][2]{};
    void fill(Input &in)
    {
        journey = {};
        journey.legCount = in.next(4);
        // Chosen independently of the number of legs, so the current leg may lie beyond the last
        // one.
        journey.currentLeg = in.next(4);
        int segments = static_cast<int>(s_grid.map.segments.size());
        for (uint32_t l = 0; l < journey.legCount && l < 3; ++l) {
            ids[l].clear();
            for (uint32_t n = in.next(6); n > 0; --n)
                ids[l].push_back(s_base + s_written.segmentOffset[in.next(static_cast<uint32_t>(segments))]);
            index[l].assign(ids[l].size() + 1, 0);
            lists[l][0] = {static_cast<uint32_t>(ids[l].size()), static_cast<uint32_t>(ids[l].size()), ids[l].data()};
            lists[l][1] = {0, static_cast<uint32_t>(index[l].size()), index[l].data()};
            RoutePath &p = journey.legs[l].path;
            // A leg without segments, or one whose sort fails, keeps the zeroed path from the
            // reset above, so the queries also meet legs that have no route.
            if (ids[l].empty() || !rtsegmentlist_sort(&lists[l][0], &lists[l][1])) continue;
            p.segments = &lists[l][0];
            p.sortedIndex = &lists[l][1];
            p.status = RTSTATUS_DONE;
            p.rerouted = static_cast<uint8_t>(in.next(2));
            path_assignId(&p);
            for (SegmentShape *s : {&p.startShape, &p.endShape}) {
                // Gives 2 up to and including RTROUTE_SHAPE_POINTS, so the longest shape exactly
                // reaches that limit.
                s->count = 2 + in.next(RTROUTE_SHAPE_POINTS - 1);
                s->reversed = static_cast<uint8_t>(in.next(2));
                for (uint32_t k = 0; k < s->count; ++k) {
                    nmeagen::Point q =
                        nodeAt(static_cast<int>(in.next(static_cast<uint32_t>(s_grid.map.nodes.size()))));
                    s->points[k] = {static_cast<int32_t>(q.x), static_cast<int32_t>(q.y)};
                }
            }
        }
        if (journey.legCount > 3) journey.legCount = 3;
        // One value in four leaves the engine without a journey. An exhausted input reads as 0 and
        // so does the same.
        enjourney_set(in.next(4) == 0 ? nullptr : &journey);
    }
};

RandomJourney s_journey;

void check(bool ok)
{
    if (!ok) std::abort();
}

void queryEverything(Input &in)
{
    check(maplock_getCandidateCount() <= MAPLOCK_MAX_CANDIDATES);
    check(maplock_getDrCount() <= MAPLOCK_MAX_CANDIDATES);
    check(maplock_getCandidateSegmentCount() <= MAPLOCK_MAX_SEGMENTS);
    check(maplock_getNodesExplored() <= MAPLOCK_NODE_BUDGET);
    // A lock and its data must agree: when locked there is a segment and a heading in 256 steps to
    // the circle, and when not locked the segment is 0 and the road class -1.
    if (maplock_isLocked()) check(maplock_getSegment() != 0 && maplock_getHeading() >= 0 && maplock_getHeading() < 256);
    else check(maplock_getSegment() == 0 && maplock_getRoadClass() == -1);
    for (int i = -1; i <= MAPLOCK_MAX_CANDIDATES + 1; ++i) maplock_getCandidateScore(i);
    // Starts at -1 so that a query which returns an index without setting the leg fails the check
    // below.
    int32_t leg = -1;
    int32_t index = maplock_getRoutePathIndex(&leg);
    if (index >= 0) check(leg >= 0 && leg < 3);
    maplock_getCurrentLegPathIndex();
    maplock_checkStale();
    check(maplock_getHeadingToLegEnd() >= 0 && maplock_getHeadingToLegEnd() < 256);
    char text[ROAD_NAME_SIZE + 1];
    maplock_getRoadName(text);
    maplock_getRoadNumber(text);
    maplock_getRoadNameText();
    NamedLocation where;
    maplock_getCurrentLocation(&where);
    // The search for the terminator is limited to the array, so a name without one is caught
    // without reading past it.
    check(std::memchr(where.name, 0, sizeof where.name) != nullptr);
    // Moves the reference to an x between -12800000 and 12700000 in the middle of a drive. After
    // the end of the input this happens at every fix, always with the lowest value.
    if (in.next(16) == 0) maplock_setReference(static_cast<int32_t>(in.next(256)) * 100000 - 12800000, 1000000);
    // Replaces the journey between two fixes, so the matcher meets a route that changes under it.
    if (in.next(32) == 0) s_journey.fill(in);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool ready = (setUp(), true);
    (void)ready;
    Input in{data, size};
    nmeagen::Options o;
    o.seed = in.next(256);
    o.mps = in.next(60);
    o.sigma = in.next(40);
    o.headingSigma = in.next(90);
    o.outlierRate = in.next(10) / 20.0;
    if (in.next(2)) o.gaps = {{static_cast<int>(in.next(60)), static_cast<int>(in.next(20))}};
    if (in.next(2)) o.tunnels = {{static_cast<int>(in.next(60)), static_cast<int>(in.next(40))}};
    if (in.next(2)) o.stops = {{static_cast<int>(in.next(60)), static_cast<int>(in.next(20))}};
    // Either 10:00, or up to 59 seconds before the end of the day, so that the clock passes
    // midnight during the drive: 30 gives 86370000 ms, which is 23:59:30.
    o.startTime = in.next(2) ? 86400000 - static_cast<int32_t>(in.next(60)) * 1000 : 36000000;
    o.maxSeconds = 200;
    std::vector<nmeagen::Piece> path = drive(in);
    s_journey.fill(in);
    std::string text = nmeagen::generate(path, o).nmea;
    // Flips one bit in up to seven characters, turning for example '0' into a space. Hitting the
    // same character twice restores it.
    for (uint32_t n = in.next(8); n > 0 && !text.empty(); --n)
        text[in.next(static_cast<uint32_t>(text.size()))] ^= 0x10;
    // Parser and matcher both start afresh, since their state would otherwise carry over from the
    // previous input.
    gpparse_reset();
    gpparse_setSource(GPS_SOURCE_RECEIVER);
    maplock_init();
    int taken = 0, accepted = 0;
    while (taken < static_cast<int>(text.size())) {
        // The parser may stop before the end of the text when it accepts a sentence. The loop goes
        // on from the byte after those taken, so no accepted sentence is passed over.
        taken += gpparse_putBytes(reinterpret_cast<const uint8_t *>(text.data()) + taken,
                                  static_cast<int>(text.size()) - taken, &accepted);
        // Only an accepted RMC sentence leads to an update, so the matcher runs once per such
        // sentence and not again for the others.
        if (!accepted || gpparse_getLastSentenceKind() != NMEA_KIND_RMC) continue;
        maplock_update();
        queryEverything(in);
    }
    // Leaves the engine without a journey, so nothing refers to this input's legs when the next
    // one refills them.
    enjourney_set(nullptr);
    return 0;
}
