// Map matching on generated receiver tracks along known routes of a generated street grid:
// the share of fixes locked to the true segment per scenario (noise, outliers, drop-outs,
// tunnels, a U-turn, a parallel road, stops, midnight), recovery after gaps, and the route
// flags against the ground truth.
#include "engine/routing/tests/routemap.h"
#include "handjourney.h"

#include "engine/guidance/gpparse.h"
#include "engine/guidance/maplock.h"
#include "nmeagen.h"

#include <cmath>
#include <cstdio>

namespace {

enum RouteKind { ROUTE_LOOP, ROUTE_PARALLEL, ROUTE_UTURN };

// Shares measured on first run (seeds 1-3): clean 99.5, 5 m 97.9, 10 m 94.8, 15 m 90.7, heading
// 97.6, outliers 93.5, drop-out 99.5, tunnel 99.4, U-turn 98.2, parallel 95.2, stop and go 98.6,
// midnight 97.9 %; each threshold sits a few points under, never under 99/97/90/90 % for clean,
// 5 m, 15 m and the parallel road.
struct Scenario {
    const char *name;
    RouteKind route;
    void (*tweak)(nmeagen::Options &);
    double minShare;  // of fixes with a fix, over the seeds
    int recoverAfter; // second of an event after which the lock must be back within 3 fixes, -1 none
};

// A driven piece: a model segment, forward or backward, possibly cut short.
struct Drive {
    int segment;
    bool backward;
    double share = 1; // of the segment driven from its entry
};

const Scenario kScenarios[] = {
    {"clean", ROUTE_LOOP, [](nmeagen::Options &) {}, 0.99, -1},
    {"noise 5 m", ROUTE_LOOP, [](nmeagen::Options &o) { o.sigma = 5; }, 0.97, -1},
    {"noise 10 m", ROUTE_LOOP, [](nmeagen::Options &o) { o.sigma = 10; }, 0.92, -1},
    {"noise 15 m", ROUTE_LOOP, [](nmeagen::Options &o) { o.sigma = 15; }, 0.90, -1},
    {"heading noise", ROUTE_LOOP, [](nmeagen::Options &o) { o.sigma = 5, o.headingSigma = 20; }, 0.95, -1},
    {"outliers", ROUTE_LOOP, [](nmeagen::Options &o) { o.sigma = 5, o.outlierRate = 0.05; }, 0.90, -1},
    {"12 s drop-out", ROUTE_LOOP,
     [](nmeagen::Options &o) {
         o.gaps = {{50, 12}};
     },
     0.97, 62},
    {"30 s tunnel", ROUTE_LOOP,
     [](nmeagen::Options &o) {
         o.tunnels = {{80, 30}};
     },
     0.97, 110},
    {"U-turn", ROUTE_UTURN, [](nmeagen::Options &) {}, 0.95, 28}, // turns after 375 m at 14 m/s
    {"parallel road 30 m", ROUTE_PARALLEL, [](nmeagen::Options &o) { o.sigma = 10; }, 0.92, -1},
    {"stop and go", ROUTE_LOOP,
     [](nmeagen::Options &o) {
         o.sigma = 5;
         o.stops = {{30, 20}, {120, 10}};
         o.profile = {{0, 8}, {60, 20}, {100, 6}};
     },
     0.95, -1},
    {"midnight", ROUTE_LOOP, [](nmeagen::Options &o) { o.sigma = 5, o.startTime = 86400000 - 60000; }, 0.97, -1},
};

constexpr uint32_t kSeeds[] = {1, 2, 3};

class MapLockTracks : public RouteMapFixture {
  protected:
    mapgen::TrackGrid grid;
    HandJourney hand;

    void SetUp() override
    {
        RouteMapFixture::SetUp();
        mapgen::TrackGridOptions o;
        o.parallelRow = 3;
        grid = mapgen::makeTrackGrid(o);
        m = grid.map;
        write(); // the model now holds the positions as written
    }

    std::vector<Drive> drives(RouteKind kind) const
    {
        std::vector<Drive> out;
        const mapgen::TrackGrid &g = grid;
        int n = g.options.columns - 1;
        switch (kind) {
        case ROUTE_LOOP: // round the grid's edge, anticlockwise from the south-west corner
            for (int c = 0; c < n; ++c) out.push_back({g.horizontal(c, 0), false});
            for (int r = 0; r < n; ++r) out.push_back({g.vertical(n, r), false});
            for (int c = n - 1; c >= 0; --c) out.push_back({g.horizontal(c, n), true});
            for (int r = n - 1; r >= 1; --r) out.push_back({g.vertical(0, r), true});
            break;
        case ROUTE_PARALLEL:
            for (int c = 0; c < n; ++c) out.push_back({g.horizontal(c, 3), false});
            break;
        case ROUTE_UTURN: // east along row 1, back from the middle of its third block
            out = {{g.horizontal(0, 1), false}, {g.horizontal(1, 1), false}, {g.horizontal(2, 1), false, 0.5}};
            out.push_back({g.horizontal(2, 1), true, 0.5});
            out.push_back({g.horizontal(1, 1), true});
            out.push_back({g.horizontal(0, 1), true});
            break;
        }
        return out;
    }

    // The path for the generator; a cut piece of a backward drive starts mid-segment.
    std::vector<nmeagen::Piece> pieces(const std::vector<Drive> &list) const
    {
        std::vector<nmeagen::Piece> out;
        for (size_t i = 0; i < list.size(); ++i) {
            const Drive &d = list[i];
            const mapgen::Segment &s = m.segments[static_cast<size_t>(d.segment)];
            mapgen::Point a = m.nodes[static_cast<size_t>(d.backward ? s.end2 : s.end1)].pos;
            mapgen::Point b = m.nodes[static_cast<size_t>(d.backward ? s.end1 : s.end2)].pos;
            nmeagen::Point pa{double(a.x), double(a.y)}, pb{double(b.x), double(b.y)};
            bool resumes = i > 0 && list[i - 1].segment == d.segment; // the far side of a U-turn
            if (resumes) {
                pa = {pb.x + (pa.x - pb.x) * d.share, pb.y + (pa.y - pb.y) * d.share};
            } else if (d.share < 1) {
                pb = {pa.x + (pb.x - pa.x) * d.share, pa.y + (pb.y - pa.y) * d.share};
            }
            out.push_back({d.segment, {pa, pb}});
        }
        return out;
    }

    // The planned route: the drive up to a U-turn, then straight on along the same row.
    void planRoute(RouteKind kind, const std::vector<Drive> &list)
    {
        std::vector<int> model;
        std::vector<uint32_t> ids;
        for (const Drive &d : list) {
            if (!model.empty() && model.back() == d.segment) break;
            model.push_back(d.segment);
        }
        if (kind == ROUTE_UTURN) {
            model.push_back(grid.horizontal(3, 1));
            model.push_back(grid.horizontal(4, 1));
        }
        for (int s : model) ids.push_back(seg(s));
        hand.journey = {};
        hand.setLeg(0, ids, m, model, list.front().backward, kind == ROUTE_LOOP && list.back().backward);
    }

    double metresToNode(const nmeagen::Fix &f, const std::vector<nmeagen::Piece> &path) const
    {
        const nmeagen::Point &end = path[static_cast<size_t>(f.piece)].points.back();
        double dx = (end.x - f.truth.x) * nmeagen::metresPerUnitX(f.truth.y);
        double dy = (end.y - f.truth.y) * nmeagen::metresPerUnitY();
        return std::sqrt(dx * dx + dy * dy);
    }
};

struct Tally {
    int fixes = 0, right = 0, routeAgrees = 0, routeChecked = 0;
    bool recovered = true;
};

TEST_F(MapLockTracks, ScenarioTableOfLockShares)
{
    for (const Scenario &sc : kScenarios) {
        SCOPED_TRACE(sc.name);
        std::vector<Drive> list = drives(sc.route);
        std::vector<nmeagen::Piece> path = pieces(list);
        planRoute(sc.route, list);
        Tally t;
        for (uint32_t seed : kSeeds) {
            nmeagen::Options o;
            o.seed = seed;
            sc.tweak(o);
            nmeagen::Track track = nmeagen::generate(path, o);
            gpparse_reset();
            maplock_init();
            int recovery = -1; // valid fixes seen since the event, -1 before it
            bool back = false;
            size_t next = 0;
            const std::string &text = track.nmea;
            int taken = 0, accepted = 0;
            while (taken < static_cast<int>(text.size())) {
                taken += gpparse_putBytes(reinterpret_cast<const uint8_t *>(text.data()) + taken,
                                          static_cast<int>(text.size()) - taken, &accepted);
                if (!accepted || gpparse_getLastSentenceKind() != NMEA_KIND_RMC) continue;
                while (next < track.fixes.size() && !track.fixes[next].emitted) ++next;
                ASSERT_LT(next, track.fixes.size());
                const nmeagen::Fix &f = track.fixes[next++];
                maplock_update();
                if (!f.valid) continue;
                uint32_t truth = seg(static_cast<int>(f.segment)), got = maplock_getSegment();
                bool nextOk = static_cast<size_t>(f.piece) + 1 < path.size() && metresToNode(f, path) <= 20 &&
                              got == seg(static_cast<int>(path[static_cast<size_t>(f.piece) + 1].segment));
                bool right = got == truth || nextOk;
                ++t.fixes;
                t.right += right ? 1 : 0;
                if (sc.recoverAfter >= 0 && f.second >= sc.recoverAfter && !back) {
                    ++recovery;
                    back = got == truth;
                    if (!back && recovery >= 2) t.recovered = false;
                }
                // On a planned segment driven its planned way, the route flags are the truth.
                if (got == truth && sc.route != ROUTE_UTURN && !f.outlier) {
                    int32_t leg = -1;
                    ++t.routeChecked;
                    t.routeAgrees += maplock_isOnRoute() == 1 && maplock_getRoutePathIndex(&leg) == f.piece && leg == 0;
                }
            }
        }
        double share = t.fixes ? double(t.right) / t.fixes : 0;
        double routeShare = t.routeChecked ? double(t.routeAgrees) / t.routeChecked : 0;
        char route[16] = "-"; // a U-turn leaves the route: nothing to compare
        if (t.routeChecked) std::snprintf(route, sizeof route, "%5.1f %%", 100 * routeShare);
        std::printf("%-20s fixes %4d locked right %5.1f %%  route flags agree %s\n", sc.name, t.fixes, 100 * share,
                    route);
        EXPECT_GT(t.fixes, 100);
        EXPECT_GE(share, sc.minShare);
        EXPECT_TRUE(t.recovered);
        if (sc.route != ROUTE_UTURN) { EXPECT_GE(routeShare, 0.97); }
    }
    enjourney_set(nullptr);
}

} // namespace
