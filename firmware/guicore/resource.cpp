// The resource table binding numbers to window and icon definitions, texts and bitmaps; language
// string files overwrite texts by name (bad entries skipped and logged), bitmap files give pixels.
#include "guicore/resource.h"

#include "engine/general/gebytes.h"
#include "engine/graphics/grbitmap.h"
#include "engine/graphics/grbmfile.h"
#include "engine/language/la.h"
#include "engine/mapdata/enmfile.h"
#include "guicore/guimem.h"
#include "platform/fileprov.h"
#include "platform/fwreset.h"
#include "platform/platform.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

// Finds table entries by number, name or definition, and fills their text buffers and bitmap slots
// from resource files. The table must be set before loading, and each search starts at entry 1
// because 0 means "not found". Text goes from the buffered reader through the line parser to a
// name search that resumes after the last match. Bitmap files are only indexed: the walk over
// their records notes file name, offset and size for each matching file-backed picture. The window
// cache, the search position and the reader's buffer are shared state that has to be cleared when
// the table or file changes.
static ResourceEntry *s_table;
// The root window's filter asks for the number of every window that gets a message.
static const WindowDef *s_lastWindowDef;
// Only meaningful while s_lastWindowDef is not null; the two are set together.
static int s_lastWindowId;

// One reader at a time: the file whose bytes are buffered.
static struct {
    OsFile file;
    uint8_t buffer[RESOURCE_READ_BUFFER];
    // Next unread byte in the buffer; when it reaches count, the next call refills.
    int32_t position;
    int32_t count;
} s_reader;

// Where the name search goes on from: a file in table order is read in one pass.
static int s_lastMatch;
static ResourceBitmapFinder s_namedBitmaps;

static int findDefinition(const void *definition);
static int isEnd(const ResourceEntry *entry);
static int loadStringFile(const char *path, int language);
static void applyString(const char *identifier, const char *value);
static void registerBitmapFile(const char *path);

// The cached window number and the search position are indexes into the old table, so they are
// dropped with it.
void resource_setTable(ResourceEntry *table)
{
    s_table = table;
    s_lastWindowDef = nullptr;
    s_lastWindowId = 0;
    s_lastMatch = 0;
}

ResourceEntry *resource_getTable() { return s_table; }

// The number is used directly as an index, so it must lie within the table and belong to a window
// entry, as the definition is cast without a check.
const WindowDef *resource_getWindowDef(int id)
{
    return s_table != nullptr ? static_cast<const WindowDef *>(s_table[id].definition) : nullptr;
}

const IconDef *resource_getIconDef(int id)
{
    return s_table != nullptr ? static_cast<const IconDef *>(s_table[id].definition) : nullptr;
}

// The definition is constant but points to a slot holding the live window, which is null after
// resource_forgetLiveRecords.
GuiWindow *resource_getWindow(int id)
{
    const WindowDef *def = resource_getWindowDef(id);
    return def != nullptr ? *def->slot : nullptr;
}

GuiIcon *resource_getIcon(int id)
{
    const IconDef *def = resource_getIconDef(id);
    return def != nullptr ? *def->slot : nullptr;
}

char *resource_getString(int id) { return s_table != nullptr ? static_cast<char *>(s_table[id].data) : nullptr; }

int resource_getIconId(const GuiIcon *icon)
{
    if (icon == nullptr || icon->def == nullptr) return 0;
    return findDefinition(icon->def);
}

int resource_getWindowId(const GuiWindow *window)
{
    if (window == nullptr || window->def == nullptr) return 0;
    if (window->def == s_lastWindowDef) return s_lastWindowId;
    int id = findDefinition(window->def);
    // A failed search is not cached, so a window whose definition is not in the table is searched
    // for each time.
    if (id != 0) {
        s_lastWindowDef = window->def;
        s_lastWindowId = id;
    }
    return id;
}

int resource_findByName(const char *name)
{
    if (s_table == nullptr) return 0;
    for (int i = 1; !isEnd(&s_table[i]); i++)
        if (std::strcmp(s_table[i].name, name) == 0) return i;
    return 0;
}

const GraphBitmap *resource_findBitmap(const char *bitmapName)
{
    if (s_table == nullptr) return nullptr;
    for (int i = 1; !isEnd(&s_table[i]); i++) {
        const ResourceEntry *e = &s_table[i];
        // A size of -1 marks the data as a bitmap; for other entries it is a text buffer and must
        // not be cast.
        if (e->size != -1 || e->data == nullptr) continue;
        const GraphBitmap *bm = static_cast<const GraphBitmap *>(e->data);
        // The comparison is bounded by the name field, so a name that fills it without a
        // terminator still compares correctly.
        if (std::strncmp(bm->name, bitmapName, sizeof bm->name) == 0) return bm;
    }
    return nullptr;
}

// Returns the next byte widened to 16 bits, so a 0xFF byte in the text stays distinct from
// RESOURCE_EOF.
uint16_t resource_readChar(OsFile file)
{
    // Switching files discards the bytes still buffered from the previous one, so two files cannot
    // be read alternately.
    if (file != s_reader.file) {
        s_reader.file = file;
        s_reader.position = 0;
        s_reader.count = 0;
    }
    if (s_reader.position >= s_reader.count) {
        s_reader.count = os_fread(s_reader.buffer, RESOURCE_READ_BUFFER, file);
        s_reader.position = 0;
        // A negative count, like zero, is reported as the end of the file.
        if (s_reader.count <= 0) {
            s_reader.count = 0;
            return RESOURCE_EOF;
        }
    }
    return s_reader.buffer[s_reader.position++];
}

void resource_loadStrings()
{
    int count = mapfile_countFiles("string:");
    int language = la_getLanguage();
    // Every load starts its name search from the top of the table again.
    s_lastMatch = 0;
    for (int n = 0; n < count; n++) {
        const char *name = os_getFileName(n, "string:");
        if (name == nullptr) continue;
        char path[MAX_PATH];
        std::strncpy(path, name, sizeof path - 1);
        // strncpy adds no terminator when the name fills the buffer.
        path[sizeof path - 1] = '\0';
        if (!loadStringFile(path, language)) return;
    }
    os_debugPrintf("%d Resource string file(s) scanned.\n", count);
}

void resource_loadBitmaps()
{
    if (s_table == nullptr) {
        os_debugPrintf("Error loading resource files. Resource system not initialised.\n");
        os_exitFatal(__FILE__, __LINE__);
    }
    la_setLanguageChangeCallback(resource_loadStrings);
    resource_loadStrings();
    int files = 0;
    for (;; files++) {
        const char *name = os_getFileName(files, "bitmap:");
        if (name == nullptr) break;
        char path[MAX_PATH];
        std::strncpy(path, name, sizeof path - 1);
        path[sizeof path - 1] = '\0';
        registerBitmapFile(path);
    }
    os_debugPrintf("%d Resource bitmap file(s) loaded.\n", files);
}

void resource_forgetLiveRecords()
{
    if (s_table == nullptr) return;
    for (int i = 1; !isEnd(&s_table[i]); i++) {
        const ResourceEntry *e = &s_table[i];
        // Entries whose id differs from their index are skipped, as are texts, which have no
        // definition and so no slot.
        if (e->definition == nullptr || e->id != i) continue;
        if (std::strncmp(e->name, "IDW_", 4) == 0) *static_cast<const WindowDef *>(e->definition)->slot = nullptr;
        else *static_cast<const IconDef *>(e->definition)->slot = nullptr;
    }
}

void resource_setNamedBitmapFinder(ResourceBitmapFinder find) { s_namedBitmaps = find; }

void resource_reset()
{
    // The slots are reached through the table, so they are emptied before the table is dropped.
    resource_forgetLiveRecords();
    resource_setTable(nullptr);
    s_namedBitmaps = nullptr;
    s_reader.file = nullptr;
    s_reader.position = s_reader.count = 0;
}
FW_RESET(resource_reset, FWRESET_GUICORE);

// An entry with neither definition nor data is not enough to end the table: the name must also be
// empty and the id 0, so a named text without a buffer does not cut the searches short.
static int isEnd(const ResourceEntry *entry)
{
    return entry->definition == nullptr && entry->data == nullptr && entry->name != nullptr && entry->name[0] == '\0' &&
           entry->id == 0;
}

static int findDefinition(const void *definition)
{
    if (s_table == nullptr) return 0;
    for (int i = 1; !isEnd(&s_table[i]); i++)
        if (s_table[i].definition == definition) return i;
    return 0;
}

// A malformed entry is skipped with a log line: one bad translation must not make every
// start-up fatal. Returns 0 only after a fatal exit.
static int loadStringFile(const char *path, int language)
{
    OsFile file = os_fopen(path, "rb");
    if (file == nullptr) {
        os_debugPrintf("Error opening resource string file %s.\n", path);
        os_exitFatal(__FILE__, __LINE__);
    }
    os_fseek(file, 0, SEEK_SET);
    // Static, which keeps these 1280 bytes off the stack but means the function must not be
    // entered again while it runs.
    static char identifier[RESOURCE_ID_MAX + 1];
    static char value[RESOURCE_VALUE_MAX + 1];
    bool ended = false;
    while (!ended) {
        // Identifier: up to the colon; a line end before it ends a line without a colon.
        int idLength = 0;
        bool bad = false, gotColon = false;
        for (;;) {
            uint16_t c = resource_readChar(file);
            if (c == RESOURCE_EOF) {
                ended = true;
                break;
            }
            // In an overlong identifier the colon is ignored, so the whole line is skipped, value
            // included.
            if (c == ':' && !bad) {
                gotColon = true;
                break;
            }
            if (c == '\r' || c == '\n') {
                // The '\n' of a CRLF pair also lands here, because the value loop stops at the
                // '\r'.
                if (idLength == 0 && !bad) continue; // blank line
                if (!bad) {
                    identifier[idLength] = '\0';
                    os_debugPrintf("Resource line without colon skipped: %s\n", identifier);
                }
                idLength = 0;
                bad = false;
                continue;
            }
            if (bad) continue;
            if (idLength == RESOURCE_ID_MAX) {
                identifier[idLength] = '\0';
                os_debugPrintf("Error reading resource. ID > %d characters.\n", RESOURCE_ID_MAX + 1);
                bad = true; // skipped up to its line end
                continue;
            }
            identifier[idLength++] = static_cast<char>(c);
        }
        // The file ended inside an identifier, so there is no value to apply.
        if (!gotColon) break;
        identifier[idLength] = '\0';

        int length = 0;
        bool lineEnded = false, tooLong = false, escape = false;
        for (;;) {
            uint16_t c = resource_readChar(file);
            if (c == RESOURCE_EOF) {
                ended = true;
                break;
            }
            if (c == '\r' || c == '\n') {
                lineEnded = true;
                break;
            }
            if (tooLong) continue;
            // The backslash is already stored, so a following 'n' replaces it: a, \, n, b becomes
            // a, newline, b with length 3. Before any other character the backslash stays. Testing
            // this before the length limit lets a pair fold even when the backslash took the last
            // place.
            if (escape) {
                escape = false;
                if (c == 'n') {
                    value[length - 1] = '\n';
                    continue;
                }
            }
            if (length == RESOURCE_VALUE_MAX) {
                os_debugPrintf("Error reading resource. Value > %d characters.\n", RESOURCE_VALUE_MAX + 1);
                tooLong = true;
                continue;
            }
            value[length++] = static_cast<char>(c);
            escape = c == '\\';
        }
        // An overlong value has been read up to its line end by now, so the next pass starts on a
        // fresh line.
        if (!lineEnded || tooLong) continue; // a last line without line end is not applied
        value[length] = '\0';

        // Only the low byte of the code counts, so 265 compares as 9. On a mismatch the rest of
        // the file is dropped, but lines above the code have already been applied, so it belongs
        // at the top.
        if (std::strncmp(identifier, "LANGUAGE_CODE", 13) == 0 && (std::atoi(value) & 0xFF) != language) break;
        applyString(identifier, value);
    }
    os_fclose(file);
    // Leaving early can leave unread bytes in the buffer; if the next file opened got the same
    // handle, they would be taken for its contents.
    s_reader.file = nullptr;
    return 1;
}

// Searches from just after the last match to the end, then from entry 1 up to the starting point.
// With a last match of 5 it tries 6 onwards, then 1 to 5, so every entry is visited at most once.
static void applyString(const char *identifier, const char *value)
{
    if (s_table == nullptr) return;
    int start = s_lastMatch + 1;
    int i = start;
    bool wrapped = false;
    for (;;) {
        if (isEnd(&s_table[i])) {
            if (wrapped) break;
            wrapped = true;
            i = 1;
        }
        if (wrapped && i >= start) break;
        ResourceEntry *e = &s_table[i];
        // Bitmap entries are passed over, as copying text into one would overwrite the picture's
        // record.
        if (e->size != -1 && std::strcmp(e->name, identifier) == 0) {
            s_lastMatch = i;
            if (e->data == nullptr || e->size <= 0) {
                os_debugPrintf("Resource data for %s has not been allocated!\n", identifier);
                return;
            }
            char *buffer = static_cast<char *>(e->data);
            // Longer text is cut to fit: a buffer of size 8 takes 7 characters and the terminator.
            std::strncpy(buffer, value, static_cast<size_t>(e->size - 1));
            buffer[e->size - 1] = '\0';
            return;
        }
        i++;
    }
    os_debugPrintf("Resource string %s not found in program code.\n", identifier);
}

// Walks the records from header to header without reading pixels. A failed seek or a short header
// read ends the walk, which is also how the normal end of the file is met.
static void registerBitmapFile(const char *path)
{
    // A unit without its artwork still starts: the pictures stay empty.
    OsFile file = os_fopen(path, "rb");
    if (file == nullptr) {
        os_debugPrintf("Error opening resource bitmap file %s.\n", path);
        return;
    }
    int32_t offset = 0;
    for (;;) {
        if (os_fseek(file, offset, SEEK_SET) != 0) break;
        uint8_t header[BMFILE_HEADER_SIZE];
        if (os_fread(header, BMFILE_HEADER_SIZE, file) != static_cast<int32_t>(BMFILE_HEADER_SIZE)) break;
        uint32_t recordSize = gebytes_readU32(header);
        char name[BMFILE_NAME_SIZE + 1];
        std::memcpy(name, header + BMFILE_OFF_NAME, BMFILE_NAME_SIZE);
        // The name field may be filled completely, hence the extra byte for a terminator.
        name[BMFILE_NAME_SIZE] = '\0';
        // A record shorter than its header would step backwards and never end.
        if (recordSize < BMFILE_HEADER_SIZE) {
            os_debugPrintf("Resource bitmap file %s: record %s of size %u refused.\n", path, name,
                           static_cast<unsigned>(recordSize));
            break;
        }
        int32_t dataOffset = offset + static_cast<int32_t>(BMFILE_HEADER_SIZE);
        const GraphBitmap *bm = resource_findBitmap(name);
        if (bm == nullptr && s_namedBitmaps != nullptr) bm = s_namedBitmaps(name);
        if (bm == nullptr) os_debugPrintf("Resource bitmap %s not found in program code.\n", name);
        else if (bm->fileBacked && bm->data != nullptr) {
            // Only a file-backed bitmap with data set gets here; its slot receives the place of
            // the pixels, just past the header, and their size without it.
            BitmapFileSlot *slot = graph_bitmapSlot(bm);
            slot->dataSize = recordSize - BMFILE_HEADER_SIZE;
            slot->fileOffset = static_cast<uint32_t>(dataOffset);
            std::strncpy(slot->fileName, path, sizeof slot->fileName - 1);
            slot->fileName[sizeof slot->fileName - 1] = '\0';
        }
        // The record size includes the header, so a record of 500 at offset 1000 leads to 1500.
        // The sum is made in 64 bits because a large size would overflow the 32-bit offset.
        int64_t next = static_cast<int64_t>(dataOffset) + (recordSize - BMFILE_HEADER_SIZE);
        if (next > INT32_MAX) break;
        offset = static_cast<int32_t>(next);
    }
    os_fclose(file);
}
