// The geocoder on maps written by the map-card writer: searches checked against a brute-force
// search over the writer's model, the nearest road against a brute-force nearest segment,
// address formatting by country, stale results.
#include "mapfixture.h"

#include "engine/general/enaccent.h"
#include "engine/general/gelookup.h"
#include "engine/general/gemath.h"
#include "engine/mapdata/enfrmgeo.h"
#include "engine/mapdata/engeo.h"
#include "engine/mapdata/engeopriv.h"

#include <functional>
#include <map>
#include <random>
#include <set>
#include <tuple>


namespace {

// Keys and context fields go to the engine in text encoding 1, and names come back in it; the
// models and the expected values stay plain.
std::string coded(const std::string &plain) { return mapgen::toTextCode(plain, 1); }
std::string plain(const std::string &stored) { return mapgen::fromTextCode(stored, 1); }

// Place names with accents, blanks and hyphens, equal names in several towns and maps.
void renamePlaces(mapgen::RoadMap &m, int mapIndex)
{
    // The literals are split after the escapes because a hex escape takes in every hex digit that
    // follows: "\xC9COLE" would read the C of COLE as part of the number.
    static const char *const kNames[] = {"\xC9"
                                         "COLE",
                                         "ECOLES",
                                         "SAINT-DENIS",
                                         "SAINT DENIS",
                                         "\xD0"
                                         "ALBY",
                                         "DALBY",
                                         "NORTH END",
                                         "\xD1"
                                         "OVA"};
    // Entry 0 is left as it is: it stands for no place, and the loops over places elsewhere start
    // at 1 as well.
    for (size_t i = 1; i < m.places.size(); ++i) {
        // The map index shifts the list, so the same entry has another name in each map: place 1
        // is ECOLES in map 0 and SAINT-DENIS in map 1. Names repeat after eight places.
        m.places[i].names[0] = kNames[(i + static_cast<size_t>(mapIndex)) % 8];
        // Odd places lie in TOWN A and even ones in TOWN B, except in map 2, where all lie in TOWN
        // A. Equal names can then be told apart by their level-4 town.
        m.places[i].names[4] = mapIndex == 2 ? "TOWN A" : (i % 2 ? "TOWN A" : "TOWN B");
        m.places[i].names[6] = "UNITED KINGDOM";
    }
    m.countries = {"UNITED KINGDOM"};
}

class GeoTest : public MapFixture {
  protected:
    std::vector<mapgen::RoadMap> models;

    void SetUp() override
    {
        MapFixture::SetUp();
        enaccent_init();
    }

    // Puts one generated town on the card and keeps its model. The brute-force checks read the
    // models, so they must be the ones written, renamed places included; their order is the order
    // of adding.
    void addTown(int index, int32_t x, int32_t y, int streets = 6)
    {
        mapgen::TownOptions o;
        o.x = x;
        o.y = y;
        o.streetsX = o.streetsY = streets;
        // The index goes into the prefix, which keeps the names made from it apart from one town
        // to the next.
        o.prefix = "TW" + std::to_string(index) + "XX";
        mapgen::RoadMap m = mapgen::makeTown(o);
        renamePlaces(m, index);
        mapgen::WrittenRoadMap w = mapgen::writeRoadMap(m);
        addMap(m.fileName, w.image);
        models.push_back(m);
    }

    // Starts the engine on the maps added so far, then sets a context without an area, in which
    // filters match by prefix. The context is set after the start, and maps must be added before
    // it.
    void start(const char *country = "")
    {
        ASSERT_GT(startEngine(), 0);
        GeoSearchContext c{};
        std::strcpy(c.country, coded(country).c_str());
        c.noArea = 1;
        c.prefixMatch = 1;
        engeo_setSearchContext(&c);
    }

    // Cuts the qualifiers off a result's name: "ECOLES, TOWN A" gives "ECOLES". A name without a
    // comma is returned whole, since find() then gives npos.
    static std::string baseName(const GeoResult &r)
    {
        std::string n = r.name;
        return plain(n.substr(0, n.find(',')));
    }
};

// Tells whether a name begins with the key, accent-blind. The comparison runs over the key's
// length only, so an empty key matches every name, and ECOLE matches both spellings of ECOLES.
bool matches(const std::string &name, const std::string &key)
{
    std::string n = coded(name), k = coded(key);
    return enaccent_compare(n.c_str(), k.c_str(), static_cast<int>(k.size())) == 0;
}

// The four names come from the renaming rule. The accented ECOLE is place 8 in map 0, which is
// even and so in TOWN B, and place 7 in map 1, odd and in TOWN A. ECOLES is place 1 in map 0 (TOWN
// A) and place 8 in map 1 (TOWN B).
TEST_F(GeoTest, EqualPlaceNamesGetTheirTownsAndCapacityBounds)
{
    addTown(0, 1000000, 5000000);
    addTown(1, 1100000, 5000000);
    // The country's profile keeps the towns (level 4) in the places' hierarchy.
    start("UNITED KINGDOM");
    GeoResult results[30];
    std::string key = coded("ECOLE");
    // ECOLE and ECOLES, each in towns A and B of two maps: told apart by their towns.
    int n = engeo_searchPlaces(results, 30, key.c_str());
    std::set<std::string> names;
    // Names go into a set, so the check does not depend on the order of the results.
    for (int i = 0; i < n; ++i) names.insert(plain(results[i].name));
    EXPECT_EQ(names, (std::set<std::string>{"\xC9"
                                            "COLE, TOWN A",
                                            "\xC9"
                                            "COLE, TOWN B",
                                            "ECOLES, TOWN A", "ECOLES, TOWN B"}));
    // A capacity of 0 finds nothing, and a capacity of 1 is filled although more places match.
    EXPECT_EQ(engeo_searchPlaces(results, 0, key.c_str()), 0);
    EXPECT_EQ(engeo_searchPlaces(results, 1, key.c_str()), 1);
    // One character more than the longest key taken, which is 71; such a key is refused and not
    // cut short.
    std::string tooLong(72, coded("A")[0]);
    EXPECT_EQ(engeo_searchPlaces(results, 30, tooLong.c_str()), 0);
    EXPECT_LE(engeo_countPlaces(results, 3, key.c_str()), 3);
}

// The nearest-road metric of the geocoder, on the model's points.
struct Brute {
    int32_t distance;
    int segment;
};

// Scales a difference in x by the cosine of its latitude band, and one in y by that of band 0, so
// that both axes measure alike. The product is formed in 64 bits because a coordinate difference
// times the table value can exceed 32.
int64_t localX(int32_t dx, int band) { return (int64_t(dx) * gelookup_cosLatitude(band)) >> 10; }
int64_t localY(int32_t dy) { return (int64_t(dy) * gelookup_cosLatitude(0)) >> 10; }

// The smaller angle between two directions in 256ths of a turn, from 0 to 128. For 250 and 10 the
// difference is 240, more than half a turn, so the gap is 256 - 240 = 16.
int angleGap(int a, int b)
{
    int d = (a - b) & 255;
    return d > 128 ? 256 - d : d;
}

// The distance by the geocoder's metric; with a heading only pieces that may be driven within
// 20 of it count (one-way bits respected). 0x10000000 when none counts.
int32_t modelDistance(const mapgen::RoadMap &m, const mapgen::Segment &s, const WorldPoint &p, int heading)
{
    // The road's line runs from its first node through the shape points to its second node. A
    // negative end2 means that there is no second node, and the line then ends at the last shape
    // point.
    std::vector<mapgen::Point> pts = {m.nodes[static_cast<size_t>(s.end1)].pos};
    for (const mapgen::Point &q : s.shape) pts.push_back(q);
    if (s.end2 >= 0) pts.push_back(m.nodes[static_cast<size_t>(s.end2)].pos);
    // One band covers 65536 units of y: 5000000 >> 16 is band 76. The cap keeps points beyond the
    // last band inside the table, and abs() lets both hemispheres share it.
    int band = std::min(std::abs(p.y >> 16), GELOOKUP_BANDS - 1);
    // The start value is 0x40000000. If no piece counts, the shift by 2 at the end turns it into
    // the 0x10000000 that the callers test for.
    int64_t best = 1073741824;
    // Both direction bits set are treated like none: the road may be driven both ways.
    uint32_t bits = s.flags & 3;
    if (bits == 3) bits = 0;
    // Coordinates are taken relative to the first point, which keeps them small enough for the
    // 32-bit arguments of the projection.
    const mapgen::Point o = pts[0];
    int64_t px = localX(p.x - o.x, band), py = localY(p.y - o.y);
    for (size_t i = 0; i + 1 < pts.size(); ++i) {
        int64_t ax = localX(pts[i].x - o.x, band), ay = localY(pts[i].y - o.y);
        int64_t bx = localX(pts[i + 1].x - o.x, band), by = localY(pts[i + 1].y - o.y);
        // Two points that fall together after scaling form a piece without a direction, on which
        // neither the angle nor the projection has a meaning.
        if (ax == bx && ay == by) continue;
        if (heading >= 0) {
            // A piece counts if one permitted way along it fits the heading. Value 1 rules out the
            // digitised direction and value 2 the opposite one, which is half a turn, or 128,
            // further round.
            int r = imath_atan2(int32_t(by - ay), int32_t(bx - ax));
            bool forward = bits != 1 && angleGap(r, heading) <= 20,
                 reverse = bits != 2 && angleGap((r + 128) & 255, heading) <= 20;
            if (!forward && !reverse) continue;
        }
        int32_t qx, qy;
        // The foot of the point on the piece is rounded to whole units by the engine's own
        // routine, so the brute force rounds as the engine's routine does.
        imath_projectOnSegment(&qx, &qy, int32_t(ax), int32_t(ay), int32_t(bx), int32_t(by), int32_t(px), int32_t(py));
        // The sum of squares can exceed 32 bits, so it is formed in 64 and handed to the root as
        // its low and high halves.
        uint64_t sum = uint64_t((qx - px) * (qx - px) + (qy - py) * (qy - py));
        int64_t d = imath_sqrt64(uint32_t(sum), uint32_t(sum >> 32));
        best = std::min(best, d);
    }
    return int32_t(best >> 2);
}

// 10000 random points, half with a heading: the segment found lies at the brute-force
// nearest distance (with the heading, else without it when no piece fits the heading).
TEST_F(GeoTest, NearestRoadEqualsBruteForceNearestSegment)
{
    addTown(0, 1000000, 5000000, 8);
    // The second town starts 3000 east and 1000 north of the first, near enough that the random
    // points fall around both and the nearest road may come from either map.
    addTown(1, 1003000, 5001000, 8);
    start();
    // The fixed seed gives the same points on each run, so a failure can be repeated.
    std::mt19937 rng(5);
    for (int i = 0; i < 10000; ++i) {
        // Points run from 1500 units before the first town's origin, 998500 to 1005499 in x and
        // 4998500 to 5004499 in y, so some lie outside the streets.
        WorldPoint p{1000000 + int32_t(rng() % 7000) - 1500, 5000000 + int32_t(rng() % 6000) - 1500};
        // Odd rounds take a heading from 0 to 255; even ones take -1, which stands for none.
        int heading = i % 2 ? static_cast<int>(rng() % 256) : -1;
        // Tries each segment of each map whose first node is on level 0.
        auto brute = [&](int h) {
            int32_t best = 0x10000000;
            for (const mapgen::RoadMap &m : models)
                for (const mapgen::Segment &s : m.segments)
                    if (m.nodes[static_cast<size_t>(s.end1)].level == 0)
                        best = std::min(best, modelDistance(m, s, p, h));
            return best;
        };
        int32_t best = brute(heading);
        bool withHeading = heading >= 0 && best < 0x10000000;
        // If no piece within reach of the heading was found, the expected distance is that of the
        // nearest road regardless of direction, as the engine is expected to fall back too.
        if (!withHeading) best = brute(-1);
        NamedLocation where{};
        where.x = p.x;
        where.y = p.y;
        where.houseNumber = static_cast<int16_t>(heading);
        RoadLocation out;
        ASSERT_EQ(engeo_findNearestRoad(&out, &where, 7, 0), 1) << "at " << p.x << "," << p.y;
        GeoSegmentDistance d;
        // Measures the distance to the segment that was found, with the heading only if the brute
        // force found a fit. Otherwise the measurement would refuse a road that was rightly found
        // by the fallback.
        ASSERT_EQ(engeo_measureSegmentDistance(&d, out.segment, &p, withHeading ? heading : -1), 1);
        EXPECT_EQ(d.distance, best) << "at " << p.x << "," << p.y << " heading " << heading;
        // The position along the road is given in 256ths, both ends included.
        EXPECT_LE(out.fraction, 256u);
        // With a fitting heading, numberSet is 1 and number holds the direction along the road,
        // which must lie within the same 20 steps that the brute force allows.
        if (withHeading) {
            EXPECT_EQ(out.numberSet, 1);
            EXPECT_LE(angleGap(out.number, heading), 20);
        }
    }
}

// Finds the limit of the search from outside the town: with these arguments a point 5100 units
// west of the westernmost node finds nothing, and one 4900 units west finds a road.
TEST_F(GeoTest, NearestRoadEdgeOfTheSquareAndNameFallback)
{
    addTown(0, 1000000, 5000000, 4);
    start();
    const mapgen::RoadMap &m = models[0];
    // The western edge is taken from the model's nodes, so the test does not rely on where the
    // generator puts its streets.
    int32_t minX = INT32_MAX;
    for (const mapgen::Node &n : m.nodes) minX = std::min(minX, n.pos.x);
    NamedLocation where{};
    where.houseNumber = -1;
    where.y = m.nodes[0].pos.y;
    RoadLocation out;
    where.x = minX - 5100;
    EXPECT_EQ(engeo_findNearestRoad(&out, &where, 7, 4), 0);
    // A failed search leaves segment 0 in the output and not an earlier find.
    EXPECT_EQ(out.segment, 0u);
    where.x = minX - 4900;
    EXPECT_EQ(engeo_findNearestRoad(&out, &where, 7, 4), 1);
    // A name that no road has: the second pass finds the nearest road of any name.
    std::string missing = coded("NO SUCH ROAD");
    // The position is still the one 4900 units west, so a road is within reach and the name alone
    // could make the search fail.
    std::strcpy(where.name, missing.c_str());
    EXPECT_EQ(engeo_findNearestRoad(&out, &where, 7, 4), 1);
}

// A side that is not mixed holds numbers of one parity, so a query is drawn in to the nearest
// numbers of that parity: 70 to 79 becomes 71 to 79 on 1-99 and 70 to 78 on 2-98. Number 7 misses
// 2-98 unless the side is mixed.
TEST_F(GeoTest, HouseNumberRangesAreClampedToParity)
{
    struct {
        int32_t first, last, mixed, qlo, qhi;
        int hit;
        int32_t low, high;
    } cases[] = {
        {1, 99, 0, 7, 7, 1, 7, 7},     {1, 99, 0, 70, 79, 1, 71, 79}, {2, 98, 0, 7, 7, 0, 0, 0},
        {2, 98, 0, 70, 79, 1, 70, 78}, {99, 1, 0, 70, 79, 1, 71, 79}, {2, 98, 1, 7, 7, 1, 7, 7},
    };
    for (const auto &c : cases) {
        int32_t lo = 0, hi = 0;
        // A descending range such as 99-1 still gives its bounds in rising order, 71 and then 79.
        int hit = engeo_clampHouseRange(&lo, &hi, c.first, c.last, c.mixed, c.qlo, c.qhi);
        EXPECT_EQ(hit, c.hit) << c.first << "-" << c.last << " " << c.qlo;
        // The bounds are compared only for a hit; for a miss the table's zeros are placeholders.
        if (hit) {
            EXPECT_EQ(lo, c.low);
            EXPECT_EQ(hi, c.high);
        }
    }
}

// Results carry the generation of the engine that made them. After a restart, each use is refused,
// but only the first ten refusals are logged in full.
TEST_F(GeoTest, StaleResultsAreRefusedTenTimesThenThrottled)
{
    addTown(0, 1000000, 5000000, 4);
    start();
    GeoResult results[4];
    std::string key = coded("E");
    ASSERT_GT(engeo_searchPlaces(results, 4, key.c_str()), 0);
    GeoAddress address;
    EXPECT_EQ(engeo_getResultAddress(&address, &results[0]), 1);
    ASSERT_GT(startEngine(), 0);
    // Twelve calls go past the limit by two: all twelve return 0, while the message appears ten
    // times and the throttle notice follows.
    for (int i = 0; i < 12; ++i) EXPECT_EQ(engeo_getResultAddress(&address, &results[0]), 0);
    std::string log = host_debugOutput();
    size_t lines = 0;
    // Counts the occurrences of the message; the search resumes one character after the last hit,
    // so none is counted twice.
    for (size_t at = log.find("struct computed before re-initialising engine"); at != std::string::npos;
         at = log.find("struct computed before re-initialising engine", at + 1))
        ++lines;
    EXPECT_EQ(lines, 10u);
    EXPECT_TRUE(logged("Throttle count (10) exceeded."));
}

// The same fields are laid out in the order of each country. NOWHERE has no format of its own and
// takes the general one, with postal code and state on lines of their own.
TEST_F(GeoTest, AddressesFormattedByCountry)
{
    ASSERT_EQ(startEngine(), 0); // no maps: the built-in formats
    struct {
        const char *country;
        const char *expected;
    } cases[] = {
        {"GERMANY", "HAUPTSTRASSE 12\n10115 BERLIN\nGERMANY\n"},
        {"USA", "12 HAUPTSTRASSE\nBERLIN, STATE 10115\nUSA\n"},
        {"NOWHERE", "12 HAUPTSTRASSE\nBERLIN\n10115\nSTATE\nNOWHERE\n"},
    };
    for (const auto &c : cases) {
        AddressFields parts{};
        std::strcpy(parts.houseNumber, "12");
        std::strcpy(parts.road, coded("HAUPTSTRASSE").c_str());
        std::strcpy(parts.postalCode, coded("10115").c_str());
        std::strcpy(parts.levels[0], coded("BERLIN").c_str());
        std::strcpy(parts.levels[1], coded("BERLIN").c_str()); // equal levels print once
        // The German case leaves the state empty, and its expected text has no blank line or
        // separator for it.
        std::strcpy(parts.levels[5], coded(std::string(c.country) == "GERMANY" ? "" : "STATE").c_str());
        std::strcpy(parts.levels[6], coded(c.country).c_str());
        char out[256];
        int n = enfrmgeo_formatAddress(out, sizeof out, &parts);
        EXPECT_EQ(plain(out), c.expected) << c.country;
        // The length returned must agree with the text for each layout.
        EXPECT_EQ(n, static_cast<int>(std::strlen(out)));
    }
    // A buffer too short for the road leaves out the road only.
    AddressFields parts{};
    std::strcpy(parts.road, coded("A VERY LONG ROAD NAME THAT DOES NOT FIT").c_str());
    std::strcpy(parts.levels[0], coded("BERLIN").c_str());
    std::strcpy(parts.levels[6], coded("GERMANY").c_str());
    // The road has 39 characters and cannot fit in 24 bytes. "BERLIN" and "GERMANY" with their
    // line ends take 15 and the terminator one more, so the lines after the road still fit.
    char out[24];
    enfrmgeo_formatAddress(out, sizeof out, &parts);
    EXPECT_EQ(plain(out), "BERLIN\nGERMANY\n");
}

// Removes all leading '#' characters, one with each call: "##12" gives "12". An empty string ends
// the recursion as well.
std::string stripHash(const std::string &n) { return n.empty() || n[0] != '#' ? n : stripHash(n.substr(1)); }

// Builds the expected crossings and number ranges of one road from the model, then collects what
// the searches return over all results of that road. Both sets must be equal, so missing and
// surplus entries fail alike.
TEST_F(GeoTest, CrossingsAndHouseNumbersLieOnTheModelsSegments)
{
    addTown(0, 1000000, 5000000);
    start();
    const mapgen::RoadMap &m = models[0];
    // The test road is the name of the first segment that has house numbers, so the number search
    // has something to find.
    std::string roadName;
    for (const mapgen::Segment &s : m.segments)
        if (s.hasHouseNumbers && roadName.empty()) roadName = s.name1;
    GeoResult roads[8];
    std::string street = coded(roadName);
    int roadCount = engeo_searchRoads(roads, 8, street.c_str());
    // A road through several districts gives one result for each, so the distinct places of its
    // segments give the expected count.
    std::set<int> places;
    for (const mapgen::Segment &s : m.segments)
        if (s.name1 == roadName) places.insert(s.place);
    ASSERT_EQ(roadCount, static_cast<int>(places.size())); // one result per district it runs through
    std::set<std::string> expectedCrossings, expectedNumbers;
    // Lists the segments that meet at each node; two roads cross where they share one. A missing
    // second node is not entered.
    std::map<int, std::set<int>> nodeSegments;
    for (size_t g = 0; g < m.segments.size(); ++g) {
        nodeSegments[m.segments[g].end1].insert(static_cast<int>(g));
        if (m.segments[g].end2 >= 0) nodeSegments[m.segments[g].end2].insert(static_cast<int>(g));
    }
    for (const mapgen::Segment &s : m.segments) {
        if (s.name1 != roadName) continue;
        // For a segment without a second node the lookup of -1 creates an empty set, so the inner
        // loop does nothing.
        for (int node : {s.end1, s.end2})
            for (int g : nodeSegments[node])
                for (const std::string *n :
                     {&m.segments[static_cast<size_t>(g)].name1, &m.segments[static_cast<size_t>(g)].name2})
                    if (!n->empty() && n->rfind(roadName, 0) != 0) expectedCrossings.insert(*n);
        if (!s.hasHouseNumbers) continue;
        for (const mapgen::HouseSide &h : s.house)
            if (h.first != 0)
                expectedNumbers.insert(std::to_string(std::min(h.first, h.last)) + " - " +
                                       std::to_string(std::max(h.first, h.last)));
    }
    // Without a crossing in the model, two empty sets would compare equal and the test would show
    // nothing.
    ASSERT_FALSE(expectedCrossings.empty());
    std::set<std::string> crossings, numbers;
    for (int r = 0; r < roadCount; ++r) {
        const GeoResult &road = roads[r];
        GeoResult results[30];
        int n = engeo_searchIntersections(results, 30, &road, "");
        for (int i = 0; i < n; ++i) {
            crossings.insert(baseName(results[i]));
            // For a crossing, the segment field holds the name key of the road that was searched.
            // The crossing itself is named in the result's text.
            EXPECT_EQ(results[i].segment, static_cast<int32_t>(road.nameKey));
            NamedLocation at{};
            EXPECT_EQ(engeo_getRoadLocation(&at, &results[i]), 1) << plain(results[i].name);
        }
        n = engeo_searchHouseNumbers(results, 30, &road, "");
        for (int i = 0; i < n; ++i) {
            EXPECT_EQ(results[i].type, RESULT_ADDRESS);
            numbers.insert(baseName(results[i]));
            NamedLocation at{};
            // Turns the number into a point and measures that point against the result's own
            // segment. The tolerance of 2 leaves room for the rounding of the interpolation.
            EXPECT_EQ(engeo_getHouseNumberPosition(&at, &results[i]), 1);
            GeoSegmentDistance d;
            WorldPoint p{at.x, at.y};
            ASSERT_EQ(engeo_measureSegmentDistance(&d, static_cast<uint32_t>(results[i].segment), &p, -1), 1);
            EXPECT_LE(d.distance, 2) << "house number " << plain(results[i].name) << " off its segment";
        }
    }
    EXPECT_EQ(crossings, expectedCrossings);
    EXPECT_EQ(numbers, expectedNumbers);
    GeoResult results[4];
    // 268435456 is 2 to the power 28 and too large for a house number; 0 is no house number
    // either. Both keys find nothing, though an empty key lists the whole ranges.
    EXPECT_EQ(engeo_searchHouseNumbers(results, 4, &roads[0], "268435456"), 0);
    EXPECT_EQ(engeo_searchHouseNumbers(results, 4, &roads[0], "0"), 0);
    // A copy of a valid road result with the type changed: only the type can be the reason for the
    // refusal, which the log names as 7.
    GeoResult place = roads[0];
    place.type = RESULT_PLACE;
    EXPECT_EQ(engeo_searchHouseNumbers(results, 4, &place, ""), 0);
    EXPECT_TRUE(logged("invalid resultType=7"));
}

// One straight road with house numbers, in a village.
mapgen::RoadMap numberedRoad(const std::string &file, const std::string &title, mapgen::HouseSide side0,
                             mapgen::HouseSide side1)
{
    mapgen::RoadMap m;
    m.fileName = file;
    m.title = title;
    m.countries = {"TESTLAND"};
    mapgen::Place none, village;
    village.names[0] = "VILLAGE";
    village.names[5] = "NORTH";
    village.names[6] = "TESTLAND";
    village.postal = "1234";
    // Entry 0 stands for no place, so the village is entry 1, the place number passed to both
    // segments.
    m.places = {none, village};
    int a = m.addNode(1000000, 5000000), b = m.addNode(1000512, 5000000), c = m.addNode(1000512, 5000512);
    int s = m.addSegment(a, b, 5, "LONG ROAD", "", 1);
    m.segments[static_cast<size_t>(s)].hasHouseNumbers = true;
    m.segments[static_cast<size_t>(s)].house[0] = side0;
    m.segments[static_cast<size_t>(s)].house[1] = side1;
    m.addSegment(b, c, 5, "SIDE ROAD", "", 1);
    return m;
}

// A key stands for the number itself and for the longer numbers that begin with it. On 1-99, "7"
// gives 7 and 71 - 79; on 2-98 the 7 drops out by parity and 70 - 78 is left. An empty key gives
// the whole range, and "12A" is read as 12.
TEST_F(GeoTest, HouseNumberKeysWalkTheDecades)
{
    struct {
        mapgen::HouseSide side0, side1;
        const char *key;
        std::set<std::string> expected;
    } cases[] = {
        {{1, 99, false}, {0, 0, false}, "7", {"7", "71 - 79"}}, {{2, 98, false}, {0, 0, false}, "7", {"70 - 78"}},
        {{0, 99, false}, {2, 98, false}, "", {"2 - 98"}}, // a first number 0 offers nothing on its side
        {{1, 99, false}, {2, 98, false}, "12A", {"12"}},        {{1, 99, true}, {0, 0, false}, "", {"1 - 99"}},
    };
    int i = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.key);
        // Each case needs a card of its own, so the fixture is set up and torn down within the
        // loop.
        SetUp();
        // The running number gives each case's map its own file name.
        mapgen::RoadMap m = numberedRoad("HN" + std::to_string(i++) + "XR1.MAP", "HOUSES", c.side0, c.side1);
        addMap(m.fileName, mapgen::writeRoadMap(m).image);
        start();
        GeoResult roads[2], numbers[10];
        std::string road = coded("LONG ROAD");
        ASSERT_EQ(engeo_searchRoads(roads, 2, road.c_str()), 1);
        int n = engeo_searchHouseNumbers(numbers, 10, roads, c.key);
        std::set<std::string> got;
        for (int k = 0; k < n; ++k) got.insert(baseName(numbers[k]));
        EXPECT_EQ(got, c.expected);
        TearDown();
    }
    // Sets the fixture up once more, because the framework calls TearDown after the test body.
    SetUp();
}

// Both sides hold 1 to 99, one with odd numbers and one mixed, so the estimate tells which side
// was used. Halfway along, 1 + 98 * 128 / 256 is 50; the mixed side gives 50 and the odd side 49.
TEST_F(GeoTest, NearestRoadEstimatesTheHouseNumberBySide)
{
    mapgen::RoadMap m = numberedRoad("HNESTR1.MAP", "HOUSES", {1, 99, false}, {1, 99, true});
    mapgen::WrittenRoadMap w = mapgen::writeRoadMap(m);
    addMap(m.fileName, w.image);
    models.push_back(m);
    start();
    std::set<int32_t> estimates;
    // One point lies 40 units to each side of the road.
    for (int32_t dy : {40, -40}) {
        NamedLocation where{};
        where.y = m.nodes[0].pos.y + dy;
        where.houseNumber = -1;
        RoadLocation out;
        // The point whose foot lies at 128/256 of the road.
        for (int32_t dx = -4; dx <= 4; ++dx) {
            where.x = (m.nodes[0].pos.x + m.nodes[1].pos.x) / 2 + dx;
            ASSERT_EQ(engeo_findNearestRoad(&out, &where, 7, 4), 1);
            if (out.fraction == 128) break;
        }
        // A segment is identified by the start of its map plus the segment's offset within that
        // map.
        ASSERT_EQ(out.segment, mapfile_getMapStart(englobal_getRoadMaps()[0]) + w.segmentOffset[0]);
        ASSERT_EQ(out.fraction, 128u);
        // No heading was given, so no direction is reported.
        EXPECT_EQ(out.numberSet, 0);
        estimates.insert(out.houseNumberAt);
        RoadInfo info;
        // The full description of the same position must carry the same estimate as the search,
        // now as text.
        ASSERT_EQ(engeo_describePosition(&info, &where), 1);
        EXPECT_EQ(plain(info.roadName), "LONG ROAD");
        EXPECT_EQ(plain(info.placeNames[0]), "VILLAGE");
        EXPECT_EQ(plain(info.postalCode), "1234");
        EXPECT_EQ(std::string(info.mapName), "HOUSES");
        EXPECT_EQ(std::string(info.firstNumber0), "1");
        EXPECT_EQ(std::string(info.houseNumber), std::to_string(out.houseNumberAt));
    }
    // A set of two values shows that the two sides gave different numbers, without fixing which
    // side of the road is which.
    EXPECT_EQ(estimates, (std::set<int32_t>{49, 50}));
}

// The point is 20 units from the one-way road and 280 from the two-way road of the same name, so a
// result on the farther road can only come from the rule on direction.
TEST_F(GeoTest, HeadingAgainstAOneWayRoadPassesItOver)
{
    mapgen::RoadMap m = numberedRoad("ONEWAR1.MAP", "ONE WAY", {0, 0, false}, {0, 0, false});
    m.segments[0].flags = 0x02; // one-way in its digitised direction (east)
    m.addSegment(m.addNode(1000000, 5000300), m.addNode(1000512, 5000300), 5, "LONG ROAD", "", 1); // two-way, farther
    mapgen::WrittenRoadMap w = mapgen::writeRoadMap(m);
    addMap(m.fileName, w.image);
    start();
    uint32_t base = mapfile_getMapStart(englobal_getRoadMaps()[0]);
    NamedLocation where{};
    // The name keeps SIDE ROAD, 112 units to the east, out of the choice.
    std::strcpy(where.name, coded("LONG ROAD").c_str());
    where.x = m.nodes[0].pos.x + 400;
    where.y = m.nodes[0].pos.y + 20;
    RoadLocation out;
    where.houseNumber = 64; // east, with the traffic
    ASSERT_EQ(engeo_findNearestRoad(&out, &where, 7, 4), 1);
    EXPECT_EQ(out.segment, base + w.segmentOffset[0]);
    EXPECT_EQ(out.numberSet, 1);
    EXPECT_EQ(out.towardEnd, 1);
    where.houseNumber = 192; // west, against it: the farther road of that name
    ASSERT_EQ(engeo_findNearestRoad(&out, &where, 7, 4), 1);
    // The two-way road was added last and is segment 2, after SIDE ROAD.
    EXPECT_EQ(out.segment, base + w.segmentOffset[2]);
    EXPECT_EQ(out.numberSet, 1);
    // Both roads are digitised from west to east, so driving west leads toward the start and not
    // the end.
    EXPECT_EQ(out.towardEnd, 0);
    where.houseNumber = 0x7FFF; // a scale word, not a heading
    ASSERT_EQ(engeo_findNearestRoad(&out, &where, 7, 4), 1);
    EXPECT_EQ(out.segment, base + w.segmentOffset[0]);
}

// A preferred result is put at the head of the next search if its type and generation fit. Each
// case below breaks one of these conditions and must give the ordinary order.
TEST_F(GeoTest, PreferredResultLeadsOnlyForItsTypeAndGeneration)
{
    addTown(0, 1000000, 5000000);
    start();
    GeoResult all[30], few[2];
    std::string key = coded("");
    int n = engeo_searchPlaces(all, 30, key.c_str());
    // With more than three results, the last one cannot already be among the first two, so its
    // appearance in the short list comes from the preference.
    ASSERT_GT(n, 3);
    const GeoResult last = all[n - 1];
    engeo_setPreferredResult(&last);
    ASSERT_EQ(engeo_searchPlaces(few, 2, key.c_str()), 2);
    EXPECT_EQ(baseName(few[0]), baseName(last)); // inserted at the front, the last drops out
    EXPECT_EQ(baseName(few[1]), baseName(all[0]));
    // The result placed at the front also has a current generation, so it can be used like the
    // others.
    EXPECT_TRUE(eninit_isCurrentGeneration(few[0].generation));
    ASSERT_EQ(engeo_searchPlaces(few, 2, key.c_str()), 2); // cleared after one search
    EXPECT_EQ(baseName(few[0]), baseName(all[0]));
    GeoResult other = last;
    // A region is not offered in a search for places.
    other.type = RESULT_REGION;
    engeo_setPreferredResult(&other);
    engeo_searchPlaces(few, 2, key.c_str());
    EXPECT_EQ(baseName(few[0]), baseName(all[0]));
    GeoResult old = last;
    // One generation off is enough for the preferred result to be passed over.
    old.generation = static_cast<uint16_t>(old.generation + 1);
    engeo_setPreferredResult(&old);
    engeo_searchPlaces(few, 2, key.c_str());
    EXPECT_EQ(baseName(few[0]), baseName(all[0]));
    engeo_setPreferredResult(&all[1]); // among the results: moved first
    GeoResult again[30];
    // The count stays n: a preferred result that the search finds itself is moved and not listed
    // twice, and the former first one follows it.
    EXPECT_EQ(engeo_searchPlaces(again, 30, key.c_str()), n);
    EXPECT_EQ(baseName(again[0]), baseName(all[1]));
    EXPECT_EQ(baseName(again[1]), baseName(all[0]));
}

// The two maps differ in where their country comes from and in the name of their place, so each
// filter can be seen to keep one, both or neither.
TEST_F(GeoTest, CountryFiltersAndMapSelection)
{
    mapgen::RoadMap fr = numberedRoad("FR08R1.MAP", "FR08 EST", {1, 9, false}, {0, 0, false});
    fr.places[1].names[6] = "FRANCE-EST";
    // Both country tables say FRANCE and both places say FRANCE-EST at level 6. The exact filter
    // FRANCE-EST keeps one map and FRANCE the other, so each map is judged by one source only.
    fr.countries = {"FRANCE"};
    mapgen::RoadMap other = numberedRoad("OTHRR1.MAP", "OTHER", {1, 9, false}, {0, 0, false});
    other.places[1].names[6] = "FRANCE-EST";
    other.places[1].names[0] = "HAMLET";
    other.countries = {"FRANCE"};
    addMap(fr.fileName, mapgen::writeRoadMap(fr).image);
    addMap(other.fileName, mapgen::writeRoadMap(other).image);
    ASSERT_EQ(startEngine(), 2);
    struct {
        const char *country, *place;
        uint8_t prefixMatch;
        int mapsInCountry, mapsInPlace;
    } cases[] = {
        {"FRANCE-EST", "", 0, 1, 1}, // FR08 by its level-6 names, the other by its country table
        {"FRANCE", "", 0, 1, 1},     {"FRA", "", 1, 2, 2},
        {"", "VILLAGE", 0, 2, 1}, // an exact place name drops the map without it
        {"", "VILL", 0, 2, 0},       {"", "VILL", 1, 2, 1},
    };
    for (const auto &c : cases) {
        GeoSearchContext ctx{};
        ctx.noArea = 1;
        ctx.prefixMatch = c.prefixMatch;
        std::strcpy(ctx.country, coded(c.country).c_str());
        std::strcpy(ctx.place, coded(c.place).c_str());
        engeo_setSearchContext(&ctx);
        // Counts the maps selected among the first two, one bit for each map; which map has which
        // bit does not matter to the count.
        auto bits = [](const uint8_t *mask) { return (mask[0] & 1) + ((mask[0] >> 1) & 1); };
        // The selection narrows in steps. An exact VILLAGE leaves both maps in the country stage
        // and drops the one with HAMLET in the place stage, while VILL keeps a map only when
        // prefixes are allowed.
        EXPECT_EQ(bits(g_geo.maps[GEO_COUNTRY]), c.mapsInCountry) << c.country << "/" << c.place;
        EXPECT_EQ(bits(g_geo.maps[GEO_PLACE]), c.mapsInPlace) << c.country << "/" << c.place;
    }
    // Countries: the country table of OTHER, the level-6 names of FR08.
    GeoSearchContext ctx{};
    ctx.noArea = 1;
    engeo_setSearchContext(&ctx);
    GeoResult r[5];
    int n = engeo_searchCountries(r, 5, "");
    std::set<std::string> names;
    for (int i = 0; i < n; ++i) names.insert(baseName(r[i]));
    EXPECT_EQ(names, (std::set<std::string>{"FRANCE", "FRANCE-EST"}));
}

// The lists are in exact order: NORDBY, NORDMARK, NORTH END, \xD1ANDU, OSLO, \xD8STERBY. A filter
// that begins a name accent-blind keeps the places that carry such a name, whatever spellings
// lie between them, and the roads of a place it names are not marked outside the context.
TEST_F(GeoTest, FiltersFindNamesBetweenAccentedSpellings)
{
    mapgen::TownOptions o;
    o.prefix = "ACCT";
    o.streetsX = o.streetsY = 6;
    mapgen::RoadMap m = mapgen::makeTown(o);
    const char *const kTowns[] = {"NORDBY", "NORTH END", "\xD1" "ANDU", "OSLO", "\xD8" "STERBY"};
    // The five names are dealt out in turn, starting with NORDBY at place 1.
    for (size_t i = 1; i < m.places.size(); ++i) {
        m.places[i].names[0] = kTowns[(i - 1) % 5];
        // Level 4 is emptied so that a town name there cannot satisfy a place filter.
        m.places[i].names[4] = "";
        m.places[i].names[6] = "NORDMARK";
    }
    m.countries = {"NORDMARK"};
    addMap(m.fileName, mapgen::writeRoadMap(m).image);
    ASSERT_EQ(startEngine(), 1);
    struct Case {
        const char *field, *value;
        std::set<std::string> towns; // of the roads found with no key (their level-0 places)
    } const kCases[] = {
        {"country", "NORDMARK", {"NORDBY", "NORTH END", "\xD1" "ANDU", "OSLO", "\xD8" "STERBY"}},
        {"country", "NORD", {"NORDBY", "NORTH END", "\xD1" "ANDU", "OSLO", "\xD8" "STERBY"}},
        {"place", "NORD", {"NORDBY"}},
        {"place", "NORTH", {"NORTH END"}},
        {"place", "NANDU", {"\xD1" "ANDU"}},
        {"place", "OSTER", {"\xD8" "STERBY"}},
        {"level0", "N", {"NORDBY", "NORTH END", "\xD1" "ANDU"}},
        {"level0", "O", {"OSLO", "\xD8" "STERBY"}},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.value);
        GeoSearchContext ctx{};
        ctx.noArea = 1;
        ctx.prefixMatch = 1;
        // Picks the context field that the case names; a name other than country or place means
        // the level-0 field.
        char *field = std::strcmp(c.field, "country") == 0 ? ctx.country
                                                            : (std::strcmp(c.field, "place") == 0 ? ctx.place : ctx.level0Place);
        std::strcpy(field, coded(c.value).c_str());
        engeo_setSearchContext(&ctx);
        // Room for 200 results, so that the limit does not hide a town.
        GeoResult r[200];
        int n = engeo_searchRoads(r, 200, "");
        std::set<std::string> towns;
        for (int i = 0; i < n; ++i) {
            GeoAddress address;
            ASSERT_EQ(engeo_getResultAddress(&address, &r[i]), 1);
            towns.insert(plain(address.lines[1]));
        }
        EXPECT_EQ(towns, c.towns);
        if (std::strcmp(c.field, "country") == 0) {
            // The five names are five places, however many entries of the model carry them.
            EXPECT_EQ(engeo_countPlaces(r, 30, ""), 5);
        }
    }
    // Through an area, the roads of the place named are inside the context, the others outside.
    GeoSearchContext area{};
    // noArea stays 0, so the centre and the side of the area apply.
    area.prefixMatch = 1;
    area.centreX = o.x + 750;
    area.centreY = o.y + 750;
    area.areaSide = 20000;
    std::strcpy(area.place, coded("NORD").c_str());
    engeo_setSearchContext(&area);
    GeoResult r[30];
    int n = engeo_searchRoads(r, 30, "");
    int inside = 0, outside = 0;
    for (int i = 0; i < n; ++i) {
        GeoAddress address;
        ASSERT_EQ(engeo_getResultAddress(&address, &r[i]), 1);
        bool nordby = plain(address.lines[1]) == "NORDBY";
        // A road that fails the place filter is still listed, but marked.
        EXPECT_EQ(r[i].outsideContext, nordby ? 0 : 1) << plain(r[i].name) << " in " << plain(address.lines[1]);
        (nordby ? inside : outside)++;
    }
    // Both kinds must occur; otherwise the check on the mark would hold without testing both
    // values.
    EXPECT_GT(inside, 0);
    EXPECT_GT(outside, 0);
}

// Maps of versions 109 and 110 are read along with their place names, while a map in text encoding
// 0 adds no places to the results.
TEST_F(GeoTest, OlderVersionsAndOtherEncodings)
{
    for (int version : {109, 110}) {
        mapgen::TownOptions o;
        o.prefix = "V" + std::to_string(version) + "XX";
        o.version = version;
        mapgen::RoadMap m = mapgen::makeTown(o);
        addMap(m.fileName, mapgen::writeRoadMap(m).image);
    }
    mapgen::TownOptions o;
    o.prefix = "ENCZ";
    mapgen::RoadMap plainText = mapgen::makeTown(o);
    plainText.encoding = 0;
    addMap(plainText.fileName, mapgen::writeRoadMap(plainText).image);
    start();
    GeoResult r[30];
    int n = engeo_searchPlaces(r, 30, "");
    std::set<std::string> towns;
    // The first four characters of a name, such as "V109", tell which map it came from.
    for (int i = 0; i < n; ++i) towns.insert(baseName(r[i]).substr(0, 4));
    EXPECT_EQ(towns, (std::set<std::string>{"V109", "V110"})); // the encoding-0 map is not read
    std::string key = coded("V109XX 1");
    ASSERT_EQ(engeo_searchPlaces(r, 1, key.c_str()), 1);
    NamedLocation at{};
    EXPECT_EQ(engeo_getPlaceLocation(&at, &r[0]), 1); // no rectangle before 111: located by its roads
    // The scale is greater than 0, so the location found through the roads carries an extent as
    // well as a point.
    EXPECT_GT(rtlocation_getScale(&at), 0);
}

// Choosing a result fills the context for the next search: its name without qualifiers becomes the
// place filter, and its country is kept.
TEST_F(GeoTest, ResultsNarrowTheContext)
{
    addTown(0, 1000000, 5000000);
    start("UNITED KINGDOM");
    GeoResult r[30];
    std::string key = coded("ECOLE");
    int n = engeo_searchPlaces(r, 30, key.c_str());
    ASSERT_GT(n, 0);
    GeoSearchContext ctx;
    engeo_getSearchContext(&ctx);
    engeo_applyResultToContext(&ctx, &r[0]);
    // The context holds coded text, so the name is coded again before it is compared.
    EXPECT_EQ(std::string(ctx.place), coded(baseName(r[0])));
    EXPECT_EQ(plain(ctx.country), "UNITED KINGDOM");
    GeoAddress address;
    ASSERT_EQ(engeo_getResultAddress(&address, &r[0]), 1);
    EXPECT_EQ(plain(address.lines[1]), baseName(r[0]));
    EXPECT_EQ(plain(address.lines[7]), "UNITED KINGDOM");
    NamedLocation at{};
    ASSERT_EQ(engeo_getPlaceLocation(&at, &r[0]), 1);
    EXPECT_GT(rtlocation_getScale(&at), 0);
    // A name of 69 characters takes no qualifier.
    GeoResult longName{};
    std::string name = coded(std::string(69, 'Q'));
    std::strcpy(longName.name, name.c_str());
    // The result has a place in its hierarchy that could serve as a qualifier, so the length of
    // the name is what keeps it unchanged.
    longName.hierarchy[0] = 1;
    longName.type = RESULT_PLACE;
    engeo_qualifyDuplicates(&longName, 1);
    EXPECT_EQ(std::string(longName.name), name);
}

// The context filters as the brute force applies them to a model's place entry.
struct Filters {
    const char *name;
    std::string postal, region, country, city, place, level0;
};

// Region and country apply to both kinds of search, each at its own level; the level-0, place and
// city filters apply to roads only. A place search under the context TOWN A therefore still
// expects places in TOWN B.
bool passes(const mapgen::Place &p, const Filters &f, bool roads)
{
    auto any = [&](const std::string &key, int first, int last) {
        if (key.empty()) return true;
        // An empty name does not count as a match, so an entry without names at these levels fails
        // a filter that is set.
        for (int l = first; l <= last; ++l)
            if (!p.names[l].empty() && matches(p.names[l], key)) return true;
        return false;
    };
    if (!f.postal.empty() && (p.postal.empty() || !matches(p.postal, f.postal))) return false;
    if (!any(f.region, 5, 5) || !any(f.country, 6, 6)) return false;
    return !roads || (any(f.level0, 0, 0) && any(f.place, 0, 4) && any(f.city, 0, 4));
}

// What tells two results apart: the names of the levels the country profile keeps (profile 0:
// places from level 5, roads from 0, '#' numbers from 2) and the postal code under a postal filter.
std::string placeKey(const mapgen::Place &p, int from, const Filters &f)
{
    std::string k;
    for (int l = from; l < 7; ++l) k += p.names[l] + "|";
    return f.postal.empty() ? k : k + p.postal;
}

using Expected = std::set<std::tuple<std::string, int, std::string>>; // name, map (roads) or -1, places

// Searches match accent-blind; count variants compare bytes (their range-limit mode).
bool keyMatches(const std::string &name, const std::string &key, bool bytes)
{
    if (!bytes) return matches(stripHash(name), stripHash(key));
    std::string k = stripHash(key);
    return name.rfind(k, 0) == 0 || name.rfind("#" + k, 0) == 0;
}

// Goes through each entry of each model without index or limit. The set removes duplicates, so its
// size is the number of results that a search with enough room must return.
Expected oracle(const std::vector<mapgen::RoadMap> &models, const std::string &key, const Filters &f, bool roads,
                bool bytes = false)
{
    Expected out;
    for (size_t mi = 0; mi < models.size(); ++mi) {
        const mapgen::RoadMap &m = models[mi];
        if (roads) {
            for (const mapgen::Segment &s : m.segments)
                for (const std::string *n : {&s.name1, &s.name2})
                    if (!n->empty() && keyMatches(*n, key, bytes) &&
                        passes(m.places[static_cast<size_t>(s.place)], f, true))
                        out.insert({*n, static_cast<int>(mi),
                                    placeKey(m.places[static_cast<size_t>(s.place)], (*n)[0] == '#' ? 2 : 0, f)});
            continue;
        }
        for (size_t e = 1; e < m.places.size(); ++e)
            for (int l = 0; l <= 4; ++l) {
                const mapgen::Place &p = m.places[e];
                if (!p.names[l].empty() && (bytes ? p.names[l].rfind(key, 0) == 0 : matches(p.names[l], key)) &&
                    passes(p, f, false))
                    out.insert({p.names[l], -1, placeKey(p, 5, f)});
            }
    }
    return out;
}

// Place and road searches on cards of 1, 3 and 10 maps, under scripted contexts, for every
// 1- to 3-letter prefix and whole name: under capacity the results are exactly the brute
// force's, at capacity a subset; each qualifier is a place or the postal code of its result.
TEST_F(GeoTest, SearchesEqualBruteForceOverTheModel)
{
    // Each context sets filters for different levels, so a filter applied at the wrong level shows
    // up in at least one search.
    const Filters kContexts[] = {
        {"no filter", "", "", "", "", "", ""},
        {"place TOWN A", "", "", "", "", "TOWN A", ""},
        {"level 0 E, city TOWN", "", "", "", "TOWN", "", "E"},
        {"postal code 01001", "01001", "", "", "", "", ""},
        {"region NOR, country UNITED", "", "NOR", "UNITED", "", "", ""},
    };
    for (int maps : {1, 3, 10}) {
        SetUp();
        // SetUp does not empty the models, so those of the round before are removed; the brute
        // force would otherwise expect roads that are no longer on the card.
        models.clear();
        for (int i = 0; i < maps; ++i) addTown(i, 1000000 + 100000 * i, 5000000);
        start();
        // Keys that the names alone would not give: no key, a lone '#', a letter with few or no
        // names, an accented letter, and a prefix written with a blank and with a hyphen.
        std::set<std::string> keys = {"", "#", "Z", "\xC9", "SAINT D", "SAINT-D"};
        for (const mapgen::RoadMap &m : models) {
            for (const mapgen::Segment &seg : m.segments)
                for (const std::string *n : {&seg.name1, &seg.name2})
                    for (size_t k = 1; k <= n->size(); ++k)
                        if (k <= 3 || k == n->size()) keys.insert(n->substr(0, k));
            for (const mapgen::Place &p : m.places)
                for (const std::string &n : p.names)
                    for (size_t k = 1; k <= n.size(); ++k)
                        if (k <= 3 || k == n.size()) keys.insert(n.substr(0, k));
        }
        int total = 0;
        for (const Filters &f : kContexts) {
            GeoSearchContext c{};
            c.noArea = 1;
            c.prefixMatch = 1;
            // Pairs each text field of the context with the filter that the brute force uses, so
            // both sides work from the same values. An empty filter clears its field.
            for (auto [field, value] : {std::pair{c.postalCode, &f.postal},
                                        {c.region, &f.region},
                                        {c.country, &f.country},
                                        {c.city, &f.city},
                                        {c.place, &f.place},
                                        {c.level0Place, &f.level0}})
                std::strcpy(field, coded(*value).c_str());
            engeo_setSearchContext(&c);
            for (bool roads : {false, true})
                for (const std::string &key : keys) {
                    SCOPED_TRACE(std::to_string(maps) + " maps, " + f.name + (roads ? ", roads '" : ", places '") +
                                 key + "'");
                    Expected expected = oracle(models, key, f, roads);
                    std::set<std::string> expectedNames;
                    for (const auto &t : expected) expectedNames.insert(std::get<0>(t));
                    GeoResult results[30];
                    std::string k = coded(key);
                    int n =
                        roads ? engeo_searchRoads(results, 30, k.c_str()) : engeo_searchPlaces(results, 30, k.c_str());
                    std::set<std::string> names;
                    for (int i = 0; i < n; ++i) {
                        EXPECT_EQ(results[i].type, roads ? RESULT_ROAD : RESULT_PLACE);
                        names.insert(baseName(results[i]));
                        // Every qualifier is a place (or the postal code) of the result.
                        GeoAddress address;
                        ASSERT_EQ(engeo_getResultAddress(&address, &results[i]), 1);
                        if (results[i].postalCodeIndex)
                            road_getPostalCode(address.lines[8], engeo_resultMap(&results[i]),
                                               results[i].postalCodeIndex);
                        std::string name = results[i].name;
                        // Cuts the name at each ", ". In "ECOLES, TOWN A" the part starts two
                        // characters after the comma; for the last part the length is larger than
                        // what is left, and substr() then stops at the end of the name.
                        for (size_t at = name.find(", "); at != std::string::npos; at = name.find(", ", at + 2)) {
                            std::string part = name.substr(at + 2, name.find(", ", at + 2) - at - 2);
                            bool known = false;
                            for (int line = 1; line <= 8; ++line) known = known || part == address.lines[line];
                            EXPECT_TRUE(known) << plain(name);
                        }
                    }
                    total += n;
                    // Below the capacity of 30 the results must be complete. The count is checked
                    // apart from the names because results with equal names from different places
                    // or maps fall together in the set.
                    if (expected.size() < 30) {
                        EXPECT_EQ(static_cast<size_t>(n), expected.size());
                        EXPECT_EQ(names, expectedNames);
                    } else {
                        // With 30 or more expected, the array must be full, and each name in it
                        // must be one that the model has.
                        EXPECT_EQ(n, 30);
                        for (const std::string &name : names) EXPECT_TRUE(expectedNames.count(name)) << name;
                    }
                    // The count variants stop at the capacity given, here 5, and compare bytes, so
                    // the oracle runs again in that mode.
                    int counted = std::min<int>(5, static_cast<int>(oracle(models, key, f, roads, true).size()));
                    EXPECT_EQ(roads ? engeo_countRoads(results, 5, k.c_str())
                                    : engeo_countPlaces(results, 5, k.c_str()),
                              counted);
                }
        }
        // Makes sure that the comparisons were not mostly between empty results.
        EXPECT_GT(total, 500);
        TearDown();
    }
    // Leaves a fixture for the framework's own TearDown after the last round.
    SetUp();
}

// Tests both sides of the limit on the key: 71 characters are accepted, while 72 and 300 are
// refused by the searches and by the count.
TEST_F(GeoTest, OverlongKeysFindNothing)
{
    addTown(0, 1000000, 5000000);
    start();
    GeoResult r[4];
    std::string fits = coded(std::string(71, 'M')), over = coded(std::string(72, 'M')),
                far = coded(std::string(300, 'M'));
    for (const std::string *key : {&over, &far}) {
        EXPECT_EQ(engeo_searchPlaces(r, 4, key->c_str()), 0);
        EXPECT_EQ(engeo_searchRoads(r, 4, key->c_str()), 0);
        EXPECT_EQ(engeo_countRoads(r, 4, key->c_str()), 0);
    }
    EXPECT_EQ(engeo_searchRoads(r, 4, fits.c_str()), 0); // no such road, but a valid key
    std::string m = coded("M");
    EXPECT_GT(engeo_searchRoads(r, 4, m.c_str()), 0);
    std::string dashes = coded("--"), hashes = coded("###");
    // Only the return from the call is tested; no particular number of results is asked for.
    engeo_searchRoads(r, 4, dashes.c_str());
    // All three characters are stripped, and the empty key that is left fills the capacity of 4.
    EXPECT_EQ(engeo_searchRoads(r, 4, hashes.c_str()), 4); // '#' only: the key is empty
}

// With an area, roads of the area that fail the place filter are offered after the others,
// marked as outside the context.
TEST_F(GeoTest, AreaSearchListsRoadsOutsideTheContextLast)
{
    addTown(0, 1000000, 5000000, 8);
    ASSERT_EQ(startEngine(), 1);
    GeoSearchContext c{};
    c.prefixMatch = 1;
    c.centreX = 1001000;
    c.centreY = 5001000;
    c.areaSide = 3000;
    std::strcpy(c.place, coded("TOWN B").c_str());
    engeo_setSearchContext(&c);
    GeoResult r[30];
    int n = engeo_searchRoads(r, 30, "");
    ASSERT_GT(n, 0);
    int inside = 0;
    for (int i = 0; i < n; ++i) {
        // The parent key of a road result is the index of its place in the model's list.
        const mapgen::Place &p = models[0].places[r[i].parentKey];
        bool inTownB = false;
        // TOWN B can stand at any level from 0 to 4, the levels that the place filter looks at.
        for (int l = 0; l <= 4; ++l) inTownB = inTownB || p.names[l].rfind("TOWN B", 0) == 0;
        EXPECT_EQ(r[i].outsideContext, inTownB ? 0 : 1) << plain(r[i].name);
        if (i > 0) { EXPECT_GE(r[i].outsideContext, r[i - 1].outsideContext) << "inside the context first"; }
        inside += r[i].outsideContext == 0;
    }
    EXPECT_GT(inside, 0);
    // Fewer inside than in all, so at least one road from outside is in the list and the order has
    // been put to the test.
    EXPECT_LT(inside, n);
    // The crossing of two roads lies at a node both of them reach.
    GeoResult crossings[10];
    ASSERT_GT(engeo_searchIntersections(crossings, 10, &r[0], ""), 0);
    NamedLocation at{};
    ASSERT_EQ(engeo_getRoadLocation(&at, &crossings[0]), 1);
    // The qualifiers are cut off because the model's segments carry bare names.
    std::string a = plain(r[0].name).substr(0, plain(r[0].name).find(',')), b = baseName(crossings[0]);
    const mapgen::RoadMap &m = models[0];
    bool shared = false;
    // Looks for a node at the exact position of the crossing that has segments of both roads.
    // Other nodes may lie at the same position, so the loop goes on until one of them fits.
    for (size_t i = 0; i < m.nodes.size() && !shared; ++i) {
        if (m.nodes[i].pos.x != at.x || m.nodes[i].pos.y != at.y) continue;
        bool hasA = false, hasB = false;
        for (const mapgen::Segment &s : m.segments)
            if (s.end1 == static_cast<int>(i) || s.end2 == static_cast<int>(i)) {
                hasA = hasA || s.name1 == a || s.name2 == a;
                hasB = hasB || s.name1 == b || s.name2 == b;
            }
        shared = hasA && hasB;
    }
    EXPECT_TRUE(shared) << a << " x " << b << " at " << at.x << "," << at.y;
}

// A descending range still puts its numbers on the segment, in order along it.
TEST_F(GeoTest, HouseNumbersOfADescendingRangeLieOnTheirSegment)
{
    // The numbers fall from 99 at node 0 to 1 at node 1, against the direction in which the road
    // is digitised.
    mapgen::RoadMap m = numberedRoad("DESCR1.MAP", "DOWN", {99, 1, false}, {0, 0, false});
    mapgen::WrittenRoadMap w = mapgen::writeRoadMap(m);
    addMap(m.fileName, w.image);
    start();
    GeoResult road[1], numbers[10];
    std::string name = coded("LONG ROAD");
    ASSERT_EQ(engeo_searchRoads(road, 1, name.c_str()), 1);
    std::map<std::string, int32_t> x;
    int n = engeo_searchHouseNumbers(numbers, 10, road, "7");
    // As on a rising range, the key gives 7 and 71 - 79.
    ASSERT_EQ(n, 2);
    for (int i = 0; i < n; ++i) {
        NamedLocation at{};
        ASSERT_EQ(engeo_getHouseNumberPosition(&at, &numbers[i]), 1);
        // The road runs due east, so a point on it has the y of its nodes.
        EXPECT_EQ(at.y, m.nodes[0].pos.y);
        EXPECT_GE(at.x, m.nodes[0].pos.x);
        EXPECT_LE(at.x, m.nodes[1].pos.x);
        x[baseName(numbers[i])] = at.x;
    }
    // 99 stands at the start: 71 nearer to it than 7.
    EXPECT_LT(x["71 - 79"], x["7"]);
    // Number 7 is 92 of 98 steps from the start, well past the middle.
    EXPECT_GT(x["7"], (m.nodes[0].pos.x + m.nodes[1].pos.x) / 2);
}

// Each reader and search that takes a result is given one that does not fit: an empty one, one
// whose map is unknown, and a place where a road is needed. All return 0, and a wrong type is also
// logged.
TEST_F(GeoTest, ReadersRefuseBadResults)
{
    addTown(0, 1000000, 5000000, 4);
    start();
    GeoResult r[4];
    std::string key = coded("E");
    ASSERT_GT(engeo_searchPlaces(r, 4, key.c_str()), 0);
    GeoAddress address;
    NamedLocation at{};
    GeoResult zeroed{};
    EXPECT_EQ(engeo_getResultAddress(&address, &zeroed), 0);
    EXPECT_EQ(engeo_getPlaceLocation(&at, &zeroed), 0);
    GeoResult unloaded = r[0];
    // Generation and type remain valid, so only the map can cause the refusal.
    unloaded.map = 12345; // no map of that word
    EXPECT_EQ(engeo_getResultAddress(&address, &unloaded), 0);
    EXPECT_EQ(engeo_getPlaceLocation(&at, &unloaded), r[0].rectCount ? 1 : 0); // its own rectangle needs no map
    EXPECT_EQ(engeo_getRoadLocation(&at, &r[0]), 0);
    EXPECT_TRUE(logged("resultType[7] != RESULT_ROAD"));
    EXPECT_EQ(engeo_getHouseNumberPosition(&at, &r[0]), 0);
    EXPECT_TRUE(logged("invalid resultType=7"));
    GeoResult numbers[4];
    EXPECT_EQ(engeo_searchIntersections(numbers, 4, &r[0], ""), 0);
    EXPECT_EQ(engeo_searchHouseNumbers(numbers, 4, &zeroed, ""), 0);
    EXPECT_EQ(engeo_searchPlaces(numbers, 0, ""), 0);
    EXPECT_EQ(engeo_searchRoads(numbers, 0, ""), 0);
    // The capacity of 1 gives one result, which shows that the zeros before come from the capacity
    // and not from an empty map.
    EXPECT_EQ(engeo_searchRoads(numbers, 1, ""), 1);
}

// States, regions and postal codes: a postal code of several entries is one result holding
// the places they share; states are level 5 only, regions mix levels 0-5; flagged places can
// be skipped.
TEST_F(GeoTest, AreaAndPostalCodeSearches)
{
    mapgen::TownOptions o;
    o.prefix = "PCXX";
    o.streetsX = o.streetsY = 6;
    mapgen::RoadMap m = mapgen::makeTown(o);
    // Entries 1 and 2 now share code and town, so the code must come back once, although two
    // entries carry it.
    m.places[2].postal = m.places[1].postal; // two districts of one town share a code
    m.places[2].names[4] = m.places[1].names[4];
    // Place 3 loses its flag while place 4 keeps the one it was generated with; the last searches
    // compare the two.
    m.places[3].flags = 0;
    addMap(m.fileName, mapgen::writeRoadMap(m).image);
    models.push_back(m);
    start();
    GeoResult r[30];
    std::string code = coded(m.places[1].postal);
    ASSERT_EQ(engeo_searchPostalCodes(r, 30, code.c_str()), 1);
    EXPECT_EQ(r[0].type, RESULT_POSTAL_CODE);
    GeoAddress address;
    ASSERT_EQ(engeo_getResultAddress(&address, &r[0]), 1);
    EXPECT_EQ(plain(address.lines[8]), m.places[1].postal);
    EXPECT_EQ(plain(address.lines[6]), m.places[1].names[5]);
    // Entry 0 has no code and two entries share one, so there are two codes fewer than entries.
    EXPECT_EQ(engeo_searchPostalCodes(r, 30, ""), static_cast<int>(m.places.size()) - 2);
    int n = engeo_searchStates(r, 30, "");
    // The town's places share one level-5 name, so the search for states gives a single result.
    ASSERT_EQ(n, 1);
    EXPECT_EQ(r[0].type, RESULT_REGION);
    EXPECT_EQ(baseName(r[0]), m.places[1].names[5]);
    n = engeo_searchRegions(r, 30, "");
    std::set<int> types;
    for (int i = 0; i < n; ++i) types.insert(r[i].type);
    EXPECT_EQ(types, (std::set<int>{RESULT_REGION, RESULT_PLACE}));
    std::string key = coded(m.places[3].names[0]);
    EXPECT_EQ(engeo_searchPlaces(r, 30, key.c_str()), 1);
    // The same key as in the search before, so a difference between the two counts can come only
    // from the flag.
    EXPECT_EQ(engeo_searchPlacesSkipFlagged(r, 30, key.c_str()), 1); // flag 0: kept
    key = coded(m.places[4].names[0]);
    EXPECT_EQ(engeo_searchPlaces(r, 30, key.c_str()), 1);
    EXPECT_EQ(engeo_searchPlacesSkipFlagged(r, 30, key.c_str()), 0); // flagged: skipped
    EXPECT_EQ(engeo_countPostalCodes(r, 2, ""), 2);
}

} // namespace

// The searches pass over the candidates that a full array would turn away (the names after its
// last result, the maps whose least house number sorts after it): every search gives the same
// results, field for field and in the same order, as when each candidate is made and compared.
TEST_F(GeoTest, ShortcutsPastAFullArrayLeaveTheResultsAsTheyWere)
{
    // Six towns with the same streets; in two of them some stretches carry longer names, so
    // that a later map offers names that sort before an earlier map's.
    for (int i = 0; i < 6; ++i) {
        mapgen::TownOptions o;
        // The towns lie 10000 units apart, with each second one moved 5000 to the north, so an
        // area can take in some and leave out others.
        o.x = 1000000 + 10000 * i;
        o.y = 5000000 + 5000 * (i % 2);
        o.streetsX = o.streetsY = 6;
        o.prefix = "TW" + std::to_string(i) + "XX";
        mapgen::RoadMap m = mapgen::makeTown(o);
        renamePlaces(m, i);
        // Changes each third segment in towns 3 and 5 only. MILL ALLEY sorts before the MILL
        // STREET of the earlier maps, so a full array must still take in a name from a later map.
        for (size_t k = 0; k < m.segments.size(); ++k)
            if ((i == 3 || i == 5) && k % 3 == 0) {
                if (m.segments[k].name1 == "MILL STREET") m.segments[k].name1 = "MILL STREET EAST";
                if (m.segments[k].name1 == "SCHOOL LANE") m.segments[k].name1 = "MILL ALLEY";
            }
        addMap(m.fileName, mapgen::writeRoadMap(m).image);
        models.push_back(m);
    }
    start();
    // Turns the results into the engine's record format, so that fields are compared and not the
    // padding bytes of the structure, whose values are not defined.
    auto records = [](const GeoResult *r, int n) {
        std::vector<uint8_t> out(static_cast<size_t>(n) * GEO_RESULT_RECORD);
        for (int k = 0; k < n; ++k) engeo_resultToRecord(out.data() + static_cast<size_t>(k) * GEO_RESULT_RECORD, &r[k]);
        return out;
    };
    // Runs one search with the shortcuts and without; both must give the same records.
    auto same = [&](const std::string &what, const std::function<int(GeoResult *)> &search) -> int {
        SCOPED_TRACE(what);
        // One place more than the largest capacity used, which is 30.
        GeoResult fast[31], full[31];
        engeo_setShortcuts(1);
        int n = search(fast);
        engeo_setShortcuts(0);
        int m = search(full);
        // The shortcuts are switched on again so that the next search starts from the same
        // setting.
        engeo_setShortcuts(1);
        EXPECT_EQ(n, m);
        // Records are compared only for equal counts; the lists would differ in length otherwise,
        // and the count has already failed.
        if (n == m) {
            EXPECT_EQ(records(fast, n), records(full, m));
        }
        return n;
    };
    const char *const kKeys[] = {"", "M", "MI", "MILL STREET", "S", "ST", "O", "#", "A", "T", "E", "\xC9", "N", "SAINT D", "Z"};
    // A place that the area's roads mostly fail: their results are marked outside the context.
    struct Context {
        const char *name;
        uint8_t noArea, prefixMatch;
        const char *place;
    } const kContexts[] = {{"all maps", 1, 1, ""},
                           {"all maps, exact", 1, 0, ""},
                           {"area", 0, 1, ""},
                           {"area, place", 0, 1, "NORTH END"},
                           {"all maps, place", 1, 1, "\xC9" "COLE"}};
    int found = 0;
    for (const Context &x : kContexts) {
        GeoSearchContext c{};
        c.noArea = x.noArea;
        c.prefixMatch = x.prefixMatch;
        c.centreX = 1022000;
        c.centreY = 5001000;
        c.areaSide = 6000;
        std::strcpy(c.place, coded(x.place).c_str());
        // A capacity of 1 or 3 fills at once, which is where candidates are passed over; 30 leaves
        // more searches with room to spare.
        for (int capacity : {1, 3, 30})
            for (const char *typed : kKeys) {
                std::string key = coded(typed), at = std::string(x.name) + ", capacity " + std::to_string(capacity) + ", '" + typed + "'";
                // The context is set anew for each key, so every group of searches starts from the
                // same one.
                engeo_setSearchContext(&c);
                found += same("roads, " + at, [&](GeoResult *r) { return engeo_searchRoads(r, capacity, key.c_str()); });
                found += same("road names, " + at, [&](GeoResult *r) { return engeo_searchRoadNames(r, capacity, key.c_str()); });
                found += same("places, " + at, [&](GeoResult *r) { return engeo_searchPlaces(r, capacity, key.c_str()); });
                found += same("regions, " + at, [&](GeoResult *r) { return engeo_searchRegions(r, capacity, key.c_str()); });
                // Compared like the others but left out of the total, which adds up listed
                // results.
                same("count roads, " + at, [&](GeoResult *r) { return engeo_countRoads(r, capacity, key.c_str()); });
            }
        // House numbers of a street every town has, typed digit by digit.
        engeo_setSearchContext(&c);
        GeoResult road;
        std::string street = coded("MILL STREET");
        // A context in which the street is not found has no house numbers to compare, so the loop
        // moves on to the next one.
        if (engeo_searchRoads(&road, 1, street.c_str()) != 1) continue;
        for (int capacity : {1, 3, 30})
            for (const char *typed : {"", "1", "2", "12", "13", "15", "5"})
                found += same(std::string("house numbers, ") + x.name + ", capacity " + std::to_string(capacity) + ", '" +
                                  typed + "'",
                              [&](GeoResult *r) { return engeo_searchHouseNumbers(r, capacity, &road, typed); });
    }
    // Guards against a run in which both ways agree only because they find little or nothing.
    EXPECT_GT(found, 800);
}

// Both name orders are orders: a name sorts before a longer one that continues with ',' or ' '
// whichever is compared first, and every pair compares the other way round reversed.
TEST(GeoNameOrder, ShorterNamesSortFirstEitherWayRound)
{
    struct Case {
        const char *a, *b;
        int names, numberNames; // engeo_compareNames(a, b), engeo_compareNumberNames(a, b)
    } const kCases[] = {
        {"TOWN 1", "TOWN 1 12", -1, -1},
        {"TOWN 1, REGION 1", "TOWN 1 11, REGION 1", -1, -1},
        {"12, MILL STREET", "12, MILL STREET EAST", -1, -1},
        {"A,B", "A B", -1, -1},
        {"A B", "AB", -1, -1},
        {"12", "120", -1, -1},
        {"12, A", "120 - 129, A", -1, -1},
        {"9, A", "10, A", 1, -1},
        {"1 - 9, A", "1, A", 1, 1},
        {"ROAD", "ROAD", 0, 0},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        EXPECT_EQ(engeo_compareNames(c.a, c.b), c.names);
        // The reversed call must give the exact negative, so both functions return -1, 0 or 1 and
        // not just a sign. Equal names give 0 both ways.
        EXPECT_EQ(engeo_compareNames(c.b, c.a), -c.names);
        EXPECT_EQ(engeo_compareNumberNames(c.a, c.b), c.numberNames);
        EXPECT_EQ(engeo_compareNumberNames(c.b, c.a), -c.numberNames);
    }
}
