// Generated POI maps: the POIs of a generated road map's districts, with every record field,
// content, settlements and a category-18 type, for the demo and stress cards.
#include "mapgen.h"

#include <cmath>
#include <random>
#include <sstream>
#include <stdexcept>
#include <utility>

namespace mapgen {

// Builds POI models in memory and leaves the writing of files to the writer. The road path copies
// the built-in type tables and the road map's places in order, so a place index means the same
// entry in both maps; makePoiMap then draws POIs from a seeded generator and adds settlements
// without drawing. The user path parses a text list and wraps its POIs in a small map with one
// type. A map from poiMapBeside borrows the road map by pointer, so the road map must outlive it.
PoiMap poiMapBeside(const RoadMap &road)
{
    const PoiTypeTables &t = builtinPoiTypes();
    PoiMap m;
    m.categories = t.categories;
    m.types = t.types;
    m.tags = t.tags;
    m.levelMinRank = {0, 2, 3};
    m.sectorSide = 4096;
    m.superFactor = 4;
    m.formats = &road;
    for (const Place &p : road.places) {
        PoiPlace q;
        for (int l = 0; l < 7; ++l) q.names[l] = p.names[l];
        q.postal = p.postal;
        m.places.push_back(q);
    }
    return m;
}

PoiMap makePoiMap(const RoadMap &road, const std::string &area, int count, uint32_t seed)
{
    static const char *const kWords[] = {"STAR",      "CROWN",  "GREEN", "ROYAL",   "CENTRAL", "OLD MILL",
                                         "RIVERSIDE", "PARK",   "GRAND", "CORNER",  "UNION",   "HARBOUR",
                                         "VICTORIA",  "MEADOW", "ABBEY", "STATION", "BRIDGE",  "LAKESIDE"};
    PoiMap m = poiMapBeside(road);
    m.fileName = area + "I1.MAP";
    m.title = road.title.substr(0, 26) + " POI";
    std::mt19937 rng(seed);
    // Takes the remainder of a raw draw, so n must be above 0. The POIs share one generator:
    // adding or removing a draw changes the POIs after it.
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<uint32_t>(n)); };
    int places = static_cast<int>(road.places.size());
    // Place 0 is kept out of the draws, so a second place is needed: pick(0) would divide by zero.
    if (places < 2) return m;
    m.pois.reserve(m.pois.size() + static_cast<size_t>(count > 0 ? count : 0));
    for (int i = 0; i < count; ++i) {
        Poi p;
        p.place = 1 + pick(places - 1);
        const Place &home = road.places[static_cast<size_t>(p.place)];
        // The added 1 keeps the range non-empty for a size of 0. A size of 100 gives half 51 and
        // offsets from -51 to 50.
        int half = static_cast<int>(home.size / 2) + 1;
        p.x = home.centre.x + pick(2 * half) - half;
        p.y = home.centre.y + pick(2 * half) - half;
        p.type = pick(static_cast<int>(m.types.size()));
        const PoiType &type = m.types[static_cast<size_t>(p.type)];
        p.rank = type.rank;
        p.name = std::string(kWords[pick(18)]) + " " + type.names[0];
        if (pick(5) == 0) p.name = home.names[0] + " " + type.names[0];
        if (pick(6) == 0) p.name2 = std::string(kWords[pick(18)]) + " " + std::to_string(1 + pick(9));
        p.hasValue = pick(4) == 0;
        p.value = rng();
        p.flag20 = pick(7) == 0;
        if (pick(10) == 0)
            for (int k = 3 + pick(18); k > 0; --k) p.points.push_back({p.x + pick(600) - 300, p.y + pick(600) - 300});
        if (pick(2) == 0) p.content.push_back({1, pick(2) ? "MO-FR 8-18, SA 9-13" : "DAILY 0-24"});
        if (pick(2) == 0) p.content.push_back({2, "+49 " + std::to_string(100000 + pick(900000))});
        if (pick(4) == 0) p.content.push_back({3, "WWW.EXAMPLE.ORG/" + std::to_string(i)});
        m.pois.push_back(std::move(p));
    }
    for (int i = 1; i < places; ++i) {
        const Place &p = road.places[static_cast<size_t>(i)];
        PoiSettlement s;
        s.place = i;
        s.name = p.names[0];
        s.x = p.centre.x;
        s.y = p.centre.y;
        // The writer stores this in one byte, hence the remainder: place 3 gets 3, place 4 gets -1
        // for none, place 201 gets 1.
        s.extra = i % 3 == 0 ? i % 200 : -1;
        m.settlements.push_back(s);
    }
    return m;
}

// Sets every POI to type 0, the single type of this map. The POIs must name place 0 or 1, as no
// other place exists here.
PoiMap userPoiMap(const std::string &type, std::vector<Poi> pois)
{
    const PoiTypeTables &t = builtinPoiTypes();
    PoiMap m;
    m.fileName = type + ".MAP";
    m.title = type;
    m.version = 101; // no address tables: the POIs carry only a place
    m.sectorSide = 4096;
    for (const PoiCategory &c : t.categories)
        if (c.code == 18) m.categories.push_back(c);
    PoiType own;
    for (std::string &name : own.names) name = type;
    own.category = 18;
    own.icon = "poi_user";
    m.types.push_back(own);
    PoiPlace none, here;
    here.names[6] = "MONACO";
    m.places = {none, here};
    for (Poi &p : pois) p.type = 0;
    m.pois = std::move(pois);
    return m;
}

PoiMap userPoiMap(const std::string &type, const std::string &listText)
{
    std::vector<Poi> pois;
    std::istringstream lines(listText);
    std::string line;
    // n counts skipped lines too, so the error names the line's real position in the text.
    for (int n = 1; std::getline(lines, line); ++n) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        size_t start = line.find_first_not_of(' ');
        if (start == std::string::npos || line[start] == '#') continue;
        std::istringstream fields(line);
        double lon = 0, lat = 0;
        std::string name;
        if (fields >> lon >> lat) std::getline(fields >> std::ws, name);
        name = name.substr(0, name.find('#'));
        // For a name of blanks find_last_not_of gives npos, and npos + 1 wraps to 0: the whole
        // text is erased and the line is refused below.
        name.erase(name.find_last_not_of(' ') + 1);
        if (fields.fail() || name.empty() || lon < -180 || lon > 180 || lat < -90 || lat > 90)
            throw std::runtime_error("user POI list line " + std::to_string(n) + ": want <longitude> <latitude> <name>");
        Poi p;
        // Positions are in hundred-thousandths of a degree: 7.42 becomes 742000, and 180 becomes
        // 18000000, which fits 32 bits.
        p.x = static_cast<int32_t>(std::lround(lon * 100000));
        p.y = static_cast<int32_t>(std::lround(lat * 100000));
        p.name = name;
        p.place = 1;
        pois.push_back(p);
    }
    if (pois.empty()) throw std::runtime_error("user POI list without POIs");
    return userPoiMap(type, std::move(pois));
}

} // namespace mapgen
