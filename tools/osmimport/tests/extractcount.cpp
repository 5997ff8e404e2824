/*
 * Counts roads, addresses, turn restrictions, points of interest and buildings in an OSM PBF
 * extract by streaming it through osmium handlers. Each handler also inherits the result struct it
 * fills, so a public function runs the handler over the file and returns it sliced down to that
 * struct. The road count needs two passes, because address matching depends on relation members
 * gathered beforehand. Objects are identified by a type letter plus id, since OSM nodes, ways and
 * relations number their ids independently.
 */
#include "extractcount.h"

#include <osmium/handler.hpp>
#include <osmium/io/pbf_input.hpp>
#include <osmium/visitor.hpp>

#include <cstring>

namespace extractcount {

namespace {

struct CountsReader : osmium::handler::Handler, Counts {
    // Must be filled before the pass starts; left empty, house numbers without addr:street would
    // go uncounted.
    ObjectIds houses; // members of associatedStreet relations (first pass)

    static bool drivable(const char *highway)
    {
        static const std::set<std::string> kRoads = {
            "motorway", "motorway_link", "trunk", "trunk_link", "primary", "primary_link", "secondary",
            "secondary_link", "tertiary", "tertiary_link", "unclassified", "residential", "living_street", "service",
            "track"};
        return highway && kRoads.count(highway);
    }
    void address(char kind, int64_t id, const osmium::TagList &tags)
    {
        const char *number = tags["addr:housenumber"];
        // A number needs at least one digit: "12b" passes, "bis" does not.
        if (!number || std::strpbrk(number, "0123456789") == nullptr) return;
        // The street may come from the object's own tag or from membership in a named
        // associatedStreet relation.
        if (tags["addr:street"] || houses.count({kind, id})) addresses.insert({kind, id});
    }
    void node(const osmium::Node &n) { address('n', n.id(), n.tags()); }
    void way(const osmium::Way &w)
    {
        const char *name = w.tags()["name"];
        const char *area = w.tags()["area"];
        const char *route = w.tags()["route"];
        bool ferry = route && std::strcmp(route, "ferry") == 0; // ferries are roads of ferry form
        // A named ferry route counts without any highway tag, while area=yes excludes
        // pedestrian-style surfaces from both kinds.
        if (name && (drivable(w.tags()["highway"]) || ferry) && !(area && std::strcmp(area, "yes") == 0)) {
            roadNames.insert(name);
            // Several ways can share a name, so roadNames grows once while every way id is kept
            // here.
            waysNamed[name].push_back(w.id());
        }
        address('w', w.id(), w.tags());
    }
    void relation(const osmium::Relation &r)
    {
        const char *type = r.tags()["type"];
        if (type && std::strcmp(type, "restriction") == 0) ++restrictions;
    }
};

struct Houses : osmium::handler::Handler {
    ObjectIds members;
    void relation(const osmium::Relation &r)
    {
        const char *type = r.tags()["type"];
        if (!type || std::strcmp(type, "associatedStreet") != 0 || !r.tags()["name"]) return;
        // Only the exact role "house" qualifies; members with an empty role or "street" are
        // skipped.
        for (const osmium::RelationMember &m : r.members())
            if (std::strcmp(m.role(), "house") == 0)
                members.insert({m.type() == osmium::item_type::node ? 'n' : m.type() == osmium::item_type::way ? 'w' : 'r', m.ref()});
    }
};

struct PoiReader : osmium::handler::Handler, PoiCount {
    static bool mapped(const osmium::TagList &tags)
    {
        static const std::map<std::string, std::set<std::string>> kValues = {
            {"amenity", {"fuel", "parking", "restaurant", "cafe", "fast_food", "hospital", "pharmacy", "atm", "bank",
                         "bus_station", "car_wash", "police", "post_office"}},
            {"tourism", {"hotel", "guest_house", "hostel", "motel", "camp_site", "museum"}},
            {"aeroway", {"aerodrome", "heliport"}},
            {"railway", {"station"}},
            {"historic", {"monument", "memorial"}},
            {"leisure", {"stadium", "water_park"}},
        };
        // One matching tag is enough, and values are compared whole: amenity=cafe matches,
        // amenity=cafe;bar does not.
        for (const osmium::Tag &t : tags) {
            std::string key = t.key(), value = t.value();
            if ((key == "shop" || key == "park_ride") && value != "no") return true;
            auto it = kValues.find(key);
            if (it != kValues.end() && it->second.count(value)) return true;
        }
        return false;
    }
    void node(const osmium::Node &n)
    {
        if (mapped(n.tags())) objects.insert({'n', n.id()});
    }
    void way(const osmium::Way &w)
    {
        if (mapped(w.tags())) objects.insert({'w', w.id()});
    }
};

struct BuildingReader : osmium::handler::Handler, BuildingCount {
    static bool building(const osmium::TagList &t)
    {
        const char *b = t.get_value_by_key("building");
        return b && std::string(b) != "no";
    }
    void way(const osmium::Way &w)
    {
        if (building(w.tags())) ids.insert({'w', w.id()});
    }
    void relation(const osmium::Relation &r)
    {
        const char *type = r.tags().get_value_by_key("type");
        // The type check keeps other relations that carry a building tag out of the count.
        if (type && std::string(type) == "multipolygon" && building(r.tags())) ids.insert({'r', r.id()});
    }
};

// One pass of a handler over the whole extract.
template <class Handler> void readAll(const char *path, Handler &handler)
{
    // A reader is consumed by one pass, so each call opens the file afresh.
    osmium::io::Reader reader{path};
    osmium::apply(reader, handler);
    // Closing explicitly lets late read errors surface as exceptions, which the destructor would
    // swallow.
    reader.close();
}

} // namespace

Counts countRoads(const char *path)
{
    // Extracts usually store relations after nodes and ways, so a single pass would meet the
    // houses before knowing their street relation.
    Houses houses;
    readAll(path, houses);
    CountsReader counts;
    counts.houses = houses.members;
    readAll(path, counts);
    return counts;
}

PoiCount countPois(const char *path)
{
    PoiReader count;
    readAll(path, count);
    return count;
}

BuildingCount countBuildings(const char *path)
{
    BuildingReader count;
    readAll(path, count);
    return count;
}

} // namespace extractcount
