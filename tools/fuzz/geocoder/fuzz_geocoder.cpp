// A road map with arbitrary bytes in its names, tables or sectors, then a fixed script of
// geocoder searches and readers. Besides the sanitizers, a fatal stop of the engine is a
// controlled end; a read or write out of bounds is not. The first input byte selects the part:
// even the name stores, place index and name tables; odd the sector tables, sectors and the
// address tables.
#include "apps/filename.h"
#include "engine/general/gebytes.h"
#include "engine/general/enaccent.h"
#include "engine/general/geio.h"
#include "engine/mapdata/enformat.h"
#include "engine/mapdata/enfrmgeo.h"
#include "engine/mapdata/engeo.h"
#include "engine/mapdata/eninit.h"
#include "engine/mapdata/enmcache.h"
#include "engine/mapdata/enmfile.h"
#include "engine/mapdata/enrfile.h"
#include "engine/mapdata/enroad.h"
#include "engine/mapdata/ensvm.h"
#include "fuzzmapunit.h"
#include "mapgen.h"
#include "platform/host/headless/hostunit.h"
#include "platform/platform.h"

#include <cstring>
#include <filesystem>
#include <unistd.h>

namespace {

// Built once and never changed afterwards; each input patches its own copy, so bytes from one run
// cannot carry over into the next.
mapgen::MapImage s_base;

// enaccent_init comes before any call of coded(), which relies on the character weights. The town
// is fully furnished with names, country, profile and format rows before writeRoadMap turns it
// into the base image.
void setUp()
{
    fuzzmapunit_start("geo");
    enaccent_init();
    mapgen::RoadMap town = fuzzmapunit_town("FUZZ");
    mapgen::addGeocoderNames(town, 0);
    town.countries = {"TESTLAND"};
    town.countryProfiles = {1};
    mapgen::Profile p;
    p.id = 1;
    p.slots[0] = 2;
    town.profiles = {p};
    town.formatAliases = {{"TESTLAND", 3}};
    town.formatRows = {{3, 5, 0, 0, 0, "", " "}, {3, 4, 0, 0, 1, "", ""}, {3, 9, 0, 6, 1, "", ""}};
    s_base = mapgen::writeRoadMap(town).image;
}

// Entries in chk are 20 bytes long after a 4-byte start, so chunk 2 is read at byte 44. The mask
// drops the top bit of the stored value, which is not part of the offset.
uint32_t chunkOffset(int chunk) { return mapgen::get32(s_base.chk, 4 + static_cast<size_t>(chunk) * 20) & 0x7FFFFFFF; }

std::string coded(const char *plain)
{
    std::string out;
    for (const char *p = plain; *p; ++p) out += static_cast<char>(enaccent_charToWeight(static_cast<uint8_t>(*p)));
    return out;
}

// Return values are ignored on purpose of coverage: every reader runs on every result, even after
// another has failed. The context is changed only in the local c, which is not set back here.
void readAll(const GeoResult &r)
{
    GeoAddress address;
    NamedLocation at{};
    int32_t scale;
    char text[300];
    engeo_getResultAddress(&address, &r);
    engeo_getRoadLocationExtent(&at, &r, &scale);
    engeo_getPlaceLocation(&at, &r);
    engeo_getHouseNumberPosition(&at, &r);
    enfrmgeo_formatResult(text, sizeof text, &r);
    GeoSearchContext c;
    engeo_getSearchContext(&c);
    engeo_applyResultToContext(&c, &r);
}

void script()
{
    using Search = int (*)(GeoResult *, int, const char *);
    static const Search kSearches[] = {engeo_searchCountries, engeo_countCountries, engeo_searchStates, engeo_searchRegions,
                                       engeo_countRegions, engeo_searchPostalCodes, engeo_searchPlaces, engeo_countPlaces,
                                       engeo_searchPlacesSkipFlagged, engeo_searchRoads, engeo_countRoads, engeo_searchRoadNames};
    const std::string keys[] = {"", coded("T"), coded("#"), coded("S"), coded("\xC9"), coded("1")};
    Rect bounds{};
    MapHandle map = englobal_getRoadMaps()[0];
    const uint8_t *gi = mapfile_chunkData(map, FMT_RC_GLOBAL);
    // Without the chunk, bounds stays all zero and every position below collapses to the origin.
    if (gi) bounds = Rect{static_cast<int32_t>(gebytes_readU32(gi + 8)), static_cast<int32_t>(gebytes_readU32(gi + 12)),
                          static_cast<int32_t>(gebytes_readU32(gi + 16)), static_cast<int32_t>(gebytes_readU32(gi + 20))};
    // Pass 0 searches without an area and by prefix, pass 1 adds the area, and pass 2 keeps the
    // area, turns prefix matching off and names a place.
    for (int context = 0; context < 3; ++context) {
        GeoSearchContext c{};
        c.noArea = context == 0;
        c.prefixMatch = context != 2;
        // The sum is taken in 64 bits: two edges of 1500000000 add up to 3000000000, beyond
        // int32_t, while their half fits again.
        c.centreX = static_cast<int32_t>((int64_t(bounds.left) + bounds.right) / 2);
        c.centreY = static_cast<int32_t>((int64_t(bounds.bottom) + bounds.top) / 2);
        c.areaSide = 3000;
        if (context == 2) std::strcpy(c.place, coded("TOWN").c_str());
        engeo_setSearchContext(&c);
        GeoResult results[6];
        // Twelve searches with six keys make 72 calls per context, the empty key included.
        for (Search search : kSearches)
            for (const std::string &key : keys) {
                int n = search(results, 6, key.c_str());
                for (int i = 0; i < n && i < 6; ++i) readAll(results[i]);
                if (search == engeo_searchRoads && n > 0) {
                    GeoResult more[6];
                    int m = engeo_searchIntersections(more, 6, &results[0], keys[1].c_str());
                    for (int i = 0; i < m; ++i) readAll(more[i]);
                    // The house number is passed as plain text, unlike the keys that go through
                    // coded().
                    m = engeo_searchHouseNumbers(more, 6, &results[0], "1");
                    for (int i = 0; i < m; ++i) readAll(more[i]);
                    engeo_setPreferredResult(&results[n - 1]);
                }
            }
    }
    // Five points run diagonally across the bounds in quarter steps, with house numbers -1, 59,
    // 119, 179 and 239, so a negative number is tried too.
    for (int i = 0; i < 5; ++i) {
        NamedLocation where{};
        where.x = bounds.left + (bounds.right - bounds.left) / 4 * i;
        where.y = bounds.bottom + (bounds.top - bounds.bottom) / 4 * i;
        where.houseNumber = static_cast<int16_t>(i * 60 - 1);
        RoadLocation out;
        engeo_findNearestRoad(&out, &where, 7, 4);
        RoadInfo info;
        if (engeo_describePosition(&info, &where)) {
            char text[400];
            enfrmgeo_formatRoadInfo(text, sizeof text, &info);
        }
    }
}

// The eviction comes after the script so that mapcache_check sees the cache once its blocks have
// been let go. A HostStop thrown earlier skips both.
void run()
{
    if (!fuzzmapunit_loadMap()) return;
    script();
    mapcache_evictAll();
    mapcache_check();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The comma expression runs setUp once, before the first input is looked at.
    static bool ready = (setUp(), true);
    (void)ready;
    if (size == 0) return 0;
    mapgen::MapImage image = s_base;
    bool sectors = data[0] & 1;
    uint32_t from = sectors ? chunkOffset(FMT_RC_SECTOR_TABLE) : chunkOffset(FMT_RC_ROAD_TEXT);
    uint32_t to = sectors ? static_cast<uint32_t>(image.file.size()) : chunkOffset(FMT_RC_SECTOR_TABLE);
    // Byte 1 of the input lands on the first byte of the range. Surplus input is dropped, and a
    // short input leaves the rest of the range as generated. The chk data stays untouched, so
    // chunks are still found at their base offsets.
    for (size_t i = 1; i < size && from + i - 1 < to; ++i) image.file[from + i - 1] = data[i];
    fuzzmapunit_save(image);
    try {
        run();
    } catch (const HostStop &) {
        // A fatal stop of the engine: controlled, not a fault.
    }
    return 0;
}
