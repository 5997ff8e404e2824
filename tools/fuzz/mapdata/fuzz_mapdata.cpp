// Map files with arbitrary bytes in one part, loaded and decoded whole. Besides the sanitizers,
// a fatal stop of the engine is fine (it is a controlled end), a read or write out of bounds
// is not. FUZZ_PART selects what the input replaces in a generated town map:
//   1 the chunk directory, 2 the sector tables and sector data, 3 the name stores and tables.
#include "platform/fileprov.h"
#include "engine/general/geio.h"
#include "engine/mapdata/enformat.h"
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
#include <fstream>
#include <unistd.h>

namespace {

// Written once by setUp and then only copied, so damage done for one input never reaches the next.
mapgen::MapImage s_base;

void setUp()
{
    fuzzmapunit_start("map");
    mapgen::RoadMap town = fuzzmapunit_town();
    s_base = mapgen::writeRoadMap(town).image;
}

// The directory has a 4-byte head and 20-byte entries, so entry 3 starts at 4 + 3 * 20 = 64. The
// top bit of the entry's first word is not part of the offset and is masked off.
[[maybe_unused]] uint32_t chunkOffset(int chunk) { return mapgen::get32(s_base.chk, 4 + static_cast<size_t>(chunk) * 20) & 0x7FFFFFFF; }

void walkNames(MapHandle map)
{
    char text[ROAD_NAME_SIZE];
    // The loops run past the counts on purpose, to put indexes beyond the end to the getters. The
    // counts come from the loaded map and can be huge, hence the limit of 5000 on the tables
    // below.
    for (int k = 0; k < road_getRoadNameCount(map) + 2; ++k) road_getRoadName(text, map, k);
    for (int k = 0; k < road_getPlaceNameCount(map) + 2; ++k) road_getPlaceName(text, map, k);
    for (int k = 0; k < road_getPostalCodeCount(map) + 2; ++k) road_getPostalCode(text, map, k);
    uint8_t entry[32];
    for (int k = 0; k < road_getGlobalPlaceCount(map) + 1 && k < 5000; ++k) road_getGlobalPlaceIndex(entry, map, k);
    int32_t a, b;
    for (int k = 0; k < road_getNameSearchCount(map) + 1 && k < 5000; ++k) road_getNameSearchEntry(&a, &b, map, k);
    for (int k = 0; k < road_getPlaceTableCount(map) + 1 && k < 5000; ++k) road_getPlaceTableEntry(&a, &b, map, k);
    road_getMapCountryName(text, map);
    uint8_t extra[76];
    for (int t = 0; t < 4; ++t) roadfile_readExtraRecord(extra, map, t, 0);
}

void walkSector(uint8_t *h)
{
    // The sector is read only while locked. The loops below leave with break rather than return,
    // so that a record that fails to decode still leads to the unlock at the end.
    if (roadfile_lockSector(h) == 0) return;
    uint32_t nodeBase = os_readU32(h + FMT_RS_NODE_BASE), segBase = os_readU32(h + FMT_RS_SEGMENT_BASE);
    uint32_t segEnd = segBase + os_readU16(h + FMT_RS_GROUP_END + 4);
    // Each step adds a size taken from the decoded record. The guard ends the walk after 4000
    // records even if damaged sizes hardly advance it.
    int guard = 0;
    for (uint32_t at = nodeBase; at < segBase && guard++ < 4000;) {
        RoadNode n;
        if (!road_decodeNode(&n, h, at, 1)) break;
        if (n.manoeuvres) {
            RoadManoeuvre m;
            road_getManoeuvre(&m, h, os_readU16(n.manoeuvres));
        }
        at += n.recordSize;
    }
    guard = 0;
    for (uint32_t at = segBase; at < segEnd && guard++ < 4000;) {
        RoadSegment s;
        if (!road_decodeSegment(&s, h, at)) break;
        HouseNumberRanges r;
        road_getHouseNumberRanges(&r, h, at);
        int32_t n1, n2;
        char text[ROAD_NAME_SIZE];
        if (road_getSegmentNameIndexes(&n1, &n2, h, at)) {
            road_getSectorRoadName(text, h, n1);
            road_getSectorRoadName(text, h, n2);
        }
        // The number of shape points is in bits 20 to 23 of the attributes, so it is 0 to 15:
        // 0x00300000 gives 3.
        int shapes = static_cast<int>((s.attributes >> 20) & 0xF);
        for (int k = 0; k < shapes; ++k) road_getShapePoint(&s, h, k);
        RoadSegment t;
        // Decoded into a second record, so that the step below still uses the size found by the
        // first decoder.
        road_decodeSegmentInSector(&t, h, at);
        at += s.recordSize;
    }
    roadfile_unlockSector(h);
}

void run()
{
    if (!fuzzmapunit_loadMap()) return;
    MapHandle map = englobal_getRoadMaps()[0];
    walkNames(map);
    for (int level = 0; level < 4; ++level) {
        uint32_t table = FMT_RC_SECTOR_TABLE + static_cast<uint32_t>(level);
        uint32_t n = mapfile_chunkRecords(map, table);
        // The record count may come from damaged bytes, so at most 2000 sectors of a level are
        // visited. Records lie FMT_RS_SIZE apart from the table's address.
        for (uint32_t i = 0; i < n && i < 2000; ++i)
            if (uint8_t *h = svm_getSector(map[table].address + i * FMT_RS_SIZE, SECTOR_ROAD)) walkSector(h);
        int first, last;
        // Close to the whole range of int32_t yet still inside it, so that the range search is
        // asked for practically everything.
        int32_t rect[4] = {-2000000000, -2000000000, 2000000000, 2000000000};
        road_findSuperSectorRange(&first, &last, map, level, rect);
    }
    mapcache_evictAll();
    mapcache_check();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The initialiser of a static runs once, so the unit and the base map are made on the first
    // input only.
    static bool ready = (setUp(), true);
    (void)ready;
    mapgen::MapImage image = s_base;
#if FUZZ_PART == 1
    // The whole directory is replaced, so its length varies with the input too. The other parts
    // overwrite bytes in place and keep the file's size.
    image.chk.assign(data, data + size);
#else
    // Part 2 reaches from the sector table to the end of the file, part 3 from the road text up to
    // the sector table. Input beyond the end of the part is ignored, and a short input leaves the
    // remaining bytes as generated.
    uint32_t from = FUZZ_PART == 2 ? chunkOffset(FMT_RC_SECTOR_TABLE) : chunkOffset(FMT_RC_ROAD_TEXT);
    uint32_t to = FUZZ_PART == 2 ? static_cast<uint32_t>(image.file.size()) : chunkOffset(FMT_RC_SECTOR_TABLE);
    for (size_t i = 0; i < size && from + i < to; ++i) image.file[from + i] = data[i];
#endif
    fuzzmapunit_save(image);
    try {
        run();
    } catch (const HostStop &) {
        // A fatal stop of the engine: controlled, not a fault.
    }
    return 0;
}
