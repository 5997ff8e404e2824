// The POI map model of the map-card writer: categories, types, content tags, places, POIs and
// settlements as plain texts, and what the writer made of them (the stored tables and where
// each record went), so that tests compare decoders with the model, never with the writer.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace mapgen {

struct RoadMap;

// Languages of the translated blocks (the current-language numbering of the unit).
constexpr int POI_LANG_FRENCH = 3;
constexpr int POI_LANG_GERMAN = 4;
constexpr int POI_LANG_ITALIAN = 5;
constexpr int POI_LANGS = 4; // language 0, then French, German, Italian blocks
constexpr int POI_LANG_OF_BLOCK[POI_LANGS] = {0, POI_LANG_FRENCH, POI_LANG_GERMAN, POI_LANG_ITALIAN};

struct PoiCategory {
    uint8_t code = 0;
    std::string names[POI_LANGS]; // language 0, French, German, Italian
};

struct PoiType {
    std::string names[POI_LANGS];
    uint8_t category = 0; // category code
    uint8_t rank = 0;     // 0-3: the lowest detail level that shows it
    std::string icon;     // bitmap name in the map's icon file
};

struct PoiContentTag {
    uint8_t tag = 0; // 1..29, or 32 and above (written behind the escape byte)
    std::string names[POI_LANGS];
};

struct PoiContentItem {
    uint8_t tag = 0;
    std::string value; // bytes of 32 and above
};

struct Poi {
    int32_t x = 0, y = 0;
    std::string name;  // never empty
    std::string name2; // empty = none
    int type = 0;      // index into PoiMap::types
    uint8_t rank = 0;
    int place = 0; // place entry
    bool hasValue = false;
    uint32_t value = 0;
    bool flag20 = false;
    std::vector<std::pair<int32_t, int32_t>> points; // at most 255
    std::vector<PoiContentItem> content;
};

struct PoiSettlement {
    int32_t x = 0, y = 0;
    std::string name;
    int place = 0;
    bool marker = true;
    int extra = -1; // -1 = no extra byte
};

struct PoiPlace {
    std::string names[7]; // levels 0-4 settlements, 5 region, 6 country
    std::string postal;
};

struct PoiFormatTables; // the address tables of version 102, borrowed from a road map

struct PoiMap {
    std::string fileName = "TESTI1.MAP";
    std::string title = "Test POI";
    int version = 102;
    uint8_t flags = 0;    // bit 1 basemap
    uint8_t encoding = 1; // 1: names in the map's text code, as the road writer stores them
    int sectorSide = 8192;
    int superFactor = 4; // sectors per super sector side
    // Level l holds the POIs of rank >= levelMinRank[l]; settlements stay on level 0.
    std::vector<int> levelMinRank = {0};
    std::vector<PoiCategory> categories;
    std::vector<PoiType> types;
    std::vector<PoiContentTag> tags;
    std::vector<PoiPlace> places; // entry 0 should be an empty place
    std::vector<Poi> pois;
    std::vector<PoiSettlement> settlements;
    const RoadMap *formats = nullptr; // version 102: its address tables are copied
};

// What a reader sees of a written POI map.
struct WrittenPoiRecord {
    int poi = -1; // model index
    int level = 0;
    uint32_t offset = 0; // file offset of the record
    uint32_t contentOffset = 0;
};

struct WrittenPoiMap {
    std::vector<uint8_t> file, chk;
    std::vector<WrittenPoiRecord> records;  // in file order
    std::vector<uint32_t> settlementOffset; // per model settlement
    std::vector<std::string> poiNames;      // the stores in the text code, index 0 = ""
    std::vector<std::string> placeNames;
    std::vector<std::string> settlementNames;
    std::vector<std::string> postalCodes;
    int sectors[4] = {0, 0, 0, 0};
    int supers[4] = {0, 0, 0, 0};
};

// The POI types, categories and content tags of tools/mapgen/poitypes.txt.
struct PoiTypeTables {
    std::vector<PoiCategory> categories;
    std::vector<PoiType> types;
    std::vector<PoiContentTag> tags;
};
// Reads the tables; throws std::runtime_error on a malformed line.
PoiTypeTables readPoiTypes(const std::string &path);
// The tables built into the writer (the same file, compiled in).
const PoiTypeTables &builtinPoiTypes();

// Writes the model. Positions are quantised to their sector's grid in the model itself, so the
// model afterwards holds exactly what a reader decodes. Throws std::runtime_error when the
// model does not fit the format.
WrittenPoiMap writePoiMap(PoiMap &map);

// The companion icon file of a POI map: the map's name with "bm" ("DEMOI1.MAP" -> "DEMOI1.bm").
std::string poiIconFileName(const std::string &mapFileName);

} // namespace mapgen
