// Generated maps: a small town for tests, the demo card and the stress card for benchmarks.
#include "mapgen.h"

#include "engine/mapdata/enformat.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>

namespace mapgen {

namespace {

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
    int minorClass = 5;
    uint32_t seed = 1;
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
            at(c, r) = m.addNode(g.x + c * g.spacing, g.y + r * g.spacing);
            if (g.glueBase && (c == 0 || c == g.columns - 1))
                m.nodes[at(c, r)].glueId = g.glueBase + static_cast<uint32_t>(r) * 2 + (c == 0 ? 0 : 1);
        }
    auto isMajor = [&](int i) { return g.majorEvery > 0 && i % g.majorEvery == 0; };
    std::uniform_int_distribution<int> jitter(-g.spacing / 6, g.spacing / 6);
    int house = 0;
    auto addStreet = [&](int a, int b, bool major, const std::string &name, const std::string &number, int place, bool horizontal) {
        int cls = major ? (number.empty() ? 2 : 1) : (horizontal ? g.minorClass : g.minorClass + 1);
        int s = m.addSegment(a, b, std::min(cls, 7), name, number, place);
        Segment &seg = m.segments[s];
        seg.form = major && !number.empty() ? FMT_FORM_MOTORWAY : 0;
        if (!major && (house++ % 7) == 3) seg.flags |= 0x01; // one-way
        if (g.shapes && (s % 3) == 0) {
            Point pa = m.nodes[a].pos, pb = m.nodes[b].pos;
            Point mid{(pa.x + pb.x) / 2 + (horizontal ? 0 : jitter(rng)), (pa.y + pb.y) / 2 + (horizontal ? jitter(rng) : 0)};
            seg.shape.push_back(mid);
        }
        if (g.houseNumbers && !major) {
            seg.hasHouseNumbers = true;
            int base = 1 + 2 * (house % 40);
            seg.house[0] = {base, base + 8, false};
            seg.house[1] = {base + 1, base + 9, false};
            seg.relativeHouseNumbers = (house % 5) == 1;
        }
        return s;
    };
    for (int r = 0; r < g.rows; ++r)
        for (int c = 0; c + 1 < g.columns; ++c) {
            bool major = isMajor(r);
            addStreet(at(c, r), at(c + 1, r), major, major ? numbered("RING ROAD %d", r) : numbered("STREET %d", r + 1),
                      major && r % (2 * g.majorEvery) == 0 ? numbered("#A%d", r + 1) : "", districtOf(g, c, r), true);
        }
    for (int c = 0; c < g.columns; ++c)
        for (int r = 0; r + 1 < g.rows; ++r) {
            bool major = isMajor(c);
            addStreet(at(c, r), at(c, r + 1), major, major ? numbered("HIGH ROAD %d", c) : numbered("AVENUE %d", c + 1), "",
                      districtOf(g, c, r), false);
        }
    if (g.majorEvery > 0) {
        // The major network: copies of the major crossings on level 1, joined to them as twins.
        std::vector<int> twin(id.size(), -1);
        for (int r = 0; r < g.rows; r += g.majorEvery)
            for (int c = 0; c < g.columns; c += g.majorEvery) {
                int t = m.addNode(m.nodes[at(c, r)].pos.x, m.nodes[at(c, r)].pos.y, 1);
                m.nodes[t].twin = at(c, r);
                m.nodes[at(c, r)].twin = t;
                twin[static_cast<size_t>(r) * g.columns + c] = t;
            }
        for (int r = 0; r < g.rows; r += g.majorEvery)
            for (int c = 0; c + g.majorEvery < g.columns; c += g.majorEvery)
                m.addSegment(twin[static_cast<size_t>(r) * g.columns + c], twin[static_cast<size_t>(r) * g.columns + c + g.majorEvery], 2,
                             numbered("RING ROAD %d", r), "", districtOf(g, c, r));
        for (int c = 0; c < g.columns; c += g.majorEvery)
            for (int r = 0; r + g.majorEvery < g.rows; r += g.majorEvery)
                m.addSegment(twin[static_cast<size_t>(r) * g.columns + c], twin[static_cast<size_t>(r + g.majorEvery) * g.columns + c], 2,
                             numbered("HIGH ROAD %d", c), "", districtOf(g, c, r));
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

long writeCard(const std::string &folder, const CardOptions &o, std::string *error)
{
    namespace fs = std::filesystem;
    static const char *const kCountries[] = {"NORDMARK", "SUDLAND", "OSTRIA", "WESTERIA", "ZENTRALIA"};
    long segments = 0;
    try {
        fs::create_directories(fs::path(folder) / "maps");
        std::ofstream list(fs::path(folder) / "curmaps.ini", std::ios::trunc);
        int detailed = o.maps > 0 ? o.maps : o.countries;
        std::string baseList;
        int side = 1;
        while (2 * side * (side - 1) < o.segmentsPerMap) ++side;
        for (int i = 0; i < detailed; ++i) {
            const char *country = kCountries[i % 5];
            char area[16];
            std::snprintf(area, sizeof area, "K%03d", i);
            GridSpec g;
            g.columns = g.rows = side;
            g.spacing = 250;
            g.x = 600000 + (i % 12) * (side + 4) * g.spacing;
            g.y = 4500000 + (i / 12) * (side + 4) * g.spacing;
            g.majorEvery = 10;
            g.country = country;
            g.region = numbered("REGION %d", i + 1);
            g.prefix = numbered("TOWN %d", i + 1);
            g.postalBase = 10000 + 100 * i;
            g.seed = o.seed + static_cast<uint32_t>(i);
            g.glueBase = 1000000u * static_cast<uint32_t>(i + 1);
            RoadMap m;
            m.fileName = std::string(area) + "R1.MAP";
            m.title = std::string(country) + numbered(" %d", i + 1);
            m.sectorSide = o.maps > 0 ? 1536 : 4096;
            m.majorSectorSide = 16384;
            buildGrid(m, g);
            addGeocoderNames(m, i);
            WrittenRoadMap w = writeRoadMap(m);
            if (!saveMap((fs::path(folder) / "maps").string(), m.fileName, w.image)) throw std::runtime_error("cannot write " + m.fileName);
            segments += static_cast<long>(m.segments.size());
            list << "[" << area << "]\nDescription=" << m.title << "\nEnabled=1\nMaps=" << m.fileName << "\n\n";

            if (i < o.countries) {
                // The country's basemap: the major roads only, coarser. It shares the area
                // letters with the detailed map, so the loader skips it as a conflict while the
                // detailed map loads.
                GridSpec b = g;
                b.columns = b.rows = side / 10 + 1;
                b.spacing = g.spacing * 10;
                b.majorEvery = 0;
                b.minorClass = 2;
                b.houseNumbers = false;
                b.manoeuvres = false;
                b.glueBase = 0;
                RoadMap bm;
                bm.fileName = std::string(area) + "RB.MAP";
                bm.title = std::string(country) + " BASE";
                bm.flags = FMT_RGI_FLAG_BASEMAP;
                bm.sectorSide = 16384;
                buildGrid(bm, b);
                WrittenRoadMap bw = writeRoadMap(bm);
                if (!saveMap((fs::path(folder) / "maps").string(), bm.fileName, bw.image)) throw std::runtime_error("cannot write " + bm.fileName);
                baseList += (baseList.empty() ? "" : ",") + bm.fileName;
            }
        }
        list << "[0000B]\nDescription=Basemap\nEnabled=1\nMaps=" << baseList << "\n\n";
        if (!list) throw std::runtime_error("cannot write curmaps.ini");
    } catch (const std::exception &e) {
        if (error) *error = e.what();
        return -1;
    }
    return segments;
}

} // namespace mapgen
