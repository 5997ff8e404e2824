// The generated maps: a small grid town for tests, the demo card of countries joined by glue nodes
// with basemaps, and the stress card for benchmarks, with road numbers and shields.
// Generated maps: a small town for tests, the demo card and the stress card for benchmarks.
#include "mapgen.h"

#include "engine/mapdata/enformat.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <utility>
#include <random>
#include <stdexcept>

namespace mapgen {

namespace {

// A POI map with its icon file into <folder>/pois, listed in a section of its own.
void savePoiMap(const std::string &folder, PoiMap poi, const std::string &icons, std::ostream &list)
{
    namespace fs = std::filesystem;
    fs::path pois = fs::path(folder) / "pois";
    WrittenPoiMap w = writePoiMap(poi);
    if (!saveMap(pois.string(), poi.fileName, MapImage{w.file, w.chk})) throw std::runtime_error("cannot write " + poi.fileName);
    if (!icons.empty())
        fs::copy_file(icons, pois / poiIconFileName(poi.fileName), fs::copy_options::overwrite_existing);
    list << "[" << poi.fileName.substr(0, 5) << "]\nDescription=" << poi.title << "\nEnabled=1\nPois=" << poi.fileName
         << "\n\n";
}

struct GridSpec {
    int32_t x = 0, y = 0;
    int columns = 4, rows = 4;
    int spacing = 300;
    int majorEvery = 0;  // every n-th row and column is a major road with a level-1 twin
    int districtSize = 8; // nodes per district side
    std::string country = "TESTLAND";
    std::string region = "NORTH";
    std::string prefix = "TOWN";
    int postalBase = 1000;
    bool houseNumbers = true;
    bool shapes = true;
    bool manoeuvres = true;
    uint32_t glueBase = 0; // non-zero: glue ids on the eastern and western columns
    uint32_t westGlue = 0, eastGlue = 0; // non-zero: the column's glue ids are this + row
    int minorClass = 5;
    int motorwayBase = 1; // number of the first motorway ("#A1", ...)
    bool oneMotorway = false; // the middle major row alone is a motorway
    bool optionRoads = false; // a toll road, a ferry and an unsealed road by the north-west corner, a private drive
    int namesFrom = 0;    // where the street and avenue names start in their lists
    uint32_t seed = 1;
};

const char *const kStreetNames[] = {
    "MAIN STREET",   "MILL STREET",  "CHURCH STREET", "STATION ROAD", "HIGH STREET", "PARK LANE",   "MARKET STREET",
    "BRIDGE STREET", "SCHOOL LANE",  "KING STREET",   "QUEEN STREET", "NEW STREET",  "GARDEN ROAD", "WATER LANE",
    "NORTH STREET",  "SOUTH STREET", "HILL ROAD",     "CASTLE STREET", "FOREST ROAD", "LAKE STREET",
};
const char *const kAvenueNames[] = {
    "OAK AVENUE",     "ELM AVENUE",      "BIRCH AVENUE",  "MAPLE AVENUE",  "LINDEN AVENUE",  "ASH AVENUE",
    "CEDAR AVENUE",   "PINE AVENUE",     "WILLOW AVENUE", "ROSE AVENUE",   "VICTORIA AVENUE", "ALBERT AVENUE",
    "HARBOUR AVENUE", "UNION AVENUE",    "LIBERTY AVENUE", "CENTRAL AVENUE", "RIVER AVENUE",   "MEADOW AVENUE",
    "ORCHARD AVENUE", "VALLEY AVENUE",
};

std::string numbered(const char *fmt, int n)
{
    char text[72];
    std::snprintf(text, sizeof text, fmt, n);
    return text;
}

int districtOf(const GridSpec &g, int c, int r)
{
    int perRow = (g.columns + g.districtSize - 1) / g.districtSize;
    return 1 + (r / g.districtSize) * perRow + c / g.districtSize;
}

// Names and numbers of the major roads: every second major row (or the middle one alone) is a
// motorway, the outermost rows and columns form the ring road, the other major roads are
// national roads.
struct MajorRoad {
    std::string name, number;
    int roadClass, form;
};

MajorRoad majorRoad(const GridSpec &g, int i, bool row)
{
    int last = (row ? g.rows : g.columns) - 1;
    int k = i / g.majorEvery;
    bool motorway = g.oneMotorway ? k == last / g.majorEvery / 2 : k % 2 == 0;
    if (row && motorway && i != 0 && i != last)
        return {"", numbered("#A%d", g.motorwayBase + (g.oneMotorway ? 0 : k / 2 - 1)), 0, FMT_FORM_MOTORWAY};
    if (i == 0 || i == last) return {"RING ROAD", "", 2, 0};
    return {row ? numbered("NATIONAL ROAD %d", k) : numbered("HIGH ROAD %d", k), numbered("#N%d", 10 * g.motorwayBase + k), 1, 0};
}

void buildGrid(RoadMap &m, const GridSpec &g)
{
    std::mt19937 rng(g.seed);
    m.countries = {g.country};
    m.places.assign(1, Place{});
    int perRow = (g.columns + g.districtSize - 1) / g.districtSize;
    int perCol = (g.rows + g.districtSize - 1) / g.districtSize;
    for (int d = 0; d < perRow * perCol; ++d) {
        Place p;
        p.names[0] = g.prefix + numbered(" %d", d + 1);
        p.names[4] = g.prefix;
        p.names[5] = g.region;
        p.names[6] = g.country;
        p.postal = numbered("%05d", g.postalBase + d);
        int c = (d % perRow) * g.districtSize + g.districtSize / 2, r = (d / perRow) * g.districtSize + g.districtSize / 2;
        p.centre = {g.x + c * g.spacing, g.y + r * g.spacing};
        p.size = static_cast<uint32_t>(g.districtSize * g.spacing);
        p.flags = 1;
        m.places.push_back(p);
    }
    std::vector<int> id(static_cast<size_t>(g.columns) * g.rows);
    auto at = [&](int c, int r) -> int & { return id[static_cast<size_t>(r) * g.columns + c]; };
    for (int r = 0; r < g.rows; ++r)
        for (int c = 0; c < g.columns; ++c) {
            int n = at(c, r) = m.addNode(g.x + c * g.spacing, g.y + r * g.spacing);
            if (g.glueBase && (c == 0 || c == g.columns - 1))
                m.nodes[n].glueId = g.glueBase + static_cast<uint32_t>(r) * 2 + (c == 0 ? 0 : 1);
            if (g.westGlue && c == 0) m.nodes[n].glueId = g.westGlue + static_cast<uint32_t>(r);
            if (g.eastGlue && c == g.columns - 1) m.nodes[n].glueId = g.eastGlue + static_cast<uint32_t>(r);
        }
    auto isMajor = [&](int i) { return g.majorEvery > 0 && i % g.majorEvery == 0; };
    std::uniform_int_distribution<int> jitter(-g.spacing / 6, g.spacing / 6);
    int count = 0;
    // `along` counts the blocks along the street: house numbers grow with it, odd on side 0
    // and even on side 1, five houses a side per block.
    auto addStreet = [&](int a, int b, int along, const MajorRoad *major, const std::string &name, int place, bool horizontal) {
        int cls = major ? major->roadClass : (horizontal ? g.minorClass : g.minorClass + 1);
        int s = m.addSegment(a, b, std::min(cls, 7), major ? major->name : name, major ? major->number : "", place);
        Segment &seg = m.segments[static_cast<size_t>(s)];
        seg.form = major ? major->form : 0;
        if (!major && (count++ % 7) == 3) seg.flags |= 0x01; // one-way
        if (g.shapes && (s % 3) == 0) {
            Point pa = m.nodes[static_cast<size_t>(a)].pos, pb = m.nodes[static_cast<size_t>(b)].pos;
            Point mid{(pa.x + pb.x) / 2 + (horizontal ? 0 : jitter(rng)), (pa.y + pb.y) / 2 + (horizontal ? jitter(rng) : 0)};
            seg.shape.push_back(mid);
        }
        if (g.houseNumbers && !major) {
            seg.hasHouseNumbers = true;
            int base = 10 * along;
            seg.house[0] = {base + 1, base + 9, false};
            seg.house[1] = {base + 2, base + 10, false};
            seg.relativeHouseNumbers = (count % 5) == 1;
        }
        return s;
    };
    auto minorName = [&](const char *const *names, int n, int line, int across) {
        return std::string(names[(g.namesFrom + line + 7 * (across / g.districtSize)) % n]);
    };
    for (int r = 0; r < g.rows; ++r)
        for (int c = 0; c + 1 < g.columns; ++c) {
            MajorRoad major = isMajor(r) ? majorRoad(g, r, true) : MajorRoad{};
            addStreet(at(c, r), at(c + 1, r), c, isMajor(r) ? &major : nullptr,
                      minorName(kStreetNames, static_cast<int>(std::size(kStreetNames)), r, c), districtOf(g, c, r), true);
        }
    for (int c = 0; c < g.columns; ++c)
        for (int r = 0; r + 1 < g.rows; ++r) {
            MajorRoad major = isMajor(c) ? majorRoad(g, c, false) : MajorRoad{};
            addStreet(at(c, r), at(c, r + 1), r, isMajor(c) ? &major : nullptr,
                      minorName(kAvenueNames, static_cast<int>(std::size(kAvenueNames)), c, r), districtOf(g, c, r), false);
        }
    if (g.majorEvery > 0) {
        // The major network: copies of the major crossings on level 1, joined to them as twins.
        std::vector<int> twin(id.size(), -1);
        for (int r = 0; r < g.rows; r += g.majorEvery)
            for (int c = 0; c < g.columns; c += g.majorEvery) {
                int t = m.addNode(m.nodes[static_cast<size_t>(at(c, r))].pos.x, m.nodes[static_cast<size_t>(at(c, r))].pos.y, 1);
                m.nodes[static_cast<size_t>(t)].twin = at(c, r);
                m.nodes[static_cast<size_t>(at(c, r))].twin = t;
                twin[static_cast<size_t>(r) * g.columns + c] = t;
            }
        auto addMajor = [&](int a, int b, const MajorRoad &road, int place) {
            int s = m.addSegment(a, b, std::min(road.roadClass, 2), road.name, road.number, place);
            m.segments[static_cast<size_t>(s)].form = road.form;
        };
        for (int r = 0; r < g.rows; r += g.majorEvery)
            for (int c = 0; c + g.majorEvery < g.columns; c += g.majorEvery)
                addMajor(twin[static_cast<size_t>(r) * g.columns + c], twin[static_cast<size_t>(r) * g.columns + c + g.majorEvery],
                         majorRoad(g, r, true), districtOf(g, c, r));
        for (int c = 0; c < g.columns; c += g.majorEvery)
            for (int r = 0; r + g.majorEvery < g.rows; r += g.majorEvery)
                addMajor(twin[static_cast<size_t>(r) * g.columns + c], twin[static_cast<size_t>(r + g.majorEvery) * g.columns + c],
                         majorRoad(g, c, false), districtOf(g, c, r));
    }
    if (g.optionRoads && g.columns > 4 && g.rows > 4) {
        // Minor streets one block in from the ring road, each beside a free way round, so that the
        // route options change a route there and nowhere else.
        auto between = [&](int a, int b) -> Segment & {
            for (Segment &s : m.segments)
                if ((s.end1 == a && s.end2 == b) || (s.end1 == b && s.end2 == a)) return s;
            throw std::runtime_error("no street between the option roads' nodes");
        };
        // Names of their own, so that a driver sees them in the route's turns and its list; no houses
        // on the ferry.
        int r = g.rows - 2;
        Segment &toll = between(at(1, r), at(2, r)), &unsealed = between(at(2, r), at(3, r));
        Segment &ferry = between(at(1, r - 1), at(1, r));
        toll.flags |= FMT_SEG_TOLL;
        toll.name1 = "TOLL LANE";
        unsealed.form = 1;
        unsealed.name1 = "GRAVEL LANE";
        ferry.form = 3;
        ferry.name1 = "LAKE FERRY";
        ferry.hasHouseNumbers = false;
        // A private drive into the block north-east of the third crossing of the second row, a
        // dead end no route may enter and a car standing on it must leave.
        Point gate = m.nodes[static_cast<size_t>(at(2, 1))].pos;
        int end = m.addNode(gate.x + 80, gate.y + 80);
        int drive = m.addSegment(at(2, 1), end, std::min(g.minorClass + 1, 7), "PRIVATE DRIVE", "", districtOf(g, 2, 1));
        m.segments[static_cast<size_t>(drive)].flags |= FMT_SEG_NO_ENTRY_MASK;
    }
    if (g.manoeuvres && g.columns > 2 && g.rows > 2) {
        // A banned turn at an inner crossing: from the street coming from the west into the
        // avenue going north.
        int node = at(1, 1);
        Manoeuvre mv;
        mv.node = node;
        mv.kind = 2;
        for (size_t s = 0; s < m.segments.size() && mv.segments.size() < 2; ++s)
            if (m.segments[s].end2 == node || m.segments[s].end1 == node) mv.segments.push_back(static_cast<int>(s));
        m.manoeuvres.push_back(mv);
    }
}

// Shields: motorway numbers white on blue, national road numbers black on yellow.
std::vector<NumberRule> demoNumberRules()
{
    NumberRule motorway, national;
    motorway.colours[0] = 15, motorway.colours[1] = 1, motorway.colours[2] = 15;
    motorway.pattern = "A";
    motorway.minLevel = 0, motorway.maxLevel = 1;
    national.colours[0] = 0, national.colours[1] = 11, national.colours[2] = 0;
    national.pattern = "N";
    national.minLevel = 0, national.maxLevel = 3;
    return {motorway, national};
}

} // namespace

RoadMap makeTown(const TownOptions &o)
{
    RoadMap m;
    m.fileName = o.prefix.substr(0, 4) + "R1.MAP";
    m.title = o.prefix;
    m.version = o.version;
    GridSpec g;
    g.x = o.x;
    g.y = o.y;
    g.columns = o.streetsX;
    g.rows = o.streetsY;
    g.spacing = o.spacing;
    g.majorEvery = 2;
    g.districtSize = 2;
    g.prefix = o.prefix;
    g.glueBase = o.withGlueEdge ? o.glueBase : 0;
    buildGrid(m, g);
    return m;
}

void dropUserType(PoiMap &m, std::vector<Poi> *left)
{
    constexpr uint8_t kUser = 18;
    std::vector<int> index(m.types.size(), -1);
    std::vector<PoiType> types;
    for (size_t t = 0; t < m.types.size(); ++t)
        if (m.types[t].category != kUser) {
            index[t] = static_cast<int>(types.size());
            types.push_back(m.types[t]);
        }
    m.types = types;
    std::erase_if(m.categories, [](const PoiCategory &c) { return c.code == kUser; });
    if (left != nullptr)
        for (const Poi &p : m.pois)
            if (index[static_cast<size_t>(p.type)] < 0) {
                Poi mine;
                mine.x = p.x;
                mine.y = p.y;
                mine.name = p.name;
                left->push_back(mine);
            }
    std::erase_if(m.pois, [&](const Poi &p) { return index[static_cast<size_t>(p.type)] < 0; });
    for (Poi &p : m.pois) p.type = index[static_cast<size_t>(p.type)];
}

void saveUserPoiMap(const std::string &folder, PoiMap &map, const std::string &icons)
{
    namespace fs = std::filesystem;
    WrittenPoiMap w = writePoiMap(map);
    fs::create_directories(folder);
    if (!saveMap(folder, map.fileName, MapImage{w.file, w.chk})) throw std::runtime_error("cannot write " + map.fileName);
    if (!icons.empty())
        fs::copy_file(icons, fs::path(folder) / poiIconFileName(map.fileName), fs::copy_options::overwrite_existing);
}

// The demo card: the countries lie side by side from west to east, each one detailed map,
// and join at their borders through glue nodes (the shared column of crossings), so routes can
// cross them. Their basemaps share their area letters and give way to them; a further basemap
// covers the country west of them, of which the card has no detailed map.
long writeCard(const std::string &folder, const CardOptions &o, std::string *error)
{
    namespace fs = std::filesystem;
    static const char *const kCountries[] = {"NORDMARK", "SUDLAND", "OSTRIA", "WESTERIA", "ZENTRALIA"};
    long segments = 0;
    try {
        fs::path maps = fs::path(folder) / "maps";
        fs::create_directories(maps);
        std::ofstream list(fs::path(folder) / "curmaps.ini", std::ios::trunc);
        int detailed = o.maps > 0 ? o.maps : o.countries;
        std::string baseList;
        int side = 1;
        while (2 * side * (side - 1) < o.segmentsPerMap) ++side;
        constexpr int kSpacing = 250;
        auto save = [&](RoadMap &m) {
            m.indexWords = true;
            WrittenRoadMap w = writeRoadMap(m);
            if (!saveMap(maps.string(), m.fileName, w.image)) throw std::runtime_error("cannot write " + m.fileName);
            segments += static_cast<long>(m.segments.size());
        };
        // A coarse copy of a country's major roads, as its basemap.
        auto basemap = [&](const GridSpec &g, const std::string &area, const std::string &title) {
            GridSpec b = g;
            b.columns = b.rows = (g.columns - 1) / 10 + 1;
            b.spacing = g.spacing * 10;
            b.majorEvery = 0;
            b.minorClass = 2;
            b.houseNumbers = false;
            b.manoeuvres = false;
            b.glueBase = b.westGlue = b.eastGlue = 0;
            RoadMap bm;
            bm.fileName = area + "RB.MAP";
            bm.title = title;
            bm.flags = FMT_RGI_FLAG_BASEMAP;
            bm.sectorSide = 16384;
            bm.numberRules = demoNumberRules();
            buildGrid(bm, b);
            save(bm);
            baseList += (baseList.empty() ? "" : ",") + bm.fileName;
        };
        bool demo = o.maps == 0;
        std::vector<CountryArea> areas;
        std::vector<Poi> userPois;
        GridSpec first;
        for (int i = 0; i < detailed; ++i) {
            const char *country = kCountries[i % 5];
            std::string area = numbered("K%03d", i);
            GridSpec g;
            g.columns = g.rows = side;
            g.spacing = kSpacing;
            // Demo countries share their border column; stress maps lie apart on a grid.
            int step = demo ? side - 1 : side + 4;
            g.x = 600000 + (demo ? i : i % 12) * step * g.spacing;
            g.y = 4500000 + (demo ? 0 : i / 12) * step * g.spacing;
            g.majorEvery = 10;
            // Motorways 5 km apart would merge into a striped bar where only they are drawn
            // (zoomed out to 80 km); one runs through the demo countries, as roads do.
            g.oneMotorway = demo;
            g.optionRoads = demo && i == 0;
            g.country = country;
            g.region = numbered("REGION %d", i + 1);
            g.prefix = numbered("TOWN %d", i + 1);
            g.postalBase = 10000 + 100 * i;
            g.seed = o.seed + static_cast<uint32_t>(i);
            g.motorwayBase = 1 + 10 * i;
            g.namesFrom = 5 * i;
            if (demo) {
                g.westGlue = i > 0 ? 1000000u * static_cast<uint32_t>(i) : 0;
                g.eastGlue = i + 1 < detailed ? 1000000u * static_cast<uint32_t>(i + 1) : 0;
            } else {
                g.glueBase = 1000000u * static_cast<uint32_t>(i + 1);
            }
            if (i == 0) first = g;
            RoadMap m;
            m.fileName = area + "R1.MAP";
            m.title = std::string(country) + numbered(" %d", i + 1);
            m.sectorSide = o.maps > 0 ? 1536 : 4096;
            m.majorSectorSide = 16384;
            m.numberRules = demoNumberRules();
            buildGrid(m, g);
            addGeocoderNames(m, i);
            save(m);
            list << "[" << area << "]\nDescription=" << m.title << "\nEnabled=1\nMaps=" << m.fileName << "\n\n";
            if (o.poisPerMap > 0) {
                PoiMap poi = makePoiMap(m, area, o.poisPerMap, g.seed);
                if (!o.userTypeInPoiMaps) dropUserType(poi, o.userPoiFolder.empty() ? nullptr : &userPois);
                savePoiMap(folder, std::move(poi), o.poiIcons, list); // a copy was a tenth of a large card's time
            }
            if (demo) areas.push_back({area, country, g.x, g.y, g.x + (side - 1) * kSpacing, g.y + (side - 1) * kSpacing});
            // The basemap of the same area is skipped as a conflict while the detailed map loads.
            if (i < o.countries) basemap(g, area, std::string(country) + " BASE");
        }
        if (demo && detailed > 0) {
            GridSpec west = first;
            west.x = first.x - (side - 1) / 10 * 10 * kSpacing; // its eastern column is the border
            west.country = kCountries[3];
            west.region = "REGION 0";
            west.prefix = "TOWN 0";
            west.postalBase = 9000;
            west.motorwayBase = 90;
            basemap(west, "K900", std::string(kCountries[3]) + " BASE");
        }
        if (demo) writeAreaMaps(folder, areas, list);
        list << "[0000B]\nDescription=Basemap\nEnabled=1\nMaps=" << baseList << "\n\n";
        if (!list) throw std::runtime_error("cannot write curmaps.ini");
        if (!userPois.empty()) {
            PoiMap mine = userPoiMap("MY POI", std::move(userPois));
            saveUserPoiMap(o.userPoiFolder, mine, o.poiIcons);
        }
    } catch (const std::exception &e) {
        if (error) *error = e.what();
        return -1;
    }
    return segments;
}

} // namespace mapgen
