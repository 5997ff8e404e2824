// House numbers: address objects (nodes, building centres, houses of associatedStreet relations)
// go to the nearest segment of their street's name within 150 m, on the side the cross product
// gives; each side keeps the numbers nearest its two ends as its first and last.
#include "importpriv.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <set>

namespace osmimport {

namespace {

// Turns the extract's address objects into house number ranges on road segments. Objects are
// gathered once each, matched to segments by street name as convertName stores it, and projected
// on the segments of that name to find the nearest, its side and the distance along it. Each
// side's list, sorted by that distance, gives the first and last number, and the addresses whose
// numbers fit between them go to the output. The roads must be imported before, since their names,
// shapes and end nodes are read here and the ranges written back by segment index.
constexpr double kReachMetres = 150;
constexpr double kMetresPerUnit = 1.1132; // 1/100000 degree of latitude

struct AddressObject {
    char kind;
    int64_t id;
    std::string number, street;
    Point at;
};

// Leading digits of a house number ("12bis" -> 12); -1 when it starts with none.
int32_t leadingValue(const std::string &number)
{
    size_t i = 0;
    while (i < number.size() && number[i] == ' ') ++i;
    int64_t v = 0;
    size_t digits = 0;
    // At most nine digits are read, so the value always fits int32_t (999999999 is below
    // 2147483647).
    for (; i < number.size() && std::isdigit(static_cast<unsigned char>(number[i])) && digits < 9; ++i, ++digits) v = v * 10 + (number[i] - '0');
    // Zero counts as no number: "0" and "0A" give -1 just as "bis" does.
    return digits == 0 || v == 0 ? -1 : static_cast<int32_t>(v);
}

std::string tagOf(const Tags &t, const char *key)
{
    auto it = t.find(key);
    return it == t.end() ? std::string() : it->second;
}

std::vector<AddressObject> collectAddresses(Context &c)
{
    // Keyed by kind and id, so an object enters once, and the result comes out in that order
    // whatever route found it.
    std::map<std::pair<char, int64_t>, AddressObject> found;
    // Objects lacking a number or street are passed over without a report. Kinds other than 'n'
    // are looked up with ways.at(), which throws on an unknown id, so callers pass only ways known
    // to be in the extract.
    auto add = [&](char kind, int64_t id, const Tags &tags, const std::string &street) {
        std::string number = tagOf(tags, "addr:housenumber");
        if (number.empty() || street.empty()) return;
        AddressObject a{kind, id, number, street, {}};
        bool located = kind == 'n' ? c.location(id, a.at) : wayCentre(c, c.data.ways.at(id), a.at);
        if (!located) {
            c.report(kind, id, "address", "address without a position left out");
            return;
        }
        found.emplace(std::pair{kind, id}, a);
    };
    // The objects' own addr:street goes first; the relations below then only add houses not yet
    // found.
    for (const auto &[id, tags] : c.data.nodeTags) add('n', id, tags, tagOf(tags, "addr:street"));
    for (const auto &[id, way] : c.data.ways) add('w', id, way.tags, tagOf(way.tags, "addr:street"));
    for (const auto &[id, rel] : c.data.relations) {
        if (tagOf(rel.tags, "type") != "associatedStreet") continue;
        std::string street = tagOf(rel.tags, "name");
        for (const OsmMember &m : rel.members) {
            if (m.role != "house" || found.count({m.type, m.ref})) continue;
            const Tags *tags = nullptr;
            if (m.type == 'n' && c.data.nodeTags.count(m.ref)) tags = &c.data.nodeTags.at(m.ref);
            if (m.type == 'w' && c.data.ways.count(m.ref)) tags = &c.data.ways.at(m.ref).tags;
            if (!tags) {
                c.report('r', id, "address", "house member " + std::string(1, m.type) + std::to_string(m.ref) + " missing");
                continue;
            }
            // The relation's name serves only a house that names no street itself.
            std::string own = tagOf(*tags, "addr:street");
            add(m.type, m.ref, *tags, own.empty() ? street : own);
        }
    }
    std::vector<AddressObject> out;
    for (auto &[key, a] : found) out.push_back(a);
    return out;
}

// Distance in metres from p to a segment's line, the side (0 left, 1 right of the digitised
// direction) and the metres along it to the foot.
struct Foot {
    // Starts farther than any real segment, so the first one measured replaces it.
    double distance = 1e18, along = 0;
    int side = 0;
};

Foot footOn(const mapgen::RoadMap &m, const mapgen::Segment &s, Point p)
{
    // The shape holds only the points between the end nodes, so both ends are added to get the
    // full line, running from end1 to end2.
    std::vector<Point> line{m.nodes[static_cast<size_t>(s.end1)].pos};
    line.insert(line.end(), s.shape.begin(), s.shape.end());
    line.push_back(m.nodes[static_cast<size_t>(s.end2)].pos);
    // A degree of longitude shrinks with the cosine of the latitude: at 43.7 degrees north kx is
    // about 0.80 m a unit, against 1.11 for ky.
    double kx = kMetresPerUnit * std::cos(p.y / 100000.0 * 3.14159265358979323846 / 180), ky = kMetresPerUnit;
    Foot best;
    double walked = 0;
    for (size_t i = 1; i < line.size(); ++i) {
        double ax = line[i - 1].x * kx, ay = line[i - 1].y * ky, bx = line[i].x * kx, by = line[i].y * ky;
        double px = p.x * kx, py = p.y * ky, dx = bx - ax, dy = by - ay, len2 = dx * dx + dy * dy;
        // Clamping keeps the foot within this piece; a piece of no length takes its start point
        // instead of dividing by zero.
        double t = len2 > 0 ? std::clamp(((px - ax) * dx + (py - ay) * dy) / len2, 0.0, 1.0) : 0;
        double fx = ax + t * dx, fy = ay + t * dy, d = std::hypot(px - fx, py - fy);
        if (d < best.distance) {
            best.distance = d;
            best.along = walked + t * std::sqrt(len2);
            // The cross product's sign gives the side. Going north, dx = 0 and dy = 10, a point 5
            // m to the west gives 0 - 10 * -5 = 50, so side 0, left. A point exactly on the line
            // counts as right.
            best.side = dx * (py - ay) - dy * (px - ax) > 0 ? 0 : 1;
        }
        walked += std::sqrt(len2);
    }
    return best;
}

} // namespace

void importHouseNumbers(Context &c)
{
    mapgen::RoadMap &m = c.out.roads;
    std::map<std::string, std::vector<int>> byName;
    for (size_t g = 0; g < m.segments.size(); ++g)
        if (!m.segments[g].name1.empty()) byName[m.segments[g].name1].push_back(static_cast<int>(g));
    struct Placed {
        PlacedAddress address;
        double along;
    };
    std::map<std::pair<int, int>, std::vector<Placed>> sides; // (segment, side)
    for (const AddressObject &a : collectAddresses(c)) {
        std::string what = "address " + a.number + " " + a.street;
        int32_t value = leadingValue(a.number);
        if (value < 0) {
            c.report(a.kind, a.id, "address", what + ": number does not start with digits");
            continue;
        }
        // The segments are indexed by name1, so the street is converted before the lookup; the raw
        // tag text might not match.
        std::string street = convertName(a.street).stored;
        auto it = byName.find(street);
        if (it == byName.end()) {
            c.report(a.kind, a.id, "address", what + ": no imported road of that name");
            continue;
        }
        int bestSegment = -1;
        Foot best;
        for (int g : it->second) {
            Foot f = footOn(m, m.segments[static_cast<size_t>(g)], a.at);
            if (f.distance < best.distance) best = f, bestSegment = g;
        }
        // Also catches the case where no segment was chosen: the distance is then still 1e18, so
        // an index of -1 never reaches `sides`.
        if (best.distance > kReachMetres) {
            c.report(a.kind, a.id, "address", what + ": no segment of the road within 150 m");
            continue;
        }
        sides[{bestSegment, best.side}].push_back({{a.kind, a.id, street, value, bestSegment, best.side, a.at}, best.along});
    }
    for (auto &[key, list] : sides) {
        auto [g, side] = key;
        // Orders the side from end1 to end2; houses with the same foot keep their order by kind
        // and id.
        std::stable_sort(list.begin(), list.end(), [](const Placed &x, const Placed &y) { return x.along < y.along; });
        mapgen::HouseSide &h = m.segments[static_cast<size_t>(g)].house[side];
        // First and last follow the digitised direction, so first may be the larger.
        h.first = list.front().address.number;
        h.last = list.back().address.number;
        std::set<int> parities;
        for (const Placed &p : list) parities.insert(p.address.number % 2);
        h.mixed = parities.size() > 1;
        m.segments[static_cast<size_t>(g)].hasHouseNumbers = true;
        // The range comes from the two end houses, not from the extremes. Numbers 2, 8, 12, 6
        // along the road give 2 to 6, so 8 and 12 are reported and left out.
        int32_t lo = std::min(h.first, h.last), hi = std::max(h.first, h.last);
        for (const Placed &p : list) {
            if (p.address.number < lo || p.address.number > hi) {
                c.report(p.address.kind, p.address.id, "address",
                         "address " + std::to_string(p.address.number) + ": outside the range of its side of the road");
                continue;
            }
            c.out.addresses.push_back(p.address);
        }
    }
    // The loop above went by segment and side; this restores order by kind and id, which no two
    // addresses share.
    std::sort(c.out.addresses.begin(), c.out.addresses.end(),
              [](const PlacedAddress &x, const PlacedAddress &y) { return std::pair{x.kind, x.id} < std::pair{y.kind, y.id}; });
}

bool wayCentre(const Context &c, const OsmWay &w, Point &out)
{
    Point lo{INT32_MAX, INT32_MAX}, hi{INT32_MIN, INT32_MIN};
    bool any = false;
    // Nodes the extract lacks are skipped. Using the box rather than an average means the repeated
    // first node of a closed way carries no extra weight.
    for (int64_t n : w.nodes) {
        Point p;
        if (!c.location(n, p)) continue;
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
        any = true;
    }
    out = {lo.x + (hi.x - lo.x) / 2, lo.y + (hi.y - lo.y) / 2};
    return any;
}

} // namespace osmimport
