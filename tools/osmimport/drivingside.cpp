// The side of the road the card's traffic keeps: that of the country whose national boundary holds
// most of its road nodes. A country keeps left when its boundary says `driving_side=left`, or,
// saying nothing, when its ISO 3166-1 code is one of those below; when no closed boundary holds
// a road node, the card keeps left only when every national boundary in the extract does.
#include "importpriv.h"

#include "engine/mapdata/enformat.h"

#include <algorithm>
#include <cctype>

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

} // namespace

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
    bool left = leftNodes + rightNodes > 0 ? leftNodes > rightNodes : countries > 0 && leftCountries == countries;
    if (left) m.flags |= FMT_RGI_FLAG_LEFT_HAND;
    // One side holds for the whole card: a road said to keep the other is driven as the card says.
    for (const auto &[id, way] : c.data.ways) {
        std::string side = get(way.tags, "driving_side");
        if (c.out.ways.count(id) && (side == "left" || side == "right") && (side == "left") != left)
            c.report('w', id, "road", "driving_side=" + side + " where the card keeps " + (left ? "left" : "right"));
    }
}

} // namespace osmimport
