// The favourite and recent stores: whole files held in memory while they change and written
// back through a temp file. A damaged record (no NUL in its name, a stop count outside 0-14,
// an unknown stop type) is left out of every read; its file is kept as .bad when the good
// records are next written.
#include "apps/favorites.h"

#include "apps/filereplace.h"
#include "platform/fwreset.h"
#include "platform/platform.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <initializer_list>

namespace {

constexpr char kEmptyName[] = "<EMPTY>";
constexpr int kReadRoom = FAV_MAX_RECORDS + 1; // a file one record too long is still seen

uint8_t s_fav[kReadRoom][FAV_RECORD_SIZE];
DestinationRecord s_recent[RECENT_RECORDS];
int s_countCache = -1;

void favorites_reset() { s_countCache = -1; }

int32_t readS32(const uint8_t *p)
{
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}

bool used(const uint8_t *record) { return record[FAV_STOPS] != DEST_TYPE_EMPTY; }

bool knownType(uint8_t type) { return type <= 4 || type == DEST_TYPE_EMPTY; }

bool sound(const uint8_t *record)
{
    if (std::memchr(record, 0, FAV_NAME_SIZE) == nullptr) return false;
    int32_t stops = readS32(record + FAV_STOP_COUNT);
    if (stops < 0 || stops > FAV_MAX_STOPS) return false;
    for (int i = 0; i < FAV_MAX_STOPS; i++)
        if (!knownType(record[FAV_STOPS + i * FAV_STOP_SIZE])) return false;
    return true;
}

void clearRecord(uint8_t *record, const char *name)
{
    std::memset(record, 0, FAV_RECORD_SIZE);
    std::strcpy(reinterpret_cast<char *>(record), name);
    record[FAV_STOPS] = DEST_TYPE_EMPTY;
}

// The whole file, sound records only, into s_fav; the number of records (0 when missing).
int loadFavourites()
{
    filereplace_recover(FAV_FILE);
    OsFile file = os_fopen(FAV_FILE, "rb");
    if (file == nullptr) return 0;
    int n = 0, damaged = 0;
    int got = 0;
    while (n < kReadRoom && (got = os_fread(s_fav[n], FAV_RECORD_SIZE, file)) == FAV_RECORD_SIZE) {
        if (sound(s_fav[n])) n++;
        else {
            if (n == 0) clearRecord(s_fav[n++], kEmptyName); // the home's place is kept
            damaged++;
        }
    }
    bool cut = n < kReadRoom && got > 0; // a part record at the end
    uint8_t extra;
    bool over = n == kReadRoom && os_fread(&extra, 1, file) == 1; // more than the store holds
    os_fclose(file);
    if (damaged > 0 || cut || over || n == 0) {
        char what[64];
        std::snprintf(what, sizeof what, "%d damaged records%s", damaged, cut ? " and a cut one" : "");
        filereplace_noteDamaged(FAV_FILE, what);
    }
    return n > FAV_MAX_RECORDS ? FAV_MAX_RECORDS : n;
}

// The held records 0 to n - 1 back to the file; 1 when written.
int saveFavourites(int n) { return n > 0 && favorites_write(0, n, s_fav[0]) == n ? 1 : 0; }

int countUsed(int n)
{
    int c = 0;
    for (int i = 0; i < n; i++)
        if (used(s_fav[i])) c++;
    return c;
}

// Free records after the first free one are not part of the ordered list; the list is
// compacted so that every used favourite lies before the first free record.
int compact(int n)
{
    int to = 1;
    for (int i = 1; i < n; i++)
        if (used(s_fav[i])) {
            if (i != to) std::memcpy(s_fav[to], s_fav[i], FAV_RECORD_SIZE);
            to++;
        }
    for (int i = to; i < n; i++) clearRecord(s_fav[i], kEmptyName);
    return to; // the first free index
}

const char *nameOf(const uint8_t *record) { return reinterpret_cast<const char *>(record); }

int loadRecent()
{
    filereplace_recover(RECENT_FILE);
    OsFile file = os_fopen(RECENT_FILE, "rb");
    int n = 0, damaged = 0, got = 0;
    if (file != nullptr) {
        while (n < RECENT_RECORDS && (got = os_fread(&s_recent[n], sizeof s_recent[n], file)) == sizeof s_recent[n]) {
            // A line without its end would run into the next one.
            bool ok = true;
            for (const auto &line : s_recent[n].lines)
                if (std::memchr(line, 0, sizeof line) == nullptr) ok = false;
            if (ok) n++;
            else damaged++;
        }
        os_fclose(file);
        bool cut = n < RECENT_RECORDS && got > 0;
        if (damaged > 0 || cut) {
            char what[64];
            std::snprintf(what, sizeof what, "%d damaged records%s", damaged, cut ? " and a cut one" : "");
            filereplace_noteDamaged(RECENT_FILE, what);
        }
    }
    for (int i = n; i < RECENT_RECORDS; i++) {
        s_recent[i] = DestinationRecord{};
        s_recent[i].type = DEST_TYPE_EMPTY;
    }
    return n;
}

int32_t locationWord(const DestinationRecord &d, int offset) { return readS32(d.location + offset); }

} // namespace
FW_RESET(favorites_reset, FWRESET_APPS);

// From the sound records, as every other reader sees them: a damaged one never shows.
int favorites_read(int first, int count, uint8_t *records)
{
    int n = loadFavourites();
    int got = 0;
    for (int i = first; first >= 0 && i < n && got < count; i++)
        std::memcpy(records + got++ * FAV_RECORD_SIZE, s_fav[i], FAV_RECORD_SIZE);
    return got > 255 ? 255 : got;
}

int favorites_hasHome()
{
    static uint8_t record[FAV_RECORD_SIZE];
    return favorites_read(0, 1, record) == 1 && used(record);
}

int favorites_count()
{
    if (s_countCache >= 0) return s_countCache;
    s_countCache = countUsed(loadFavourites());
    return s_countCache;
}

int favorites_findDuplicate(const char *name, int editing, int editedRecord)
{
    int n = loadFavourites();
    for (int i = 0; i < n; i++) {
        if (!used(s_fav[i]) || (editing == 1 && i == editedRecord)) continue;
        if (std::strncmp(nameOf(s_fav[i]), name, 255) == 0) {
            os_debugPrintf("Found duplicate rec=%d\n", i);
            return i;
        }
    }
    return -1;
}

void favorites_clearHome()
{
    int n = loadFavourites();
    if (n == 0) {
        for (n = 0; n < FAV_NEW_FILE_RECORDS; n++) clearRecord(s_fav[n], "");
    }
    clearRecord(s_fav[0], kEmptyName);
    saveFavourites(n);
}

// Empties every record after the home (whatever the count says).
void favorites_clearFavourites()
{
    int n = loadFavourites();
    if (n == 0) {
        favorites_clearHome();
        return;
    }
    for (int i = 1; i < n; i++) clearRecord(s_fav[i], "");
    saveFavourites(n);
}

// The store's one writer. Records from outside go over the file as it is now (8 empty records
// when it is missing); the store's own held records are written as they stand.
int favorites_write(int first, int count, const uint8_t *records)
{
    if (records == nullptr || count <= 0) return 0;
    bool held = records >= s_fav[0] && records < s_fav[kReadRoom - 1] + FAV_RECORD_SIZE;
    int n = held ? 0 : loadFavourites();
    if (!held && n == 0) {
        for (; n < FAV_NEW_FILE_RECORDS; n++) clearRecord(s_fav[n], "");
    }
    int at = first < 0 ? n : first;
    if (at + count > FAV_MAX_RECORDS) return 0;
    if (records != s_fav[at]) std::memmove(s_fav[at], records, static_cast<size_t>(count) * FAV_RECORD_SIZE);
    if (at + count > n) n = at + count;
    s_countCache = -1;
    return filereplace_writeWhole(FAV_FILE, s_fav, n * FAV_RECORD_SIZE) ? count : 0;
}

int favorites_add(const uint8_t *record) { return favorites_store(record, -1, 0); }

int favorites_store(const uint8_t *record, int replacing, int asHome)
{
    if (record == nullptr) return 0;
    int n = loadFavourites();
    if (n == 0) {
        for (n = 0; n < FAV_NEW_FILE_RECORDS; n++) clearRecord(s_fav[n], "");
    }
    // The record being replaced goes only in memory: the file changes once, with the new one.
    if (replacing == 0) clearRecord(s_fav[0], kEmptyName);
    else if (replacing > 0 && replacing < n) clearRecord(s_fav[replacing], kEmptyName);
    int freeAt = compact(n);
    if (asHome) {
        std::memcpy(s_fav[0], record, FAV_RECORD_SIZE);
        return saveFavourites(n);
    }
    const char *name = nameOf(record);
    int at = freeAt;
    for (int i = 1; i < freeAt; i++) {
        int order = std::strcmp(nameOf(s_fav[i]), name);
        if (order == 0) {
            // A replacing save never meets the limit.
            std::memcpy(s_fav[i], record, FAV_RECORD_SIZE);
            return saveFavourites(n);
        }
        if (order > 0) {
            at = i;
            break;
        }
    }
    if (freeAt >= FAV_MAX_RECORDS) return 0; // full: nothing is removed or overwritten
    if (freeAt == n) n++;                    // a full file grows by one record
    for (int i = freeAt; i > at; i--) std::memcpy(s_fav[i], s_fav[i - 1], FAV_RECORD_SIZE);
    std::memcpy(s_fav[at], record, FAV_RECORD_SIZE);
    return saveFavourites(n);
}

int favorites_delete(int index)
{
    int n = loadFavourites();
    if (index < 0 || index >= n) return 0;
    for (int i = index; i + 1 < n; i++) std::memcpy(s_fav[i], s_fav[i + 1], FAV_RECORD_SIZE);
    clearRecord(s_fav[n - 1], kEmptyName);
    return saveFavourites(n);
}

void favorites_clearRecent()
{
    for (auto &r : s_recent) {
        r = DestinationRecord{};
        r.type = DEST_TYPE_EMPTY;
    }
    filereplace_writeWhole(RECENT_FILE, s_recent, sizeof s_recent);
}

void favorites_addRecent(const DestinationRecord *first, const DestinationRecord *second)
{
    loadRecent();
    for (const DestinationRecord *d : {first, second}) {
        if (d == nullptr) continue;
        int32_t x = locationWord(*d, 72), y = locationWord(*d, 76);
        int k = RECENT_RECORDS - 1;
        for (int i = 0; i < RECENT_RECORDS; i++) {
            int32_t dx = locationWord(s_recent[i], 72) - x, dy = locationWord(s_recent[i], 76) - y;
            if (std::strncmp(s_recent[i].lines[0], d->lines[0], DEST_LINE_SIZE) == 0 && dx >= -199 && dx <= 199 &&
                dy >= -199 && dy <= 199) {
                k = i;
                break;
            }
        }
        for (int i = k; i > 0; i--) s_recent[i] = s_recent[i - 1];
        s_recent[0] = *d;
    }
    filereplace_writeWhole(RECENT_FILE, s_recent, sizeof s_recent);
}

int favorites_readRecent(int first, int count, DestinationRecord *out)
{
    std::memset(static_cast<void *>(out), 0, sizeof *out * static_cast<size_t>(count > 0 ? count : 0));
    if (os_getFileSize(RECENT_FILE) < 0) favorites_clearRecent();
    int n = loadRecent();
    int got = 0;
    for (int i = first; i >= 0 && i < n && got < count; i++) out[got++] = s_recent[i];
    return got;
}

void favorites_makeDestination(DestinationRecord *destination, const uint8_t *stop)
{
    *destination = DestinationRecord{};
    destination->type = stop[0];
    std::memcpy(destination->location, stop + 4, NAMED_LOCATION_SIZE);
    destination_formatLines(destination);
}

// ---- Converters of the older files ----

namespace {

constexpr int kVer1Record = 564, kVer1Name = 44;
constexpr int kVer2Record = 792, kVer2Name = 272;
constexpr int kVer2Records = 200;

// Renames the old file out of the way; its ".cnv" name, or false when there is nothing to do.
bool takeOldFile(const char *name, int recordSize, char *cnv, int size, const char *who)
{
    int n = static_cast<int>(std::strlen(name));
    if (n + 5 > size) return false;
    std::memcpy(cnv, name, static_cast<size_t>(n));
    char *dot = std::strrchr(cnv, '.');
    std::memcpy(dot != nullptr ? dot : cnv + n, ".cnv", 5);
    if (os_getFileSize(cnv) >= 0) {
        // Left by a conversion that did not finish: never converted twice.
        os_remove(cnv);
        os_debugPrintf("%s(): an unfinished conversion was dropped.\n", who);
    }
    if (os_getFileSize(name) < 0 || !os_rename(cnv, name)) {
        os_debugPrintf("%s(): No old shortcuts/favourites to convert.\n", who);
        return false;
    }
    // Cut short of one whole record, it has nothing to convert: replacing the newer file with it
    // would only lose the favourites there.
    if (os_getFileSize(cnv) < recordSize) {
        os_debugPrintf("%s(): not one whole record to convert.\n", who);
        filereplace_keepBad(cnv);
        return false;
    }
    return true;
}

// A one-stop favourite from a name field and a 520-byte destination record.
void oneStop(uint8_t *out, const uint8_t *name, int nameField, const uint8_t *destination)
{
    std::memset(out, 0, FAV_RECORD_SIZE);
    size_t n = strnlen(reinterpret_cast<const char *>(name), static_cast<size_t>(nameField));
    if (n > 255) n = 255;
    std::memcpy(out, name, n);
    out[FAV_STOP_COUNT] = 1;
    for (int i = 0; i < FAV_MAX_STOPS; i++) out[FAV_STOPS + i * FAV_STOP_SIZE] = DEST_TYPE_EMPTY;
    out[FAV_STOPS] = destination[0];
    std::memcpy(out + FAV_STOPS + 4, destination + offsetof(DestinationRecord, location), NAMED_LOCATION_SIZE);
}

uint8_t s_oldRecord[FAV_RECORD_SIZE];
uint8_t s_newRecord[FAV_RECORD_SIZE];

} // namespace

void ConvertFavouritesFromVer1()
{
    char cnv[FILEREPLACE_NAME_SIZE];
    if (!takeOldFile("Favorite.dat", kVer1Record, cnv, sizeof cnv, "ConvertFavouritesFromVer1")) return;
    OsFile in = os_fopen(cnv, "rb");
    static uint8_t out[kVer2Records][kVer2Record];
    std::memset(out, 0, sizeof out);
    for (auto &r : out) r[kVer2Name] = DEST_TYPE_EMPTY;
    int shortcuts = 0, favourites = 0;
    for (int i = 0; in != nullptr && i < 100 && os_fread(s_oldRecord, kVer1Record, in) == kVer1Record; i++) {
        if (s_oldRecord[kVer1Name] == DEST_TYPE_EMPTY) continue;
        int to = i < 8 ? shortcuts++ : 8 + favourites++;
        // The old name field is 44 bytes: a name without its end stops there.
        size_t n = strnlen(reinterpret_cast<const char *>(s_oldRecord), kVer1Name);
        std::memcpy(out[to], s_oldRecord, n);
        std::memcpy(out[to] + kVer2Name, s_oldRecord + kVer1Name, sizeof(DestinationRecord));
    }
    if (in != nullptr) os_fclose(in);
    os_debugPrintf("ConvertFavouritesFromVer1(): %i old shortcuts converted.\n", shortcuts);
    os_debugPrintf("ConvertFavouritesFromVer1(): %i old favourites converted.\n", favourites);
    if (filereplace_writeWhole("FavVer2.dat", out, sizeof out))
        os_debugPrintf("ConvertFavouritesFromVer1(): File deletion returned: %i\n", os_remove(cnv));
}

void ConvertFavouritesFromVer2()
{
    char cnv[FILEREPLACE_NAME_SIZE];
    if (!takeOldFile("FavVer2.dat", kVer2Record, cnv, sizeof cnv, "ConvertFavouritesFromVer2")) return;
    OsFile in = os_fopen(cnv, "rb");
    // The home first, the rest through the ordered add: no gaps, no duplicates unseen.
    clearRecord(s_fav[0], kEmptyName);
    for (int i = 1; i < FAV_NEW_FILE_RECORDS; i++) clearRecord(s_fav[i], "");
    bool written = saveFavourites(FAV_NEW_FILE_RECORDS);
    int shortcuts = 0, favourites = 0;
    for (int i = 0;
         written && in != nullptr && i < kVer2Records && os_fread(s_oldRecord, kVer2Record, in) == kVer2Record; i++) {
        if (s_oldRecord[kVer2Name] == DEST_TYPE_EMPTY) continue;
        oneStop(s_newRecord, s_oldRecord, kVer2Name, s_oldRecord + kVer2Name);
        if (i == 0) {
            int n = loadFavourites();
            std::memcpy(s_fav[0], s_newRecord, FAV_RECORD_SIZE);
            written = saveFavourites(n);
        } else {
            favorites_add(s_newRecord);
        }
        (i < 8 ? shortcuts : favourites)++;
    }
    if (in != nullptr) os_fclose(in);
    os_debugPrintf("ConvertFavouritesFromVer2(): %i old shortcuts converted.\n", shortcuts);
    os_debugPrintf("ConvertFavouritesFromVer2(): %i old favourites converted.\n", favourites);
    if (written) os_debugPrintf("ConvertFavouritesFromVer2(): File deletion returned: %i\n", os_remove(cnv));
    s_countCache = -1;
}

void ConvertFavouritesFromVer3()
{
    char cnv[FILEREPLACE_NAME_SIZE];
    if (!takeOldFile("FavVer3.dat", FAV_RECORD_SIZE, cnv, sizeof cnv, "ConvertFavouritesFromVer3")) return;
    OsFile in = os_fopen(cnv, "rb");
    clearRecord(s_fav[0], kEmptyName);
    bool written = saveFavourites(1);
    int converted = 0;
    for (int i = 0; written && in != nullptr && i < FAV_MAX_RECORDS &&
                    os_fread(s_oldRecord, FAV_RECORD_SIZE, in) == FAV_RECORD_SIZE;
         i++) {
        if (!used(s_oldRecord) || !sound(s_oldRecord)) continue;
        if (favorites_add(s_oldRecord)) converted++;
    }
    if (in != nullptr) os_fclose(in);
    if (written) os_remove(cnv);
    os_debugPrintf("ConvertFavouritesFromVer3(): %i old favourite converted.\n", converted);
    s_countCache = -1;
}
