// Walking a journey onto the extract and holding it against the rules.
#include "check.h"

#include <algorithm>
#include <cmath>

namespace junctioncheck {

namespace {

const char *const kTurnWords[] = {"left", "straight", "right"};

std::string metres(double m) { return std::to_string(static_cast<long>(std::lround(m))) + " m"; }

void checkArrivals(const Trip &trip, const std::vector<LegWalk> &legs, std::vector<std::string> &out)
{
    double end = 0;
    for (size_t k = 0; k < legs.size(); ++k) {
        end += legs[k].metres;
        std::string leg = "leg " + std::to_string(k) + ": ";
        auto early = [&](const DriveEvent &e) {
            return end - e.travelled > kArrivalReachMetres || walk_metres(e.at, legs[k].end) > kArrivalReachMetres;
        };
        auto where = [&](const DriveEvent &e) {
            return (e.travelled > end ? metres(e.travelled - end) + " past" : metres(end - e.travelled) + " before") +
                   " its end, " + metres(walk_metres(e.at, legs[k].end)) + " from its end point";
        };
        int said = 0;
        for (const DriveEvent &e : trip.arrivals) {
            if (e.leg != static_cast<int>(k)) continue;
            ++said;
            if (early(e)) out.push_back(leg + "arrival said " + where(e));
        }
        if (said != 1) {
            std::string heard;
            for (const auto &[e, ids] : trip.said)
                if (e.leg == static_cast<int>(k)) heard += " " + rules_format(ids) + "@" + metres(end - e.travelled);
            out.push_back(leg + "arrival said " + std::to_string(said) + " times; heard:" + heard);
        }
        // Reached is what the trip's stops are dropped by: once, where the car gets to the stop
        // (an early one drops a stop the car has still to drive to, a second one the next stop).
        int reached = 0;
        for (const DriveEvent &e : trip.reached) {
            if (e.leg != static_cast<int>(k)) continue;
            ++reached;
            if (early(e) || e.travelled - end > kArrivalReachMetres) out.push_back(leg + "reached " + where(e));
        }
        if (reached == 0) out.push_back(leg + "never reached");
        if (reached > 1) out.push_back(leg + "reached " + std::to_string(reached) + " times");
    }
    // Guidance moves on to the legs in their order.
    for (size_t i = 1; i < trip.reached.size(); ++i)
        if (trip.reached[i].leg < trip.reached[i - 1].leg)
            out.push_back("leg " + std::to_string(trip.reached[i].leg) + " reached after leg " +
                          std::to_string(trip.reached[i - 1].leg));
}

bool inRange(int told, int low, int doubtful) { return told >= low && told <= low + doubtful; }

// Whether the row told is the passage counted: a ring's exit (with those a driver may count or
// not), a mini roundabout's turn.
bool fits(const Told &told, const Passage &p)
{
    if (told.turn && p.asTurn) return rules_turnFits(p.turn, told.direction, p.side);
    if (told.turn != p.mini) return false;
    if (p.mini) return rules_turnFits(p.turn, told.direction, p.side);
    return inRange(told.exit, p.exit, p.doubtful) ||
           (p.exitAlt > 0 && inRange(told.exit, p.exit + p.exitAlt, p.doubtful));
}

// Whether the rows told from `t` on are the passages counted from `c` on: each ring its exit, a
// mini roundabout the turn driven, a two-way ring told so or not at all. A cut, no exit a driver
// could be told, is a finding of its own.
bool agree(const std::vector<Told> &told, size_t t, const std::vector<Passage> &counted, size_t c)
{
    if (c == counted.size()) return t == told.size();
    const Passage &p = counted[c];
    if ((p.optional || p.cut) && agree(told, t, counted, c + 1)) return true;
    if (t == told.size() || p.cut) return false;
    return fits(told[t], p) && agree(told, t + 1, counted, c + 1);
}

std::string toldText(const std::vector<Told> &told)
{
    std::string s = "[";
    for (size_t i = 0; i < told.size(); ++i)
        s += (i ? " " : "") + (told[i].turn ? kTurnWords[told[i].direction + 1] : std::to_string(told[i].exit));
    return s + "]";
}

std::string exitText(int low, int doubtful)
{
    return std::to_string(low) + (doubtful > 0 ? "-" + std::to_string(low + doubtful) : "");
}

std::string countedText(const std::vector<Passage> &counted)
{
    std::string s = "[";
    for (size_t i = 0; i < counted.size(); ++i) {
        const Passage &p = counted[i];
        std::string fits;
        for (int d : {-1, 0, 1})
            if (p.mini && rules_turnFits(p.turn, d, p.side))
                fits += (fits.empty() ? "" : "/") + std::string(kTurnWords[d + 1]);
        s += (i ? " " : "") + (p.mini  ? fits
                               : p.cut ? "cut"
                                       : exitText(p.exit, p.doubtful) +
                                             (p.exitAlt > 0 ? "/" + exitText(p.exit + p.exitAlt, p.doubtful) : "") +
                                             (p.optional ? "?" : ""));
    }
    return s + "]";
}

} // namespace

std::vector<std::string> check_trip(const OsmModel &m, const Trip &trip, int startHeading, const Trip *before)
{
    std::vector<std::string> out;
    if (!trip.ok) return {"no journey: " + trip.error};
    std::vector<LegWalk> all;
    std::vector<std::string> unused;
    if (before != nullptr)
        for (size_t k = 0; k < before->shapes.size(); ++k)
            all.push_back(
                walk_leg(m, before->shapes[k], static_cast<int>(k) - static_cast<int>(before->shapes.size()), unused));
    const size_t offset = all.size();
    for (size_t k = 0; k < trip.shapes.size(); ++k)
        all.push_back(walk_leg(m, trip.shapes[k], static_cast<int>(k), out));
    const std::vector<Move> drive = walk_trip(all);
    for (const std::vector<std::string> &found : {rules_checkTurns(m, drive), rules_checkAccess(m, drive)})
        for (const std::string &s : found)
            if (std::find(out.begin(), out.end(), s) == out.end()) out.push_back(s);
    for (size_t k = 0; k < trip.shapes.size(); ++k) {
        std::vector<Passage> counted = rules_countExits(m, all, offset + k, k == 0 && !before ? startHeading : -1);
        std::string where;
        for (const Passage &p : counted) {
            where += std::string(p.mini ? " mini roundabout at node " : " ring from node ") + std::to_string(p.entry) +
                     (p.mini ? "" : " to node " + std::to_string(p.exitNode));
        }
        for (const Passage &p : counted)
            if (p.cut)
                out.push_back("leg " + std::to_string(k) + ": turns off the ring at node " + std::to_string(p.entry) +
                              ", where it came on, to a road the ring reaches only round it");
        if (!agree(trip.told[k], 0, counted, 0))
            out.push_back("leg " + std::to_string(k) + ": roundabout exits told " + toldText(trip.told[k]) +
                          ", counted " + countedText(counted) + (where.empty() ? "" : ":" + where));
    }
    if (trip.driven) checkArrivals(trip, std::vector<LegWalk>(all.begin() + static_cast<long>(offset), all.end()), out);
    return out;
}

} // namespace junctioncheck
