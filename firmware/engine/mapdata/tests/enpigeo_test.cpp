// POI searches and their readers against brute force over the writer's model: the nearby search
// (filters, nearest first, metres), types and categories, locations, addresses, details, the POI
// near a point and drawn on the map, and settlement centring.
#include "poifixture.h"

#include "engine/general/gelookup.h"
#include "engine/mapdata/enformat.h"
#include "engine/mapdata/enfrmgeo.h"
#include "engine/mapdata/enpigeo.h"
#include "engine/language/la.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <set>

namespace {

// Text in the maps and in the engine's results is in a stored code, while the models hold plain
// text. The tests encode the model side before comparing, and encode prefixes before a search;
// plain() serves mainly to make messages and expected strings readable.
std::string coded(const std::string &plain) { return mapgen::toTextCode(plain, 1); }
std::string plain(const std::string &stored) { return mapgen::fromTextCode(stored, 1); }

// A vector of the four sides can be compared and printed by EXPECT_EQ, so a failure shows the
// numbers of both rectangles.
std::vector<int32_t> sides(const Rect &r) { return {r.left, r.bottom, r.right, r.top}; }

struct Expected {
    uint32_t squared;
    std::string name;
    int poi;
};

class PoiSearchTest : public PoiFixture {
  protected:
    // The model behind each loaded map, which the brute-force checks read as the truth. The tests
    // rely on models[i] and poiMap(i) being the same map, so maps must be added in the order of
    // this vector.
    std::vector<mapgen::PoiMap> models;

    void SetUp() override
    {
        PoiFixture::SetUp();
        // Some tests switch the language, and it is not part of a search context, so each test
        // sets it back to 0 before it begins.
        la_setLanguage(0);
    }

    void load(std::vector<mapgen::PoiMap> maps)
    {
        models = std::move(maps);
        for (size_t i = 0; i < models.size(); ++i)
            addPoiMap("TST" + std::to_string(i) + "I1.MAP", mapgen::writePoiMap(models[i]));
        ASSERT_EQ(startPoiEngine(), static_cast<int>(models.size()));
    }

    static PoiSearchContext around(int32_t x, int32_t y, uint32_t side)
    {
        // Zeroing the context leaves the category, type name, place and country filters empty,
        // which the searches take as no filter. Tests then fill in just the filter they are about,
        // before handing the context to the engine.
        PoiSearchContext c = {};
        c.centreX = x;
        c.centreY = y;
        c.areaSide = side;
        c.prefixMatch = 1;
        return c;
    }

    // The Part's metric, written out again: metres from 1/4096-metre scale tables.
    static uint32_t squaredMetres(const PoiSearchContext &c, int32_t x, int32_t y)
    {
        // A latitude band covers 65536 units, about 0.66 degrees, so y = 5000000 falls in band 76.
        // The last band also takes whatever lies beyond the table.
        int band = std::min<int>(std::abs(c.centreY) >> 16, GELOOKUP_BANDS - 1);
        int64_t dx = ((int64_t(x) - c.centreX) * gelookup_cosLatitude(band)) >> 12;
        // North-south distances use the scale of band 0 at every latitude, because a degree of
        // latitude does not shrink towards the poles as a degree of longitude does.
        int64_t dy = ((int64_t(y) - c.centreY) * gelookup_cosLatitude(0)) >> 12;
        uint64_t d = uint64_t(dx * dx + dy * dy);
        // The sum is formed in 64 bits and held at the largest 32-bit value. Without this a very
        // distant POI would wrap round to a small number and look near.
        return d > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(d);
    }

    static bool startsWith(const std::string &s, const std::string &prefix)
    {
        // An empty prefix matches any string, which is how an unset filter lets everything
        // through. A string shorter than the prefix compares unequal and is rejected without
        // reading past its end.
        return s.compare(0, prefix.size(), prefix) == 0;
    }

    // Every POI of the models the nearby search must return, nearest first.
    std::vector<Expected> nearbyOracle(const PoiSearchContext &c, const std::string &prefix, const std::string &place)
    {
        // The side is capped as the engine caps it, and the radius is half of it in whole metres:
        // 65535 / 2 gives 32767, so the limit is 32767 squared, or 1073676289. A side of 100000
        // ends up with the same limit.
        uint32_t side = std::min<uint32_t>(c.areaSide, 65535);
        uint64_t limit = uint64_t(side / 2) * (side / 2);
        int band = std::min<int>(std::abs(c.centreY) >> 16, GELOOKUP_BANDS - 1);
        // Half the side in world units. Shifting by 12 would undo the table's scale; the
        // thirteenth bit halves the side. The square is tested before the circle, so a POI must
        // pass both to be expected.
        int64_t halfX = (int64_t(side) * gelookup_secLatitude(band)) >> 13,
                halfY = (int64_t(side) * gelookup_secLatitude(0)) >> 13;
        std::vector<Expected> out;
        for (const mapgen::PoiMap &m : models)
            for (size_t i = 0; i < m.pois.size(); ++i) {
                const mapgen::Poi &p = m.pois[i];
                if (std::llabs(int64_t(p.x) - c.centreX) > halfX || std::llabs(int64_t(p.y) - c.centreY) > halfY)
                    continue;
                uint32_t d = squaredMetres(c, p.x, p.y);
                if (d > limit) continue;
                const mapgen::PoiType &t = m.types[static_cast<size_t>(p.type)];
                if (c.categoryCode != 0 && t.category != c.categoryCode) continue;
                if (!startsWith(coded(t.names[0]), c.typeName)) continue;
                // A POI qualifies when either of its names begins with the prefix. The second name
                // is looked at only if there is one, since an empty name would otherwise match an
                // empty prefix. The result still carries the first name.
                if (!startsWith(coded(p.name), prefix) && !(!p.name2.empty() && startsWith(coded(p.name2), prefix)))
                    continue;
                const mapgen::PoiPlace &pl = m.places[static_cast<size_t>(p.place)];
                if (!place.empty() &&
                    std::none_of(pl.names, pl.names + 5, [&](const std::string &n) { return coded(n) == place; }))
                    continue;
                out.push_back({d, coded(p.name), static_cast<int>(i)});
            }
        // Only distances are compared, and the stable sort keeps equally distant POIs in model
        // order. The engine may order such ties differently, so the test compares distances by
        // rank but names as a group.
        std::stable_sort(out.begin(), out.end(),
                         [](const Expected &a, const Expected &b) { return a.squared < b.squared; });
        return out;
    }

    // Great-circle metres between two world points (1/100000 degree).
    static double geodesic(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
    {
        // The haversine formula on a sphere with the Earth's mean radius; k turns world units into
        // radians. It uses none of the engine's scale tables, so it catches an error that
        // squaredMetres would share with the engine.
        const double r = 6371008.8, k = M_PI / 180 / 100000;
        double a = std::pow(std::sin((y2 - y1) * k / 2), 2) +
                   std::cos(y1 * k) * std::cos(y2 * k) * std::pow(std::sin((x2 - x1) * k / 2), 2);
        return 2 * r * std::asin(std::sqrt(a));
    }
};

TEST_F(PoiSearchTest, NearbyReturnsExactlyTheModelsPoisWithinTheRadiusNearestFirst)
{
    load({samplePoiMap(1000000, 5000000, 600, 5), samplePoiMap(1020000, 5010000, 600, 9)});
    struct Case {
        const char *what;
        int32_t x, y;
        uint32_t side;
        uint8_t category;
        const char *typeName, *prefix, *place;
        // The size of the result array. The generous ones let the complete set be compared, while
        // the 7 forces the search to drop farther POIs in favour of nearer ones.
        int capacity;
    } cases[] = {
        {"small circle", 1010000, 5010000, 2000, 0, "", "", "", 500},
        {"the largest radius", 1015000, 5010000, 65535, 0, "", "", "", 2000},
        {"side above the maximum", 1015000, 5010000, 100000, 0, "", "", "", 2000},
        {"a category", 1015000, 5010000, 30000, 4, "", "", "", 500},
        {"a type name", 1015000, 5010000, 30000, 0, "CA", "", "", 500},
        {"a name prefix, second names too", 1015000, 5010000, 65535, 0, "", "ROYAL", "", 500},
        {"a place", 1015000, 5010000, 65535, 0, "", "", "BRAMBLE", 500},
        {"a full array keeps the nearest", 1015000, 5010000, 65535, 0, "", "", "", 7},
        {"nothing near", 3000000, 1000000, 5000, 0, "", "", "", 10},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        PoiSearchContext c = around(k.x, k.y, k.side);
        c.categoryCode = k.category;
        std::string typeName = coded(k.typeName), prefix = coded(k.prefix), place = coded(k.place);
        // The filters are copied as stored text into the fixed arrays of the context, and snprintf
        // ends them with a null. The same encoded strings go to the oracle, so both sides filter
        // on identical bytes.
        std::snprintf(c.typeName, sizeof c.typeName, "%s", typeName.c_str());
        std::snprintf(c.place, sizeof c.place, "%s", place.c_str());
        enpigeo_setSearchContext(&c);
        std::vector<PoiResult> results(static_cast<size_t>(k.capacity));
        int n = enpigeo_searchPoisNearby(results.data(), k.capacity, prefix.c_str());
        std::vector<Expected> want = nearbyOracle(c, prefix, place);
        ASSERT_EQ(n, std::min<int>(k.capacity, static_cast<int>(want.size())));
        // Multisets, because names can repeat among the POIs and because POIs at the same distance
        // may come in either order.
        std::multiset<std::string> got, wanted;
        for (int i = 0; i < n; ++i) {
            const PoiResult &r = results[static_cast<size_t>(i)];
            EXPECT_EQ(r.kind, POI_RESULT_NEARBY);
            // Metres: the integer square root of the squared distance of the same rank.
            EXPECT_EQ(r.distance, static_cast<uint32_t>(std::sqrt(double(want[static_cast<size_t>(i)].squared))));
            if (i > 0) { EXPECT_LE(results[static_cast<size_t>(i) - 1].distance, r.distance); }
            NamedLocation at;
            ASSERT_EQ(enpigeo_getPoiLocation(&at, &r), 1);
            double metres = geodesic(c.centreX, c.centreY, at.x, at.y);
            // The engine's distance uses one cosine per latitude band and cuts off fractions, so
            // it may differ a little from the great circle. One percent covers the band, and the
            // extra 2 metres cover rounding at short range: at 1000 metres the tolerance is 12.
            EXPECT_NEAR(r.distance, metres, metres * 0.01 + 2) << r.name;
            got.insert(r.name);
        }
        // Names are compared only when the array was not filled. At a full array, several POIs at
        // the distance of the last entry could each rightly take its place, so the distances
        // checked above have to suffice.
        if (n < k.capacity) {
            for (const Expected &e : want) wanted.insert(e.name);
            EXPECT_EQ(got, wanted);
        }
    }
    // A search locks map chunks while it reads them. The count must be back at 0 after all the
    // cases, the one that finds nothing and the one with a full array included.
    EXPECT_EQ(lockedPoiChunks(), 0);
}

TEST_F(PoiSearchTest, NearbyReachesSectorsTheCircleCrossesOnlyAlongAnEdge)
{
    // A sector of 4096 units; the centre lies south of its bottom edge, the circle reaches over
    // the edge but none of the corners.
    mapgen::PoiMap m = samplePoiMap(1000000, 5000000, 1);
    m.sectorSide = 4096;
    m.levelMinRank = {0};
    // Multiples of the super sector side (8192) put the grid's origin there.
    m.pois[0].x = 123 * 8192 + 2048;
    // The POI lies 100 units above the sector's bottom edge and, by its x of 2048, halfway along
    // the 4096-unit edge. The circle's centre lies 200 units below the edge, so the POI is 300
    // units due north, within the reach of about 360.
    m.pois[0].y = 611 * 8192 + 100;
    m.settlements.clear();
    load({m});
    uint8_t *sector = enpoi_getSector(poiMap(0), 0, 0);
    ASSERT_NE(sector, nullptr);
    Rect square = enpoi_getSectorSquare(sector);
    int32_t x = models[0].pois[0].x;
    ASSERT_TRUE(x > square.left && x < square.right && models[0].pois[0].y > square.bottom);
    PoiSearchContext c = around(x, square.bottom - 200, 800); // 400 m reach, about 360 units north
    enpigeo_setSearchContext(&c);
    // These checks guard the setup: if a corner came within 400 metres, a search that merely tests
    // the corners of a sector would pass too, and the test would prove nothing about edges.
    for (int32_t cx : {square.left, square.right})
        ASSERT_GT(squaredMetres(c, cx, square.bottom), 400u * 400u) << "a corner within reach";
    ASSERT_LE(squaredMetres(c, x, models[0].pois[0].y), 400u * 400u);
    PoiResult r[4];
    ASSERT_EQ(enpigeo_searchPoisNearby(r, 4, ""), 1);
    EXPECT_EQ(std::string(r[0].name), coded(models[0].pois[0].name));
    // With noArea set the context has no circle to search in, so the nearby search must give
    // nothing, although the same centre and side found the POI a moment ago.
    c.noArea = 1;
    enpigeo_setSearchContext(&c);
    EXPECT_EQ(enpigeo_searchPoisNearby(r, 4, ""), 0);
}

TEST_F(PoiSearchTest, AreaSideIsCappedSoPoisUpTo32767MetresAreInTheArea)
{
    load({samplePoiMap()});
    PoiSearchContext c = around(1000000, 5000000, 100000);
    enpigeo_setSearchContext(&c);
    PoiSearchContext back;
    enpigeo_getSearchContext(&back);
    // The cap is applied when the context is set, so reading it back gives 65535 and not the
    // 100000 passed in. The search rectangle must then be the square of the capped side, and
    // clearing the context brings the side back to 0.
    EXPECT_EQ(back.areaSide, 65535u);
    Rect r = enpigeo_getSearchRect();
    EXPECT_EQ(sides(r), sides(engeo_squareAroundPosition(1000000, 5000000, 65535)));
    EXPECT_EQ(enpigeo_clearSearchContext(), 1);
    enpigeo_getSearchContext(&back);
    EXPECT_EQ(back.areaSide, 0u);
}

TEST_F(PoiSearchTest, TypesMergeAcrossMapsAndCategoriesListInTheCurrentLanguage)
{
    load({samplePoiMap(1000000, 5000000, 50), samplePoiMap(1100000, 5000000, 50)});
    PoiSearchContext c = around(1050000, 5000000, 1000);
    c.noArea = 1;
    enpigeo_setSearchContext(&c);
    const mapgen::PoiTypeTables &t = mapgen::builtinPoiTypes();
    for (int language : {0, mapgen::POI_LANG_GERMAN}) {
        SCOPED_TRACE(language);
        la_setLanguage(language);
        // Type and category names are stored in blocks per language. Block 0 goes with language 0
        // and block 2 with German, so the same prefix P can select different types in the two
        // rounds.
        int block = language == 0 ? 0 : 2;
        std::vector<PoiResult> results(100);
        int n = enpigeo_searchPoiTypes(results.data(), 100, coded("P").c_str());
        std::set<std::string> want, got;
        for (const mapgen::PoiType &type : t.types)
            if (startsWith(coded(type.names[block]), coded("P"))) want.insert(coded(type.names[block]));
        ASSERT_EQ(n, static_cast<int>(want.size()));
        for (int i = 0; i < n; ++i) {
            const PoiResult &r = results[static_cast<size_t>(i)];
            got.insert(r.name);
            EXPECT_EQ(r.kind, POI_RESULT_TYPE);
            // The two maps carry the same type tables. A type is listed once, and duplicateCount
            // says how many further finds were merged into it, so two maps give 1 and not 2.
            EXPECT_EQ(r.duplicateCount, 1u) << plain(r.name); // the same type in the second map
            auto type = std::find_if(t.types.begin(), t.types.end(),
                                     [&](const mapgen::PoiType &x) { return coded(x.names[block]) == r.name; });
            // The name shown is in the current language, but the text field keeps the name of
            // block 0. That is the form the nearby search compares with typeName, so a type picked
            // in German can still serve as a filter.
            EXPECT_EQ(std::string(r.text), coded(type->names[0]));
            PoiTypeSelection selection;
            ASSERT_EQ(enpigeo_getPoiTypeSelection(&selection, &r), 1);
            EXPECT_EQ(selection.categoryCode, type->category);
            char icon[GEO_NAME_SIZE];
            ASSERT_EQ(enpigeo_getPoiTypeIcon(icon, &r), 1);
            EXPECT_EQ(std::string(icon), type->icon);
        }
        EXPECT_EQ(got, want);
        n = enpigeo_searchPoiCategories(results.data(), 100, "");
        ASSERT_EQ(n, static_cast<int>(t.categories.size()));
        for (int i = 0; i < n; ++i) {
            const PoiResult &r = results[static_cast<size_t>(i)];
            auto cat = std::find_if(t.categories.begin(), t.categories.end(),
                                    [&](const mapgen::PoiCategory &x) { return x.code == r.parentKey; });
            // A category result carries its code in parentKey, which identifies it without regard
            // to the language its name is shown in.
            ASSERT_NE(cat, t.categories.end());
            EXPECT_EQ(std::string(r.name), coded(cat->names[block]));
            EXPECT_EQ(enpigeo_getPoiTypeIcon(results[0].name, &r), 0); // only types have icons
        }
    }
    // The category filter narrows the types to its own.
    c.categoryCode = 18;
    enpigeo_setSearchContext(&c);
    la_setLanguage(0);
    PoiResult one[4];
    ASSERT_EQ(enpigeo_searchPoiTypes(one, 4, ""), 1);
    EXPECT_EQ(std::string(one[0].name), coded("MY POI"));
}

TEST_F(PoiSearchTest, NearbyResultsReadBackTheirRecordAndAddress)
{
    load({samplePoiMap()});
    const mapgen::PoiMap &m = models[0];
    // The circle is centred on POI 3 itself, so the nearest result must have distance 0. A side of
    // 400 reaches 200 metres.
    PoiSearchContext c = around(m.pois[3].x, m.pois[3].y, 400);
    enpigeo_setSearchContext(&c);
    PoiResult r[50];
    int n = enpigeo_searchPoisNearby(r, 50, "");
    ASSERT_GT(n, 0);
    EXPECT_EQ(r[0].distance, 0u);
    PoiAddress address;
    ASSERT_EQ(enpigeo_getResultAddress(&address, &r[0]), 1);
    // Looking the record up by position and name, instead of assuming index 3, keeps the test
    // right if another POI shares the same point and comes first in the results.
    auto it = std::find_if(m.pois.begin(), m.pois.end(), [&](const mapgen::Poi &p) {
        return p.x == m.pois[3].x && p.y == m.pois[3].y && coded(p.name) == r[0].name;
    });
    ASSERT_NE(it, m.pois.end());
    const mapgen::PoiPlace &place = m.places[static_cast<size_t>(it->place)];
    EXPECT_EQ(std::string(address.name), coded(it->name));
    for (int l = 0; l < 7; ++l) EXPECT_EQ(std::string(address.place[l]), coded(place.names[l])) << l;
    EXPECT_EQ(std::string(address.postalCode), coded(place.postal));
    EXPECT_EQ(std::string(address.mapName), m.title);
    // A result of an earlier engine start is refused.
    ASSERT_EQ(startPoiEngine(), 1);
    EXPECT_EQ(enpigeo_getResultAddress(&address, &r[0]), 0);
    NamedLocation at;
    EXPECT_EQ(enpigeo_getPoiLocation(&at, &r[0]), 0);
    EXPECT_EQ(at.x, -1);
    EXPECT_TRUE(logged("struct computed before re-initialising engine"));
}

TEST_F(PoiSearchTest, DetailsOfAPoiAreTheModelsRecord)
{
    mapgen::PoiMap m = samplePoiMap(1000000, 5000000, 200);
    // Tag 9 has no name in the map's tables and stands third on purpose. The text must stop there,
    // so the line of tag 3 is missing as well, although that tag comes later and is not itself the
    // obstacle.
    m.pois[10].content = {{1, "MO-FR 8-18"}, {2, "+44 123"}, {9, "NO NAME"}, {3, "WWW"}};
    m.pois[10].name2 = "SECOND NAME";
    load({m});
    const mapgen::Poi &p = models[0].pois[10];
    NamedLocation q = {};
    std::snprintf(q.name, sizeof q.name, "%s", coded(p.name).c_str());
    q.x = p.x;
    q.y = p.y;
    PoiDetails d;
    char text[200];
    ASSERT_EQ(enpigeo_getPoiDetails(&d, text, sizeof text, &q), 1);
    EXPECT_EQ(d.position.x, p.x);
    EXPECT_EQ(d.position.y, p.y);
    EXPECT_EQ(std::string(d.name), coded(p.name));
    EXPECT_EQ(std::string(d.name2), coded(p.name2));
    const mapgen::PoiType &type = models[0].types[static_cast<size_t>(p.type)];
    EXPECT_EQ(std::string(d.typeName), coded(type.names[0]));
    EXPECT_EQ(std::string(d.iconName), type.icon);
    EXPECT_EQ(d.categoryCode, type.category);
    auto cat = std::find_if(models[0].categories.begin(), models[0].categories.end(),
                            [&](auto &x) { return x.code == type.category; });
    EXPECT_EQ(std::string(d.categoryName), coded(cat->names[0]));
    EXPECT_EQ(d.flag20, p.flag20);
    EXPECT_EQ(d.flag10, p.hasValue);
    // The details hold at most 16 points, so a POI with more of them reports 16.
    EXPECT_EQ(d.pointCount, std::min<size_t>(p.points.size(), 16));
    const mapgen::PoiPlace &place = models[0].places[static_cast<size_t>(p.place)];
    EXPECT_EQ(std::string(d.place[0]), coded(place.names[0]));
    EXPECT_EQ(std::string(d.postalCode), coded(place.postal));
    // Tag 9 has no name in the map: the text ends before it.
    EXPECT_EQ(std::string(text), coded("OPENING HOURS: MO-FR 8-18\nPHONE: +44 123"));
    // A buffer of 10 cannot take the first line.
    char small[10] = "xxxxxxxxx";
    ASSERT_EQ(enpigeo_getPoiDetails(&d, small, sizeof small, &q), 1);
    EXPECT_STREQ(small, "");
    // A name that no POI near the point has.
    std::snprintf(q.name, sizeof q.name, "ZZZ");
    EXPECT_EQ(enpigeo_getPoiDetails(&d, text, sizeof text, &q), 0);
}

TEST_F(PoiSearchTest, PoiRecordSearchPassesOverMapsWithoutLevels)
{
    mapgen::PoiMap first = samplePoiMap(1000000, 5000000, 30), second = samplePoiMap(1000000, 5000000, 30, 77);
    mapgen::WrittenPoiMap empty = mapgen::writePoiMap(first);
    // The first map loses its super sector tables: it holds no searchable level.
    for (int c = FMT_IC_SUPER_TABLE; c < FMT_IC_SUPER_TABLE + 4; ++c)
        mapgen::set32(empty.chk, 4 + static_cast<size_t>(c) * FMT_CHK_ENTRY_SIZE + FMT_CHK_ENTRY_INFO, 0);
    addPoiMap("EMPTYI1.MAP", empty);
    // The first image is changed after it was written, so load() can't be used here. The models
    // are set by hand in the order in which the maps are added, which keeps models[1] and
    // poiMap(1) together.
    models = {first, second};
    addPoiMap("FULLI1.MAP", mapgen::writePoiMap(models[1]));
    ASSERT_EQ(startPoiEngine(), 2);
    ASSERT_EQ(enpoi_getLowestLevel(poiMap(0)), -1);
    const mapgen::Poi &p = models[1].pois[4];
    NamedLocation q = {};
    std::snprintf(q.name, sizeof q.name, "%s", coded(p.name).c_str());
    q.x = p.x + 10;
    // The query lies 10 units off the POI on both axes. The search must accept a near position and
    // return the coordinates of the record, not those of the query.
    q.y = p.y - 10;
    PoiHit hit;
    ASSERT_EQ(enpigeo_findPoiRecord(&hit, &q, 0, 0), 1);
    EXPECT_EQ(hit.x, p.x);
    EXPECT_EQ(hit.y, p.y);
    // Both maps cover the same area, so the address is what shows that the hit came from the
    // second map. A search that gave up at the first map, whose lowest level is -1, would find
    // nothing.
    EXPECT_EQ(enpoi_findMap(hit.address), poiMap(1));
}

// A drawn list the test controls, as the map display would give it.
struct FakeDisplay {
    // The service table takes plain function pointers, so the functions are static and their data
    // must be too. The list and the detail level therefore outlive a test, and a test that uses
    // them has to set the list first and put the detail level back at its end.
    static inline std::vector<std::pair<WorldPoint, uint32_t>> drawn;
    static inline int detail = 0;
    static int count() { return static_cast<int>(drawn.size()); }
    static void poi(WorldPoint *p, uint32_t *a, int i)
    {
        *p = drawn[static_cast<size_t>(i)].first;
        *a = drawn[static_cast<size_t>(i)].second;
    }
    static int select(MapHandle) { return 1; }
    static int shown(int) { return 1; }
    static int level() { return detail; }
    static void centre(int32_t *x, int32_t *y) { *x = *y = 0; }
};

TEST_F(PoiSearchTest, DisplayedPoiIsTheNearestDrawnOneWithinReachElseARecord)
{
    mapgen::PoiMap model = samplePoiMap(1000000, 5000000, 100);
    model.pois[2].name = "UNIQUE TWO";
    model.pois[3].name = "UNIQUE THREE";
    model.pois[3].name2 = "";
    load({model});
    const mapgen::PoiMap &m = models[0];
    MapHandle map = poiMap(0);
    uint32_t base = mapfile_getMapStart(map);
    mapgen::WrittenPoiMap w = mapgen::writePoiMap(models[0]); // the same layout again: addresses
    // Turns a POI's index into the address the engine would use: the start of the map plus the
    // offset of its level 0 record. It depends on the writer giving the same layout for the same
    // model. A POI without such a record gives 0.
    auto addressOf = [&](int poi) {
        for (const auto &r : w.records)
            if (r.poi == poi && r.level == 0) return base + r.offset;
        return 0u;
    };
    static const PoiDisplayServices fake = {FakeDisplay::count, FakeDisplay::poi,   FakeDisplay::select,
                                            FakeDisplay::shown, FakeDisplay::level, FakeDisplay::centre};
    enpigeo_setDisplayServices(&fake);
    WorldPoint at{m.pois[0].x, m.pois[0].y};
    FakeDisplay::drawn = {{{at.x + 5000, at.y}, addressOf(1)}, // exactly 5000 on one axis: out of reach
                          {{at.x + 300, at.y + 300}, addressOf(2)},
                          {{at.x + 100, at.y - 50}, addressOf(3)}};
    NamedLocation out;
    ASSERT_EQ(enpigeo_findDisplayedPoiAt(&out, &at, nullptr), 1);
    const mapgen::Poi &three = m.pois[3];
    EXPECT_EQ(std::string(out.name), coded(three.name));
    // The position returned is the one drawn, not the one in the POI's record. Entry 3 lies 100
    // east and 50 south of the point and beats entry 2 at 300 by 300, while entry 1 at exactly
    // 5000 is out of the running.
    EXPECT_EQ(out.x, at.x + 100);
    // A prefix that only the farther one matches.
    std::string prefix = coded(m.pois[2].name);
    ASSERT_EQ(enpigeo_findDisplayedPoiAt(&out, &at, prefix.c_str()), 1);
    EXPECT_EQ(out.x, at.x + 300);
    // Nothing drawn within reach: the nearest record by name.
    FakeDisplay::drawn = {{{at.x + 5000, at.y}, addressOf(1)}};
    // The only drawn POI is out of reach, so the function falls back to searching the map's
    // records near the point. POI 0 was never in the drawn list, which proves that the answer came
    // from there.
    prefix = coded(m.pois[0].name);
    ASSERT_EQ(enpigeo_findDisplayedPoiAt(&out, &at, prefix.c_str()), 1);
    EXPECT_EQ(out.x, m.pois[0].x);
    EXPECT_EQ(std::string(out.name), prefix);
    // The detail level is the minimum rank: a level above every rank leaves no record.
    FakeDisplay::detail = 4;
    EXPECT_EQ(enpigeo_findDisplayedPoiAt(&out, &at, prefix.c_str()), 0);
    FakeDisplay::detail = 0;
    // The fake services are taken out again, so that a later test does not get its POIs from this
    // test's drawn list. This comes after the detail level has been put back to 0.
    enpigeo_setDisplayServices(nullptr);
}

TEST_F(PoiSearchTest, PlacesCentreOnTheirOneSettlement)
{
    mapgen::PoiMap m = samplePoiMap(1000000, 5000000, 20);
    mapgen::PoiSettlement twin = m.settlements[1];
    twin.x += 3000;
    m.settlements.push_back(twin); // BRAMBLE twice, close together
    load({m});
    const mapgen::PoiSettlement &alder = models[0].settlements[0];
    // The rectangle is 6000 wide and 4000 high with the settlement off its middle. Centring keeps
    // the size and moves the sides, so they end up 3000 and 2000 away: the left side goes from x -
    // 4000 to x - 3000 and the right side from x + 2000 to x + 3000.
    Rect r{alder.x - 4000, alder.y - 1000, alder.x + 2000, alder.y + 3000};
    ASSERT_EQ(enpigeo_centreOnSettlement(&r, coded("ALDER").c_str()), 1);
    EXPECT_EQ(r.left, alder.x - 3000);
    EXPECT_EQ(r.right, alder.x + 3000);
    EXPECT_EQ(r.bottom, alder.y - 2000);
    EXPECT_EQ(r.top, alder.y + 2000);
    const mapgen::PoiSettlement &bramble = models[0].settlements[1];
    // This rectangle contains both settlements of the name, at x and x + 3000. With two candidates
    // there is no single centre, so the call gives 0 and must leave the rectangle as it was.
    Rect both{bramble.x - 1000, bramble.y - 1000, bramble.x + 4000, bramble.y + 1000};
    Rect kept = both;
    EXPECT_EQ(enpigeo_centreOnSettlement(&both, coded("BRAMBLE").c_str()), 0);
    EXPECT_EQ(sides(both), sides(kept));
    // A prefix of a name is not the name.
    Rect again{alder.x - 100, alder.y - 100, alder.x + 100, alder.y + 100};
    EXPECT_EQ(enpigeo_centreOnSettlement(&again, coded("ALD").c_str()), 0);
}

// A map without user POIs (category 18), whose maps the name search exempts from place filters.
mapgen::PoiMap withoutUserPois(mapgen::PoiMap m)
{
    std::erase_if(m.categories, [](const mapgen::PoiCategory &c) { return c.code == 18; });
    // Types of the removed category are moved to category 0, so that none of them still points at
    // a category the map no longer lists. The POIs and their type indices stay untouched.
    for (mapgen::PoiType &t : m.types)
        if (t.category == 18) t.category = 0;
    return m;
}

TEST_F(PoiSearchTest, NameSearchFindsEveryNameInItsPlacesAndQualifiesEqualNamesApart)
{
    load({withoutUserPois(samplePoiMap(1000000, 5000000, 300, 5)),
          withoutUserPois(samplePoiMap(1030000, 5000000, 300, 9))});
    struct Case {
        const char *what, *prefix, *place;
        int capacity;
    } cases[] = {
        {"a prefix", "ROYAL", "", 500}, {"a longer prefix", "STAR C", "", 500},
        {"every name", "", "", 2000},   {"a place", "", "ALDER", 2000},
        {"nothing", "QQ", "", 10},
    };
    // The lowest place level that the selected address format tells apart. It may be negative when
    // the format has none, and is then taken as level 0.
    int slot = enfrmgeo_getLevelSlot(10);
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        PoiSearchContext c = around(0, 0, 0);
        c.noArea = 1;
        std::string prefix = coded(k.prefix), place = coded(k.place);
        std::snprintf(c.place, sizeof c.place, "%s", place.c_str());
        enpigeo_setSearchContext(&c);
        // The model's candidates: a name with the texts of its place levels from the slot up.
        std::set<std::vector<std::string>> want;
        std::map<std::string, int> perName;
        for (const mapgen::PoiMap &m : models)
            for (const mapgen::Poi &p : m.pois) {
                const mapgen::PoiPlace &pl = m.places[static_cast<size_t>(p.place)];
                if (!place.empty() &&
                    std::none_of(pl.names, pl.names + 5, [&](const std::string &n) { return coded(n) == place; }))
                    continue;
                for (const std::string *name : {&p.name, &p.name2}) {
                    if (name->empty() || !startsWith(coded(*name), prefix)) continue;
                    // Two POIs are the same result when the name and all place texts from the slot
                    // up agree, across maps as well. A POI's second name makes a candidate of its
                    // own. perName counts a name once per distinct key, so it says how often the
                    // search must list that name.
                    std::vector<std::string> key = {coded(*name)};
                    for (int l = std::max(slot, 0); l < 7; ++l) key.push_back(coded(pl.names[l]));
                    if (want.insert(key).second) perName[key[0]]++;
                }
            }
        std::vector<PoiResult> results(static_cast<size_t>(k.capacity));
        int n = enpigeo_searchPois(results.data(), k.capacity, prefix.c_str());
        ASSERT_EQ(n, std::min<int>(k.capacity, static_cast<int>(want.size())));
        std::map<std::string, int> got;
        std::set<std::string> full;
        for (int i = 0; i < n; ++i) {
            const PoiResult &r = results[static_cast<size_t>(i)];
            EXPECT_EQ(r.kind, POI_RESULT_BY_NAME);
            std::string name = r.name;
            // A result is its name followed by a comma, a space and the qualifier. Cutting at the
            // first such separator gives the bare name back, which works as long as no sample name
            // contains one itself.
            std::string base = name.substr(0, name.find(coded(", ")));
            got[base]++;
            EXPECT_TRUE(full.insert(name).second) << plain(name) << " twice";
            // Its location is a POI of that name in that place.
            NamedLocation at;
            ASSERT_EQ(enpigeo_getPoiLocation(&at, &r), 1);
            EXPECT_EQ(std::string(at.name), base);
            // Place indices mean something only within one map, so parentKey must be compared with
            // the model of the map that the result names.
            const mapgen::PoiMap &m = models[r.map == poiMap(0) ? 0 : 1];
            EXPECT_TRUE(std::any_of(m.pois.begin(), m.pois.end(), [&](const mapgen::Poi &p) {
                return p.x == at.x && p.y == at.y && p.place == static_cast<int>(r.parentKey) &&
                       (coded(p.name) == base || coded(p.name2) == base);
            })) << plain(name);
            // Every name gets a qualifier: a name found once its lowest place.
            EXPECT_NE(name, base) << plain(name);
            // A name with a single result needs no more than its lowest place to qualify it. Names
            // listed several times may need a higher level to differ, so for them the test relies
            // on the check that no full text appears twice.
            if (perName[base] == 1) {
                PoiAddress a;
                ASSERT_EQ(enpigeo_getResultAddress(&a, &r), 1);
                EXPECT_EQ(name, base + coded(", ") + a.place[std::max(slot, 0)]);
            }
        }
        EXPECT_EQ(got, perName);
        EXPECT_EQ(lockedPoiChunks(), 0);
    }
}

TEST_F(PoiSearchTest, CountSearchStopsOnceTheArrayIsFull)
{
    load({samplePoiMap(1000000, 5000000, 300)});
    PoiSearchContext c = around(0, 0, 0);
    c.noArea = 1;
    enpigeo_setSearchContext(&c);
    PoiResult r[3];
    // 300 POIs match the empty prefix, but the count can't exceed the array it is given: with room
    // for one the answer is 1. The result is thus a count up to a limit, not the number of
    // matches.
    EXPECT_EQ(enpigeo_countPois(r, 1, ""), 1);
    EXPECT_EQ(enpigeo_countPois(r, 3, coded("ROYAL").c_str()), 3);
    EXPECT_EQ(enpigeo_countPois(r, 3, coded("QQ").c_str()), 0);
    // Names only: no place data, no qualifier.
    ASSERT_EQ(enpigeo_searchPoiNames(r, 3, coded("ROYAL").c_str()), 3);
    // The names-only search marks its results with a kind of their own and leaves the place
    // hierarchy at 0, so such a result can't be used to tell equal names apart.
    EXPECT_EQ(r[0].kind, POI_RESULT_NAME_ONLY);
    EXPECT_EQ(r[0].hierarchy[0], 0);
}

TEST_F(PoiSearchTest, MapsWithUserPoisAreSearchedWhateverThePlaces)
{
    load({withoutUserPois(samplePoiMap(1000000, 5000000, 100, 5)), samplePoiMap(1030000, 5000000, 100, 9)});
    PoiSearchContext c = around(0, 0, 0);
    c.noArea = 1;
    std::snprintf(c.place, sizeof c.place, "%s", coded("ALDER").c_str());
    enpigeo_setSearchContext(&c);
    std::vector<PoiResult> r(1000);
    int n = enpigeo_searchPois(r.data(), 1000, "");
    std::set<std::string> places[2];
    for (int i = 0; i < n; ++i) {
        PoiAddress a;
        ASSERT_EQ(enpigeo_getResultAddress(&a, &r[static_cast<size_t>(i)]), 1);
        // The comparison gives 0 for the first map and 1 for the second, so the places are
        // gathered per map. The place filter must leave just ALDER in the first, while the second,
        // which still has category 18, returns POIs from all six towns.
        places[r[static_cast<size_t>(i)].map == poiMap(1)].insert(a.place[0]);
    }
    EXPECT_EQ(places[0], std::set<std::string>{coded("ALDER")});
    EXPECT_EQ(places[1].size(), 6u);
}

TEST_F(PoiSearchTest, SettlementsAreFoundByNameAndLocatedAtTheirEntry)
{
    mapgen::PoiMap m = samplePoiMap(1000000, 5000000, 20);
    mapgen::PoiSettlement twin = m.settlements[1];
    mapgen::PoiPlace other = m.places[2];
    other.names[5] = "LOWSHIRE"; // a second BRAMBLE, in another region
    m.places.push_back(other);
    // The twin must point at the new place, which is the last one after push_back. Its region is
    // what separates it from the first BRAMBLE, since both have the same town name.
    twin.place = static_cast<int>(m.places.size()) - 1;
    twin.x += 1500;
    m.settlements.push_back(twin);
    load({m});
    PoiSearchContext c = around(0, 0, 0);
    c.noArea = 1;
    enpigeo_setSearchContext(&c);
    struct Case {
        const char *prefix;
        // How many distinct results the prefix gives. The six sample settlements and the twin make
        // 7, and BR finds the two BRAMBLEs.
        size_t count;
    } cases[] = {{"", 7}, {"BR", 2}, {"ESK", 1}, {"Q", 0}};
    for (const Case &k : cases) {
        SCOPED_TRACE(k.prefix);
        PoiResult r[10];
        int n = enpigeo_searchSettlements(r, 10, coded(k.prefix).c_str());
        ASSERT_EQ(n, static_cast<int>(k.count));
        std::set<std::string> names;
        for (int i = 0; i < n; ++i) {
            EXPECT_EQ(r[i].kind, POI_RESULT_SETTLEMENT);
            names.insert(r[i].name);
            NamedLocation at;
            ASSERT_EQ(enpigeo_getSettlementLocation(&at, &r[i]), 1);
            auto s = std::find_if(models[0].settlements.begin(), models[0].settlements.end(),
                                  [&](const mapgen::PoiSettlement &x) { return x.x == at.x && x.y == at.y; });
            ASSERT_NE(s, models[0].settlements.end()) << plain(r[i].name);
            EXPECT_EQ(std::string(at.name), coded(s->name));
            EXPECT_EQ(r[i].parentKey, static_cast<uint32_t>(s->place));
        }
        // The set has as many names as there were results only if no two are equal, so a missing
        // qualifier on either BRAMBLE would leave it one short.
        EXPECT_EQ(names.size(), k.count); // the two BRAMBLEs qualified apart
    }
    PoiResult r[4];
    ASSERT_EQ(enpigeo_searchSettlementNames(r, 4, coded("BR").c_str()), 1); // one name, merged
    EXPECT_EQ(r[0].kind, POI_RESULT_SETTLEMENT_NAME);
    EXPECT_EQ(r[0].duplicateCount, 1u);
    NamedLocation at;
    // A merged name stands for two settlements, so there is no one position to give. The call
    // returns 0 and sets x to -1.
    EXPECT_EQ(enpigeo_getSettlementLocation(&at, &r[0]), 0);
    EXPECT_EQ(at.x, -1);
}

TEST_F(PoiSearchTest, ResultsAreFormattedByThePoiMapsOwnAddressFormat)
{
    mapgen::RoadMap formats;
    formats.formatAliases = {{"TESTLAND", 7}};
    // The rows give the order of the parts, as the text expected below shows: the name closed by a
    // line break, the postal code followed by a space, then the place of level 0.
    formats.formatRows = {{7, 0, 0, 0, 1, "", ""}, {7, 10, 0, 0, 0, "", " "}, {7, 9, 0, 0, 0, "", ""}};
    formats.countries = {"TESTLAND"};
    formats.countryProfiles = {7};
    formats.profiles = {{7, {0, 0, 0, 0, 0, 5, 6, 7, 0, 0, 2, 3}}};
    mapgen::PoiMap m = samplePoiMap(1000000, 5000000, 50);
    // The model keeps a pointer to the formats, so that object must live until load() has written
    // the map. It is local to the test, which outlasts the load.
    m.formats = &formats;
    load({m});
    const mapgen::Poi &p = models[0].pois[0];
    PoiSearchContext c = around(p.x, p.y, 200);
    std::snprintf(c.country, sizeof c.country, "%s", coded("TESTLAND").c_str());
    enpigeo_setSearchContext(&c);
    // The POI map's own profile is the one selected.
    EXPECT_EQ(enfrmgeo_getLevelSlot(11), 3);
    PoiResult r[1];
    ASSERT_EQ(enpigeo_searchPoisNearby(r, 1, ""), 1);
    const mapgen::PoiPlace &place = models[0].places[static_cast<size_t>(p.place)];
    char text[200];
    ASSERT_GT(enfrmgeo_formatPoiResult(text, sizeof text, &r[0]), 0);
    EXPECT_EQ(std::string(text), coded(p.name) + "\n" + coded(place.postal) + " " + coded(place.names[0]));
    NamedLocation q = {};
    std::snprintf(q.name, sizeof q.name, "%s", coded(p.name).c_str());
    q.x = p.x;
    q.y = p.y;
    PoiDetails d;
    // A null buffer of size 0 asks for the details without the content text. The formatter needs
    // the record alone, so this is enough for the next step.
    ASSERT_EQ(enpigeo_getPoiDetails(&d, nullptr, 0, &q), 1);
    ASSERT_GT(enfrmgeo_formatPoiDetails(text, sizeof text, &d), 0);
    EXPECT_NE(std::string(text).find(coded(p.name)), std::string::npos) << plain(text);
    // A result of an earlier engine start is not formatted.
    ASSERT_EQ(startPoiEngine(), 1);
    EXPECT_EQ(enfrmgeo_formatPoiResult(text, sizeof text, &r[0]), 0);
}

// A POI map without a format for its country gives way to a road map that has one, before
// the built-in formats.
TEST_F(PoiSearchTest, PoiResultsTakeARoadMapsFormatWhenTheirPoiMapHasNone)
{
    mapgen::TownOptions o;
    o.prefix = "FMTROAD";
    mapgen::RoadMap roads = mapgen::makeTown(o);
    roads.formatAliases = {{"TESTLAND", 7}};
    roads.formatRows = {{7, 0, 0, 0, 1, "", ""}, {7, 10, 0, 0, 0, "", " "}, {7, 9, 0, 0, 0, "", ""}};
    // The road map has to be added before load(), because load() starts the engine and maps are
    // read at that point. Its rows match those of the test above, so the expected text has the
    // same shape.
    addMap(roads.fileName, mapgen::writeRoadMap(roads).image);
    load({samplePoiMap(1000000, 5000000, 50)});
    const mapgen::Poi &p = models[0].pois[0];
    PoiSearchContext c = around(p.x, p.y, 200);
    enpigeo_setSearchContext(&c);
    PoiResult r[1];
    ASSERT_EQ(enpigeo_searchPoisNearby(r, 1, ""), 1);
    const mapgen::PoiPlace &place = models[0].places[static_cast<size_t>(p.place)];
    char text[200];
    ASSERT_GT(enfrmgeo_formatPoiResult(text, sizeof text, &r[0]), 0);
    EXPECT_EQ(std::string(text), coded(p.name) + "\n" + coded(place.postal) + " " + coded(place.names[0])) << plain(text);
}

// Region, place and postal-code results are formatted with their place hierarchy by the POI
// map's own format, which also serves an address that names no map.
TEST_F(PoiSearchTest, PlaceResultsAreFormattedWithTheirHierarchy)
{
    mapgen::RoadMap formats;
    // The brackets show in the output which level a text was printed from: round ones for level 2,
    // angle brackets for the region at level 5 and braces for the country at level 6. The text of
    // level 0 gets none, just a line break.
    formats.formatAliases = {{"TESTLAND", 7}};
    formats.formatRows = {{7, 10, 0, 0, 0, "", " "},    {7, 9, 0, 0, 1, "", ""},     {7, 9, 2, 2, 1, "(", ")"},
                          {7, 9, 5, 5, 1, "<", ">"}, {7, 9, 6, 6, 1, "{", "}"}};
    formats.countries = {"TESTLAND"};
    mapgen::PoiMap m = samplePoiMap(1000000, 5000000, 20);
    m.formats = &formats;
    load({m});
    PoiSearchContext c = around(0, 0, 0);
    c.noArea = 1;
    std::snprintf(c.country, sizeof c.country, "%s", coded("TESTLAND").c_str());
    enpigeo_setSearchContext(&c);
    using Search = int (*)(PoiResult *, int, const char *);
    struct Case {
        Search search;
        const char *prefix;
        // Pieces that must appear in the formatted text. For the region search the piece is split
        // in two around the end of the name, because whatever the name is qualified with stands
        // between MIDSHIRE and the closing bracket.
        std::vector<std::string> parts;
    } cases[] = {
        // The own place takes its level of 0-4 and the others of that range stay empty.
        {enpigeo_searchPlaces, "BRAMBLE", {"BRAMBLE\n<MIDSHIRE>\n{TESTLAND}\n"}},
        {enpigeo_searchPlaces, "SOUTH", {"SOUTH DISTRICT\n<MIDSHIRE>\n{TESTLAND}\n"}},
        {enpigeo_searchPostalCodes, "1040", {"1040 ESKDALE\n<MIDSHIRE>\n{TESTLAND}\n"}},
        {enpigeo_searchRegions, "MID", {"<MIDSHIRE", ">\n{TESTLAND}\n"}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.prefix);
        PoiResult r[4];
        ASSERT_GE(k.search(r, 4, coded(k.prefix).c_str()), 1);
        char text[300];
        ASSERT_GT(enfrmgeo_formatPoiResult(text, sizeof text, &r[0]), 0);
        std::string shown = plain(text);
        for (const std::string &part : k.parts) EXPECT_NE(shown.find(part), std::string::npos) << part << " in " << shown;
        // A district printed from its own level 2 would end in "DISTRICT)". A place result puts
        // its name on the line of level 0, so the round brackets must not turn up, for SOUTH
        // DISTRICT or for the district above BRAMBLE.
        EXPECT_EQ(shown.find("DISTRICT)"), std::string::npos) << shown;
        // Kinds 8 and 10, which no search makes, are placed as a place of levels 0-4.
        if (r[0].kind != POI_RESULT_PLACE) continue;
        for (uint8_t kind : {uint8_t(8), uint8_t(10)}) {
            // A copy with just the kind changed has to give the same text. The original must stay
            // as it is, since both kinds are derived from it in turn.
            PoiResult other = r[0];
            other.kind = kind;
            char again[300];
            ASSERT_GT(enfrmgeo_formatPoiResult(again, sizeof again, &other), 0) << int(kind);
            EXPECT_STREQ(again, text) << int(kind);
        }
    }
    // An address of no map takes the format only the POI map carries.
    AddressFields parts{};
    std::strcpy(parts.levels[0], coded("ALDER").c_str());
    std::strcpy(parts.levels[6], coded("TESTLAND").c_str());
    char text[300];
    ASSERT_GT(enfrmgeo_formatAddress(text, sizeof text, &parts), 0);
    // Levels left empty produce neither their brackets nor a blank line: only levels 0 and 6 were
    // filled, so the text consists of those two lines.
    EXPECT_EQ(plain(text), "ALDER\n{TESTLAND}\n");
}

TEST_F(PoiSearchTest, PlaceSearchesListEachPlaceOfItsLevelsOnce)
{
    load({samplePoiMap(1000000, 5000000, 20)});
    PoiSearchContext c = around(0, 0, 0);
    c.noArea = 1;
    enpigeo_setSearchContext(&c);
    using Search = int (*)(PoiResult *, int, const char *);
    const std::set<std::string> towns = {"ALDER", "BRAMBLE", "CRESTON", "DUNMORE", "ESKDALE", "FARLEIGH"};
    std::set<std::string> places = towns, areas = towns;
    places.insert({"NORTH DISTRICT", "SOUTH DISTRICT"});
    areas.insert({"NORTH DISTRICT", "SOUTH DISTRICT", "MIDSHIRE"});
    struct Case {
        const char *what;
        Search search;
        const char *prefix;
        std::set<std::string> names;
        // The kind expected of the results, or 0 where it is not checked: the area search mixes
        // places with a region, and the case with no names has no result to look at.
        uint8_t kind;
    } cases[] = {
        {"countries", enpigeo_searchCountries, "", {"TESTLAND"}, POI_RESULT_COUNTRY},
        {"regions", enpigeo_searchRegions, "MID", {"MIDSHIRE"}, POI_RESULT_REGION},
        {"places", enpigeo_searchPlaces, "", places, POI_RESULT_PLACE},
        {"places by prefix", enpigeo_searchPlaces, "B", {"BRAMBLE"}, POI_RESULT_PLACE},
        {"areas", enpigeo_searchAreas, "", areas, 0},
        {"no such place", enpigeo_searchPlaces, "Q", {}, 0},
        {"postal codes",
         enpigeo_searchPostalCodes,
         "10",
         {"1000", "1010", "1020", "1030", "1040", "1050"},
         POI_RESULT_POSTAL_CODE},
        {"a postal code", enpigeo_searchPostalCodes, "102", {"1020"}, POI_RESULT_POSTAL_CODE},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        PoiResult r[20];
        int n = k.search(r, 20, coded(k.prefix).c_str());
        std::set<std::string> got;
        for (int i = 0; i < n; ++i) {
            std::string name = r[i].name;
            got.insert(plain(name.substr(0, name.find(coded(", ")))));
            if (k.kind) { EXPECT_EQ(r[i].kind, k.kind); }
            PoiAddress a;
            ASSERT_EQ(enpigeo_getResultAddress(&a, &r[i]), 1);
            // The result's own name begins the address line of its level.
            if (r[i].kind == POI_RESULT_POSTAL_CODE) {
                EXPECT_EQ(std::string(a.postalCode) + coded(", "), name.substr(0, std::strlen(a.postalCode) + 2))
                    << plain(name);
                EXPECT_NE(a.place[0][0], '\0');
                continue;
            }
            // The level a result's own name belongs to. Countries are at 6 and regions at 5, while
            // a place result carries its level in bits 16 to 23 of nameKey, so a key of 0x020005
            // would mean level 2.
            int level = r[i].kind == POI_RESULT_COUNTRY
                            ? 6
                            : (r[i].kind == POI_RESULT_REGION ? 5 : (r[i].nameKey >> 16) & 0xFF);
            std::string base = name.substr(0, name.find(coded(", ")));
            bool found = false;
            for (int l = level; l < 7 && !found; ++l) found = std::string(a.place[l]).rfind(base, 0) == 0;
            EXPECT_TRUE(found) << plain(name);
        }
        // The number of results and the set of names are both compared. Sets alone would hide a
        // place listed twice, for example a district that is shared by three towns.
        EXPECT_EQ(n, static_cast<int>(k.names.size()));
        EXPECT_EQ(got, k.names);
    }
    // A country the maps do not have leaves no region.
    std::snprintf(c.country, sizeof c.country, "%s", coded("OTHERLAND").c_str());
    // The country name is longer than no name and matches no map, so it filters out all regions
    // even though the prefix is empty.
    enpigeo_setSearchContext(&c);
    PoiResult r[4];
    EXPECT_EQ(enpigeo_searchRegions(r, 4, ""), 0);
}

// A postal code shared by several places is listed once, with the places all of them agree on
// from the country down; the expectation folds the models' places the same way.
TEST_F(PoiSearchTest, PostalCodeSharedByPlacesKeepsTheirCommonPlaces)
{
    mapgen::PoiMap a = samplePoiMap(1000000, 5000000, 20), b = samplePoiMap(1100000, 5000000, 20, 7, "NEW ");
    a.places[2].postal = "1000"; // ALDER and BRAMBLE: NORTH DISTRICT
    a.places[4].postal = "1020"; // CRESTON and DUNMORE: only MIDSHIRE
    b.places[1].postal = "1000"; // NEW ALDER: NORTH DISTRICT in the other map
    b.places[6].postal = "1050"; // NEW FARLEIGH and FARLEIGH: SOUTH DISTRICT across maps
    b.places[3].postal = "1030"; // NEW CRESTON in NORTH DISTRICT, DUNMORE in SOUTH DISTRICT
    b.places[5].names[5] = "LOWSHIRE";
    b.places[5].postal = "1040"; // NEW ESKDALE in another region: only TESTLAND
    load({a, b});
    PoiSearchContext c = around(0, 0, 0);
    c.noArea = 1;
    enpigeo_setSearchContext(&c);
    // Brute force: each code's places, cut below the highest level where two entries differ.
    std::map<std::string, std::vector<std::string>> expected;
    for (const mapgen::PoiMap &m : models)
        for (const mapgen::PoiPlace &p : m.places) {
            if (p.postal.empty()) continue;
            std::vector<std::string> names(p.names, p.names + 7);
            auto [at, fresh] = expected.emplace(p.postal, names);
            if (fresh) continue;
            // Walks down from the country while the two entries agree and stops at the first level
            // that differs. If that is level 2, from ends at 3 and levels 0 to 2 are cleared.
            // Cleared levels stay empty through later entries, so the order in which the places
            // come does not change the outcome.
            int from = 7;
            while (from > 0 && at->second[static_cast<size_t>(from - 1)] == names[static_cast<size_t>(from - 1)])
                --from;
            for (int l = 0; l < from; ++l) at->second[static_cast<size_t>(l)].clear();
        }
    struct Case {
        const char *prefix;
        int capacity;
    } cases[] = {{"", 20}, {"10", 20}, {"102", 20}, {"1", 3}, {"9", 20}};
    for (const Case &k : cases) {
        SCOPED_TRACE(k.prefix);
        // The map iterates in sorted order, so this list also fixes the order expected of the
        // results. With prefix 1 and room for three, the search must return the first three codes.
        std::vector<std::string> codes;
        for (const auto &[code, places] : expected)
            if (startsWith(code, k.prefix)) codes.push_back(code);
        PoiResult r[20];
        int n = enpigeo_searchPostalCodes(r, k.capacity, coded(k.prefix).c_str());
        ASSERT_EQ(n, std::min<int>(k.capacity, static_cast<int>(codes.size())));
        for (int i = 0; i < n; ++i) {
            ASSERT_EQ(r[i].kind, POI_RESULT_POSTAL_CODE);
            const std::string &code = codes[static_cast<size_t>(i)];
            const std::vector<std::string> &places = expected[code];
            // Qualified by its lowest common place.
            auto lowest = std::find_if(places.begin(), places.end(), [](const std::string &s) { return !s.empty(); });
            std::string name = code + (lowest == places.end() ? "" : ", " + *lowest);
            EXPECT_EQ(plain(r[i].name), name);
            for (int l = 0; l < 7; ++l) {
                char text[GEO_NAME_SIZE] = "";
                // A hierarchy entry of 0 means that the places do not agree at this level. The
                // name is then not looked up, and the empty text is compared with the level that
                // the fold above cleared.
                if (r[i].hierarchy[l] != 0) enpoi_getPlaceName(text, r[i].map, r[i].hierarchy[l]);
                EXPECT_EQ(plain(text), places[static_cast<size_t>(l)]) << code << " level " << l;
            }
            PoiAddress address;
            ASSERT_EQ(enpigeo_getResultAddress(&address, &r[i]), 1);
            EXPECT_EQ(plain(address.postalCode), code);
        }
    }
}

// A full array holds the first names by the results' order (leading '#' left out: "#X" and "X"
// in the same places are one result), whatever the searches skip once no later name can enter.
TEST_F(PoiSearchTest, FullArraysHoldTheFirstNamesOfEverySearch)
{
    mapgen::PoiMap a = withoutUserPois(samplePoiMap(1000000, 5000000, 300, 5)),
                   b = withoutUserPois(samplePoiMap(1030000, 5000000, 300, 9, "NEW "));
    // One '#' goes in front of every seventh name of the first map, and two in front of every
    // eleventh of the second, starting at index 3. The names must still sort and merge by what
    // follows the marks.
    for (size_t i = 0; i < a.pois.size(); i += 7) a.pois[i].name = "#" + a.pois[i].name;
    for (size_t i = 3; i < b.pois.size(); i += 11) b.pois[i].name = "##" + b.pois[i].name;
    load({a, b});
    PoiSearchContext c = around(0, 0, 0);
    c.noArea = 1;
    enpigeo_setSearchContext(&c);
    int slot = std::max(enfrmgeo_getLevelSlot(10), 0);
    // Expects a name with at least one character other than '#'. For an empty name
    // find_first_not_of gives npos and substr would throw, so callers test for empty names first.
    auto stripped = [](const std::string &s) { return s.substr(s.find_first_not_of('#')); };
    // Every distinct candidate's name, as the brute force over the models sees them.
    auto poiNames = [&](const std::string &prefix) {
        std::set<std::vector<std::string>> keys;
        std::vector<std::string> names;
        for (const mapgen::PoiMap &m : models)
            for (const mapgen::Poi &p : m.pois)
                for (const std::string *name : {&p.name, &p.name2}) {
                    if (name->empty() || !startsWith(coded(*name), prefix)) continue;
                    // The prefix is tested against the name as stored, but the key is built from
                    // the stripped one. So the prefix "#" selects marked names alone, while under
                    // an empty prefix "#X" and "X" in the same places count as one.
                    std::vector<std::string> key = {stripped(coded(*name))};
                    for (int l = slot; l < 7; ++l)
                        key.push_back(coded(m.places[static_cast<size_t>(p.place)].names[l]));
                    if (keys.insert(key).second) names.push_back(key[0]);
                }
        return names;
    };
    auto settlementNames = [&](const std::string &prefix) {
        std::vector<std::string> names;
        for (const mapgen::PoiMap &m : models)
            for (const mapgen::PoiSettlement &t : m.settlements)
                if (startsWith(coded(t.name), prefix)) names.push_back(coded(t.name));
        return names;
    };
    auto placeNames = [&](const std::string &prefix) {
        std::vector<std::string> names;
        for (const mapgen::PoiMap &m : models) {
            // A place name occurs in many entries, a district in that of each of its towns, so it
            // counts once per map. It is not merged across maps: a name found in both goes into
            // the list twice.
            std::set<std::string> once;
            for (const mapgen::PoiPlace &p : m.places)
                for (int l = 0; l < 5; ++l)
                    if (!p.names[l].empty() && startsWith(coded(p.names[l]), prefix)) once.insert(coded(p.names[l]));
            names.insert(names.end(), once.begin(), once.end());
        }
        return names;
    };
    using Search = int (*)(PoiResult *, int, const char *);
    using Oracle = std::function<std::vector<std::string>(const std::string &)>;
    struct Case {
        const char *what;
        Search search;
        Oracle oracle;
        const char *prefix;
        int capacity;
    } cases[] = {
        {"one POI", enpigeo_searchPois, poiNames, "", 1},
        {"POIs", enpigeo_searchPois, poiNames, "", 25},
        {"many POIs", enpigeo_searchPois, poiNames, "", 120},
        {"POIs by prefix", enpigeo_searchPois, poiNames, "ROYAL", 6},
        {"POIs past the '#' names", enpigeo_searchPois, poiNames, "#", 9},
        {"settlements", enpigeo_searchSettlements, settlementNames, "", 4},
        {"places", enpigeo_searchPlaces, placeNames, "", 3},
        {"places of both maps", enpigeo_searchPlaces, placeNames, "", 10},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        std::vector<std::string> want = k.oracle(coded(k.prefix));
        // Sorting all candidates and cutting at the capacity gives the names a full array must
        // hold. Sorting bare names is enough, because the results are compared without their
        // qualifiers.
        std::sort(want.begin(), want.end());
        // Strictly more candidates than places, so the search really has to leave some out. With
        // an exact fit the test would pass without the cut being tried.
        ASSERT_GT(want.size(), static_cast<size_t>(k.capacity)); // the array fills
        // Where the cut falls inside a run of equal names, which of them stay is not the names' matter.
        want.resize(static_cast<size_t>(k.capacity));
        std::vector<PoiResult> r(static_cast<size_t>(k.capacity));
        ASSERT_EQ(k.search(r.data(), k.capacity, coded(k.prefix).c_str()), k.capacity);
        std::vector<std::string> got;
        for (const PoiResult &x : r) {
            std::string name = x.name;
            got.push_back(stripped(name.substr(0, name.find(coded(", ")))));
        }
        // The results are sorted before the comparison, so this test is about which names are kept
        // and how often each occurs, not about the order in which the search returns them.
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, want);
    }
}

} // namespace
