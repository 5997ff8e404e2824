// Address formatting by country: built-in format aliases, rows and profiles, the search of
// the maps' own tables, the assembly of address text row by row and the country profile.
#include "engine/general/gebytes.h"
#include "engine/mapdata/enfrmgeo.h"

#include "engine/general/enaccent.h"
#include "engine/mapdata/enformat.h"
#include "engine/mapdata/engeo.h"
#include "engine/mapdata/engeopriv.h"
#include "engine/mapdata/enpigeo.h"
#include "engine/mapdata/enpoi.h"
#include "engine/mapdata/enrfile.h"
#include "engine/mapdata/enroad.h"
#include "engine/mapdata/neighbours.h"

#include <cstdio>
#include <cstring>

namespace {

// The numbers are part of the file format: a map's format row stores its element as a raw byte
// that readRow takes over unchanged, so inserting or reordering an enumerator would change what
// stored rows print. E_NONE and E_BLOCK_END yield no text in elementText and can act solely
// through their row's line break.
enum Element : uint8_t {
    E_POI,
    E_POI2,
    E_NONE,
    E_BLOCK_END,
    E_NUMBER,
    E_ROAD,
    E_ROAD2,
    E_ROAD3,
    E_SETTLEMENT,
    E_LEVELS,
    E_POSTAL,
};
// rowUsable accepts elements up to FMT_FORMAT_MAX_ELEMENT, so that limit has to move together with
// the last enumerator.
static_assert(E_POSTAL == FMT_FORMAT_MAX_ELEMENT && ENFRMGEO_SLOTS == FMT_PROFILE_SLOTS);

struct Alias {
    const char *name;
    uint8_t id;
};

// Several spellings lead to one format id, which is the index into kTails. The first match wins,
// and a country without an entry keeps id 0. The Spanish name is split into two literals because a
// hex escape swallows the hex digits that follow it, and the final A would otherwise become part
// of the escape.
constexpr Alias kFormatAliases[] = {
    {"UK", 1},
    {"UNITED KINGDOM", 1},
    {"GREAT BRITAIN", 1},
    {"BRITAIN", 1},
    {"USA", 2},
    {"AMERICA", 2},
    {"UNITED STATES", 2},
    {"UNITED STATES OF AMERICA", 2},
    {"AUSTRALIA", 2},
    {"CANADA", 2},
    {"DANMARK", 3},
    {"DENMARK", 3},
    {"LIECHTENSTEIN", 3},
    {"F\xDCRSTENTUM", 3},
    {"SWEDEN", 3},
    {"SVERIGE", 3},
    {"NETHERLANDS", 3},
    {"NEDERLAND", 3},
    {"FRANCE", 4},
    {"LUXEMBOURG", 4},
    {"ITALY", 5},
    {"ITALIA", 5},
    {"NEW ZEALAND", 6},
    {"NZ", 6},
    {"SPAIN", 7},
    {"ESPA\xD1"
     "A",
     7},
    {"ESPANA", 7},
    {"ANDORRA", 8},
    {"ENGLAND", 9},
    {"SCOTLAND", 9},
    {"WALES", 9},
    {"CYMRU", 9},
    {"NORTHERN IRELAND", 9},
    {"BELGIUM", 10},
    {"BELGIE", 10},
    {"BELGI\xCB", 10},
    {"BELGIQUE", 10},
    {"BELGIEN", 10},
    {"GERMANY", 11},
    {"DEUTSCHLAND", 11},
    {"AUSTRIA", 11},
    {"OSTERREICH", 11},
    {"\xD6STERREICH", 11},
    {"FINLAND", 12},
    {"SUOMI", 12},
    {"IRELAND", 13},
    {"SWITZERLAND", 14},
    {"SUISSE", 14},
    {"SCHWEIZ", 14},
    {"SVIZZERA", 14},
    {"SVIZRA", 14},
    {"PORTUGAL", 15},
    {"NORWAY", 16},
    {"NORGE", 16},
    {"N\xD8RGE", 16},
};
static_assert(sizeof kFormatAliases / sizeof kFormatAliases[0] == 55);

// These ids are separate from those of kFormatAliases: BELGIUM has format 10 but profile 1. The
// empty name at the top lets a blank country match at once and get profile 0, which is also what
// an unlisted country gets.
constexpr Alias kProfileAliases[] = {
    {"", 0},
    {"BELGIUM", 1},
    {"BELGIE", 1},
    {"BELGI\xCB", 1},
    {"BELGIQUE", 1},
    {"BELGIEN", 1},
    {"UK", 2},
    {"UNITED KINGDOM", 2},
    {"GREAT BRITAIN", 2},
    {"BRITAIN", 2},
    {"ANDORRA", 3},
    {"SPAIN", 4},
    {"ESPA\xD1"
     "A",
     4},
    {"ESPANA", 4},
    {"IRELAND", 5},
    {"PORTUGAL", 6},
    {"NORWAY", 7},
    {"NORGE", 7},
    {"N\xD8RGE", 7},
    {"DANMARK", 8},
    {"DENMARK", 8},
    {"LIECHTENSTEIN", 8},
    {"F\xDCRSTENTUM", 8},
    {"SWEDEN", 8},
    {"SVERIGE", 8},
    {"NETHERLANDS", 8},
    {"NEDERLAND", 8},
};
static_assert(sizeof kProfileAliases / sizeof kProfileAliases[0] == 27);

// The ids at the right are those that reach the row through kProfileOfId, not positions in this
// table.
constexpr uint8_t kProfileSlots[][ENFRMGEO_SLOTS] = {
    {5, 5, 5, 5, 5, 6, 7, 2, 0, 2, 0, 5, 0, 0, 0, 0}, // 0
    {4, 4, 4, 4, 5, 6, 7, 2, 0, 2, 0, 5, 0, 0, 0, 0}, // 1
    {3, 3, 3, 5, 5, 6, 7, 2, 0, 2, 0, 5, 0, 0, 0, 0}, // 2, 4, 5, 6, 7, 8
    {2, 2, 5, 5, 5, 6, 7, 2, 0, 2, 0, 5, 0, 0, 0, 0}, // 3
};
// Translates a profile id into a row of kProfileSlots: id 3 gives row 3, while ids 4 to 8 share
// row 2. A new id in kProfileAliases needs an entry here, because enfrmgeo_selectCountryProfile
// treats an id past the end as 0.
constexpr uint8_t kProfileOfId[] = {0, 1, 2, 3, 2, 2, 2, 2, 2};

// One row without its id: element, levels, line break, prefix, suffix.
struct Piece {
    // first and last form an inclusive range of place levels and affect the text of E_LEVELS rows
    // alone.
    uint8_t element, first, last, lineBreak;
    // At most four characters of each reach the row; copyText drops the rest.
    const char *prefix, *suffix;
};
// Every format opens with the POI block.
constexpr Piece kHead[] = {{E_POI, 0, 0, 0, "", " "},
                           {E_POI2, 0, 0, 1, "(", ")"},
                           {E_NONE, 0, 0, 0, "", " "},
                           {E_BLOCK_END, 0, 0, 1, "", " "}};

#define P(e, a, b, br, pre, suf)                                                                                       \
    Piece { e, a, b, br, pre, suf }
#define NUMBER_ROAD P(E_NUMBER, 0, 0, 0, "", " "), P(E_ROAD, 0, 0, 0, "", " ")
#define ROAD_NUMBER P(E_ROAD, 0, 0, 0, "", " "), P(E_NUMBER, 0, 0, 0, "", " ")
// The road and number pieces carry no line break, so the break of the E_ROAD2 piece ends their
// line. It does so even when there is no second road name, because enfrmgeo_appendElement handles
// the break apart from the text.
#define ROAD2_ROAD3 P(E_ROAD2, 0, 0, 1, "(", ")"), P(E_ROAD3, 0, 0, 1, "", "")
#define LV(a, b, br, suf) P(E_LEVELS, a, b, br, "", suf)
// There is no line break here: a later level piece ends the line, so postal code, settlement and
// place name stand side by side.
#define POSTAL_SETTLEMENT P(E_POSTAL, 0, 0, 0, "", " "), P(E_SETTLEMENT, 0, 0, 0, "", " ")

// Format 0 serves the countries that have no alias.
constexpr Piece kTail0[] = {
    NUMBER_ROAD,     ROAD2_ROAD3,    P(E_SETTLEMENT, 0, 0, 1, "", ""), LV(0, 4, 1, ""), P(E_POSTAL, 0, 0, 1, "", ""),
    LV(5, 5, 1, ""), LV(6, 6, 1, "")};
constexpr Piece kTail1[] = {NUMBER_ROAD,     ROAD2_ROAD3,     P(E_SETTLEMENT, 0, 0, 1, "", ""),
                            LV(0, 2, 1, ""), LV(3, 5, 1, ""), P(E_POSTAL, 0, 0, 1, "", ""),
                            LV(6, 6, 1, "")};
// With level 2 "SPRINGFIELD", level 5 "IL" and postal code "62701" the pieces add "SPRINGFIELD, ",
// "IL " and "62701", which gives the single line "SPRINGFIELD, IL 62701".
constexpr Piece kTail2[] = {NUMBER_ROAD,       ROAD2_ROAD3,      P(E_SETTLEMENT, 0, 0, 0, "", " "),
                            LV(0, 4, 0, ", "), LV(5, 5, 0, " "), P(E_POSTAL, 0, 0, 1, "", ""),
                            LV(6, 6, 1, "")};
constexpr Piece kTail3[] = {ROAD_NUMBER,     ROAD2_ROAD3,     POSTAL_SETTLEMENT,
                            LV(0, 2, 1, ""), LV(3, 5, 1, ""), LV(6, 6, 1, "")};
constexpr Piece kTail4[] = {NUMBER_ROAD,     ROAD2_ROAD3,     POSTAL_SETTLEMENT, LV(0, 2, 1, ""),
                            LV(3, 3, 1, ""), LV(4, 5, 1, ""), LV(6, 6, 1, "")};
constexpr Piece kTail5[] = {ROAD_NUMBER,       ROAD2_ROAD3,     POSTAL_SETTLEMENT,
                            LV(0, 4, 0, ", "), LV(5, 5, 1, ""), LV(6, 6, 1, "")};
constexpr Piece kTail6[] = {NUMBER_ROAD,      ROAD2_ROAD3,      P(E_SETTLEMENT, 0, 0, 0, "", " "),
                            LV(0, 3, 1, " "), LV(4, 5, 0, " "), P(E_POSTAL, 0, 0, 1, "", " "),
                            LV(6, 6, 1, "")};
// The comma belongs to the number's prefix and the road has no suffix, so a road with number 5
// ends in ", 5", and a road without a number shows no stray comma.
constexpr Piece kTail7[] = {P(E_ROAD, 0, 0, 0, "", ""),
                            P(E_NUMBER, 0, 0, 0, ", ", ""),
                            P(E_ROAD2, 0, 0, 1, " (", ")"),
                            P(E_ROAD3, 0, 0, 1, "", ""),
                            POSTAL_SETTLEMENT,
                            LV(0, 2, 0, " "),
                            P(E_LEVELS, 3, 5, 1, "(", ")"),
                            LV(6, 6, 1, "")};
// There is no E_POSTAL piece, so a postal code in the parts is not printed in this format.
constexpr Piece kTail8[] = {P(E_ROAD, 0, 0, 0, "", ""),
                            P(E_NUMBER, 0, 0, 0, ", ", ""),
                            P(E_ROAD2, 0, 0, 1, " (", ")"),
                            P(E_ROAD3, 0, 0, 1, "", ""),
                            P(E_SETTLEMENT, 0, 0, 0, "", " "),
                            LV(0, 1, 1, ""),
                            LV(2, 5, 1, ""),
                            LV(6, 6, 1, "")};
constexpr Piece kTail9[] = {NUMBER_ROAD,     ROAD2_ROAD3,     P(E_SETTLEMENT, 0, 0, 1, "", ""),
                            LV(0, 3, 1, ""), LV(4, 5, 1, ""), P(E_POSTAL, 0, 0, 1, "", ""),
                            LV(6, 6, 1, "")};
constexpr Piece kTail10[] = {ROAD_NUMBER,     ROAD2_ROAD3,     POSTAL_SETTLEMENT,
                             LV(0, 3, 1, ""), LV(4, 5, 1, ""), LV(6, 6, 1, "")};
constexpr Piece kTail11[] = {ROAD_NUMBER,     ROAD2_ROAD3,     POSTAL_SETTLEMENT,
                             LV(0, 4, 1, ""), LV(5, 5, 1, ""), LV(6, 6, 1, "")};
constexpr Piece kTail13[] = {NUMBER_ROAD,     ROAD2_ROAD3,     POSTAL_SETTLEMENT,
                             LV(0, 2, 1, ""), LV(3, 5, 1, ""), LV(6, 6, 1, "")};
constexpr Piece kTail15[] = {ROAD_NUMBER,     ROAD2_ROAD3,     POSTAL_SETTLEMENT,
                             LV(0, 2, 1, ""), LV(3, 5, 1, ""), LV(6, 6, 1, "")};
#undef P
#undef NUMBER_ROAD
#undef ROAD_NUMBER
#undef ROAD2_ROAD3
#undef LV
#undef POSTAL_SETTLEMENT

struct Tail {
    const Piece *pieces;
    int count;
};
// The count comes from sizeof, so the argument must be the array itself and not a pointer to it.
#define T(a)                                                                                                           \
    Tail { a, static_cast<int>(sizeof a / sizeof a[0]) }
// The index is the format id. Ids 11, 12 and 14 share one tail, as do 15 and 16, but makeRows
// still writes separate rows for each id. An alias id of 17 or more would find no rows, and
// enfrmgeo_formatAddress would return 0.
constexpr Tail kTails[17] = {T(kTail0),  T(kTail1),  T(kTail2),  T(kTail3),  T(kTail4),  T(kTail5),
                             T(kTail6),  T(kTail7),  T(kTail8),  T(kTail9),  T(kTail10), T(kTail11),
                             T(kTail11), T(kTail13), T(kTail11), T(kTail15), T(kTail15)};
#undef T

constexpr int countRows()
{
    int n = 0;
    // The 4 stands for the pieces of kHead and has to follow that table. Seventeen heads make 68
    // rows and the tails 153 (fifteen of 9, one of 10, one of 8), together 221.
    for (const Tail &t : kTails) n += 4 + t.count;
    return n;
}
constexpr int BUILTIN_ROWS = countRows();
static_assert(BUILTIN_ROWS == 221);

// A text of four characters fills the field without a terminator, while ", " is stored as two
// characters and two zero bytes. Readers must bound the length themselves, as
// enfrmgeo_appendElement does.
constexpr void copyText(char out[4], const char *in)
{
    for (int i = 0; i < 4; ++i) out[i] = 0;
    for (int i = 0; i < 4 && in[i]; ++i) out[i] = in[i];
}

// The wrapper lets makeRows return the array by value, which the language does not allow for a
// bare array.
struct BuiltinRows {
    AddressFormatRow rows[BUILTIN_ROWS];
};

// Writes head and tail for ids 0 to 16 in turn, so the rows of one id lie side by side.
// findBuiltinFormat describes a format as a first row and a count and depends on that.
constexpr BuiltinRows makeRows()
{
    BuiltinRows b{};
    int n = 0;
    auto add = [&](uint32_t id, const Piece &p) {
        AddressFormatRow &r = b.rows[n++];
        r.id = id;
        r.element = p.element;
        r.firstLevel = p.first;
        r.lastLevel = p.last;
        r.lineBreak = p.lineBreak;
        copyText(r.prefix, p.prefix);
        copyText(r.suffix, p.suffix);
    };
    for (uint32_t id = 0; id < 17; ++id) {
        for (const Piece &p : kHead) add(id, p);
        for (int i = 0; i < kTails[id].count; ++i) add(id, kTails[id].pieces[i]);
    }
    return b;
}
// Evaluated at compile time: the table needs no start-up code, and a write past BUILTIN_ROWS would
// stop the build.
constexpr BuiltinRows kRows = makeRows();

// The one current profile. enfrmgeo_selectCountryProfile overwrites it and returns a pointer to
// it, so a pointer kept from an earlier call shows the slots of the newer country.
uint8_t s_profile[ENFRMGEO_SLOTS];

// Where the last format search found its rows.
struct FormatSource {
    MapHandle map; // nullptr: built in
    // Row numbers within that map's own row table, or within kRows for the built-in formats.
    int first, count;
};

bool namesEqual(const char *stored, const char *name)
{
    if (std::strncmp(stored, name, GEO_NAME_SIZE) == 0) return true;
    // When the spellings differ, the stored name is turned letter by letter into its weight form
    // and compared again, so a country name already given in that form matches too. The name
    // passed in is not converted.
    char coded[GEO_NAME_SIZE];
    int i = 0;
    for (; stored[i] && i < GEO_NAME_SIZE - 1; ++i)
        coded[i] = static_cast<char>(enaccent_charToWeight(static_cast<uint8_t>(stored[i])));
    coded[i] = '\0';
    return std::strncmp(coded, name, GEO_NAME_SIZE) == 0;
}

// The address tables of a road map (version 111) or of a POI map (version 102) alike.
bool isPoiMap(MapHandle map)
{
    // A handle missing from the list of loaded POI maps counts as a road map for the readers
    // below. enfrmgeo_formatPoiResult uses the same test to drop the handle of a map that is not
    // loaded.
    for (int i = 0; i < englobal_getPoiMapCount(); ++i)
        if (englobal_getPoiMaps()[i] == map) return true;
    return false;
}
int tableCount(MapHandle map, int table)
{
    // Both kinds of map are asked with the same table number, which lets callers pass one
    // FMT_ROAD_ constant for either.
    return isPoiMap(map) ? enpoi_getFormatCount(map, table) : roadfile_getExtraTableCount(map, table);
}
int readRecord(uint8_t *out, MapHandle map, int table, uint32_t n)
{
    // The caller's buffer must hold a whole record of the table: 76 bytes for an alias, 16 for a
    // format row, 20 for a profile.
    return isPoiMap(map) ? enpoi_getFormatRecord(out, map, table, static_cast<int>(n))
                         : roadfile_readExtraRecord(out, map, table, n);
}

// An id record of the maps' alias tables: {u32 id, 72-byte name}.
bool readAlias(MapHandle map, int table, int i, uint32_t *id, char *name)
{
    uint8_t record[76];
    if (!readRecord(record, map, table, static_cast<uint32_t>(i))) return false;
    *id = gebytes_readU32(record);
    std::memcpy(name, record + 4, GEO_NAME_SIZE);
    // The stored name may fill its field; the last byte is given up for the terminator so that
    // string calls stop there.
    name[GEO_NAME_SIZE - 1] = '\0';
    return true;
}

// Takes the fields over without judging them; enfrmgeo_formatAddress passes the row to rowUsable
// before its levels index anything. A failed read leaves the row as it was.
bool readRow(MapHandle map, int i, AddressFormatRow *row)
{
    uint8_t record[16];
    if (!readRecord(record, map, FMT_ROAD_FORMAT_ROWS, static_cast<uint32_t>(i))) return false;
    row->id = gebytes_readU32(record);
    row->element = record[4];
    row->firstLevel = record[5];
    row->lastLevel = record[6];
    row->lineBreak = record[7];
    std::memcpy(row->prefix, record + 8, 4);
    std::memcpy(row->suffix, record + 12, 4);
    return true;
}

// The run of rows of the country's format in one road map.
bool findInMap(FormatSource *found, MapHandle map, const char *country)
{
    int aliases = tableCount(map, FMT_ROAD_FORMAT_ALIASES);
    for (int i = 0; i < aliases; ++i) {
        uint32_t id;
        char name[GEO_NAME_SIZE];
        // Here the names must be equal byte for byte; the second try in weight form that
        // namesEqual makes applies to the built-in tables alone.
        if (!readAlias(map, FMT_ROAD_FORMAT_ALIASES, i, &id, name) || std::strncmp(name, country, GEO_NAME_SIZE) != 0)
            continue;
        int rows = tableCount(map, FMT_ROAD_FORMAT_ROWS), first = -1, count = 0;
        AddressFormatRow row;
        // Takes the first unbroken run of the id. With row ids 3, 3, 7, 7, 7, 9 and id 7, first
        // becomes 2 and count 3, and the scan stops at row 5.
        for (int r = 0; r < rows; ++r) {
            // A read error ends the scan but keeps the rows counted so far.
            if (!readRow(map, r, &row)) break;
            if (row.id == id) {
                if (first < 0) first = r;
                ++count;
            } else if (first >= 0) {
                break;
            }
        }
        // An alias without rows ends the search of this map, and the caller goes on to the next
        // one.
        if (count == 0) return false;
        *found = {map, first, count};
        return true;
    }
    return false;
}

// The country's format in the result's own maps (road map, then POI map) with `givenOnly`;
// otherwise in every road map and then every POI map but those two.
bool findMapFormat(FormatSource *found, const AddressFields *parts, bool givenOnly)
{
    const char *country = parts->levels[6];
    if (givenOnly)
        return (parts->roadMap && findInMap(found, parts->roadMap, country)) ||
               (parts->poiMap && findInMap(found, parts->poiMap, country));
    // Road maps come before POI maps, so their format wins when both kinds list the country. The
    // given maps are skipped because the call with `givenOnly` has searched them already.
    MapHandle *roads = englobal_getRoadMaps();
    for (int i = 0; i < englobal_getRoadMapCount(); ++i)
        if (roads[i] != parts->roadMap && findInMap(found, roads[i], country)) return true;
    MapHandle *pois = englobal_getPoiMaps();
    for (int i = 0; i < englobal_getPoiMapCount(); ++i)
        if (pois[i] != parts->poiMap && findInMap(found, pois[i], country)) return true;
    return false;
}

void findBuiltinFormat(FormatSource *found, const char *country)
{
    // Id 0, the general format, stays when no alias matches.
    uint32_t id = 0;
    for (const Alias &a : kFormatAliases)
        if (namesEqual(a.name, country)) {
            id = a.id;
            break;
        }
    int first = 0;
    while (first < BUILTIN_ROWS && kRows.rows[first].id != id) ++first;
    int count = 0;
    while (first + count < BUILTIN_ROWS && kRows.rows[first + count].id == id) ++count;
    *found = {nullptr, first, count};
}

// i counts from the start of the run, not of the table. A map row is read anew on each call and
// may fail, which a built-in row cannot.
bool rowAt(const FormatSource &source, int i, AddressFormatRow *row)
{
    if (source.map == nullptr) {
        *row = kRows.rows[source.first + i];
        return true;
    }
    return readRow(source.map, source.first + i, row);
}

// Map rows are file bytes: an element or level out of range would index outside the record.
bool rowUsable(const AddressFormatRow &row)
{
    // A range whose firstLevel lies above lastLevel passes, since it merely gives an empty text in
    // elementText.
    return row.element <= FMT_FORMAT_MAX_ELEMENT && row.firstLevel <= FMT_FORMAT_MAX_LEVEL &&
           row.lastLevel <= FMT_FORMAT_MAX_LEVEL;
}

// Road names alone go through this; place names, house numbers and postal codes are printed as
// they are stored.
void displayForm(char *out, const char *stored) { road_formatName(out, stored); }

// The result points either into the parts or to `buffer`, so it must be used before the next call
// reuses the buffer. An empty text means that the row prints nothing.
const char *elementText(char *buffer, const AddressFields *p, const AddressFormatRow &row, char *lastPlace)
{
    buffer[0] = '\0';
    switch (row.element) {
    // The second POI name moves up when the first is missing; E_POI2 then yields nothing, which
    // keeps the name from appearing twice. E_ROAD and E_ROAD2 treat the first two road names in
    // the same way.
    case E_POI: return p->poiName[0] ? p->poiName : p->poiName2;
    case E_POI2: return p->poiName[0] ? p->poiName2 : buffer;
    case E_NUMBER: return p->houseNumber;
    case E_ROAD: displayForm(buffer, p->road[0] ? p->road : p->road2); return buffer;
    case E_ROAD2:
        if (p->road[0]) displayForm(buffer, p->road2);
        return buffer;
    case E_ROAD3: displayForm(buffer, p->road3); return buffer;
    case E_SETTLEMENT: return p->settlement;
    case E_POSTAL: return p->postalCode;
    case E_LEVELS:
        // Gives one name per row: the first from the low end that is filled and does not repeat
        // the last place printed. With "A" at levels 1 and 3 and "B" at level 4, the range 0 to 2
        // prints "A", and the range 3 to 5 skips level 3 and prints "B".
        for (int l = row.firstLevel; l <= row.lastLevel; ++l) {
            const char *text = p->levels[l];
            if (text[0] == '\0') continue;
            // Levels 5 and 6 are exempt, so a region or country named like its city still gets
            // printed.
            if (l < 5 && std::strncmp(text, lastPlace, GEO_NAME_SIZE) == 0) continue;
            engeo_copyName(lastPlace, text);
            return text;
        }
        return buffer;
    default: return buffer;
    }
}

} // namespace

void enfrmgeo_appendElement(char *out, int size, const char *text, const AddressFormatRow *row)
{
    size_t length = std::strlen(out);
    // The stored texts may fill all four bytes; the fifth byte guarantees a terminator.
    char prefix[5] = {}, suffix[5] = {};
    std::memcpy(prefix, row->prefix, 4);
    std::memcpy(suffix, row->suffix, 4);
    // An element goes in whole or not at all, with a byte left for the terminator. With size 10
    // and "AB" present, five letters and a one-space suffix make 8 and fit, while seven letters
    // make 10 and are dropped. A shorter element may still be added afterwards.
    if (text[0] && length + std::strlen(prefix) + std::strlen(text) + std::strlen(suffix) < static_cast<size_t>(size)) {
        std::strcat(out, prefix);
        std::strcat(out, text);
        std::strcat(out, suffix);
        length = std::strlen(out);
    }
    // The break is handled even if the text was empty or dropped, since it closes the line that
    // earlier rows began.
    if (!row->lineBreak) return;
    const char *lineStart = std::strrchr(out, '\n');
    lineStart = lineStart ? lineStart + 1 : out;
    // Nothing stands on the current line yet, so rows with missing elements leave no blank lines.
    if (*lineStart == '\0') return;
    while (length > 0 && out[length - 1] == ' ') out[--length] = '\0';
    // The trailing spaces are gone by now. If newline and terminator do not both fit, the next
    // element simply continues on the same line.
    if (length + 1 < static_cast<size_t>(size)) {
        out[length] = '\n';
        out[length + 1] = '\0';
    }
}

int enfrmgeo_formatAddress(char *out, int size, const AddressFields *parts)
{
    if (out == nullptr || size <= 0) return 0;
    out[0] = '\0';
    FormatSource source{};
    bool given = parts->roadMap || parts->poiMap;
    // A format in the address's own maps takes precedence over one for the same country in another
    // map.
    bool found = given && findMapFormat(&source, parts, true);
    // A given POI map without the country's format gives way to the other maps too.
    if (!found) found = findMapFormat(&source, parts, false);
    if (!found) findBuiltinFormat(&source, parts->levels[6]);
    if (source.count == 0) return 0;
    // Starts empty for each address; elementText carries the last printed level name from row to
    // row in it.
    char lastPlace[GEO_NAME_SIZE] = {};
    char buffer[GEO_NAME_SIZE];
    for (int i = 0; i < source.count; ++i) {
        AddressFormatRow row;
        if (!rowAt(source, i, &row)) break;
        // An unusable row is passed over together with its line break, whereas an unreadable one
        // ends the address.
        if (!rowUsable(row)) continue;
        enfrmgeo_appendElement(out, size, elementText(buffer, parts, row, lastPlace), &row);
    }
    return static_cast<int>(std::strlen(out));
}

namespace {

// Puts a place index at its level within [first, last]: where it already stands, else at the
// lowest level; the other levels of the range are cleared. Returns the level it took.
int placeInRange(uint16_t *levels, int index, int first, int last, int avoid)
{
    int at = -1;
    // Searching downwards keeps the highest level at which the index stands. With levels {7, 0, 9,
    // 0, 0}, index 9 and the range 0 to 4, level 2 is kept and level 0 is cleared.
    for (int l = last; l >= first; --l)
        if (levels[l] == index && l != avoid && at < 0) at = l;
    if (at < 0) {
        at = first;
        // Steps past the level taken by the place set before, unless the range ends there. With
        // the own place at 0 and a parent range of 0 to 4, the parent lands at 1.
        if (at == avoid && at < last) ++at;
    }
    for (int l = first; l <= last; ++l)
        if (l != at && l != avoid) levels[l] = 0;
    levels[at] = static_cast<uint16_t>(index);
    return at;
}

// A place result's own place and its parent, each packed as index | first level << 16 | last
// level << 24, put into the hierarchy; the country stays when neither range held it.
void placeOwnAndParent(uint16_t *levels, uint32_t ownKey, uint32_t parentKey)
{
    // placeInRange may clear level 6 when a range includes it, so the country is remembered first.
    uint16_t country = levels[6];
    int own = static_cast<int>(ownKey & 0xFFFF);
    // The key 0x04000012, for example, unpacks to index 18 with levels 0 to 4.
    int ownFirst = (ownKey >> 16) & 0xFF, ownLast = (ownKey >> 24) & 0xFF;
    int taken = -1;
    // The levels are whole bytes of the key and can reach 255, so they are checked before they
    // index the hierarchy. The own place goes first and its level is passed on, so that placing
    // the parent does not clear it.
    if (ownFirst <= ownLast && ownLast < GEO_LEVELS) taken = placeInRange(levels, own, ownFirst, ownLast, -1);
    int parent = static_cast<int>(parentKey & 0xFFFF);
    int parentFirst = (parentKey >> 16) & 0xFF, parentLast = (parentKey >> 24) & 0xFF;
    // Index 0 means that there is no parent.
    if (parent != 0 && parentFirst <= parentLast && parentLast < GEO_LEVELS)
        placeInRange(levels, parent, parentFirst, parentLast, taken);
    if (levels[6] == 0) levels[6] = country;
}

} // namespace

int enfrmgeo_formatResult(char *out, int size, const GeoResult *result)
{
    if (out == nullptr || size <= 0) return 0;
    out[0] = '\0';
    if (!engeo_checkGeneration(result)) return 0;
    AddressFields parts;
    // Zero bytes give empty names and null map handles, which the later steps read as not yet
    // known.
    std::memset(&parts, 0, sizeof parts);
    // May be nullptr when the map is not loaded; what the result itself carries as text can then
    // still be printed.
    MapHandle map = engeo_resultMap(result);
    uint16_t levels[GEO_LEVELS];
    // A copy, because placeOwnAndParent rearranges the levels and the caller's result must stay as
    // it is.
    std::memcpy(levels, result->hierarchy, sizeof levels);
    uint16_t postal = result->postalCodeIndex;
    parts.roadMap = map;
    switch (result->type) {
    case RESULT_ROAD:
        if (map) {
            engeo_roadName(parts.road, map, static_cast<int>(result->nameKey));
            if (result->segment >= 0) engeo_roadName(parts.road3, map, result->segment);
        } else {
            postal = 0;
        }
        break;
    case RESULT_ROAD_NAME: engeo_copyName(parts.road, result->name); break;
    case RESULT_ADDRESS:
        // For an address result parentKey holds the house number, not a packed place.
        std::snprintf(parts.houseNumber, sizeof parts.houseNumber, "%u", result->parentKey);
        if (map) engeo_roadName(parts.road, map, static_cast<int>(result->nameKey));
        if (postal == 0 && map) {
            GeoAddress address;
            if (engeo_getResultAddress(&address, result)) engeo_copyName(parts.postalCode, address.lines[8]);
        }
        break;
    case RESULT_COUNTRY: engeo_copyName(parts.levels[6], result->name); break;
    default:
        if (result->type == RESULT_REGION) engeo_copyName(parts.levels[5], result->name);
        // For these types nameKey and parentKey are packed places, whereas a road or address
        // result has a plain road-name index in nameKey.
        if (result->type >= RESULT_REGION && result->type <= 8) placeOwnAndParent(levels, result->nameKey, result->parentKey);
        break;
    }
    if (map) {
        // Names already taken from the result are kept; index 0 stands for no place.
        for (int l = 0; l < GEO_LEVELS; ++l)
            if (parts.levels[l][0] == '\0' && levels[l] != 0) engeo_placeName(parts.levels[l], map, levels[l]);
        if (parts.postalCode[0] == '\0' && postal != 0) engeo_postalName(parts.postalCode, map, postal);
    }
    // The country selects the format, so a result that names none borrows it from the geocoder's
    // search context, and failing that from the POI search context.
    if (parts.levels[6][0] == '\0') {
        GeoSearchContext context;
        engeo_getSearchContext(&context);
        engeo_copyName(parts.levels[6], context.country);
    }
    if (parts.levels[6][0] == '\0') {
        PoiSearchContext poi;
        enpigeo_getSearchContext(&poi);
        engeo_copyName(parts.levels[6], poi.country);
    }
    return enfrmgeo_formatAddress(out, size, &parts);
}

// No map handle is set, so enfrmgeo_formatAddress goes through the loaded maps in order without
// preferring one.
int enfrmgeo_formatRoadInfo(char *out, int size, const RoadInfo *info)
{
    AddressFields parts;
    std::memset(&parts, 0, sizeof parts);
    engeo_copyName(parts.houseNumber, info->houseNumber);
    engeo_copyName(parts.road, info->roadName);
    engeo_copyName(parts.road2, info->secondName);
    for (int l = 0; l < GEO_LEVELS; ++l) engeo_copyName(parts.levels[l], info->placeNames[l]);
    engeo_copyName(parts.postalCode, info->postalCode);
    return enfrmgeo_formatAddress(out, size, &parts);
}

const uint8_t *enfrmgeo_selectCountryProfile(const char *countryName, int useRoadMaps)
{
    // In the maps: the country table doubles as the profile aliases (table 2), profiles are table 3.
    if (countryName[0]) {
        MapHandle *maps = useRoadMaps ? englobal_getRoadMaps() : englobal_getPoiMaps();
        int count = useRoadMaps ? englobal_getRoadMapCount() : englobal_getPoiMapCount();
        for (int m = 0; m < count; ++m) {
            int aliases = tableCount(maps[m], FMT_ROAD_COUNTRY_TABLE);
            for (int i = 0; i < aliases; ++i) {
                uint32_t id;
                char name[GEO_NAME_SIZE];
                if (!readAlias(maps[m], FMT_ROAD_COUNTRY_TABLE, i, &id, name) ||
                    std::strncmp(name, countryName, GEO_NAME_SIZE) != 0)
                    continue;
                int profiles = tableCount(maps[m], FMT_ROAD_PROFILES);
                for (int p = 0; p < profiles; ++p) {
                    uint8_t record[20];
                    if (!readRecord(record, maps[m], FMT_ROAD_PROFILES, static_cast<uint32_t>(p)) ||
                        gebytes_readU32(record) != id)
                        continue;
                    // Settles the country, so the remaining maps are not searched. Values above
                    // FMT_PROFILE_MAX_SLOT are cut down to it.
                    for (int s = 0; s < ENFRMGEO_SLOTS; ++s)
                        s_profile[s] = record[4 + s] > FMT_PROFILE_MAX_SLOT ? FMT_PROFILE_MAX_SLOT : record[4 + s];
                    return s_profile;
                }
                // The country is listed, but this map has no profile for its id; the search moves
                // on to the next map.
                break;
            }
        }
    }
    // The built-in fallback, which an empty name reaches straight away.
    uint8_t id = 0;
    for (const Alias &a : kProfileAliases)
        if (namesEqual(a.name, countryName)) {
            id = a.id;
            break;
        }
    std::memcpy(s_profile, kProfileSlots[kProfileOfId[id < sizeof kProfileOfId ? id : 0]], ENFRMGEO_SLOTS);
    return s_profile;
}

// Reads whichever profile was selected last; a slot number outside 0 to 15 gives 0.
int enfrmgeo_getLevelSlot(int n) { return n >= 0 && n < ENFRMGEO_SLOTS ? s_profile[n] : 0; }

int enfrmgeo_formatPoiResult(char *out, int size, const PoiResult *result)
{
    if (out != nullptr && size > 0) out[0] = '\0';
    // Checked before result->map is used, since a handle from an earlier engine start need not
    // denote a loaded map.
    if (!eninit_isCurrentGeneration(result->generation)) {
        ENLOG_ERROR_LIMIT(LOG_CH_ENGINE, 10, "struct computed before re-initialising engine %d %d\n",
                          static_cast<int>(result->generation), static_cast<int>(eninit_getGenerationMark()));
        return 0;
    }
    AddressFields parts;
    std::memset(&parts, 0, sizeof parts);
    MapHandle map = isPoiMap(result->map) ? result->map : nullptr;
    parts.poiMap = map;
    uint16_t levels[GEO_LEVELS] = {};
    uint16_t postal = result->postalCodeIndex;
    switch (result->kind) {
    case POI_RESULT_BY_NAME:
    case POI_RESULT_NEARBY: {
        if (map) enpoi_getPoiName(parts.poiName, map, static_cast<int>(result->nameKey));
        // The field is one more than the type's index, which leaves 0 free to mean no type.
        if (map && result->typePlusOne) enpoi_getTypeName(parts.typeName, map, result->typePlusOne - 1);
        // The place entry gives the levels and the postal code.
        uint8_t entry[FMT_POI_PLACE_ENTRY];
        if (map && enpoi_getGlobalPlaceIndex(entry, map, static_cast<int>(result->parentKey))) {
            for (int l = 0; l < GEO_LEVELS; ++l) levels[l] = gebytes_readU16(entry + 2 * l);
            // A postal index in the result itself takes precedence over that of the place entry.
            if (postal == 0) postal = gebytes_readU16(entry + 2 * FMT_PLACE_POSTAL);
        }
        break;
    }
    case POI_RESULT_NAME_ONLY:
    case POI_RESULT_TYPE: engeo_copyName(parts.poiName, result->name); break;
    case POI_RESULT_SETTLEMENT:
        if (map) enpoi_getSettlementName(parts.settlement, map, static_cast<int>(result->nameKey));
        for (int l = 0; l < GEO_LEVELS; ++l) levels[l] = result->hierarchy[l];
        break;
    case POI_RESULT_SETTLEMENT_NAME: engeo_copyName(parts.settlement, result->name); break;
    case POI_RESULT_COUNTRY: engeo_copyName(parts.levels[6], result->name); break;
    case POI_RESULT_REGION:
    case POI_RESULT_POSTAL_CODE:
    case POI_RESULT_POSTAL_CODE + 1:
    case POI_RESULT_PLACE:
    case POI_RESULT_PLACE + 1:
        // This text wins over the index that may stand at level 5, because the lookup below fills
        // empty names alone.
        if (result->kind == POI_RESULT_REGION) engeo_copyName(parts.levels[5], result->name);
        for (int l = 0; l < GEO_LEVELS; ++l) levels[l] = result->hierarchy[l];
        placeOwnAndParent(levels, result->nameKey, result->parentKey);
        break;
    case POI_RESULT_CATEGORY: engeo_copyName(parts.extraName, result->name); break;
    default: return 0;
    }
    if (map) {
        for (int l = 0; l < GEO_LEVELS; ++l)
            if (parts.levels[l][0] == '\0' && levels[l] != 0) enpoi_getPlaceName(parts.levels[l], map, levels[l]);
        if (parts.postalCode[0] == '\0' && postal != 0) enpoi_getPostalCode(parts.postalCode, map, postal);
    }
    // The contexts are asked in the opposite order to enfrmgeo_formatResult: here the country of
    // the POI search comes first.
    if (parts.levels[6][0] == '\0') {
        PoiSearchContext poi;
        enpigeo_getSearchContext(&poi);
        engeo_copyName(parts.levels[6], poi.country);
    }
    if (parts.levels[6][0] == '\0') {
        GeoSearchContext context;
        engeo_getSearchContext(&context);
        engeo_copyName(parts.levels[6], context.country);
    }
    return enfrmgeo_formatAddress(out, size, &parts);
}

// A POI that has a second name alone is still headed by it, as elementText moves it up.
int enfrmgeo_formatPoiDetails(char *out, int size, const PoiDetails *details)
{
    AddressFields parts;
    std::memset(&parts, 0, sizeof parts);
    engeo_copyName(parts.poiName, details->name);
    engeo_copyName(parts.poiName2, details->name2);
    engeo_copyName(parts.typeName, details->typeName);
    for (int l = 0; l < GEO_LEVELS; ++l) engeo_copyName(parts.levels[l], details->place[l]);
    engeo_copyName(parts.postalCode, details->postalCode);
    return enfrmgeo_formatAddress(out, size, &parts);
}
