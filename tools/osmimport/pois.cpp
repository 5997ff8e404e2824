// Points of interest: tagged nodes and the centres of tagged ways become POIs of the types of
// tools/mapgen/poitypes.txt, with opening hours, phone and website as content; `place` nodes
// become settlements. The POI map borrows the road map's places and address tables.
#include "importpriv.h"

#include <algorithm>

namespace osmimport {

namespace {

// The first rule a tag list meets gives the type (by its icon name): specific values first.
struct PoiRule {
    // With a value set, the tag must equal it exactly, so a list such as "a;b" matches neither a
    // nor b.
    const char *key, *value; // value nullptr: any value but "no"
    const char *icon;
};
// Order decides between tags of one object: amenity=fuel with shop=yes becomes poi_fuel because
// its row stands first. The open rule for `shop` must stay below mall and car_repair, or it would
// take both.
const PoiRule kRules[] = {
    {"amenity", "fuel", "poi_fuel"},
    {"park_ride", nullptr, "poi_parkride"},
    {"amenity", "parking", "poi_parking"},
    {"amenity", "restaurant", "poi_restaurant"},
    {"amenity", "cafe", "poi_cafe"},
    {"amenity", "fast_food", "poi_fastfood"},
    {"tourism", "hotel", "poi_hotel"},
    {"tourism", "guest_house", "poi_hotel"},
    {"tourism", "hostel", "poi_hotel"},
    {"tourism", "motel", "poi_hotel"},
    {"tourism", "camp_site", "poi_camping"},
    {"amenity", "hospital", "poi_hospital"},
    {"amenity", "pharmacy", "poi_pharmacy"},
    {"amenity", "atm", "poi_atm"},
    {"amenity", "bank", "poi_bank"},
    {"aeroway", "aerodrome", "poi_airport"},
    {"aeroway", "heliport", "poi_airport"},
    {"railway", "station", "poi_station"},
    {"amenity", "bus_station", "poi_bus"},
    {"shop", "mall", "poi_mall"},
    {"shop", "car_repair", "poi_garage"},
    {"amenity", "car_wash", "poi_carwash"},
    {"shop", nullptr, "poi_shop"},
    {"tourism", "museum", "poi_museum"},
    {"historic", "monument", "poi_monument"},
    {"historic", "memorial", "poi_monument"},
    {"amenity", "police", "poi_police"},
    {"amenity", "post_office", "poi_post"},
    {"leisure", "stadium", "poi_stadium"},
    {"leisure", "water_park", "poi_pool"},
};

// Settlement kinds of `place` nodes.
const char *const kSettlementKinds[] = {"city", "town", "village", "suburb", "quarter", "neighbourhood", "hamlet"};

struct ContentRule {
    uint8_t tag;
    const char *key;
};
// Table order is also priority: earlier texts take their share of the 255 bytes first.
const ContentRule kContent[] = {{1, "opening_hours"}, {2, "phone"}, {3, "website"}};

// A missing tag and an empty value look the same to callers, who test only for empty.
std::string tagOf(const Tags &t, const char *key)
{
    auto it = t.find(key);
    return it == t.end() ? std::string() : it->second;
}

// The type index for a tag list, -1 when no rule matches.
int typeFor(const Tags &tags, const std::vector<mapgen::PoiType> &types)
{
    for (const PoiRule &r : kRules) {
        std::string v = tagOf(tags, r.key);
        if (v.empty() || (r.value ? v != r.value : v == "no")) continue;
        // A matched rule whose icon is not among the types does not end the search: with no
        // poi_mall type, shop=mall goes on to the open `shop` rule and becomes poi_shop.
        for (size_t i = 0; i < types.size(); ++i)
            if (types[i].icon == r.icon) return static_cast<int>(i);
    }
    return -1;
}

bool insideBox(const OsmData &d, Point p)
{
    // Points exactly on the edge count as inside.
    return p.x >= d.boxMin.x && p.x <= d.boxMax.x && p.y >= d.boxMin.y && p.y <= d.boxMax.y;
}

// `tags` points into the extract's own data, which must stay unchanged while the sources are in
// use.
struct PoiSource {
    char kind;
    int64_t id;
    const Tags *tags;
    Point at;
};

} // namespace

// The road map must be filled before this runs, since the POI map is started from it.
void importPois(Context &c)
{
    mapgen::PoiMap &m = c.out.pois;
    m = mapgen::poiMapBeside(c.out.roads);
    // No user type: such a map would answer a search by name whatever place or country it names.
    mapgen::dropUserType(m);
    m.fileName = "MONAI1.MAP";
    m.title = "MONACO (OSM) POI";
    // Place 0 must exist, because both loops below fall back to it.
    if (m.places.empty()) m.places.push_back({});

    std::vector<PoiSource> sources;
    for (const auto &[id, tags] : c.data.nodeTags) {
        Point p;
        // Objects without a position are dropped here without a report.
        if (c.location(id, p)) sources.push_back({'n', id, &tags, p});
    }
    for (const auto &[id, way] : c.data.ways) {
        Point centre;
        if (wayCentre(c, way, centre)) sources.push_back({'w', id, &way.tags, centre});
    }

    for (const PoiSource &s : sources) {
        // The type is looked up before the box test, so only objects that would have become POIs
        // are reported as outside.
        int type = typeFor(*s.tags, m.types);
        if (type < 0) continue;
        if (!insideBox(c.data, s.at)) {
            c.report(s.kind, s.id, "poi", "outside the extract's box");
            continue;
        }
        const mapgen::PoiType &pt = m.types[static_cast<size_t>(type)];
        mapgen::Poi poi;
        poi.x = s.at.x;
        poi.y = s.at.y;
        poi.type = type;
        poi.rank = pt.rank;
        std::string osmName = tagOf(*s.tags, "name");
        if (!osmName.empty()) poi.name = c.name(s.kind, s.id, osmName).plain;
        // Covers both a missing name tag and a name that comes back empty; the type needs at least
        // one name.
        if (poi.name.empty()) poi.name = pt.names[0];
        poi.place = placeAt(c, s.at);
        if (poi.place >= static_cast<int>(m.places.size())) poi.place = 0;
        size_t length = 0;
        for (const ContentRule &r : kContent) {
            std::string v = cardText(tagOf(*s.tags, r.key));
            if (v.empty()) continue;
            // Each text costs its length plus one byte. Opening hours of 200 bytes take 201 and a
            // phone of 12 brings that to 214, so a website of 60 would reach 275 and is left out.
            // A text left out adds nothing to `length`, so a later, shorter one can still fit.
            if (length + 1 + v.size() > 255) {
                c.report(s.kind, s.id, "poi", std::string(r.key) + " left out: the POI's texts are over 255 bytes");
                continue;
            }
            length += 1 + v.size();
            poi.content.push_back({r.tag, v});
        }
        m.pois.push_back(poi);
        // The key holds the kind as well as the id, because a node and a way may share a number.
        c.out.poiObjects[{s.kind, s.id}] = type;
    }

    // This pass is independent of the first: a node that carries both a `place` kind and a POI tag
    // yields both entries.
    for (const auto &[id, tags] : c.data.nodeTags) {
        std::string kind = tagOf(tags, "place");
        if (std::find(std::begin(kSettlementKinds), std::end(kSettlementKinds), kind) == std::end(kSettlementKinds))
            continue;
        Point p;
        std::string osmName = tagOf(tags, "name");
        // Unlike a POI, a settlement has no type name to fall back on, so one without a name is
        // skipped.
        if (!c.location(id, p) || osmName.empty()) continue;
        if (!insideBox(c.data, p)) {
            c.report('n', id, "poi", "settlement outside the extract's box");
            continue;
        }
        mapgen::PoiSettlement s;
        s.x = p.x;
        s.y = p.y;
        s.name = c.name('n', id, osmName).plain;
        if (s.name.empty()) continue;
        s.place = placeAt(c, p);
        if (s.place >= static_cast<int>(m.places.size())) s.place = 0;
        m.settlements.push_back(s);
    }
}

} // namespace osmimport
