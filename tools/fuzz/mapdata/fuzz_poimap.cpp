// POI maps with arbitrary bytes in one part, loaded and read whole: every record and settlement
// of every sector, content items and points, arrays A-G and every table in two languages, the
// nearby search and the details. FUZZ_PART: 1 the sector tables and sector data chunks, 2 the
// name stores and tables.
#include "engine/general/geio.h"
#include "engine/mapdata/enformat.h"
#include "engine/mapdata/eninit.h"
#include "engine/mapdata/enmcache.h"
#include "engine/mapdata/enmfile.h"
#include "engine/mapdata/enpifile.h"
#include "engine/mapdata/enpigeo.h"
#include "engine/mapdata/enpoi.h"
#include "engine/mapdata/ensvm.h"
#include "fuzzmapunit.h"
#include "engine/language/la.h"
#include "mapgen.h"
#include "platform/fileprov.h"

namespace {

mapgen::WrittenPoiMap s_base;

int poiFile(int index, char *buffer)
{
    // Only index 0 names a file; any other index returns 0. The name has to agree with the one
    // under which each input's map is saved at the end.
    if (index != 0) return 0;
    std::strcpy(buffer, "b:\\korvex\\pois\\FUZZI1.MAP");
    return 1;
}

void setUp()
{
    fuzzmapunit_start("poi");
    mapgen::PoiMap m;
    const mapgen::PoiTypeTables &t = mapgen::builtinPoiTypes();
    m.categories = t.categories;
    m.types = t.types;
    m.tags = t.tags;
    m.levelMinRank = {0, 2};
    m.sectorSide = 2048;
    m.superFactor = 2;
    // Place 0 stays without names. The points of interest below use places 1 and 2 in turn.
    m.places.resize(3);
    m.places[1].names[0] = "ALDER";
    m.places[1].names[6] = "TESTLAND";
    m.places[1].postal = "1000";
    m.places[2].names[0] = "BRAMBLE";
    // The steps 733 and 397, wrapped at 6000, scatter the points over a square about three sector
    // sides of 2048 wide: i = 9 lies at x offset 6597 - 6000 = 597 and y offset 3573.
    for (int i = 0; i < 40; ++i) {
        mapgen::Poi p;
        p.x = 1000000 + (i * 733) % 6000;
        p.y = 5000000 + (i * 397) % 6000;
        // The different divisors mix the optional parts. Record 0 has a second name, a value, the
        // flag, points and content all at once, while record 1 has none of them.
        p.name = i % 3 ? "STAR CAFE" : "ROYAL HOTEL";
        p.name2 = i % 5 == 0 ? "SECOND" : "";
        p.type = i % static_cast<int>(m.types.size());
        p.rank = static_cast<uint8_t>(i % 4);
        p.place = 1 + i % 2;
        p.hasValue = i % 3 == 0;
        p.flag20 = i % 7 == 0;
        if (i % 6 == 0) p.points = {{p.x + 10, p.y}, {p.x, p.y + 10}, {p.x - 10, p.y}};
        if (i % 2 == 0) p.content = {{1, "MO-FR"}, {37, "ABC"}, {2, "+44"}};
        m.pois.push_back(p);
    }
    m.settlements = {{1003000, 5003000, "ALDER", 1, true, -1}, {1001000, 5004000, "BRAMBLE", 2, false, 7}};
    s_base = mapgen::writePoiMap(m);
}

// Reads the offset from the untouched base image, so the limits of the damaged part do not depend
// on the input.
uint32_t chunkOffset(int chunk) { return mapgen::get32(s_base.chk, 4 + static_cast<size_t>(chunk) * 20) & 0x7FFFFFFF; }

void walkTables(MapHandle map)
{
    char text[POI_NAME_SIZE];
    // The name tables are read once in each language. Language 3 stays selected for the walks and
    // searches that follow.
    for (int language : {0, 3}) {
        la_setLanguage(language);
        // Goes one past the count to try an index just out of range; the limit of 3000 keeps a
        // damaged count from taking the run's whole time.
        for (int k = 0; k < enpoi_getTypeCount(map) + 1 && k < 3000; ++k) {
            enpoi_getTypeName(text, map, k);
            enpoi_getTypeNameDefault(text, map, k);
            enpoi_getTypeIcon(text, map, k);
        }
        for (int k = 0; k < enpoi_getCategoryCount(map) + 1 && k < 3000; ++k) enpoi_getCategoryName(text, map, k);
        // A fixed range, whatever the map holds; it includes the tags 1, 2 and 37 used by the
        // generated content.
        for (int tag = 0; tag < 40; ++tag) enpoi_getContentTag(text, map, tag);
    }
    for (int k = 0; k < enpoi_getNameCount(map) + 1 && k < 3000; ++k) enpoi_getPoiName(text, map, k);
    for (int k = 0; k < enpoi_getPostalCodeCount(map) + 1 && k < 3000; ++k) enpoi_getPostalCode(text, map, k);
    for (int k = 0; k < enpoi_getPlaceNameCount(map) + 1 && k < 3000; ++k) enpoi_getPlaceName(text, map, k);
    for (int k = 0; k < enpoi_getSettlementNameCount(map) + 1 && k < 3000; ++k) enpoi_getSettlementName(text, map, k);
    uint8_t entry[FMT_POI_PLACE_ENTRY];
    for (int k = 0; k < enpoi_getPlaceIndexCount(map) + 1 && k < 3000; ++k) enpoi_getGlobalPlaceIndex(entry, map, k);
    uint8_t record[76];
    for (int k = 0; k < 4; ++k) enpoi_getFormatRecord(record, map, k, 0);
}

void walkSector(MapHandle map, uint8_t *super, uint8_t *sector)
{
    PoiRecord r = {};
    int guard = 0;
    // The decoder returns the address of the next record, and 0 ends the chain. The guard stops
    // after 3000 records, should damaged bytes make the chain very long.
    for (uint32_t a = enpoi_getFirstPoi(sector, map); a != 0 && guard++ < 3000;) {
        // The next line moves a on to the following record, so this record's address is kept for
        // the name lookup at the end of the pass.
        uint32_t at = a;
        a = enpoi_decodePoi(&r, sector, a);
        PoiPoints points;
        enpoi_decodeContentPoints(&points, &r);
        enpoi_findContent(&r);
        PoiContentItem item;
        // A position that comes back unchanged means there is no further item. The count of 300
        // also bounds a list that keeps advancing.
        for (int pos = 0, k = 0; k < 300; ++k) {
            int next = enpoi_nextContentItem(&item, &r, pos);
            if (next == pos) break;
            pos = next;
        }
        char n1[POI_NAME_SIZE], n2[POI_NAME_SIZE];
        enpoi_getPoiNames(at, n1, n2);
        enpoi_getNameRefIndex(map, super, r.nameRef1);
        enpoi_getNameRefPlaceEntry(map, super, enpoi_getNameRefPlace(map, super, r.lastNameRef));
    }
    PoiSettlementEntry e = {};
    guard = 0;
    for (uint32_t a = enpoi_getFirstSettlement(sector, map); a != 0 && guard++ < 3000;) {
        a = enpoi_decodePoiEntry(&e, sector, a);
        enpoi_getSectorSettlementIndex(map, super, e.ref);
        enpoi_getSettlementPlaceEntry(map, super, enpoi_getSettlementRefPlace(map, super, e.ref));
    }
}

void run()
{
    // The engine keeps its state between inputs within one process, so the caches and the file
    // list are reset before the newly saved map is opened.
    geio_reset();
    mapcache_reset();
    svm_reset();
    poifile_reset();
    filename_addKind("poi:", poiFile);
    // Names in the collation code, as the unit's start-up sets from config.ini's default.
    setLanguageEncoding(1);
    // The engine has to be initialised before maps are loaded. Exactly one map must load; if the
    // damaged file is refused, there is nothing to walk.
    if (!eninit_initMapEngine() || poifile_loadMaps() != 1) return;
    MapHandle map = englobal_getPoiMaps()[0];
    walkTables(map);
    for (int level = 0; level < FMT_POI_LEVELS; ++level) {
        for (int s = 0; s < enpoi_getSuperSectorCount(map, level) && s < 500; ++s) {
            uint8_t *super = enpoi_getSuperSector(map, level, s);
            if (super == nullptr) continue;
            // Declared here so that it covers the rest of this pass: the sector fetches below
            // happen while the super-sector is still being read.
            SvmSectorLock keep(super);
            // The index runs from -1 up to the count itself, so each array is asked for one value
            // before its start and one after its end.
            for (int a = POI_ARRAY_A; a <= POI_ARRAY_G; ++a)
                for (int i = -1; i <= enpoi_getArrayCount(map, super, a) && i < 3000; ++i)
                    enpoi_getArrayValue(map, super, a, i);
            // Both limits are read from the super-sector record and may be damaged. An end below
            // the start gives no pass at all, and a wide range is cut to 500 sectors.
            int first = os_readU16(super + FMT_ISS_FIRST_SECTOR), end = os_readU16(super + FMT_ISS_END_SECTOR);
            for (int i = first; i < end && i < first + 500; ++i)
                if (uint8_t *sector = enpoi_getSector(map, level, i)) walkSector(map, super, sector);
        }
    }
    // Centred on the ALDER settlement, with an area of 20000 against the 6000 over which the
    // points are spread, so the search reaches all of them in an undamaged map.
    PoiSearchContext c = {};
    c.centreX = 1003000;
    c.centreY = 5003000;
    c.areaSide = 20000;
    c.prefixMatch = 1;
    enpigeo_setSearchContext(&c);
    PoiResult results[20];
    enpigeo_searchPoisNearby(results, 20, "");
    NamedLocation q = {};
    // The beginning of the generated name "ROYAL HOTEL", not the whole of it.
    std::strcpy(q.name, "ROYAL");
    q.x = c.centreX;
    q.y = c.centreY;
    PoiDetails details;
    char content[64];
    enpigeo_getPoiDetails(&details, content, sizeof content, &q);
    mapcache_evictAll();
    mapcache_check();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool ready = (setUp(), true);
    (void)ready;
    mapgen::WrittenPoiMap image = s_base;
    // Part 1 covers the sector table up to the end of the file, the other part the postal text up
    // to the sector table. Bytes past the end of the part are dropped.
    uint32_t from = FUZZ_PART == 1 ? chunkOffset(FMT_IC_SECTOR_TABLE) : chunkOffset(FMT_IC_POSTAL_TEXT);
    uint32_t to = FUZZ_PART == 1 ? static_cast<uint32_t>(image.file.size()) : chunkOffset(FMT_IC_SECTOR_TABLE);
    for (size_t i = 0; i < size && from + i < to; ++i) image.file[from + i] = data[i];
    fuzzmapunit_saveAndRun("pois", "FUZZI1.MAP", mapgen::MapImage{image.file, image.chk}, run);
    return 0;
}
