// Hand-written OpenStreetMap extracts for chains of turn restrictions: a grid of three streets
// (north, main, south) and six cross streets, every piece between two crossings its own way, with
// any set of restriction relations through via ways or a via node, and some ways one-way. A
// mirror turns a card and its places west for east, so every chain is tried in both directions.
//
//   N0 -200- N1 -201- N2 -202- N3 -203- N4 -204- N5     43.7030  Rue Haute
//   |400     |401     |402     |403     |404     |405
//   M0 -100- M1 -101- M2 -102- M3 -103- M4 -104- M5     43.7000  Grand Rue
//   |500     |501     |502     |503     |504     |505
//   S0 -300- S1 -301- S2 -302- S3 -303- S4 -304- S5     43.6970  Rue Basse
//  7.380    7.385    7.390    7.395    7.400    7.405
#pragma once

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace chaincards {

// Nodes: the main street's M0..M5, the north street's N0..N5, the south street's S0..S5.
constexpr int64_t M(int i) { return 1 + i; }
constexpr int64_t N(int i) { return 11 + i; }
constexpr int64_t S(int i) { return 21 + i; }
// Ways: the pieces of each street west to east, the cross streets north and south of the main one.
constexpr int64_t G(int i) { return 100 + i; } // M(i) -> M(i + 1)
constexpr int64_t H(int i) { return 200 + i; } // N(i) -> N(i + 1)
constexpr int64_t L(int i) { return 300 + i; } // S(i) -> S(i + 1)
constexpr int64_t U(int i) { return 400 + i; } // M(i) -> N(i)
constexpr int64_t D(int i) { return 500 + i; } // M(i) -> S(i)

struct Restriction {
    const char *kind;
    int64_t from;
    std::vector<int64_t> via; // ways; empty: the via node
    int64_t to;
    int64_t viaNode = 0;
};

struct Card {
    std::vector<Restriction> restrictions;
    std::vector<int64_t> oneWays = {}; // open only from the way's first node to its last; negative: last to first
};

// The way's two nodes, first to last.
inline std::pair<int64_t, int64_t> nodesOf(int64_t way)
{
    int i = static_cast<int>(way % 100);
    switch (way / 100) {
    case 1: return {M(i), M(i + 1)};
    case 2: return {N(i), N(i + 1)};
    case 3: return {S(i), S(i + 1)};
    case 4: return {M(i), N(i)};
    default: return {M(i), S(i)};
    }
}

// West for east: column i becomes 5 - i, a street's piece i becomes 4 - i (its nodes swap ends).
inline int64_t mirrorNode(int64_t n) { return n - (n - 1) % 10 + (5 - (n - 1) % 10); }
inline int64_t mirrorWay(int64_t w)
{
    int i = static_cast<int>(w % 100);
    return w - i + (w / 100 <= 3 ? 4 - i : 5 - i);
}
// A one-way piece of a street runs the other way in the mirror; a cross street keeps its way.
inline int64_t mirrorOneWay(int64_t w)
{
    int64_t m = mirrorWay(w < 0 ? -w : w);
    return (w < 0) == (m / 100 <= 3) ? m : -m;
}
inline Restriction mirror(const Restriction &r)
{
    Restriction m{r.kind, mirrorWay(r.from), {}, mirrorWay(r.to), r.viaNode ? mirrorNode(r.viaNode) : 0};
    for (int64_t v : r.via) m.via.push_back(mirrorWay(v));
    return m;
}

inline std::string osm(const Card &card)
{
    std::ostringstream o;
    o.precision(7);
    o << "<?xml version='1.0' encoding='UTF-8'?>\n<osm version='0.6' generator='hand'>\n"
      << " <bounds minlat='43.6950' minlon='7.3750' maxlat='43.7050' maxlon='7.4100'/>\n";
    for (int i = 0; i < 6; ++i) {
        double lon = 7.380 + 0.005 * i;
        o << " <node id='" << M(i) << "' version='1' lat='43.7000' lon='" << lon << "'/>\n"
          << " <node id='" << N(i) << "' version='1' lat='43.7030' lon='" << lon << "'/>\n"
          << " <node id='" << S(i) << "' version='1' lat='43.6970' lon='" << lon << "'/>\n";
    }
    std::vector<std::pair<int64_t, const char *>> ways;
    for (int i = 0; i < 5; ++i) ways.insert(ways.end(), {{G(i), "Grand Rue"}, {H(i), "Rue Haute"}, {L(i), "Rue Basse"}});
    for (int i = 0; i < 6; ++i) ways.insert(ways.end(), {{U(i), "Traverse Nord"}, {D(i), "Traverse Sud"}});
    for (const auto &[id, name] : ways) {
        auto [a, b] = nodesOf(id);
        o << " <way id='" << id << "' version='1'>\n  <nd ref='" << a << "'/>\n  <nd ref='" << b << "'/>\n"
          << "  <tag k='highway' v='residential'/>\n  <tag k='name' v='" << name << "'/>\n";
        for (int64_t w : card.oneWays)
            if (w == id || w == -id) o << "  <tag k='oneway' v='" << (w < 0 ? "-1" : "yes") << "'/>\n";
        o << " </way>\n";
    }
    auto member = [&](const char *type, int64_t ref, const char *role) {
        o << "  <member type='" << type << "' ref='" << ref << "' role='" << role << "'/>\n";
    };
    for (size_t i = 0; i < card.restrictions.size(); ++i) {
        const Restriction &r = card.restrictions[i];
        o << " <relation id='" << i + 1 << "' version='1'>\n";
        member("way", r.from, "from");
        if (r.via.empty()) member("node", r.viaNode, "via");
        for (int64_t v : r.via) member("way", v, "via");
        member("way", r.to, "to");
        o << "  <tag k='type' v='restriction'/>\n  <tag k='restriction' v='" << r.kind << "'/>\n </relation>\n";
    }
    o << "</osm>\n";
    return o.str();
}

} // namespace chaincards
