// Hand-written OpenStreetMap extracts of turn restrictions through a via way, as .osm XML:
// a dual carriageway (eastbound south, westbound north, 44 m apart) crossed by a street whose
// middle piece between the carriageways is its own way, inside a ring of two-way streets, with
// one restriction relation each. With `inner`, the middle piece runs through a junction C halfway
// across (a dead-end lane west out of it), so the via way has three nodes; `split` makes the middle
// piece two ways that meet at C (A-C, way 30, and C-B, way 34; C a node of two roads unless
// `inner` adds the lane). A restriction may also stand on a via node, `from` and `to` the same
// way when it bans the U-turn back along it. With `deadEnd`, the card is the ring of streets alone
// (no carriageways, no median street, no node halfway along the south road) with a dead end (way
// 47, 89 m) north out of N0, halfway along the north road: a car that may not turn round on N0
// comes back to it round the ring, the same length either way, so both searches reach each corner
// the same way round. Written for the routing tests; any tool that reads OSM may take them.
//
//   NW ------ N0 ------ NE        43.7020  north road (ways 43, 44)
//   |         | N (32)   |
//   WW <-W2-- B <--W1--- WE       43.7002  westbound (21, 20)
//   |         | M (30)   |
//   |   CW ---C            |      43.7000  inner: lane 33, C on M
//   EW --E1-> A ---E2--> EE       43.6998  eastbound (10, 11)
//   |         | S (31)   |
//   SW ------ S0 ------ SE        43.6980  south road (41, 42)
//  7.380     7.395     7.410      west column 45, east column 46
#pragma once

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace viawaycards {

enum Way : int64_t { E1 = 10, E2 = 11, W1 = 20, W2 = 21, M = 30, S = 31, N = 32, M2 = 34 };
enum Node : int64_t { EW = 1, A, EE, WE, B, WW, S0, N0, SW, SE, NW, NE, C, CW, ND };

struct Restriction {
    const char *kind; // the relation's restriction tag; empty: none
    int64_t from;
    std::vector<int64_t> via; // ways
    int64_t to;
    int64_t viaNode = 0; // instead of via ways
};

inline std::string osm(const Restriction &r, bool inner = false, bool split = false, bool deadEnd = false)
{
    struct At {
        int64_t id;
        double lat, lon;
    };
    const At nodes[] = {{EW, 43.6998, 7.380}, {A, 43.6998, 7.395},  {EE, 43.6998, 7.410}, {WE, 43.7002, 7.410},
                        {B, 43.7002, 7.395},  {WW, 43.7002, 7.380}, {S0, 43.6980, 7.395}, {N0, 43.7020, 7.395},
                        {SW, 43.6980, 7.380}, {SE, 43.6980, 7.410}, {NW, 43.7020, 7.380}, {NE, 43.7020, 7.410},
                        {C, 43.7000, 7.395},  {CW, 43.7000, 7.392}, {ND, 43.7028, 7.395}};
    struct W {
        int64_t id;
        std::vector<int64_t> nodes;
        const char *highway, *name;
        bool oneway;
    };
    std::vector<W> ways = {{E1, {EW, A}, "primary", "Boulevard du Large", true},
                      {E2, {A, EE}, "primary", "Boulevard du Large", true},
                      {W1, {WE, B}, "primary", "Boulevard du Large", true},
                      {W2, {B, WW}, "primary", "Boulevard du Large", true},
                      {M, {A, B}, "residential", "Rue Mediane", false},
                      {S, {S0, A}, "residential", "Rue Sud", false},
                      {N, {B, N0}, "residential", "Rue Nord", false},
                      {41, {SW, S0}, "residential", "Chemin Bas", false},
                      {42, {S0, SE}, "residential", "Chemin Bas", false},
                      {43, {NW, N0}, "residential", "Chemin Haut", false},
                      {44, {N0, NE}, "residential", "Chemin Haut", false},
                      {45, {SW, EW, WW, NW}, "residential", "Rue Ouest", false},
                      {46, {SE, EE, WE, NE}, "residential", "Rue Est", false}};
    if (inner) ways[4].nodes = {A, C, B};
    if (split) {
        ways[4].nodes = {A, C};
        ways.push_back({M2, {C, B}, "residential", "Rue Mediane", false});
    }
    if (inner) ways.push_back({33, {C, CW}, "residential", "Impasse Mediane", false});
    if (deadEnd) {
        ways = {{41, {SW, SE}, "residential", "Chemin Bas", false},
                {43, {NW, N0}, "residential", "Chemin Haut", false}, {44, {N0, NE}, "residential", "Chemin Haut", false},
                {45, {SW, NW}, "residential", "Rue Ouest", false},   {46, {SE, NE}, "residential", "Rue Est", false},
                {47, {N0, ND}, "residential", "Impasse Nord", false}};
    }
    auto used = [&](int64_t id) {
        for (const W &w : ways)
            for (int64_t n : w.nodes)
                if (n == id) return true;
        return false;
    };
    std::ostringstream o;
    o.precision(7);
    o << "<?xml version='1.0' encoding='UTF-8'?>\n<osm version='0.6' generator='hand'>\n"
      << " <bounds minlat='43.6970' minlon='7.3750' maxlat='43.7030' maxlon='7.4150'/>\n";
    for (const At &n : nodes)
        if (used(n.id)) o << " <node id='" << n.id << "' version='1' lat='" << n.lat << "' lon='" << n.lon << "'/>\n";
    for (const W &w : ways) {
        o << " <way id='" << w.id << "' version='1'>\n";
        for (int64_t n : w.nodes) o << "  <nd ref='" << n << "'/>\n";
        o << "  <tag k='highway' v='" << w.highway << "'/>\n  <tag k='name' v='" << w.name << "'/>\n";
        if (w.oneway) o << "  <tag k='oneway' v='yes'/>\n";
        o << " </way>\n";
    }
    if (r.kind && *r.kind) {
        o << " <relation id='1' version='1'>\n  <member type='way' ref='" << r.from << "' role='from'/>\n";
        for (int64_t v : r.via) o << "  <member type='way' ref='" << v << "' role='via'/>\n";
        if (r.viaNode) o << "  <member type='node' ref='" << r.viaNode << "' role='via'/>\n";
        o << "  <member type='way' ref='" << r.to << "' role='to'/>\n"
          << "  <tag k='type' v='restriction'/>\n  <tag k='restriction' v='" << r.kind << "'/>\n </relation>\n";
    }
    o << "</osm>\n";
    return o.str();
}

// The median street: one way A-B, through a junction C halfway (with its lane), two ways A-C and
// C-B, or two ways and the lane.
// DEAD_END: the ring alone with the dead end north of N0.
enum Layout { PLAIN, INNER, SPLIT, SPLIT_INNER, DEAD_END };
inline bool hasLane(Layout l) { return l == INNER || l == SPLIT_INNER; }
inline bool isSplit(Layout l) { return l == SPLIT || l == SPLIT_INNER; }
inline bool isDeadEnd(Layout l) { return l == DEAD_END; }
inline std::string osm(const Restriction &r, Layout layout)
{
    return osm(r, hasLane(layout), isSplit(layout), isDeadEnd(layout));
}

// A place on a way: `metres` from its first node, travelling away from it or, with `toFirst`,
// toward it.
struct Spot {
    int64_t way = 0;
    uint32_t metres = 0;
    bool toFirst = false;
};

// A restriction of each shape (via a node, one way, two ways; from a way back onto itself), with
// its nodes in the order driven from the far end of its from-way to the far end of its to-way (C
// only where the layout has it), a trip from its from-way to a place it forbids reaching the short
// way, and the layouts it is drawn on.
struct Chain {
    Restriction rule;
    std::vector<int64_t> nodes;
    Spot from, to;
    std::vector<Layout> layouts;
};
inline const std::vector<Chain> &chains()
{
    static const std::vector<Chain> all = {
        {{"no_u_turn", E1, {M}, W2}, {EW, A, C, B, WW}, {E1, 600}, {W2, 600}, {PLAIN, INNER}},
        {{"only_straight_on", S, {M}, N}, {S0, A, C, B, N0}, {S, 100}, {W2, 600}, {PLAIN, INNER}},
        {{"no_left_turn", N, {M}, E2}, {N0, B, C, A, EE}, {N, 100, true}, {E2, 600}, {PLAIN, INNER}},
        {{"only_left_turn", S, {M}, W2}, {S0, A, C, B, WW}, {S, 100}, {N, 100}, {PLAIN, INNER}},
        {{"no_u_turn", E1, {M, M2}, W2}, {EW, A, C, B, WW}, {E1, 600}, {W2, 600}, {SPLIT, SPLIT_INNER}},
        {{"no_left_turn", E1, {}, M, A}, {EW, A, B}, {E1, 600}, {N, 100}, {PLAIN}},
        {{"only_right_turn", E1, {}, S, A}, {EW, A, S0}, {E1, 600}, {N, 100}, {PLAIN}},
        {{"no_u_turn", N, {}, N, B}, {N0, B, N0}, {N, 180, true}, {N, 100}, {PLAIN}},
        // Turned away on N0, the car comes back to N0 round the streets: the route passes N0 twice.
        {{"no_u_turn", 47, {}, 47, N0}, {ND, N0, ND}, {47, 80, true}, {47, 40}, {DEAD_END}},
    };
    return all;
}
// The nodes of a chain on a layout.
inline std::vector<int64_t> chainNodes(const Chain &c, Layout layout)
{
    std::vector<int64_t> out;
    for (int64_t n : c.nodes)
        if (n != C || hasLane(layout) || isSplit(layout)) out.push_back(n);
    return out;
}

} // namespace viawaycards
