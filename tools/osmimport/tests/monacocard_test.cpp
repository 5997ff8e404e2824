// The Monaco card as the unit reads it: counts against an independent reading of the extract,
// real names in their stored and shown forms, the geocoder finding every road name, the
// places, the placed addresses and the POIs with their content, the bits of known ways, manoeuvres at their via nodes, and
// the demo unit starting with Monaco as road map 0.
#include "apps/mapscan.h"
#include "engine/general/enaccent.h"
#include "engine/language/la.h"
#include "engine/mapdata/engeo.h"
#include "engine/mapdata/eninit.h"
#include "engine/mapdata/enmfile.h"
#include "engine/mapdata/enpifile.h"
#include "engine/mapdata/enpigeo.h"
#include "engine/mapdata/enrfile.h"
#include "engine/mapdata/enroad.h"
#include "osmimport.h"
#include "apps/tests/screenfixture.h"
#include "engine/mapdata/englobal.h"
#include "extractcount.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cwctype>
#include <iconv.h>
#include <clocale>
#include <map>
#include <set>

namespace {

std::string coded(const std::string &plain) { return mapgen::toTextCode(plain, 1); }
std::string plain(const std::string &stored) { return mapgen::fromTextCode(stored, 1); }

std::string display(const std::string &storedPlain)
{
    char out[ROAD_NAME_SIZE];
    road_formatName(out, storedPlain.c_str());
    return out;
}

// UTF-8 upper-cased by the C library and converted to Windows-1252 by iconv; empty when a
// character has no Windows-1252 form.
std::string upperCp1252(const std::string &utf8)
{
    std::setlocale(LC_CTYPE, "C.UTF-8");
    std::wstring wide(utf8.size() + 1, L'\0');
    size_t n = std::mbstowcs(wide.data(), utf8.c_str(), wide.size());
    if (n == static_cast<size_t>(-1)) return "";
    wide.resize(n);
    std::string upper;
    for (wchar_t c : wide) {
        char buffer[8];
        int k = std::wctomb(buffer, static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c))));
        if (k > 0) upper.append(buffer, static_cast<size_t>(k));
    }
    iconv_t cd = iconv_open("WINDOWS-1252", "UTF-8");
    std::string out(upper.size() * 2 + 1, '\0');
    char *in = upper.data(), *to = out.data();
    size_t inLeft = upper.size(), outLeft = out.size();
    size_t r = iconv(cd, &in, &inLeft, &to, &outLeft);
    iconv_close(cd);
    if (r == static_cast<size_t>(-1)) return "";
    out.resize(out.size() - outLeft);
    return out;
}

// Metres from p to the nearest point of a model segment.
double metresTo(const mapgen::RoadMap &m, const mapgen::Segment &s, WorldPoint p)
{
    std::vector<mapgen::Point> line{m.nodes[static_cast<size_t>(s.end1)].pos};
    line.insert(line.end(), s.shape.begin(), s.shape.end());
    line.push_back(m.nodes[static_cast<size_t>(s.end2)].pos);
    double kx = 1.1132 * std::cos(p.y / 100000.0 * M_PI / 180), ky = 1.1132, best = 1e18;
    for (size_t i = 1; i < line.size(); ++i) {
        double ax = line[i - 1].x * kx, ay = line[i - 1].y * ky, dx = line[i].x * kx - ax, dy = line[i].y * ky - ay;
        double px = p.x * kx, py = p.y * ky, len2 = dx * dx + dy * dy;
        double t = len2 > 0 ? std::clamp(((px - ax) * dx + (py - ay) * dy) / len2, 0.0, 1.0) : 0;
        best = std::min(best, std::hypot(px - ax - t * dx, py - ay - t * dy));
    }
    return best;
}

// The import of the extract, once for all tests, as written: positions quantised by the writer.
osmimport::Import s_import;
std::string s_error;

void importMonaco()
{
    static bool done = false;
    if (done) return;
    done = true;
    if (osmimport::importOsm(KX_OSM_EXTRACT, s_import, &s_error)) {
        mapgen::writeRoadMap(s_import.roads);
        mapgen::writeRoadMap(s_import.basemap);
    }
}

// The demo card's generated countries and the Monaco card after them in the list.
void writeDemoCard(const std::string &korvex)
{
    mapgen::CardOptions options;
    options.countries = 3;
    options.segmentsPerMap = 16000;
    std::string error;
    ASSERT_GT(mapgen::writeCard(korvex, options, &error), 0) << error;
    osmimport::Import copy = s_import;
    ASSERT_TRUE(osmimport::writeImport(copy, korvex, &error)) << error;
}

class MonacoCardTest : public UnitFixture {
  protected:
    static void SetUpTestSuite() { importMonaco(); }

    // The Monaco card alone on the card, started as the engine tests start it.
    void startUnit()
    {
        ASSERT_TRUE(s_error.empty()) << s_error;
        written_ = s_import;
        std::string error;
        ASSERT_TRUE(osmimport::writeImport(written_, hostPath('b', "korvex").string(), &error)) << error;
        initMapLoading();
        host_setMapCacheSize(32u << 20);
        os_init();
        // Names in the collation code, as the unit's start-up sets from config.ini's default.
        setLanguageEncoding(1);
        ASSERT_EQ(eninit_initMapEngine(), 1);
        ASSERT_EQ(roadfile_loadMaps(), 1);
        ASSERT_EQ(poifile_loadMaps(), 1);
        GeoSearchContext c{};
        c.noArea = 1;
        c.prefixMatch = 0;
        engeo_setSearchContext(&c);
    }

    static MapHandle map(int i) { return englobal_getRoadMaps()[i]; }

    osmimport::Import written_; // what startUnit wrote: positions quantised as the card holds them

    static std::string baseName(const GeoResult &r)
    {
        std::string n = r.name;
        return plain(n.substr(0, n.find(',')));
    }

    static std::vector<GeoResult> roadsNamed(const std::string &stored)
    {
        std::vector<GeoResult> r(200);
        std::string key = coded(stored);
        r.resize(static_cast<size_t>(engeo_searchRoads(r.data(), 200, key.c_str())));
        std::vector<GeoResult> out;
        for (const GeoResult &g : r)
            if (baseName(g) == stored) out.push_back(g);
        return out;
    }

    static size_t reportedCount(const char *stage, const std::set<std::pair<char, int64_t>> &among)
    {
        std::set<std::pair<char, int64_t>> ids;
        for (const osmimport::ReportLine &l : s_import.report)
            if (l.stage == stage && (among.empty() || among.count({l.kind, l.id}))) ids.insert({l.kind, l.id});
        return ids.size();
    }
};

TEST_F(MonacoCardTest, CountsEqualAnIndependentReadingOfTheExtract)
{
    startUnit();
    extractcount::Counts counts = extractcount::countRoads(KX_OSM_EXTRACT);
    // The names the unit decodes from the card, shown as the unit shows them.
    MapHandle m = map(0);
    std::set<std::string> shown;
    char text[ROAD_NAME_SIZE];
    for (int k = 0; k < road_getRoadNameCount(m); ++k) {
        ASSERT_GT(road_getRoadName(text, m, k), 0);
        if (text[0] == '\x01') continue; // a word entry, never shown
        if (plain(text)[0] != '#') shown.insert(display(plain(text)));
    }
    std::set<std::string> expected;
    std::set<std::string> untranslatable;
    for (const std::string &name : counts.roadNames) {
        std::string upper = upperCp1252(name);
        if (upper.empty()) untranslatable.insert(name);
        else expected.insert(upper);
    }
    // Names outside Windows-1252 are reported with what became of them.
    for (const std::string &name : untranslatable) {
        bool found = false;
        for (const osmimport::ReportLine &l : s_import.report) found = found || (l.stage == "name" && l.why.find("'" + name + "'") == 0);
        EXPECT_TRUE(found) << name;
    }
    // Every name of the extract is on the card or all its ways are reported; nothing else is.
    std::set<std::pair<char, int64_t>> reportedWays;
    for (const osmimport::ReportLine &l : s_import.report)
        if (l.stage == "road" || l.stage == "node") reportedWays.insert({l.kind, l.id});
    size_t leftOut = 0;
    for (const std::string &name : counts.roadNames) {
        if (shown.count(upperCp1252(name))) continue;
        ++leftOut;
        for (int64_t way : counts.waysNamed[name]) EXPECT_TRUE(reportedWays.count({'w', way})) << name << " w" << way;
    }
    for (const std::string &name : shown) EXPECT_TRUE(expected.count(name) || !untranslatable.empty()) << name;
    EXPECT_EQ(shown.size() + leftOut, expected.size() + untranslatable.size());
    EXPECT_GT(expected.size(), 380u); // about 420 in this extract

    std::set<std::pair<char, int64_t>> placed;
    for (const osmimport::PlacedAddress &a : s_import.addresses) placed.insert({a.kind, a.id});
    for (const auto &id : placed) EXPECT_TRUE(counts.addresses.count(id)) << id.first << id.second;
    EXPECT_EQ(placed.size() + reportedCount("address", counts.addresses), counts.addresses.size());
    EXPECT_GT(counts.addresses.size(), 60u); // about 70

    // Relations coded (the turns at ring nodes made by going round come from no relation).
    std::set<int64_t> coded;
    for (auto [relation, k] : s_import.restrictions) coded.insert(relation);
    EXPECT_EQ(coded.size() + reportedCount("restriction", {}), static_cast<size_t>(counts.restrictions));
    EXPECT_EQ(counts.restrictions, 27);
}

// Real names of the extract: what the card stores (the search key first) and what it shows.
TEST_F(MonacoCardTest, RealNamesAreStoredWithTheirSearchKeyFirst)
{
    struct Case {
        const char *osm, *stored, *shown;
    } const kNames[] = {
        {"Avenue de la Costa", "COSTA$AVENUE DE LA", "AVENUE DE LA COSTA"},
        {"Avenue d'Ostende", "OSTENDE$AVENUE D'$", "AVENUE D'OSTENDE"},
        {"Chemin des \xC5\x92illets", "\x8CILLETS$CHEMIN DES", "CHEMIN DES \x8CILLETS"},
        {"Avenue de l'Hermitage", "HERMITAGE$AVENUE DE L'$", "AVENUE DE L'HERMITAGE"},
        {"Boulevard d'Italie", "ITALIE$BOULEVARD D'$", "BOULEVARD D'ITALIE"},
        {"Rond-Point Sainte-D\xC3\xA9vote", "SAINTE-D\xC9VOTE$ROND-POINT", "ROND-POINT SAINTE-D\xC9VOTE"},
        {"Avenue des Sp\xC3\xA9lugues", "SP\xC9LUGUES$AVENUE DES", "AVENUE DES SP\xC9LUGUES"},
        {"Boulevard de la R\xC3\xA9publique", "R\xC9PUBLIQUE$BOULEVARD DE LA", "BOULEVARD DE LA R\xC9PUBLIQUE"},
        {"Avenue du G\xC3\xA9n\xC3\xA9ral De Gaulle", "G\xC9N\xC9RAL DE GAULLE$AVENUE DU", "AVENUE DU G\xC9N\xC9RAL DE GAULLE"},
        {"Avenue Princesse Grace", "PRINCESSE GRACE$AVENUE", "AVENUE PRINCESSE GRACE"},
        {"Boulevard Albert 1er", "ALBERT 1ER$BOULEVARD", "BOULEVARD ALBERT 1ER"},
        {"Place du Casino", "CASINO$PLACE DU", "PLACE DU CASINO"},
        {"Route de la Turbie", "TURBIE$ROUTE DE LA", "ROUTE DE LA TURBIE"},
        {"Tunnel Rocher Palais", "ROCHER PALAIS$TUNNEL", "TUNNEL ROCHER PALAIS"},
        {"Avenue de La Quarantaine", "QUARANTAINE$AVENUE DE LA", "AVENUE DE LA QUARANTAINE"},
        {"Impasse de la Fontaine", "FONTAINE$IMPASSE DE LA", "IMPASSE DE LA FONTAINE"},
        {"Lacets Saint-L\xC3\xA9on", "LACETS SAINT-L\xC9ON", "LACETS SAINT-L\xC9ON"},
        {"Rue Grimaldi", "GRIMALDI$RUE", "RUE GRIMALDI"},
        {"\xC3\x88ze", "\xC8ZE", "\xC8ZE"},
        {"Cap-d'Ail", "CAP-D'AIL", "CAP-D'AIL"},
    };
    startUnit();
    MapHandle m = map(0);
    std::set<std::string> stored;
    char text[ROAD_NAME_SIZE];
    for (int k = 0; k < road_getRoadNameCount(m); ++k)
        if (road_getRoadName(text, m, k)) stored.insert(plain(text));
    for (int k = 0; k < road_getPlaceNameCount(m); ++k)
        if (road_getPlaceName(text, m, k)) stored.insert(plain(text));
    for (const Case &c : kNames) {
        SCOPED_TRACE(c.osm);
        osmimport::CardName n = osmimport::convertName(c.osm);
        EXPECT_EQ(n.stored, c.stored);
        EXPECT_EQ(n.plain, c.shown);
        EXPECT_EQ(upperCp1252(c.osm), c.shown);
        EXPECT_EQ(display(c.stored), c.shown);
        EXPECT_TRUE(stored.count(c.stored)); // on the card as written
    }
}

// Every road name is found by its stored key with no area and lies within 5 m of a segment of
// that name; the countries, places and the postal code are found.
TEST_F(MonacoCardTest, PoisEqualAnIndependentCountAndAreFoundByNameAndNearby)
{
    startUnit();
    extractcount::PoiCount count = extractcount::countPois(KX_OSM_EXTRACT);
    std::set<std::pair<char, int64_t>> imported;
    for (const auto &[id, type] : s_import.poiObjects) {
        imported.insert(id);
        EXPECT_TRUE(count.objects.count(id)) << id.first << id.second;
    }
    EXPECT_EQ(imported.size() + reportedCount("poi", count.objects), count.objects.size());
    EXPECT_GT(count.objects.size(), 400u); // about 480 in this extract

    // Every POI is found by its name on the card; one whose name is its own, at its position
    // (results of one name in one place are merged).
    std::map<std::string, int> nameCount;
    for (const mapgen::Poi &p : written_.pois.pois) nameCount[p.name]++;
    PoiSearchContext c{};
    c.noArea = 1;
    c.prefixMatch = 0;
    enpigeo_setSearchContext(&c);
    const mapgen::PoiMap &m = written_.pois;
    ASSERT_EQ(m.pois.size(), imported.size());
    for (const mapgen::Poi &p : m.pois) {
        SCOPED_TRACE(p.name);
        std::vector<PoiResult> r(100);
        std::string key = coded(p.name);
        int n = enpigeo_searchPois(r.data(), static_cast<int>(r.size()), key.c_str());
        bool found = false;
        for (int i = 0; i < n && !found; ++i) {
            NamedLocation at{};
            enpigeo_getPoiLocation(&at, &r[static_cast<size_t>(i)]);
            std::string shown = plain(r[static_cast<size_t>(i)].name); // the name, then ", " and its place
            found = shown.rfind(p.name, 0) == 0 && (shown.size() == p.name.size() || shown[p.name.size()] == ',') &&
                    (nameCount[p.name] > 1 || (at.x == p.x && at.y == p.y));
        }
        EXPECT_TRUE(found);
    }
    // And by a nearby search from its own position, at a distance of at most a few metres.
    for (const mapgen::Poi &p : m.pois) {
        SCOPED_TRACE(p.name);
        PoiSearchContext near{};
        near.centreX = p.x;
        near.centreY = p.y;
        near.areaSide = 200;
        enpigeo_setSearchContext(&near);
        std::vector<PoiResult> r(100);
        std::string key = coded(p.name);
        int n = enpigeo_searchPoisNearby(r.data(), static_cast<int>(r.size()), key.c_str());
        bool found = false;
        for (int i = 0; i < n && !found; ++i)
            found = plain(r[static_cast<size_t>(i)].name).rfind(p.name, 0) == 0 && r[static_cast<size_t>(i)].distance <= 5;
        EXPECT_TRUE(found);
    }
    enpigeo_setSearchContext(&c);
    // A POI with content keeps it, and the named settlements are there.
    NamedLocation q{};
    bool withContent = false;
    for (const mapgen::Poi &p : m.pois) {
        if (p.content.empty()) continue;
        q.x = p.x;
        q.y = p.y;
        std::snprintf(q.name, sizeof q.name, "%s", coded(p.name).c_str());
        PoiDetails d;
        char content[512];
        ASSERT_EQ(enpigeo_getPoiDetails(&d, content, sizeof content, &q), 1) << p.name;
        EXPECT_NE(plain(content).find(p.content[0].value), std::string::npos) << p.name;
        withContent = true;
        break;
    }
    EXPECT_TRUE(withContent);
    for (const char *name : {"MONTE-CARLO", "LA CONDAMINE", "FONTVIEILLE"}) {
        PoiResult r[10];
        std::string key = coded(name);
        int n = enpigeo_searchSettlements(r, 10, key.c_str());
        bool found = false;
        for (int i = 0; i < n; ++i) found = found || plain(r[i].name).rfind(name, 0) == 0;
        EXPECT_TRUE(found) << name;
    }
}

TEST_F(MonacoCardTest, GeocoderFindsEveryRoadNameAndThePlaces)
{
    startUnit();
    const mapgen::RoadMap &m = s_import.roads;
    std::map<std::string, std::vector<const mapgen::Segment *>> byName;
    for (const mapgen::Segment &s : m.segments)
        for (const std::string *n : {&s.name1, &s.name2})
            if (!n->empty()) byName[*n].push_back(&s);
    ASSERT_GT(byName.size(), 400u);
    for (const auto &[name, segments] : byName) {
        SCOPED_TRACE(name);
        std::vector<GeoResult> found = roadsNamed(name);
        ASSERT_FALSE(found.empty());
        for (const GeoResult &r : found) {
            NamedLocation at{};
            ASSERT_EQ(engeo_getRoadLocation(&at, &r), 1);
            double nearest = 1e18;
            for (const mapgen::Segment *s : segments) nearest = std::min(nearest, metresTo(m, *s, WorldPoint{at.x, at.y}));
            EXPECT_LT(nearest, 5.0);
        }
    }
    struct Place {
        int (*search)(GeoResult *, int, const char *);
        const char *key, *name;
    } const kPlaces[] = {
        {engeo_searchCountries, "MONACO", "MONACO"},     {engeo_searchCountries, "FRANCE", "FRANCE"},
        {engeo_searchPlaces, "MONTE-CARLO", "MONTE-CARLO"}, {engeo_searchPlaces, "LA CONDAMINE", "LA CONDAMINE"},
        {engeo_searchPlaces, "EZE", "\xC8ZE"},           {engeo_searchPlaces, "CAP-D'AIL", "CAP-D'AIL"},
        {engeo_searchPostalCodes, "98000", "98000"},
    };
    GeoSearchContext c{};
    c.noArea = 1;
    c.prefixMatch = 1;
    engeo_setSearchContext(&c);
    for (const Place &p : kPlaces) {
        SCOPED_TRACE(p.key);
        GeoResult r[20];
        std::string key = coded(p.key);
        int n = p.search(r, 20, key.c_str());
        bool found = false;
        for (int i = 0; i < n; ++i) found = found || baseName(r[i]) == p.name;
        EXPECT_TRUE(found);
    }
}

std::string stripHash(const std::string &n) { return n.empty() || n[0] != '#' ? n : stripHash(n.substr(1)); }

bool beginsWith(const std::string &name, const std::string &key)
{
    std::string n = coded(name), k = coded(key);
    return enaccent_compare(n.c_str(), k.c_str(), static_cast<int>(k.size())) == 0;
}

// The keys a typed key stands for: itself, with apostrophes as blanks and dots as ends of
// words ("AV. DE" and "AV.DE" are "AV DE", "AV." is "AV"), and each abbreviated word written out (a
// last word only when its long form does not begin with it).
std::vector<std::string> keyForms(const std::string &key)
{
    static const std::multimap<std::string, std::string> kLong = {
        {"BD", "BOULEVARD"}, {"BLVD", "BOULEVARD"}, {"AV", "AVENUE"}, {"AVE", "AVENUE"}, {"ST", "SAINT"},
        {"STE", "SAINTE"},   {"PL", "PLACE"},       {"R", "RUE"},     {"RTE", "ROUTE"},  {"CH", "CHEMIN"},
        {"IMP", "IMPASSE"},  {"SQ", "SQUARE"},      {"ST", "STREET"}, {"RD", "ROAD"},    {"LN", "LANE"}};
    std::string blanks;
    for (size_t i = 0; i < key.size(); ++i)
        if (key[i] != '.' || (i + 1 < key.size() && key[i + 1] != ' ' && key[i + 1] != '-'))
            blanks += key[i] == '\'' || key[i] == '.' ? ' ' : key[i];
    std::vector<std::string> forms = {blanks};
    size_t start = 0;
    while (start < blanks.size()) {
        while (start < blanks.size() && (blanks[start] == ' ' || blanks[start] == '-')) ++start;
        size_t end = blanks.find_first_of(" -", start);
        if (end == std::string::npos) end = blanks.size();
        if (end == start) break;
        std::string word = blanks.substr(start, end - start);
        std::vector<std::string> more;
        for (auto [it, last] = kLong.equal_range(word); it != last; ++it) {
            if (end == blanks.size() && it->second.rfind(word, 0) == 0) continue;
            for (const std::string &f : forms) {
                size_t at = start + f.size() - blanks.size();
                more.push_back(f.substr(0, at) + it->second + f.substr(at + word.size()));
            }
        }
        forms.insert(forms.end(), more.begin(), more.end());
        start = end;
    }
    forms.push_back(key);
    return forms;
}

// Accent-blind prefix match in the map's text code. Road names match from any word of the
// name as shown (hyphens and apostrophes count as blanks), or as stored; '#' numbers only
// from their start, their '#' set aside.
bool matches(const std::string &name, const std::string &key, bool road)
{
    if (!road) return beginsWith(name, key);
    std::string n = stripHash(name), k = stripHash(key);
    if (n != name) return beginsWith(n, k);
    std::string shown = display(n);
    std::replace(shown.begin(), shown.end(), '\'', ' ');
    for (const std::string &f : keyForms(k)) {
        if (beginsWith(n, f)) return true;
        for (size_t p = 0; p < shown.size(); ++p)
            if (shown[p] != ' ' && shown[p] != '-' && (p == 0 || shown[p - 1] == ' ' || shown[p - 1] == '-') &&
                beginsWith(shown.substr(p), f))
                return true;
    }
    return false;
}

// Streets typed as a driver reads them off the sign, in the country MONACO: each key finds the
// streets listed (by the name shown) and only streets it matches; a miss finds nothing.
TEST_F(MonacoCardTest, StreetsAreFoundAsTheSignWritesThem)
{
    struct Case {
        const char *typed;
        std::vector<const char *> found; // empty: a miss
    } const kCases[] = {
        // The full name as shown.
        {"BOULEVARD DES MOULINS", {"BOULEVARD DES MOULINS"}},
        {"AVENUE D'OSTENDE", {"AVENUE D'OSTENDE"}},
        {"RUE GRIMALDI", {"RUE GRIMALDI"}},
        {"AVENUE PRINCESSE GRACE", {"AVENUE PRINCESSE GRACE"}},
        // Without the generic word, with or without the article.
        {"DES MOULINS", {"BOULEVARD DES MOULINS"}},
        {"D'OSTENDE", {"AVENUE D'OSTENDE"}},
        {"D OSTENDE", {"AVENUE D'OSTENDE"}},
        {"OSTENDE", {"AVENUE D'OSTENDE"}},
        {"LA COSTA", {"AVENUE DE LA COSTA"}},
        // Any word, and prefixes of what is typed.
        {"GRACE", {"AVENUE PRINCESSE GRACE"}},
        {"CHARLOTTE", {"BOULEVARD PRINCESSE CHARLOTTE"}},
        {"MOUL", {"BOULEVARD DES MOULINS", "PLACE MOULINS"}},
        {"BOULEVARD DES MOU", {"BOULEVARD DES MOULINS"}},
        {"AVENUE PRINC", {"AVENUE PRINCESSE GRACE"}},
        // Abbreviations, hyphens and apostrophes.
        {"BD DES MOULINS", {"BOULEVARD DES MOULINS"}},
        {"BLVD DES MOULINS", {"BOULEVARD DES MOULINS"}},
        {"AV PRINCESSE GRACE", {"AVENUE PRINCESSE GRACE"}},
        {"AVE D'OSTENDE", {"AVENUE D'OSTENDE"}},
        {"ST CHARLES", {"AVENUE SAINT-CHARLES"}},
        {"SAINT CHARLES", {"AVENUE SAINT-CHARLES"}},
        {"STE DEVOTE", {"ROND-POINT SAINTE-D\xC9VOTE"}},
        {"R GRIMALDI", {"RUE GRIMALDI"}},
        {"PL DU CASINO", {"PLACE DU CASINO"}},
        // Abbreviations written with their dot, as signs and letters do.
        {"AV. DE LA COSTA", {"AVENUE DE LA COSTA"}},
        {"AV.DE LA COSTA", {"AVENUE DE LA COSTA"}},
        {"AV. D'OSTENDE", {"AVENUE D'OSTENDE"}},
        {"BD. DES MOULINS", {"BOULEVARD DES MOULINS"}},
        {"ST. CHARLES", {"AVENUE SAINT-CHARLES"}},
        {"R. GRIMALDI", {"RUE GRIMALDI"}},
        {"AV. DE LA COSTA.", {"AVENUE DE LA COSTA"}},
        {"AV.", {"AVENUE PRINCESSE GRACE", "AVENUE D'OSTENDE"}},
        // Generic words alone list the streets of that kind.
        {"AVENUE", {"AVENUE PRINCESSE GRACE", "AVENUE D'OSTENDE", "AVENUE DE LA COSTA"}},
        {"BOULEVARD", {"BOULEVARD DES MOULINS", "BOULEVARD PRINCESSE CHARLOTTE"}},
        // Misses stay misses: words out of order, a generic word the street does not have.
        {"BOULEVARD GRACE", {}},
        {"GRACE AVENUE", {}},
        {"MOULINS BOULEVARD", {}},
        {"RUE DES MOULINS", {}},
        {"BD GRACE", {}},
        {"BD. GRACE", {}},
        {"XYZ", {}},
    };
    startUnit();
    GeoSearchContext c{};
    c.noArea = 1;
    c.prefixMatch = 1;
    std::strcpy(c.country, coded("MONACO").c_str());
    engeo_setSearchContext(&c);
    for (const Case &k : kCases) {
        SCOPED_TRACE(k.typed);
        GeoResult r[99];
        std::string key = coded(k.typed);
        int n = engeo_searchRoads(r, 99, key.c_str());
        ASSERT_LT(n, 99);
        std::set<std::string> shown;
        for (int i = 0; i < n; ++i) {
            std::string stored = baseName(r[i]);
            shown.insert(display(stored));
            EXPECT_TRUE(matches(stored, k.typed, true)) << stored;
        }
        for (const char *name : k.found) EXPECT_TRUE(shown.count(name)) << name;
        if (k.found.empty()) {
            EXPECT_EQ(n, 0);
        }
    }
    // The same through the super sectors of an area around Monaco.
    GeoSearchContext area = c;
    area.noArea = 0;
    area.centreX = 742500;
    area.centreY = 4374000;
    area.areaSide = 6000;
    engeo_setSearchContext(&area);
    for (const Case &k : kCases) {
        SCOPED_TRACE(std::string("area: ") + k.typed);
        GeoResult r[99];
        std::string key = coded(k.typed);
        int n = engeo_searchRoads(r, 99, key.c_str());
        std::set<std::string> shown;
        for (int i = 0; i < n; ++i) shown.insert(display(baseName(r[i])));
        for (const char *name : k.found) EXPECT_TRUE(shown.count(name)) << name;
        if (k.found.empty()) {
            EXPECT_EQ(n, 0);
        }
    }
}

// Road and place searches with no filter against a brute-force scan of the model, for every
// 1- to 3-letter prefix and every whole name: under capacity the same names, at capacity a
// subset of them.
TEST_F(MonacoCardTest, SearchesEqualABruteForceScanOfTheModel)
{
    startUnit();
    GeoSearchContext c{};
    c.noArea = 1;
    c.prefixMatch = 1;
    engeo_setSearchContext(&c);
    const mapgen::RoadMap &m = s_import.roads;
    std::set<std::string> roadNames, placeNames, keys = {"", "#", "\xC8", "SAINT-", "SAINT "};
    for (const mapgen::Segment &seg : m.segments)
        for (const std::string *n : {&seg.name1, &seg.name2})
            if (!n->empty()) roadNames.insert(*n);
    for (const mapgen::Place &p : m.places)
        for (int l = 0; l <= 4; ++l)
            if (!p.names[l].empty()) placeNames.insert(p.names[l]);
    for (const auto *names : {&roadNames, &placeNames})
        for (const std::string &n : *names)
            for (size_t k = 1; k <= n.size(); ++k)
                if (k <= 3 || k == n.size()) keys.insert(n.substr(0, k));
    constexpr int kCapacity = 30;
    int total = 0;
    for (bool roads : {false, true})
        for (const std::string &key : keys) {
            SCOPED_TRACE((roads ? "roads '" : "places '") + key + "'");
            std::set<std::string> expected;
            for (const std::string &n : roads ? roadNames : placeNames)
                if (matches(n, key, roads)) expected.insert(n);
            GeoResult results[kCapacity];
            std::string k = coded(key);
            int n = roads ? engeo_searchRoads(results, kCapacity, k.c_str()) : engeo_searchPlaces(results, kCapacity, k.c_str());
            std::set<std::string> names;
            for (int i = 0; i < n; ++i) names.insert(baseName(results[i]));
            total += n;
            if (n < kCapacity) {
                EXPECT_EQ(names, expected);
            } else {
                for (const std::string &name : names) EXPECT_TRUE(expected.count(name)) << name;
            }
        }
    EXPECT_GT(total, 2000);
}

// The search gives one result per number of a street: it leads to a segment carrying that number.
TEST_F(MonacoCardTest, EveryPlacedAddressIsFoundByItsNumber)
{
    startUnit();
    ASSERT_GT(s_import.addresses.size(), 40u);
    std::map<std::pair<std::string, int32_t>, std::vector<int>> carriers;
    for (const osmimport::PlacedAddress &a : s_import.addresses) carriers[{a.street, a.number}].push_back(a.segment);
    for (const auto &[address, segments] : carriers) {
        SCOPED_TRACE(address.first + " " + std::to_string(address.second));
        bool found = false;
        for (const GeoResult &road : roadsNamed(address.first)) {
            GeoResult numbers[20];
            std::string key = std::to_string(address.second);
            int n = engeo_searchHouseNumbers(numbers, 20, &road, key.c_str());
            for (int i = 0; i < n && !found; ++i) {
                NamedLocation at{};
                if (numbers[i].parentKey != static_cast<uint32_t>(address.second) || engeo_getHouseNumberPosition(&at, &numbers[i]) != 1) continue;
                for (int g : segments)
                    found = found || metresTo(s_import.roads, s_import.roads.segments[static_cast<size_t>(g)], WorldPoint{at.x, at.y}) < 5.0;
            }
        }
        EXPECT_TRUE(found);
    }
}

// Ways of the extract whose tags are known: their segments carry the bits the tags give; gates
// and barriers closed to cars cut their roads.
TEST_F(MonacoCardTest, KnownWaysCarryTheirDirectionAndRoundaboutBits)
{
    ASSERT_TRUE(s_error.empty()) << s_error;
    struct Case {
        int64_t way;
        const char *tags;
        uint32_t flags;
    } const kWays[] = {
        {4097656, "primary, oneway=yes", 0x02},
        {24672730, "residential, oneway=-1", 0x01},
        {4229900, "residential, junction=roundabout", 0x02 | 0x40},
        {24908229, "primary, junction=roundabout", 0x02 | 0x40},
        {4227208, "residential, oneway=no", 0x00},
        {33292846, "motorway, oneway=yes, toll=yes", 0x02 | 0x10},
        {4227242, "primary_link, oneway=yes", 0x02 | 0x80},
        {4229658, "residential, oneway=yes, access=private", 0x02 | 0x0C},
        {177232619, "residential, access=no", 0x03},                  // closed both ways
        {334367776, "service, access=yes, motor_vehicle=no", 0x03},
        {167587651, "service, access=no, motor_vehicle=no", 0x03},
    };
    for (const Case &c : kWays) {
        SCOPED_TRACE(std::to_string(c.way) + " " + c.tags);
        ASSERT_TRUE(s_import.ways.count(c.way));
        for (int g : s_import.ways.at(c.way).segments) EXPECT_EQ(s_import.roads.segments[static_cast<size_t>(g)].flags, c.flags);
    }
    // Real gates and barriers on its roads: those closed to cars cut the roads meeting there
    // apart (each ends at a node of its own), unless what lies behind is a short dead end: then it
    // is closed to cars and meets the one open road at the barrier's one node. The others stay
    // one node.
    struct Barrier {
        int64_t node;
        const char *tags;
        size_t roads; // the nodes the roads end at there, for a closed node; 0: not closed
        int meeting;  // the roads that end at each of them, or at the one node (0: a shape point)
    } const kBarriers[] = {
        {846933275, "barrier=lift_gate, access=no, within a track, a short dead end behind", 1, 2},
        // Private as the roads on both sides: passed as they are, by a car whose place is on them.
        {1839392561, "barrier=gate, access=private, where a private service road meets another", 0, 2},
        {1720683863, "barrier=lift_gate, motorcar=yes, within a service road", 0, 0},
        {25185829, "barrier=lift_gate within a residential street", 0, 0},
    };
    for (const Barrier &b : kBarriers) {
        SCOPED_TRACE(std::to_string(b.node) + " " + b.tags);
        auto cut = s_import.closedNodes.find(b.node);
        EXPECT_EQ(cut == s_import.closedNodes.end() ? 0u : cut->second.size(), b.roads);
        if (b.roads == 0 && b.meeting > 0) {
            ASSERT_TRUE(s_import.osmNodes.count(b.node));
            int n = s_import.osmNodes.at(b.node), ends = 0;
            for (const mapgen::Segment &g : s_import.roads.segments) ends += (g.end1 == n) + (g.end2 == n);
            EXPECT_EQ(ends, b.meeting) << "the roads meet at one node";
            continue;
        }
        if (b.roads == 0) {
            EXPECT_FALSE(s_import.osmNodes.count(b.node)) << "a shape point the road runs through";
            continue;
        }
        std::set<int> nodes;
        for (int n : cut->second) {
            int ends = 0, closedBoth = 0;
            for (const mapgen::Segment &g : s_import.roads.segments) {
                int at = (g.end1 == n) + (g.end2 == n);
                ends += at;
                closedBoth += at && (g.flags & 0x03) == 0x03;
            }
            EXPECT_EQ(ends, b.meeting > 0 ? b.meeting : 1) << "roads at each of its nodes";
            // Left whole: the road behind it is closed to cars, the one before it open.
            if (b.meeting > 1) {
                EXPECT_EQ(closedBoth, b.meeting - 1) << "roads behind it closed to cars";
            }
            nodes.insert(n);
        }
        EXPECT_EQ(nodes.size(), b.roads);
    }
    // A roundabout's junctions with other roads carry the node flag.
    int flagged = 0;
    for (int g : s_import.ways.at(4229900).segments)
        for (int n : {s_import.roads.segments[static_cast<size_t>(g)].end1, s_import.roads.segments[static_cast<size_t>(g)].end2})
            flagged += (s_import.roads.nodes[static_cast<size_t>(n)].extraFlags & 0x800) ? 1 : 0;
    EXPECT_GT(flagged, 0);
    // Those all of whose roads are on the major network are there too, at the twin node over
    // the twin segments.
    const mapgen::RoadMap &m = s_import.roads;
    auto twinSegment = [&](int g) {
        const mapgen::Segment &s = m.segments[static_cast<size_t>(g)];
        int a = m.nodes[static_cast<size_t>(s.end1)].twin, b = m.nodes[static_cast<size_t>(s.end2)].twin;
        for (size_t t = 0; t < m.segments.size(); ++t)
            if (m.segments[t].end1 == a && m.segments[t].end2 == b) return static_cast<int>(t);
        return -1;
    };
    size_t level0 = 0, copies = 0;
    for (const mapgen::Manoeuvre &mv : m.manoeuvres) {
        if (m.nodes[static_cast<size_t>(mv.node)].level != 0) continue;
        ++level0;
        mapgen::Manoeuvre copy = mv;
        for (int &g : copy.segments) g = twinSegment(g);
        if (std::count(copy.segments.begin(), copy.segments.end(), -1) > 0) continue;
        copy.node = m.nodes[static_cast<size_t>(mv.node)].twin;
        ++copies;
        EXPECT_TRUE(std::any_of(m.manoeuvres.begin(), m.manoeuvres.end(),
                                [&](const mapgen::Manoeuvre &o) {
                                    return o.node == copy.node && o.kind == copy.kind && o.segments == copy.segments;
                                }))
            << "the major network's copy of the manoeuvre at node " << mv.node;
    }
    EXPECT_EQ(level0 + copies, m.manoeuvres.size());
    EXPECT_GT(copies, 10u); // 16: the restrictions between the primary roads
    // Each manoeuvre's segments follow each other, the first two meeting at its node.
    ASSERT_EQ(s_import.restrictions.size(), 27u);
    for (auto [relation, k] : s_import.restrictions) {
        SCOPED_TRACE(relation);
        const mapgen::Manoeuvre &mv = s_import.roads.manoeuvres[static_cast<size_t>(k)];
        ASSERT_GE(mv.segments.size(), 2u);
        auto touches = [&](int g, int node) {
            const mapgen::Segment &s = s_import.roads.segments[static_cast<size_t>(g)];
            return s.end1 == node || s.end2 == node;
        };
        EXPECT_TRUE(touches(mv.segments[0], mv.node));
        EXPECT_TRUE(touches(mv.segments[1], mv.node));
        for (size_t i = 1; i < mv.segments.size(); ++i) {
            const mapgen::Segment &a = s_import.roads.segments[static_cast<size_t>(mv.segments[i - 1])];
            EXPECT_TRUE(touches(mv.segments[i], a.end1) || touches(mv.segments[i], a.end2));
        }
    }
}

// The demo unit's card started as the unit starts (splash window, map list, loading phases):
// Monaco first, the generated countries after it, MONARB giving way like their basemaps.
class MonacoDemoUnitTest : public ScreenFixture {
  protected:
    static void SetUpTestSuite() { importMonaco(); }
};

TEST_F(MonacoDemoUnitTest, StartLoadsMonacoAsRoadMapZeroBesideTheGeneratedCountries)
{
    ASSERT_TRUE(s_error.empty()) << s_error;
    writeDemoCard(hostPath('b', "korvex").string());
    ASSERT_EQ(start("[Guide]\r\nLanguageSelection=0\r\n[User]\r\nTutorial=0\r\n"), 0);
    runFor(3000);
    ASSERT_EQ(englobal_getRoadMapCount(), 5);
    MapHandle monaco = englobal_getRoadMaps()[0];
    char tag[32];
    road_getMapTag(tag, monaco);
    EXPECT_STREQ(tag, "MONACO (OSM)");
    int detailed = 0, base = 0, conflicts = 0, errors = 0;
    roadfile_getLoadCounts(&detailed, &base, &conflicts, &errors);
    EXPECT_EQ(detailed, 4);
    EXPECT_EQ(conflicts, 4);
    EXPECT_EQ(errors, 0);
    GeoSearchContext c{};
    c.noArea = 1;
    c.prefixMatch = 1;
    engeo_setSearchContext(&c);
    GeoResult r[1];
    ASSERT_EQ(engeo_countRoads(r, 1, ""), 1);
    NamedLocation at{};
    ASSERT_EQ(engeo_getRoadLocation(&at, &r[0]), 1);
    EXPECT_EQ(engeo_resultMap(&r[0]), monaco);
    EXPECT_GE(at.x, 734900);
    EXPECT_LE(at.x, 749100);
    EXPECT_GE(at.y, 4371000);
    EXPECT_LE(at.y, 4377000);
    EXPECT_EQ(readFile('b', "korvex/curmaps.ini").rfind("[MONA]\n", 0), 0u);
    EXPECT_NE(readFile('b', "korvex/maps/OSM.TXT").find("OpenStreetMap contributors, ODbL 1.0"), std::string::npos);
}

} // namespace
