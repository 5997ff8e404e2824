// The map scan: curmaps.ini of internal storage and card plus the customer POI files become
// per-kind tables handed out as "road:", "poi:" etc.; cached in scanmaps.dat by a check value.
#include "apps/mapscan.h"

#include "apps/filereplace.h"

#include "apps/filename.h"
#include "apps/inifile.h"
#include "apps/main.h"
#include "apps/rootwin.h"
#include "engine/general/gebytes.h"
#include "engine/general/gecrc.h"
#include "engine/mapdata/neighbours.h"
#include "platform/build.h"
#include "platform/fwreset.h"
#include "platform/platform.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace {

constexpr const char *kCachePath = "a:\\scanmaps.dat";
constexpr const char *kListPath = "\\korvex\\curmaps.ini";
// Upper bound on the sections taken from one INI file; onIniSection passes on nothing beyond it.
constexpr int kSectionsPerList = 400;
constexpr int kValue = 128;
constexpr int kDescription = 80;
// Room for a file name with its terminator, so 19 characters is the longest name accepted; longer
// names are left out rather than shortened, since a cut name would point at no file.
constexpr int kName = 20;
// Header of the cache: the check value, five counts in kKinds order, a zero word and the country
// count, 32 bytes in all.
constexpr int kHeaderWords = 8;

// What tells one map kind from another: the prefix its names are asked for with, the folder its
// files lie in and the INI key that lists them.
struct KindInfo {
    const char *prefix;
    const char *folder;
    const char *key;
};

// Table order is the order of the counts in scanmaps.dat.
const KindInfo kKinds[MAPKIND_COUNT] = {
    {"road:", "\\korvex\\maps", "Maps"}, {"poly:", "\\korvex\\polys", "Polys"}, {"poi:", "\\korvex\\pois", "Pois"},
    {"arc:", "\\korvex\\arcs", "Arcs"},  {"topo:", "\\korvex\\topo", "Topo"},
};
// Lists are read in this order.
const MapKind kScanOrder[MAPKIND_COUNT] = {MAPKIND_ROAD, MAPKIND_POLY, MAPKIND_POI, MAPKIND_TOPO, MAPKIND_ARC};
constexpr const char *kMyPoiFolder = "\\korvex\\mypoi";

// One fixed table per kind. Disabled entries keep their slots, so a slot number is not the index a
// file is asked for by; nthEnabled translates between the two.
MapFileEntry s_tables[MAPKIND_COUNT][MAPSCAN_TABLE_SIZE];
int s_counts[MAPKIND_COUNT];
// These entries are counted apart because s_counts goes into the cache and they do not.
int s_customerPois; // after the map POI entries in the POI table
GeoResult s_countries[MAPSCAN_COUNTRIES];
// -1 means not known yet, 0 means a search found none; mapload_findCountries searches again in
// both cases.
int32_t s_countryCount = -1;
// Set when the lists had to be read instead of the cache; it makes mapload_findCountries search
// afresh and write a new cache.
bool s_rescanned;
MapFileCallback s_callback;

// --- sections and keys of an INI file, through the sequential INI reader ---

struct IniHandler {
    void (*section)(void *context, const char *name);
    void (*key)(void *context, const char *key, const char *value);
    void (*sectionEnd)(void *context);
};

// State of the walk in progress. It is a single static because the INI callbacks are given no
// context of their own, so one walk must end before the next begins.
struct IniWalk {
    const IniHandler *handler;
    void *context;
    int sections, maxSections;
};
IniWalk s_walk;

int onIniKey(IniFile *, const char *, const char *key, const char *value)
{
    if (s_walk.handler->key) s_walk.handler->key(s_walk.context, key, value);
    return 1;
}

int onIniSection(IniFile *ini, const char *name)
{
    // The bound is tested before counting, so with a limit of 400 the 401st section is neither
    // counted nor handed to the handler.
    if (s_walk.sections == s_walk.maxSections) return 0;
    ++s_walk.sections;
    if (s_walk.handler->section) s_walk.handler->section(s_walk.context, name);
    inifile_forEachKey(ini, name, onIniKey);
    // Runs once all keys of the section have been seen, so a handler can collect values first and
    // need not care about their order.
    if (s_walk.handler->sectionEnd) s_walk.handler->sectionEnd(s_walk.context);
    return 1;
}

// Walks the sections and keys of an INI file; 0 when it cannot be opened.
int walkIni(const char *path, const IniHandler &h, void *context, int maxSections)
{
    static IniFile ini;
    if (!inifile_openIni(&ini, path)) return 0;
    s_walk = {&h, context, 0, maxSections};
    inifile_forEachSection(&ini, onIniSection);
    inifile_closeIni(&ini);
    return 1;
}

// --- the map lists ---

struct ScanState {
    // What onSection, onKey and onSectionEnd share while one list is read for one kind. The
    // section fields start anew with each section, while leftOut adds up over the whole list.
    MapKind kind;
    const char *root;
    char section[kValue];
    char description[kDescription];
    char list[kValue];
    uint8_t enabled;
    int leftOut;
};

void onSection(void *context, const char *name)
{
    ScanState *s = static_cast<ScanState *>(context);
    main_safeStrncpy(s->section, name, sizeof s->section);
    // Without this, a section lacking a description or a list would inherit that of the section
    // before it.
    s->description[0] = s->list[0] = '\0';
    // A section without an "Enabled" key counts as switched on.
    s->enabled = 1;
}

void onKey(void *context, const char *key, const char *value)
{
    ScanState *s = static_cast<ScanState *>(context);
    if (main_strcasecmp(key, "Description") == 0) {
        main_safeStrncpy(s->description, value, sizeof s->description);
        // Reports progress during the scan; the file name is empty because the section's files are
        // not split up until its end.
        if (s_callback) s_callback("", s->description);
    } else if (main_strcasecmp(key, "Enabled") == 0) {
        // Text that is not a number gives 0 in atoi and so switches the section off.
        s->enabled = std::atoi(value) != 0 ? 1 : 0;
    } else if (main_strcasecmp(key, kKinds[s->kind].key) == 0) {
        // Only the key of the kind being scanned is kept, which is why the same list is walked
        // once per kind. If the key is repeated in a section, the last value wins.
        main_safeStrncpy(s->list, value, sizeof s->list);
    }
}

bool fillEntry(MapFileEntry *e, const char *root, const char *name, const char *description, uint8_t enabled)
{
    // Clearing the slot first leaves nothing of an earlier scan behind the new texts.
    std::memset(e, 0, sizeof *e);
    main_safeStrncpy(e->root, root, sizeof e->root);
    main_safeStrncpy(e->name, name, sizeof e->name);
    main_safeStrncpy(e->description, description, sizeof e->description);
    e->enabled = enabled;
    return true;
}

void onSectionEnd(void *context)
{
    ScanState *s = static_cast<ScanState *>(context);
    // Section "0000B" is on whatever its "Enabled" key says.
    uint8_t enabled = std::strcmp(s->section, "0000B") == 0 ? 1 : s->enabled;
    // Splits the list in place by turning each comma into a terminator. "x.map,,y.img,z.map" gives
    // x.map and z.map: the empty name fails the length test and y.img does not end in p. Blanks
    // are not trimmed, so a name followed by a space is dropped too.
    for (char *name = s->list; *name;) {
        char *comma = std::strchr(name, ',');
        if (comma) *comma = '\0';
        size_t n = std::strlen(name);
        if (n > 0 && (name[n - 1] == 'P' || name[n - 1] == 'p')) {
            // Length of root, folder, one backslash and name, as kindFileName will join them. For
            // "a:", the road folder and a 19-character name that is 2 + 12 + 1 + 19 = 34; it must
            // stay below MAX_PATH to leave room for the terminator.
            size_t path = std::strlen(s->root) + std::strlen(kKinds[s->kind].folder) + 1 + n;
            if (n >= kName || path >= MAX_PATH) {
                os_debugPrintf("map file name too long, left out: %s\n", name);
            } else if (s_counts[s->kind] >= MAPSCAN_TABLE_SIZE) {
                // Only counted here, so that scanKind can report one total per list instead of a
                // line per file.
                s->leftOut++;
            } else {
                fillEntry(&s_tables[s->kind][s_counts[s->kind]++], s->root, name, s->description, enabled);
            }
        }
        if (!comma) break;
        name = comma + 1;
    }
    s->list[0] = '\0';
}

// A road map named twice is loaded once: the later enabled entries are switched off.
void removeDuplicateMaps(MapFileEntry *table, int count)
{
    for (int i = 0; i < count; ++i) {
        // A disabled entry neither needs switching off nor hides another: if a name is off in the
        // first list and on in the second, the second stays on.
        if (!table[i].enabled) continue;
        for (int j = 0; j < i; ++j)
            if (table[j].enabled && main_strcasecmp(table[j].name, table[i].name) == 0) {
                // The entry keeps its slot and the count is unchanged. Names are compared without
                // their root, so the same file name on the card gives way to the one in internal
                // storage, which is read first.
                table[i].enabled = 0;
                break;
            }
    }
}

int scanKind(MapKind kind)
{
    // Reset once per kind and not per root, because onSectionEnd appends and both lists share the
    // table.
    s_counts[kind] = 0;
    const char *roots[2] = {g_strRoot[0] ? g_strRoot : "a:", "b:"};
    static const IniHandler handler = {onSection, onKey, onSectionEnd};
    for (const char *root : roots) {
        char path[MAX_PATH];
        main_safeSprintf(path, sizeof path, "%s%s", root, kListPath);
        // A fresh state per root keeps leftOut and the section texts of the first list out of the
        // second.
        ScanState state{};
        state.kind = kind;
        state.root = root;
        if (!walkIni(path, handler, &state, kSectionsPerList)) {
            // A fresh card has no list yet: that is no failure.
            if (os_getFileSize(path) >= 0) os_debugPrintf("failed to open [%s]\n", path);
            else if (kind == MAPKIND_ROAD) os_debugPrintf("no map list [%s]\n", path);
            continue;
        }
        if (state.leftOut > 0)
            os_debugPrintf("%s lists more than %d files of kind %s: %d left out\n", path, MAPSCAN_TABLE_SIZE,
                           kKinds[kind].prefix, state.leftOut);
    }
    // Must wait until both lists are in the table, as duplicates may be spread over the two.
    if (kind == MAPKIND_ROAD) removeDuplicateMaps(s_tables[kind], s_counts[kind]);
    return s_counts[kind];
}

// --- customer POI files ---

struct CompanionState {
    // State while reading the INI file that lies beside a customer POI file. base is the file name
    // without its extension and names the one section that counts.
    const char *base;
    bool inOwnSection;
    bool off;
};

void onCompanionSection(void *context, const char *name)
{
    CompanionState *c = static_cast<CompanionState *>(context);
    c->inOwnSection = main_strcasecmp(name, c->base) == 0;
}

void onCompanionKey(void *context, const char *key, const char *value)
{
    CompanionState *c = static_cast<CompanionState *>(context);
    // Only an explicit zero switches the file off; an empty value leaves it on. Once off is set, a
    // later "Enabled=1" does not undo it.
    if (c->inOwnSection && main_strcasecmp(key, "Enabled") == 0 && value[0] != '\0' && std::atoi(value) == 0)
        c->off = true;
}

// Appends the files found to entries and returns how many were added. limit is the room left in
// the table and may be 0, in which case nothing is written.
int scanCustomerPois(MapFileEntry *entries, int limit)
{
    const char *root = g_strRoot[0] ? g_strRoot : "a:";
    char pattern[MAX_PATH];
    main_safeSprintf(pattern, sizeof pattern, "%s%s\\*.map", root, kMyPoiFolder);
    static OsFindEntry found;
    int added = 0;
    static const IniHandler handler = {onCompanionSection, onCompanionKey, nullptr};
    for (int more = os_findFirst(pattern, &found); more == 0 && added < limit; more = os_findNext(&found)) {
        char path[MAX_PATH], ini[MAX_PATH], base[kValue];
        main_safeSprintf(path, sizeof path, "%s%s\\%s", root, kMyPoiFolder, found.name);
        main_safeStrncpy(ini, path, sizeof ini);
        // The companion has the same path with another extension: shops.map is governed by section
        // [shops] of shops.INI in the same folder.
        if (char *dot = std::strrchr(ini, '.')) *dot = '\0';
        main_safeStrncat(ini, ".INI", sizeof ini);
        main_safeStrncpy(base, found.name, sizeof base);
        if (char *dot = std::strrchr(base, '.')) *dot = '\0';
        CompanionState state{base, false, false};
        // The result is ignored on purpose of the default: without a companion file, state.off
        // stays false and the POI file is taken.
        walkIni(ini, handler, &state, kSectionsPerList);
        if (state.off || std::strlen(found.name) >= kName) {
            os_debugPrintf("cust poi, name=%s, SKIPPED\n", path);
            continue;
        }
        fillEntry(&entries[added++], root, found.name, "MY POI", 1);
        os_debugPrintf("cust poi d=%s, name=%s\n", root, found.name);
    }
    os_findClose();
    return added;
}

// --- the file-name provider's map kinds ---

int nthEnabled(const MapFileEntry *table, int count, int n)
{
    for (int i = 0; i < count; ++i)
        if (table[i].enabled && n-- == 0) return i;
    return MAPSCAN_TABLE_SIZE;
}

// Builds the full path of the index-th enabled file of a kind and returns 1, or 0 when there is
// none. buffer must hold MAX_PATH characters.
int kindFileName(MapKind kind, int index, char *buffer)
{
    // Customer POIs sit directly behind the map POIs, so one running index covers both groups.
    int count = s_counts[kind] + (kind == MAPKIND_POI ? s_customerPois : 0);
    int i = index < 0 ? MAPSCAN_TABLE_SIZE : nthEnabled(s_tables[kind], count, index);
    if (i >= MAPSCAN_TABLE_SIZE) return 0;
    const MapFileEntry &e = s_tables[kind][i];
    // The slot alone tells the two POI groups apart: from s_counts[kind] on, the files lie in the
    // customer folder.
    const char *folder = kind == MAPKIND_POI && i >= s_counts[kind] ? kMyPoiFolder : kKinds[kind].folder;
    main_safeSprintf(buffer, MAX_PATH, "%s%s\\%s", e.root, folder, e.name);
    if (s_callback) s_callback(e.name, e.description);
    return 1;
}

// A file-name handler receives no kind, hence one small function per kind.
int roadFileName(int index, char *buffer) { return kindFileName(MAPKIND_ROAD, index, buffer); }
int polyFileName(int index, char *buffer) { return kindFileName(MAPKIND_POLY, index, buffer); }
int poiFileName(int index, char *buffer) { return kindFileName(MAPKIND_POI, index, buffer); }
int arcFileName(int index, char *buffer) { return kindFileName(MAPKIND_ARC, index, buffer); }
int topoFileName(int index, char *buffer) { return kindFileName(MAPKIND_TOPO, index, buffer); }

// Must stay in the order of kKinds, because initMapLoading pairs prefix and handler by the same
// index.
const FileNameHandler kHandlers[MAPKIND_COUNT] = {roadFileName, polyFileName, poiFileName, arcFileName, topoFileName};

// --- the scan cache ---

void addCheckBytes(uint16_t *v, const uint8_t *bytes, size_t n)
{
    const uint32_t *table = gecrc_table();
    // Table-driven CRC step, cut to 16 bits. All state is in *v, so feeding data in several pieces
    // gives the same value as feeding it in one.
    for (size_t i = 0; i < n; ++i) *v = static_cast<uint16_t>((table[(*v ^ bytes[i]) & 0xFF] ^ (*v >> 8)) & 0xFFFF);
}

// Fixed record layout: root at 0, name at 128, description at 148, enabled flag at 228.
// entryFromBytes uses the same offsets, so both must change together; the clearing gives unused
// bytes a defined value.
void entryToBytes(uint8_t *out, const MapFileEntry &e)
{
    std::memset(out, 0, MAPSCAN_ENTRY_SIZE);
    std::memcpy(out, e.root, sizeof e.root);
    std::memcpy(out + 128, e.name, sizeof e.name);
    std::memcpy(out + 148, e.description, sizeof e.description);
    out[228] = e.enabled;
}

// Cached texts get their terminators whatever the file held.
void entryFromBytes(MapFileEntry *e, const uint8_t *in)
{
    std::memcpy(e->root, in, sizeof e->root);
    std::memcpy(e->name, in + 128, sizeof e->name);
    std::memcpy(e->description, in + 148, sizeof e->description);
    e->root[sizeof e->root - 1] = e->name[sizeof e->name - 1] = e->description[sizeof e->description - 1] = '\0';
    e->enabled = in[228] ? 1 : 0;
}

uint32_t cutCount(uint32_t stored, uint32_t bound, const char *what)
{
    // Compared as unsigned, so a stored count with its top bit set is cut like any other large one
    // and never becomes negative.
    if (stored <= bound) return stored;
    os_debugPrintf("initMapLoading: scan cache holds %u %s entries, %u kept\n", static_cast<unsigned>(stored), what,
                   static_cast<unsigned>(bound));
    return bound;
}

// Reads the cache into the tables; false (tables untouched beyond their counts) when it is
// missing, outdated, cut short or holds counts it could never have been written with.
bool readCache(uint16_t check)
{
    OsFile f = os_fopen(kCachePath, "r");
    if (f == nullptr) {
        os_debugPrintf("initMapLoading: File could not be opened\n");
        return false;
    }
    uint8_t head[4 * kHeaderWords];
    int32_t got = os_fread(head, sizeof head, f);
    uint32_t w[kHeaderWords] = {};
    // The words are decoded only from a complete header; after a short read they stay zero and the
    // file is refused below.
    for (int i = 0; i < kHeaderWords && got == static_cast<int32_t>(sizeof head); ++i)
        w[i] = gebytes_readU32(head + 4 * i);
    os_debugPrintf("road=%d, poly=%d, poi=%d, arc=%d, topo=%d ", static_cast<int>(w[1]), static_cast<int>(w[2]),
                   static_cast<int>(w[3]), static_cast<int>(w[4]), static_cast<int>(w[5]));
    bool valid = got == static_cast<int32_t>(sizeof head);
    // All 32 bits are compared with the 16-bit check, so a first word above 0xFFFF never matches.
    if (valid && w[0] != check) {
        os_debugPrintf("initMapLoading: CRCs don't match=%04X\n", static_cast<unsigned>(w[0]));
        valid = false;
    }
    int32_t countries = static_cast<int32_t>(w[7]);
    if (valid && countries < 0) valid = false;
    if (!valid) {
        os_fclose(f);
        return false;
    }
    // Counts beyond the tables are cut to them; the records past the cut are skipped, so the
    // blocks after them are still read from their places.
    static uint8_t record[MAPSCAN_ENTRY_SIZE];
    for (int k = 0; k < MAPKIND_COUNT && valid; ++k) {
        uint32_t stored = w[1 + k];
        s_counts[k] = static_cast<int>(cutCount(stored, MAPSCAN_TABLE_SIZE, kKinds[k].prefix));
        for (uint32_t i = 0; i < stored && valid; ++i) {
            // Runs over the stored count, not the cut one. With a table of N and N + 3 records
            // stored, the last three are read and dropped, and the next kind starts at its right
            // place. A false count ends at the first short read.
            valid = os_fread(record, MAPSCAN_ENTRY_SIZE, f) == MAPSCAN_ENTRY_SIZE;
            if (valid && i < static_cast<uint32_t>(s_counts[k])) entryFromBytes(&s_tables[k][i], record);
        }
    }
    int32_t kept = static_cast<int32_t>(cutCount(static_cast<uint32_t>(countries), MAPSCAN_COUNTRIES, "country"));
    for (int32_t i = 0; i < countries && valid; ++i) {
        uint8_t country[MAPSCAN_COUNTRY_RECORD];
        valid = os_fread(country, MAPSCAN_COUNTRY_RECORD, f) == MAPSCAN_COUNTRY_RECORD;
        if (valid && i < kept) engeo_resultFromRecord(&s_countries[i], country);
    }
    countries = kept;
    // Anything after the last block means the file is not what we wrote.
    if (valid) valid = os_fread(record, 1, f) == 0;
    os_fclose(f);
    if (!valid) {
        os_debugPrintf("initMapLoading: scan cache cut short or too long, reading the map lists\n");
        // Some tables may already be filled; zero counts hide those entries until the scan
        // overwrites them.
        for (int &c : s_counts) c = 0;
        return false;
    }
    // Set only after the whole file has proved good, so a failed read leaves the count at -1.
    s_countryCount = countries;
    return true;
}

} // namespace

// Condenses what the cached tables depend on into 16 bits: firmware version, card identifier,
// drive identifier and the contents of both lists. A change in one of them normally gives another
// value and so a new scan. Customer POI files are not included, which is why they are searched for
// at every start.
uint16_t mapload_computeConfigCheck()
{
    uint32_t start = osTime();
    uint16_t v = 4;
    static const char version[] = BUILD_VERSION_MAJOR BUILD_VERSION_MINOR BUILD_VERSION_BUILD;
    addCheckBytes(&v, reinterpret_cast<const uint8_t *>(version), sizeof version - 1);
    char card[24];
    int length = 0;
    std::memset(card, 'X', sizeof card);
    // Bytes beyond a short identifier stay 'X'. After a failure the buffer is filled again, so
    // that the check does not depend on what the call left there.
    if (!os_getCardId(card, &length, sizeof card) || length <= 0) std::memset(card, 'X', sizeof card);
    addCheckBytes(&v, reinterpret_cast<const uint8_t *>(card), sizeof card);
    char drive[16];
    length = sizeof drive; // the room there is; the platform answers with the identifier's length
    // Without a 16-byte identifier nothing is added, so inserting or removing such a drive alters
    // the check.
    if (os_getDriveId("B:", drive, &length) && length == 16) {
        os_debugPrintf("SD card ID = 0x");
        for (char c : drive) os_debugPrintf("%02X", static_cast<uint8_t>(c));
        os_debugPrintf("\n");
        addCheckBytes(&v, reinterpret_cast<const uint8_t *>(drive), sizeof drive);
    }
    static uint8_t chunk[10000];
    for (const char *path : {"a:\\korvex\\curmaps.ini", "b:\\korvex\\curmaps.ini"}) {
        OsFile f = os_fopen(path, "r");
        // A missing list adds nothing to the check and is no error.
        if (f == nullptr) continue;
        for (int32_t n; (n = os_fread(chunk, sizeof chunk, f)) > 0;) addCheckBytes(&v, chunk, static_cast<size_t>(n));
        os_fclose(f);
    }
    os_debugPrintf("Calculating config CRCs took %d\n", static_cast<int>(osTime() - start));
    return v;
}

// Registers the kinds, then fills the tables from the cache or, failing that, from the lists. The
// countries are not searched here; after a rescan mapload_findCountries has to follow, and that
// call also writes the cache.
void initMapLoading()
{
    for (int k = 0; k < MAPKIND_COUNT; ++k) {
        s_counts[k] = 0;
        filename_addKind(kKinds[k].prefix, kHandlers[k]);
    }
    s_customerPois = 0;
    s_countryCount = -1;
    filename_resetStrings();
    // A list saved up to its temporary file on either medium is completed before anything reads
    // it, the configuration check included.
    filereplace_recover("a:\\korvex\\curmaps.ini");
    filereplace_recover("b:\\korvex\\curmaps.ini");
    uint16_t check = mapload_computeConfigCheck();
    os_debugPrintf("initMapLoading: CRC of configs=%04X\n", check);
    s_rescanned = false;
    bool cached = readCache(check);
    if (!cached) {
        os_debugPrintf("initMapLoading: Processing config file\n");
        for (MapKind kind : kScanOrder) scanKind(kind);
        s_rescanned = true;
    }
    int mapPois = s_counts[MAPKIND_POI];
    // Done after both the cached and the scanned path, since it needs the final number of map POIs
    // to find the first free slot. A full table gives a limit of 0.
    s_customerPois = scanCustomerPois(&s_tables[MAPKIND_POI][mapPois], MAPSCAN_TABLE_SIZE - mapPois);
    os_debugPrintf("initMapLoading: found %d Korvex pois and %d customer pois\n", mapPois, s_customerPois);
}

// May be null, which switches the reports off; each use tests it.
void mapload_setFileCallback(MapFileCallback callback) { s_callback = callback; }

void mapload_findCountries()
{
    // Countries from a valid cache are used as they are. A cached count of 0 leads to a new
    // search, but without a rescan the result is not written back.
    if (s_rescanned || s_countryCount <= 0) {
        os_debugPrintf("Searching for countries\n");
        if (s_callback) s_callback("", "");
        std::memset(s_countries, 0, sizeof s_countries);
        int n = engeo_searchCountries(s_countries, MAPSCAN_COUNTRIES, "");
        // A negative result becomes 0 and a larger one is cut to the table, so later copies stay
        // within s_countries.
        s_countryCount = n < 0 ? 0 : (n > MAPSCAN_COUNTRIES ? MAPSCAN_COUNTRIES : n);
        if (s_rescanned) os_writeScannedMapFile();
    }
    rootwin_startBusyBitmapTimer();
}

// Copies at most max countries and returns the number copied. With 3 known and max 10 it copies 3;
// an unknown count of -1 gives 0 and leaves buffer alone.
int mapload_getCountries(GeoResult *buffer, int max)
{
    int n = s_countryCount < max ? s_countryCount : max;
    if (n <= 0) return 0;
    std::memcpy(buffer, s_countries, static_cast<size_t>(n) * sizeof *buffer);
    return n;
}

// Writes header and records first and the check value last, so that a file abandoned midway is not
// taken for a complete one.
void os_writeScannedMapFile()
{
    os_debugPrintf("os_writeScannedMapFile:");
    OsFile f = os_fopen(kCachePath, "w+");
    if (f == nullptr) {
        os_debugPrintf("os_writeScannedMapFile: failed to open file %s for write\n", kCachePath);
        return;
    }
    os_debugPrintf(" road=%d, poly=%d, poi=%d, arc=%d, topo=%d\n", s_counts[MAPKIND_ROAD], s_counts[MAPKIND_POLY],
                   s_counts[MAPKIND_POI], s_counts[MAPKIND_ARC], s_counts[MAPKIND_TOPO]);
    uint8_t head[4 * kHeaderWords];
    // Holds the place of the check value until everything else is written.
    gebytes_writeU32(head, MAPSCAN_WRITING);
    for (int k = 0; k < MAPKIND_COUNT; ++k) gebytes_writeU32(head + 4 + 4 * k, static_cast<uint32_t>(s_counts[k]));
    gebytes_writeU32(head + 24, 0);
    // An unknown count is stored as 0, because readCache refuses a negative one.
    int32_t countries = s_countryCount < 0 ? 0 : s_countryCount;
    gebytes_writeU32(head + 28, static_cast<uint32_t>(countries));
    bool ok = os_fwrite(head, sizeof head, f) == static_cast<int32_t>(sizeof head);
    static uint8_t record[MAPSCAN_ENTRY_SIZE];
    // s_counts covers the map POIs only, so the customer entries behind them stay out of the
    // cache.
    for (int k = 0; k < MAPKIND_COUNT && ok; ++k)
        for (int i = 0; i < s_counts[k] && ok; ++i) {
            entryToBytes(record, s_tables[k][i]);
            ok = os_fwrite(record, MAPSCAN_ENTRY_SIZE, f) == MAPSCAN_ENTRY_SIZE;
        }
    for (int i = 0; i < countries && ok; ++i) {
        uint8_t country[MAPSCAN_COUNTRY_RECORD];
        engeo_resultToRecord(country, &s_countries[i]);
        ok = os_fwrite(country, MAPSCAN_COUNTRY_RECORD, f) == MAPSCAN_COUNTRY_RECORD;
    }
    uint16_t check = mapload_computeConfigCheck();
    os_debugPrintf("os_writeScannedMapFile: writing file, CRC=0x%04x\n", check);
    // The marker stays when a write failed, so the next start reads the lists again.
    if (ok && os_fseek(f, 0, 0) == 0) {
        gebytes_writeU32(head, check);
        // Overwrites just the first word; the counts and records behind it remain as written.
        os_fwrite(head, 4, f);
    }
    os_fclose(f);
}

// For POIs this is the number of map POIs; the customer ones are counted by
// mapload_getCustomerPoiCount.
int mapload_getEntryCount(MapKind kind) { return kind < MAPKIND_COUNT ? s_counts[kind] : 0; }
int mapload_getCustomerPoiCount() { return s_customerPois; }
// Accepts any slot of the table, not only filled ones, so that customer POIs can be reached from
// the map POI count onwards. Callers have to keep to the counts. The pointer leads into the live
// table, whose contents change with the next load or reset.
const MapFileEntry *mapload_getEntry(MapKind kind, int i)
{
    return kind < MAPKIND_COUNT && i >= 0 && i < MAPSCAN_TABLE_SIZE ? &s_tables[kind][i] : nullptr;
}
int mapload_wasRescanned() { return s_rescanned ? 1 : 0; }

// Returns the module to its state at program start. The country table itself is not cleared; a
// count of -1 is enough to keep its old contents from being handed out.
void mapload_reset()
{
    std::memset(s_tables, 0, sizeof s_tables);
    for (int &c : s_counts) c = 0;
    s_customerPois = 0;
    s_countryCount = -1;
    s_rescanned = false;
    s_callback = nullptr;
}
FW_RESET(mapload_reset, FWRESET_APPS);
