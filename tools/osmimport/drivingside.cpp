// The side of the road the card's traffic keeps: that of the country whose national boundary holds
// most of its road nodes. A country keeps left when its boundary says `driving_side=left`, or,
// saying nothing, when its ISO 3166-1 code is one of those below; when no closed boundary holds
// a road node, the national boundaries in the extract decide when they agree, else the built-in
// country outlines by where the roads lie (a city extract holds no national boundary).
#include "importpriv.h"

#include "engine/mapdata/enformat.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>

namespace osmimport {

namespace {

// The countries and territories where traffic keeps left, by ISO 3166-1 alpha-2 code.
const char *const kLeftHand[] = {"AG", "AI", "AU", "BB", "BD", "BM", "BN", "BS", "BT", "BW", "CC", "CK", "CX",
                                 "CY", "DM", "FJ", "FK", "GB", "GD", "GG", "GS", "GY", "HK", "ID", "IE", "IM",
                                 "IN", "IO", "JE", "JM", "JP", "KE", "KI", "KN", "KY", "LC", "LK", "LS", "MO",
                                 "MS", "MT", "MU", "MV", "MW", "MY", "MZ", "NA", "NF", "NP", "NR", "NU", "NZ",
                                 "PG", "PK", "PN", "SB", "SC", "SG", "SH", "SR", "SZ", "TC", "TH", "TK", "TL",
                                 "TO", "TT", "TV", "TZ", "UG", "VC", "VG", "VI", "WS", "ZA", "ZM", "ZW"};

std::string get(const Tags &t, const char *key)
{
    auto it = t.find(key);
    return it == t.end() ? std::string() : it->second;
}

bool keepsLeft(const Tags &t)
{
    std::string side = get(t, "driving_side");
    if (side == "left" || side == "right") return side == "left";
    std::string code = get(t, "ISO3166-1");
    if (code.empty()) code = get(t, "ISO3166-1:alpha2");
    for (char &ch : code) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return std::find_if(std::begin(kLeftHand), std::end(kLeftHand), [&](const char *k) { return code == k; }) !=
           std::end(kLeftHand);
}

struct OutlineCountry {
    const char *code;
    bool left;
    int firstRing, rings;
};
struct OutlineRing {
    int first, count;
};
#include "outline/countryoutline.inc"

// Whether p lies in the country's rings (even-odd: holes and islands in lakes alike).
bool inCountry(const OutlineCountry &k, Point p)
{
    bool in = false;
    for (int r = k.firstRing; r < k.firstRing + k.rings; ++r) {
        const OutlineRing &ring = kOutlineRings[r];
        for (int i = 0, j = ring.count - 1; i < ring.count; j = i++) {
            const int32_t *a = kOutlinePoints[ring.first + i], *b = kOutlinePoints[ring.first + j];
            if ((a[1] > p.y) != (b[1] > p.y) &&
                p.x < a[0] + static_cast<double>(p.y - a[1]) * (b[0] - a[0]) / (b[1] - a[1]))
                in = !in;
        }
    }
    return in;
}

// The outline's country at p: the first holding it (the small territories come first, inside
// their neighbour's coarse outline), else the nearest within 100 km (the outlines are coarse: a
// coastal city may lie off its country's coast); null at sea.
const OutlineCountry *outlineCountry(Point p)
{
    for (const OutlineCountry &k : kOutlineCountries)
        if (inCountry(k, p)) return &k;
    double kx = std::cos(p.y / 100000.0 * 3.14159265358979323846 / 180), best = 100000.0 / 111.32 * 100;
    const OutlineCountry *nearest = nullptr;
    for (const OutlineCountry &k : kOutlineCountries)
        for (int r = k.firstRing; r < k.firstRing + k.rings; ++r) {
            const OutlineRing &ring = kOutlineRings[r];
            for (int i = 1; i < ring.count; ++i) {
                const int32_t *a = kOutlinePoints[ring.first + i - 1], *b = kOutlinePoints[ring.first + i];
                double ax = (a[0] - p.x) * kx, ay = a[1] - p.y, bx = (b[0] - p.x) * kx, by = b[1] - p.y;
                double dx = bx - ax, dy = by - ay, len = dx * dx + dy * dy;
                double t = len > 0 ? std::clamp(-(ax * dx + ay * dy) / len, 0.0, 1.0) : 0;
                double d = std::hypot(ax + t * dx, ay + t * dy);
                if (d < best) best = d, nearest = &k;
            }
        }
    return nearest;
}

} // namespace

bool outlineKeepsLeft(Point p, std::string *country)
{
    const OutlineCountry *k = outlineCountry(p);
    if (country) *country = k ? k->code : "";
    return k && k->left;
}

void importDrivingSide(Context &c)
{
    mapgen::RoadMap &m = c.out.roads;
    int countries = 0, leftCountries = 0, leftNodes = 0, rightNodes = 0;
    for (const auto &[id, rel] : c.data.relations) {
        if (get(rel.tags, "boundary") != "administrative" || get(rel.tags, "admin_level") != "2") continue;
        bool left = keepsLeft(rel.tags);
        ++countries;
        leftCountries += left ? 1 : 0;
        Area a;
        a.relation = id;
        std::string why;
        if (!assembleRings(c, rel, a, why, false)) continue;
        for (const mapgen::Node &n : m.nodes) {
            if (n.level != 0 || n.pos.x < a.min.x || n.pos.x > a.max.x || n.pos.y < a.min.y || n.pos.y > a.max.y ||
                !insideRings(a.rings, n.pos))
                continue;
            ++(left ? leftNodes : rightNodes);
        }
    }
    bool left = false;
    std::string by;
    if (leftNodes + rightNodes > 0) {
        left = leftNodes > rightNodes;
        by = "the national boundaries holding its roads";
    } else if (countries > 0 && (leftCountries == 0 || leftCountries == countries)) {
        left = leftCountries == countries;
        by = "the national boundaries in the extract";
    } else {
        // Up to 256 road nodes spread over the card, each voting for its country's side.
        std::vector<Point> roadNodes;
        for (const mapgen::Node &n : m.nodes)
            if (n.level == 0) roadNodes.push_back(n.pos);
        size_t step = std::max<size_t>(1, (roadNodes.size() + 255) / 256);
        std::map<std::string, int> votes;
        int leftVotes = 0, rightVotes = 0;
        for (size_t i = 0; i < roadNodes.size(); i += step) {
            std::string country;
            bool keepsLeft = outlineKeepsLeft(roadNodes[i], &country);
            if (country.empty()) continue;
            ++votes[country];
            ++(keepsLeft ? leftVotes : rightVotes);
        }
        left = leftVotes > rightVotes;
        by = "where its roads lie (";
        for (const auto &[country, n] : votes) by += (by.back() == '(' ? "" : ", ") + country + " " + std::to_string(n);
        by += votes.empty() ? "in no country)" : ")";
    }
    if (left) m.flags |= FMT_RGI_FLAG_LEFT_HAND;
    c.out.drivingSide = std::string(left ? "left" : "right") + ", by " + by;
    // One side holds for the whole card: a road said to keep the other is driven as the card says.
    for (const auto &[id, way] : c.data.ways) {
        std::string side = get(way.tags, "driving_side");
        if (c.out.ways.count(id) && (side == "left" || side == "right") && (side == "left") != left)
            c.report('w', id, "road", "driving_side=" + side + " where the card keeps " + (left ? "left" : "right"));
    }
}

} // namespace osmimport
