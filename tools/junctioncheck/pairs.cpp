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
            if (!w.closed && w.tags.count("highway")) {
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

PairsResult pairs_check(const OsmModel &m, const std::vector<std::pair<int64_t, int64_t>> &pairs)
{
    PairsResult out;
    for (const auto &[a, b] : pairs) {
        Trip trip = unitrun_plan(unitrun_place(m.nodes.at(a)), {unitrun_place(m.nodes.at(b))});
        // No journey between two nodes is the engine's answer for places it cannot reach, not a
        // fault of the rules checked here.
        if (!trip.ok) continue;
        ++out.journeys;
        std::string label = "node " + std::to_string(a) + " to node " + std::to_string(b) + ": ";
        for (const std::string &s : check_trip(m, trip)) out.found.push_back(label + s);
        std::vector<std::string> unused;
        std::vector<LegWalk> legs;
        for (size_t k = 0; k < trip.shapes.size(); ++k)
            legs.push_back(walk_leg(m, trip.shapes[k], static_cast<int>(k), unused));
        for (size_t k = 0; k < legs.size(); ++k) out.roundabouts += static_cast<int>(rules_countExits(m, legs, k, -1).size());
    }
    return out;
}

} // namespace junctioncheck
