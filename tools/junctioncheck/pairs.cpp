// Random journeys across an extract.
#include "pairs.h"

#include "osmimport.h"

#include <random>

namespace junctioncheck {

bool pairs_importCard(const std::string &osm, const std::string &dir, std::string *error)
{
    osmimport::Import import;
    if (!osmimport::importOsm(osm, import, error)) return false;
    return osmimport::writeImport(import, dir + "/korvex", error);
}

std::vector<std::pair<int64_t, int64_t>> pairs_pick(const OsmModel &m, int count, unsigned seed)
{
    std::vector<int64_t> open;
    for (const auto &[n, ways] : m.waysAt)
        for (int64_t id : ways) {
            const Way &w = m.ways.at(id);
            if (w.tags.count("highway") && (w.car[0].access == Access::Open || w.car[1].access == Access::Open)) {
                open.push_back(n);
                break;
            }
        }
    std::vector<std::pair<int64_t, int64_t>> out;
    if (open.size() < 2) return out;
    // A generator of fixed definition, so a seed means the same pairs on every machine.
    std::mt19937 random(seed);
    while (static_cast<int>(out.size()) < count) {
        int64_t a = open[random() % open.size()], b = open[random() % open.size()];
        if (a != b) out.emplace_back(a, b);
    }
    return out;
}

std::string pairs_summary(const OsmModel &m, int count, const PairsResult &r)
{
    std::string aside;
    for (const auto &[why, n] : m.setAside) aside += ", " + std::to_string(n) + " " + why;
    auto n = [](auto v) { return std::to_string(v); };
    return n(count) + " pairs: " + n(r.journeys) + " journeys, " + n(r.unreachable) + " unreachable for a car, " +
           n(r.eitherWay) + " reachable only by a reading the map leaves open, " + n(r.missed) + " missed; " +
           n(r.roundabouts) + " roundabouts passed; " + n(r.found.size()) +
           " findings\nextract: " + n(m.restrictions.size()) + " restrictions binding a car" + aside + "; " +
           n(m.rings.size()) + " rings, " + n(m.minis.size()) + " mini roundabouts, " + n(m.nodeAccess.size()) +
           " nodes closed or doubtful, traffic keeps " +
           (m.drivingSide > 0   ? "right"
            : m.drivingSide < 0 ? "left"
                                : "right or left") +
           "\n";
}

NoJourney pairs_whyNone(const OsmModel &m, int64_t a, int64_t b, Reach *sure)
{
    // No journey is the answer for a place a car may not reach; where the check's own search
    // finds a way, the engine missed it.
    *sure = reach_find(m, a, b, Reading::Strict);
    if (sure->found) return NoJourney::Missed;
    return reach_find(m, a, b, Reading::Lenient).found ? NoJourney::EitherWay : NoJourney::Unreachable;
}

PairsResult pairs_check(const OsmModel &m, const std::vector<std::pair<int64_t, int64_t>> &pairs)
{
    PairsResult out;
    for (const auto &[a, b] : pairs) {
        Trip trip = unitrun_plan(unitrun_place(m.nodes.at(a)), {unitrun_place(m.nodes.at(b))});
        std::string label = "node " + std::to_string(a) + " to node " + std::to_string(b) + ": ";
        if (!trip.ok) {
            Reach sure;
            switch (pairs_whyNone(m, a, b, &sure)) {
            case NoJourney::Unreachable: ++out.unreachable; break;
            case NoJourney::EitherWay: ++out.eitherWay; break;
            case NoJourney::Missed: {
                ++out.missed;
                std::string via;
                for (size_t k = 0; k < sure.nodes.size() && k < 6; ++k) via += " " + std::to_string(sure.nodes[k]);
                out.found.push_back(label + trip.error + ", though a car may drive there (" +
                                    std::to_string(static_cast<long>(sure.metres)) + " m by nodes" + via +
                                    (sure.nodes.size() > 6 ? " ...)" : ")"));
                break;
            }
            }
            continue;
        }
        ++out.journeys;
        for (const std::string &s : check_trip(m, trip)) out.found.push_back(label + s);
        std::vector<std::string> unused;
        std::vector<LegWalk> legs;
        for (size_t k = 0; k < trip.shapes.size(); ++k)
            legs.push_back(walk_leg(m, trip.shapes[k], static_cast<int>(k), unused));
        for (size_t k = 0; k < legs.size(); ++k)
            out.roundabouts += static_cast<int>(rules_countExits(m, legs, k, -1).size());
    }
    return out;
}

} // namespace junctioncheck
