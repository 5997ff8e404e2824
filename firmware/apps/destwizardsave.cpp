// The wizard's save file: the chain as names at fixed offsets, written only when it changed,
// and replayed level by level; a level found not exactly once ends the replay.
#include "apps/destwizardsave.h"

#include "apps/destwizard.h"
#include "apps/errors.h"
#include "apps/filereplace.h"
#include "engine/mapdata/engeo.h"
#include "engine/mapdata/enpigeo.h"
#include "platform/build.h"
#include "platform/platform.h"

#include <cstdio>
#include <cstring>

namespace {

// Turns a chosen chain of search results into a fixed-size record of names, and such a record back
// into results. For saving, the record is cleared, filled level by level and compared with the
// file before writing. For replay, each level is searched again in the geocoder's shared context,
// which the levels above it have set, so the work has to run from the country down. A chain with a
// road may end in a house number or crossing, one without a road in a POI.
constexpr int kField = 72;
// These are lines[1] to lines[5] of a GeoAddress, or place[0] to place[4] of a PoiAddress; the
// region follows in lines[6] or place[5].
constexpr int kAddressLines = 5;

// The whole field is cleared first, so no tail of a longer earlier text stays behind the new one.
// At most 71 bytes are copied, which leaves a zero at the end of the 72.
void putText(uint8_t *record, int offset, const char *text)
{
    std::memset(record + offset, 0, kField);
    size_t n = std::strlen(text);
    if (n > kField - 1) n = kField - 1;
    std::memcpy(record + offset, text, n);
}

const char *field(const uint8_t *record, int offset) { return reinterpret_cast<const char *>(record + offset); }

bool fieldEmpty(const uint8_t *record, int offset) { return record[offset] == 0; }

// The result's name ended at its first comma (the qualifier behind it is the geocoder's).
void cutName(char *out, const char *name)
{
    // The search for the comma stays within the first 71 bytes, so out needs room for 72:
    // "Springfield, IL" becomes "Springfield", while a comma at byte 80 is not seen.
    size_t n = strnlen(name, kField - 1);
    const char *comma = static_cast<const char *>(std::memchr(name, ',', n));
    if (comma != nullptr) n = static_cast<size_t>(comma - name);
    std::memcpy(out, name, n);
    out[n] = '\0';
}

// Cuts the found name the way it was cut for saving; the raw name would not match once it carries
// a qualifier.
bool sameCut(const GeoResult &result, const char *saved)
{
    char name[kField];
    cutName(name, result.name);
    return std::strcmp(name, saved) == 0;
}

void putLines(uint8_t *record, int offset, const GeoAddress &address)
{
    for (int i = 0; i < kAddressLines; i++) putText(record, offset + i * kField, address.lines[1 + i]);
}

// All five lines must agree, so places that share a name but differ in one line are told apart.
bool linesEqual(const uint8_t *record, int offset, const GeoAddress &address)
{
    for (int i = 0; i < kAddressLines; i++)
        if (std::strncmp(field(record, offset + i * kField), address.lines[1 + i], kField) != 0) return false;
    return true;
}

// Gives a chain without a chosen region one to compare places and POIs against. A region level
// saved afterwards writes its own text over it.
void putRegionIfEmpty(uint8_t *record, const GeoAddress &address)
{
    if (fieldEmpty(record, DESTSAVE_REGION)) putText(record, DESTSAVE_REGION, address.lines[6]);
}

// The POI of a chain without a road: searched by name in the context replayed so far, matched
// by its name, place lines and region.
int replayPoi(const uint8_t *record, const GeoSearchContext &context, PoiResult *temp, int tempSize, PoiResult *poi,
              GeoResult *chain, int *kinds, int maxLength, int length)
{
    if (temp == nullptr || tempSize <= 0 || poi == nullptr || length >= maxLength) return length;
    char name[kField];
    std::memcpy(name, record + DESTSAVE_POI, kField);
    name[kField - 1] = '\0';
    if (name[0] == '\0') return length;
    PoiSearchContext search{};
    engeo_makeDestination(&search, &context);
    search.prefixMatch = 1;
    enpigeo_setSearchContext(&search);
    int n = enpigeo_searchPois(temp, tempSize, name);
    // The count is clipped to the array before the array is walked, in case more hits are reported
    // than fit.
    if (n > tempSize) n = tempSize;
    int match = -1, matches = 0;
    for (int i = 0; i < n; i++) {
        PoiAddress address{};
        if (!enpigeo_getResultAddress(&address, &temp[i]) || std::strncmp(address.name, name, kField) != 0 ||
            std::strncmp(address.place[5], field(record, DESTSAVE_REGION), kField) != 0)
            continue;
        bool same = true;
        for (int line = 0; line < kAddressLines && same; line++)
            same = std::strncmp(field(record, DESTSAVE_POI_LINES + line * kField), address.place[line], kField) == 0;
        if (!same) continue;
        match = i;
        matches++;
    }
    // Two equal hits cannot be told apart, so the chain ends at the level above instead of taking
    // one of them.
    if (matches != 1) return length;
    *poi = temp[match];
    chain[length] = GeoResult{};
    kinds[length] = WIZ_POI;
    return length + 1;
}

} // namespace

void destWizard_initSaveRecord(uint8_t *record)
{
    std::memset(record, 0, DESTSAVE_SIZE);
    char version[10];
    std::snprintf(version, sizeof version, "%s.%s.%s", BUILD_VERSION_MAJOR, BUILD_VERSION_MINOR, BUILD_VERSION_BUILD);
    std::memcpy(record + DESTSAVE_VERSION, version, sizeof version);
}

void destWizard_saveLevel(uint8_t *record, int kind, const GeoResult *result, const GeoSearchContext *context)
{
    const GeoResult &r = *result;
    char cut[kField];
    cutName(cut, r.name);
    GeoAddress address{};
    switch (kind) {
    case WIZ_COUNTRY:
        putText(record, DESTSAVE_COUNTRY, r.name);
        record[DESTSAVE_HAS_COUNTRY] = 1;
        break;
    case 1: // region
        if (context != nullptr && fieldEmpty(record, DESTSAVE_COUNTRY)) putText(record, DESTSAVE_COUNTRY, context->country);
        putText(record, DESTSAVE_REGION, cut);
        record[DESTSAVE_HAS_REGION] = 1;
        break;
    case WIZ_POSTAL_CODE: putText(record, DESTSAVE_POSTAL_CODE, cut); break;
    case WIZ_PLACE:
        if (!engeo_getResultAddress(&address, &r)) break;
        putLines(record, DESTSAVE_PLACE_LINES, address);
        record[DESTSAVE_HAS_PLACE] = 1;
        // Notes which of the five lines carries the chosen name, because the replay searches by
        // that line. If lines[3] equals the cut name the level is 2; with several equal lines the
        // last one wins, and without a match the byte stays as it was.
        for (int level = 0; level < kAddressLines; level++)
            if (std::strcmp(address.lines[1 + level], cut) == 0) record[DESTSAVE_PLACE_LEVEL] = static_cast<uint8_t>(level);
        putRegionIfEmpty(record, address);
        break;
    case WIZ_ROAD:
        if (!engeo_getResultAddress(&address, &r)) break;
        putText(record, DESTSAVE_ROAD, address.lines[9]);
        putLines(record, DESTSAVE_ROAD_LINES, address);
        putRegionIfEmpty(record, address);
        break;
    case WIZ_NUMBER: putText(record, DESTSAVE_HOUSE_NUMBER, cut); break;
    case WIZ_CROSSING: putText(record, DESTSAVE_CROSS_STREET, cut); break;
    default: break;
    }
}

void destWizard_savePoi(uint8_t *record, const PoiResult *poi)
{
    PoiAddress address{};
    if (!enpigeo_getResultAddress(&address, poi)) return;
    putText(record, DESTSAVE_POI, address.name);
    // The fifth line starts at 1238 + 4 x 72 = 1526 and ends at 1598, exactly the record's size,
    // so a wider field or another line needs a larger DESTSAVE_SIZE.
    for (int i = 0; i < kAddressLines; i++) putText(record, DESTSAVE_POI_LINES + i * kField, address.place[i]);
    if (fieldEmpty(record, DESTSAVE_REGION)) putText(record, DESTSAVE_REGION, address.place[5]);
}

int destWizard_writeSaveFile(const uint8_t *record, const char *path)
{
    // Static storage keeps the 1598 bytes off the stack, but two calls must not overlap.
    static uint8_t stored[DESTSAVE_SIZE];
    OsFile file = os_fopen(path, "r");
    if (file != nullptr) {
        bool same =
            os_fread(stored, DESTSAVE_SIZE, file) == DESTSAVE_SIZE && std::memcmp(stored, record, DESTSAVE_SIZE) == 0;
        os_fclose(file);
        if (same) return 1;
    }
    if (!filereplace_writeWhole(path, record, DESTSAVE_SIZE)) {
        os_debugPrintf("Unable to write to file '%s'\n", path);
        return 0;
    }
    return 1;
}

int destWizard_loadSaveFile(const char *path, uint8_t *record)
{
    filereplace_recover(path);
    OsFile file = os_fopen(path, "r");
    if (file == nullptr) return 0;
    int got = os_fread(record, DESTSAVE_SIZE, file);
    os_fclose(file);
    // A short read has already changed the start of record, so the caller must not use it after a
    // 0.
    if (got != DESTSAVE_SIZE) {
        os_debugPrintf("Unable to read from file '%s'\n", path);
        filereplace_noteDamaged(path, "a cut record");
        return 0;
    }
    return 1;
}

int destWizard_replaySaveFile(const uint8_t *record, GeoResult *chain, int *kinds, int maxLength, GeoResult *temp,
                              int tempSize, PoiResult *tempPois, int tempPoiSize, PoiResult *poi)
{
    FW_ASSERT_MSG(temp != nullptr, "tempResults != NULL");
    FW_ASSERT_MSG(tempSize >= 2, "maxNumTempResults != 0");
    uint8_t expected[DESTSAVE_SIZE];
    destWizard_initSaveRecord(expected);
    if (std::memcmp(expected, record, 10) != 0) return 0;
    int length = 0;
    GeoSearchContext context{};
    context.noArea = 1;
    // Adds one level and sets the context for the next search. False means the chain array is
    // full, which is handled like a level that was not found. Kinds up to the place change the
    // context; a road and what hangs on it do not.
    auto push = [&](const GeoResult &r, int kind) {
        if (length >= maxLength) return false;
        chain[length] = r;
        kinds[length++] = kind;
        if (kind <= WIZ_PLACE) engeo_applyResultToContext(&context, &r);
        engeo_setSearchContext(&context);
        return true;
    };
    // A saved text field copied out with its end assured.
    auto text = [&](int offset, char *out) {
        std::memcpy(out, record + offset, kField);
        out[kField - 1] = '\0';
    };
    char name[kField], key[kField];
    engeo_setSearchContext(&context);
    text(DESTSAVE_COUNTRY, name);
    // The country is the one level that must be there: without it the chain is empty, while a
    // later failure keeps the levels found so far.
    if (record[DESTSAVE_HAS_COUNTRY] != 1) return 0;
    // Two slots are offered so that an ambiguous name shows as 2 and does not pass for a single
    // hit.
    int n = engeo_searchCountries(temp, 2, name);
    if (n != 1 || std::strcmp(temp[0].name, name) != 0 || !push(temp[0], WIZ_COUNTRY)) return 0;

    if (record[DESTSAVE_HAS_REGION] == 1) {
        text(DESTSAVE_REGION, name);
        n = engeo_searchStates(temp, 2, name);
        if (n != 1 || !sameCut(temp[0], name) || !push(temp[0], WIZ_REGION)) return length;
    }
    text(DESTSAVE_POSTAL_CODE, name);
    if (name[0] != '\0') {
        engeo_setRangeLimitMode(1);
        n = engeo_searchPostalCodes(temp, 2, name);
        // The mode is switched back before the hit is judged, because the next line may return.
        engeo_setRangeLimitMode(0);
        if (n != 1 || !sameCut(temp[0], name) || !push(temp[0], WIZ_POSTAL_CODE)) return length;
    }
    if (record[DESTSAVE_HAS_PLACE] == 1) {
        // The level is a byte from the file, so it is checked before it serves as an index: 4
        // reaches the last place line, while 5 would give 10 + 5 x 72 = 370, the region field.
        int level = record[DESTSAVE_PLACE_LEVEL];
        if (level > 4) return length;
        text(DESTSAVE_PLACE_LINES + level * kField, key);
        n = engeo_searchPlaces(temp, tempSize, key);
        if (n > tempSize) n = tempSize;
        int match = -1, matches = 0;
        for (int i = 0; i < n; i++) {
            GeoAddress address{};
            if (!engeo_getResultAddress(&address, &temp[i]) || !linesEqual(record, DESTSAVE_PLACE_LINES, address) ||
                std::strncmp(address.lines[6], field(record, DESTSAVE_REGION), kField) != 0)
                continue;
            match = i;
            matches++;
        }
        if (matches != 1 || !push(temp[match], WIZ_PLACE)) return length;
    }
    text(DESTSAVE_ROAD, name);
    if (name[0] == '\0') return replayPoi(record, context, tempPois, tempPoiSize, poi, chain, kinds, maxLength, length);
    n = engeo_searchRoads(temp, tempSize, name);
    if (n > tempSize) n = tempSize;
    int match = -1, matches = 0;
    for (int i = 0; i < n; i++) {
        GeoAddress address{};
        if (!engeo_getResultAddress(&address, &temp[i]) || std::strncmp(address.lines[9], name, kField) != 0 ||
            !linesEqual(record, DESTSAVE_ROAD_LINES, address))
            continue;
        match = i;
        matches++;
    }
    if (matches != 1 || !push(temp[match], WIZ_ROAD)) return length;
    // Copied out because the searches for the number and the crossing write into temp, where the
    // road still lies.
    GeoResult road = temp[match];
    text(DESTSAVE_HOUSE_NUMBER, name);
    bool digits = name[0] != '\0';
    for (const char *p = name; *p != '\0'; ++p)
        if (*p < '0' || *p > '9') digits = false;
    if (digits) {
        // A number with a letter ("12A") is not replayed: its road is.
        n = engeo_searchHouseNumbers(temp, 1, &road, name);
        if (n >= 1 && sameCut(temp[0], name)) push(temp[0], WIZ_NUMBER);
        // Returns whether or not the number was found: the chain then ends at its road and no
        // crossing is tried.
        return length;
    }
    text(DESTSAVE_CROSS_STREET, name);
    if (name[0] != '\0') {
        n = engeo_searchIntersections(temp, 2, &road, name);
        if (n == 1 && sameCut(temp[0], name)) push(temp[0], WIZ_CROSSING);
    }
    return length;
}
