// The address tables of a road map: format aliases and rows, the country table with each
// country's profile id, and the country profiles (extra tables 0-3).
#include "mapgen.h"

#include "engine/mapdata/enformat.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace mapgen {

namespace {

// The field takes 72 bytes whatever the name's length, with zeros after the coded text. The limit
// applies to the text after toTextCode, so what counts is the coded bytes, not the plain
// characters.
void putName(std::vector<uint8_t> &b, const std::string &plain, uint8_t encoding)
{
    std::string coded = toTextCode(plain, encoding);
    if (coded.size() > FMT_NAME_MAX_LENGTH) throw std::runtime_error("mapgen: table name longer than 71 characters: " + plain);
    std::vector<uint8_t> name(72, 0);
    std::memcpy(name.data(), coded.data(), coded.size());
    b.insert(b.end(), name.begin(), name.end());
}

// Shorter text is padded with zeros, but text of exactly four bytes fills the field and leaves no
// terminating zero, so a reader must stop at four.
void putText4(std::vector<uint8_t> &b, const std::string &plain, uint8_t encoding)
{
    std::string text = toTextCode(plain, encoding);
    if (text.size() > 4) throw std::runtime_error("mapgen: format text longer than 4 characters: " + text);
    for (size_t i = 0; i < 4; ++i) put8(b, i < text.size() ? static_cast<uint8_t>(text[i]) : 0);
}

} // namespace

// Rows are appended to the caller's chunks while the record counts are assigned, so the four
// chunks must arrive empty or count and data disagree.
void writeAddressTables(const RoadMap &map, Chunk tables[4])
{
    for (const FormatAlias &a : map.formatAliases) {
        put32(tables[FMT_ROAD_FORMAT_ALIASES].data, a.id);
        putName(tables[FMT_ROAD_FORMAT_ALIASES].data, a.country, map.encoding);
    }
    tables[FMT_ROAD_FORMAT_ALIASES].records = static_cast<uint32_t>(map.formatAliases.size());
    // The order of these calls is the row's layout, with the id first and the two fixed texts
    // last.
    for (const FormatRow &r : map.formatRows) {
        put32(tables[FMT_ROAD_FORMAT_ROWS].data, r.id);
        put8(tables[FMT_ROAD_FORMAT_ROWS].data, r.element);
        put8(tables[FMT_ROAD_FORMAT_ROWS].data, r.firstLevel);
        put8(tables[FMT_ROAD_FORMAT_ROWS].data, r.lastLevel);
        put8(tables[FMT_ROAD_FORMAT_ROWS].data, r.lineBreak);
        putText4(tables[FMT_ROAD_FORMAT_ROWS].data, r.prefix, map.encoding);
        putText4(tables[FMT_ROAD_FORMAT_ROWS].data, r.suffix, map.encoding);
    }
    tables[FMT_ROAD_FORMAT_ROWS].records = static_cast<uint32_t>(map.formatRows.size());
    for (size_t i = 0; i < map.countries.size(); ++i) {
        // Profiles pair with countries by position. With three countries and two profile ids the
        // third country gets 0, and ids beyond the last country are not written.
        put32(tables[FMT_ROAD_COUNTRY_TABLE].data, i < map.countryProfiles.size() ? map.countryProfiles[i] : 0);
        putName(tables[FMT_ROAD_COUNTRY_TABLE].data, map.countries[i], map.encoding);
    }
    tables[FMT_ROAD_COUNTRY_TABLE].records = static_cast<uint32_t>(map.countries.size());
    for (const Profile &p : map.profiles) {
        put32(tables[FMT_ROAD_PROFILES].data, p.id);
        for (uint8_t slot : p.slots) put8(tables[FMT_ROAD_PROFILES].data, slot);
    }
    tables[FMT_ROAD_PROFILES].records = static_cast<uint32_t>(map.profiles.size());
}

} // namespace mapgen
