// Address formatting with the maps' own tables: format aliases and rows, profiles, rows and
// slots out of range, and the text of geocoder results.
#include "mapfixture.h"

#include "engine/general/enaccent.h"
#include "engine/mapdata/enfrmgeo.h"
#include "engine/mapdata/engeo.h"

namespace {

// Converts to and from text encoding 1, the one these tests use, so that expected strings can be
// written as plain literals.
std::string coded(const std::string &plain) { return mapgen::toTextCode(plain, 1); }
std::string plain(const std::string &stored) { return mapgen::fromTextCode(stored, 1); }

class ResultFormatTest : public MapFixture {
  protected:
    mapgen::RoadMap model;

    void SetUp() override
    {
        MapFixture::SetUp();
        mapgen::TownOptions o;
        o.prefix = "FMTTOWN";
        model = mapgen::makeTown(o);
        model.countries = {"TESTLAND"};
        model.countryProfiles = {5};
        mapgen::Profile p;
        p.id = 5;
        // The stored 9 reads back as 7 in the profile test, while level 0 keeps its 1.
        uint8_t slots[16] = {1, 1, 1, 1, 5, 6, 9, 2, 0, 2, 0, 5, 0, 0, 0, 0}; // slot 6 is out of range
        std::memcpy(p.slots, slots, sizeof slots);
        model.profiles = {p};
        model.formatAliases = {{"TESTLAND", 20}};
        // For MAIN, VILLE and TESTLAND the rows give "<MAIN>", then a line end from the crossing
        // row although its road is empty, then "[VILLE]" and "TESTLAND". An X in the text would
        // mean that the row for element 11 was used. The row of format 21 belongs to another
        // format than the alias names.
        model.formatRows = {{20, 5, 0, 0, 0, "<", ">"}, {20, 11, 0, 0, 1, "X", "X"}, // element 11: skipped
                            {20, 7, 0, 0, 1, "/", ""},                               // the crossing road
                            {20, 9, 0, 9, 1, "", ""},   {20, 9, 0, 0, 1, "[", "]"},  // level 9: skipped
                            {20, 9, 6, 6, 1, "", ""},   {21, 9, 5, 5, 1, "", ""}};
    }

    // Writes the model as it stands, so changes to it must come before this call. It returns void
    // because ASSERT_EQ can be used only in a void function.
    void start()
    {
        mapgen::WrittenRoadMap w = mapgen::writeRoadMap(model);
        addMap(model.fileName, w.image);
        ASSERT_EQ(startEngine(), 1);
        GeoSearchContext c{};
        c.noArea = 1;
        c.prefixMatch = 1;
        engeo_setSearchContext(&c);
    }
};

TEST_F(ResultFormatTest, MapRowsWinOverTheBuiltInOnesAndBadRowsAreSkipped)
{
    start();
    AddressFields parts{};
    std::strcpy(parts.road, coded("MAIN").c_str());
    std::strcpy(parts.levels[0], coded("VILLE").c_str());
    std::strcpy(parts.levels[6], coded("TESTLAND").c_str());
    char out[128];
    int n = enfrmgeo_formatAddress(out, sizeof out, &parts);
    // The return value is the length of the text without its terminator.
    EXPECT_EQ(n, static_cast<int>(std::strlen(out)));
    EXPECT_EQ(plain(out), "<MAIN>\n[VILLE]\nTESTLAND\n");
    // Another country falls back to the built-in formats (format 0: road, place, country).
    std::strcpy(parts.levels[6], coded("ELSEWHERE").c_str());
    enfrmgeo_formatAddress(out, sizeof out, &parts);
    EXPECT_EQ(plain(out), "MAIN\nVILLE\nELSEWHERE\n");
}

TEST_F(ResultFormatTest, ProfilesComeFromTheMapWithSlotsKeptInRange)
{
    start();
    enfrmgeo_selectCountryProfile(coded("TESTLAND").c_str(), 1);
    EXPECT_EQ(enfrmgeo_getLevelSlot(0), 1);
    EXPECT_EQ(enfrmgeo_getLevelSlot(6), 7);
    // The table ends at level 15, so level 16 reads as slot 0.
    EXPECT_EQ(enfrmgeo_getLevelSlot(16), 0);
    enfrmgeo_selectCountryProfile(coded("UNITED KINGDOM").c_str(), 1); // built in: profile 2
    EXPECT_EQ(enfrmgeo_getLevelSlot(0), 3);
    enfrmgeo_selectCountryProfile("", 1);
    // Slot 5 differs from the 1 and 3 of the two profiles before, so an empty country does not
    // keep the last selection.
    EXPECT_EQ(enfrmgeo_getLevelSlot(0), 5);
}

TEST_F(ResultFormatTest, ResultsAreFormattedFromTheirMap)
{
    start();
    GeoResult r[10];
    std::string key = coded("FMTTOWN 1");
    int n = engeo_searchPlaces(r, 10, key.c_str());
    ASSERT_GT(n, 0);
    char out[200];
    EXPECT_GT(enfrmgeo_formatResult(out, sizeof out, &r[0]), 0);
    EXPECT_NE(plain(out).find("FMTTOWN 1"), std::string::npos) << plain(out);
    EXPECT_NE(plain(out).find("TESTLAND"), std::string::npos) << plain(out);
    // A crossing prints the crossing road on its own line.
    GeoResult roads[4];
    std::string street = coded("MILL STREET");
    ASSERT_GT(engeo_searchRoads(roads, 4, street.c_str()), 0);
    GeoResult crossings[10];
    std::string avenue = coded("ELM AVENUE");
    // The key picks the crossing with ELM AVENUE among those of MILL STREET.
    ASSERT_GT(engeo_searchIntersections(crossings, 10, &roads[0], avenue.c_str()), 0);
    EXPECT_GT(enfrmgeo_formatResult(out, sizeof out, &crossings[0]), 0);
    // The crossing road found is the result's own road and takes the "<" ">" row; the road that
    // was searched follows after "/".
    EXPECT_EQ(plain(out).rfind("<ELM AVENUE>", 0), 0u) << plain(out);
    EXPECT_NE(plain(out).find(">/MILL STREET\n"), std::string::npos) << plain(out);
    // Stale results give no text.
    ASSERT_EQ(startEngine(), 1);
    EXPECT_EQ(enfrmgeo_formatResult(out, sizeof out, &r[0]), 0);
    EXPECT_STREQ(out, "");
}

} // namespace
