// The table of junction shapes: each card an extract written for these tests, imported into a
// card folder of its own; its journeys (between the row's pairs of nodes, and through places on
// and by its focus node as a start, a trip's stop, a destination and where a car stands) are
// calculated and driven by the engine and held against the extract by the check.
#pragma once

#include "pairs.h"
#include "reach.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace junctiontable {

using namespace junctioncheck;
namespace fs = std::filesystem;

struct Row {
    const char *file;           // under tests/data
    std::vector<int64_t> focus; // the nodes the places lie on and by (every node of a via way)
    std::vector<int64_t> ends;  // journeys between each two, and to and from the places
};

// Whether a car may surely drive from node a to node b by the check's own rules: between such
// ends the engine must find a journey.
inline bool reachable(const OsmModel &m, int64_t a, int64_t b) { return reach_find(m, a, b, Reading::Strict).found; }

enum Role { START, STOP, DESTINATION, STANDING };
inline const char *const kRoles[] = {"start", "stop", "destination", "standing"};
constexpr int kMps = 10;
// A junction card fits a smaller map cache than the unit's 16 MiB (its fixed pools need about 5):
// the unit starts afresh for every journey, and clearing the cache was most of the table's time.
constexpr uint32_t kCacheBytes = 8u << 20;

// A place `metres` from node a toward node b, facing `heading` (8-bit, -1 none).
struct Place {
    std::string what;
    Pos pos;
    int heading;
};

inline int headingOf(const Pos &a, const Pos &b)
{
    double east = (b.x - a.x) * std::cos(b.y * 1e-5 * M_PI / 180), north = b.y - a.y;
    return static_cast<int>(std::lround(std::atan2(east, north) * 128 / M_PI)) & 255;
}

inline Pos along(const Pos &a, const Pos &b, double metres)
{
    double length = walk_metres(a, b), t = length > 0 ? metres / length : 0;
    return {a.x + static_cast<int32_t>(std::lround((b.x - a.x) * t)),
            a.y + static_cast<int32_t>(std::lround((b.y - a.y) * t))};
}

// On the focus (come to it by its first road a car may drive into it), and 3 m and 20 m along
// each road from it, facing the focus unless the road is one-way away from it.
inline std::vector<Place> placesBy(const OsmModel &m, int64_t focus)
{
    std::vector<Place> out;
    const Pos &v = m.nodes.at(focus);
    std::vector<Place> roads;
    int arriving = -1;
    for (int64_t id : m.waysAt.at(focus)) {
        const Way &w = m.ways.at(id);
        for (size_t i = 0; i < w.nodes.size(); ++i) {
            if (w.nodes[i] != focus) continue;
            for (int step : {-1, 1}) {
                if ((step < 0 && i == 0) || (step > 0 && i + 1 == w.nodes.size())) continue;
                size_t j = i + static_cast<size_t>(step);
                const Pos &far = m.nodes.at(w.nodes[j]);
                bool intoFocus = osmmodel_canDrive(w, j, i);
                if (intoFocus && arriving < 0) arriving = headingOf(far, v);
                for (int metres : {3, 20})
                    roads.push_back({std::to_string(metres) + " m toward node " + std::to_string(w.nodes[j]),
                                     along(v, far, metres), intoFocus ? headingOf(far, v) : headingOf(v, far)});
            }
        }
    }
    out.push_back({"on node " + std::to_string(focus), v, arriving});
    out.insert(out.end(), roads.begin(), roads.end());
    return out;
}

class JunctionTable : public ::testing::Test {
  protected:
    OsmModel m;
    fs::path card;
    int journeys = 0;

    void TearDown() override
    {
        unitrun_stop();
        if (!card.empty()) fs::remove_all(card);
    }

    void load(const char *file)
    {
        std::string osm = std::string(KX_JUNCTION_DATA) + "/" + file, error;
        ASSERT_TRUE(osmmodel_read(osm, m, &error)) << error;
        card = fs::temp_directory_path() / ("junctiontable-" + std::string(file) + "-" + std::to_string(getpid()));
        fs::remove_all(card);
        ASSERT_TRUE(pairs_importCard(osm, card.string(), &error)) << error;
    }

    NamedLocation at(int64_t node) const { return unitrun_place(m.nodes.at(node)); }

    // Each finding a failure of its own, naming the journey.
    void report(const std::string &what, const std::vector<std::string> &found)
    {
        for (const std::string &f : found) ADD_FAILURE() << what << ": " << f;
    }

    // A journey through `place` in `role`; false when the engine found none (a place some
    // role cannot reach, e.g. behind a one-way road). A trip through a stop is driven again as a
    // receiver reports it, the car standing `standSeconds` at the stop.
    bool route(Role role, const Place &p, int64_t before, int64_t after, int standSeconds)
    {
        std::string what = std::string(kRoles[role]) + " " + p.what + " (node " + std::to_string(before) + " / node " +
                           std::to_string(after) + ")";
        if (!unitrun_start(card.string(), kCacheBytes)) return ADD_FAILURE() << "no road map", false;
        NamedLocation place = unitrun_place(p.pos, role == START ? p.heading : -1);
        Trip trip;
        switch (role) {
        case START: trip = unitrun_plan(place, {at(after)}); break;
        case STOP: trip = unitrun_plan(at(before), {place, at(after)}); break;
        case DESTINATION: trip = unitrun_plan(at(before), {place}); break;
        case STANDING: {
            Trip arrived = unitrun_plan(at(before), {place});
            if (!arrived.ok) return false;
            unitrun_drive(arrived, kMps, true);
            report(what + ", driving there", check_trip(m, arrived));
            NamedLocation here = unitrun_standing();
            trip = unitrun_plan(here, {at(after)});
            if (!trip.ok) return false;
            unitrun_drive(trip, kMps, false, &here);
            report(what, check_trip(m, trip, -1, &arrived));
            ++journeys;
            return true;
        }
        }
        if (!trip.ok) return false;
        unitrun_drive(trip, kMps, false);
        report(what, check_trip(m, trip, role == START ? p.heading : -1));
        ++journeys;
        if (role != STOP) return true;
        if (!unitrun_start(card.string(), kCacheBytes)) return ADD_FAILURE() << "no road map", false;
        trip = unitrun_plan(at(before), {place, at(after)});
        if (!trip.ok) return ADD_FAILURE() << what << ": no journey the second time", false;
        unitrun_track(trip, kMps, standSeconds);
        report(what + ", a receiver's track standing " + std::to_string(standSeconds) + " s", check_trip(m, trip));
        return true;
    }

    void run(const Row &row)
    {
        load(row.file);
        if (HasFatalFailure()) return;
        int pairs = 0;
        for (int64_t a : row.ends)
            for (int64_t b : row.ends) {
                if (a == b || !reachable(m, a, b)) continue;
                ASSERT_TRUE(unitrun_start(card.string(), kCacheBytes));
                Trip trip = unitrun_plan(at(a), {at(b)});
                std::string what = "node " + std::to_string(a) + " to node " + std::to_string(b);
                EXPECT_TRUE(trip.ok) << what << ": " << trip.error;
                if (!trip.ok) continue;
                unitrun_drive(trip, kMps, false);
                report(what, check_trip(m, trip));
                ++pairs;
            }
        EXPECT_GT(pairs, 0);
        // Each place in each role, from one end and on to the next, the ends turning with the place
        // and the role (every end with every role as the places go round: a unit starts for each
        // journey, too slow for every end with every place under the sanitizers); every role
        // reaches some, so that the table is not passed by skipping.
        int byRole[4] = {};
        const size_t n = row.ends.size();
        size_t k = 0;
        for (int64_t focus : row.focus)
            for (const Place &p : placesBy(m, focus)) {
                for (Role role : {START, STOP, DESTINATION, STANDING}) {
                    size_t e = (k + static_cast<size_t>(role)) % n;
                    byRole[role] +=
                        route(role, p, row.ends[e], row.ends[(e + 1) % n], 2 + static_cast<int>(k * 5 % 14)) ? 1 : 0;
                }
                ++k;
            }
        for (Role role : {START, STOP, DESTINATION, STANDING}) EXPECT_GT(byRole[role], 0) << kRoles[role];
    }
};

} // namespace junctiontable
