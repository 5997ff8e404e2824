// The "string:" and "bitmap:" kinds of the file-name provider.
#include "apps/filename.h"

#include "apps/inifile.h"
#include "apps/main.h"
#include "platform/fwreset.h"

#include <cctype>
#include <cstring>

namespace {

// Once this many paths are held, addStringFile drops further names without a log line, before it
// even looks for their files.
constexpr int kMaxStringFiles = 32;
constexpr const char *kStringsFolder = "\\korvex\\strings";

// Entries 0 to count - 1 of path are files that were found on storage. The folder is kept here
// because the inifile callbacks have no argument through which scanStrings could hand it over.
struct StringFiles {
    bool scanned;
    int count;
    char folder[MAX_PATH];
    char path[kMaxStringFiles][MAX_PATH];
};

int stringFileName(int index, char *buffer);
int bitmapFileName(int index, char *buffer);

StringFiles s_strings;

// The storage that holds the product folder: the drive the program runs from, else the card.
const char *storageRoot(const char *relative) {
    static char probe[MAX_PATH];
    const char *roots[] = {g_strRoot[0] ? g_strRoot : "a:", "b:"};
    for (const char *root : roots) {
        main_safeStrncpy(probe, root, sizeof probe);
        main_safeStrncat(probe, relative, sizeof probe);
        OsFindEntry entry;
        // The size is asked only when the directory search finds nothing, so either kind of answer
        // makes this root the one used.
        int found = os_findFirst(probe, &entry) == 0 || os_getFileSize(probe) >= 0;
        os_findClose();
        if (found) return root;
    }
    // With nothing found the caller still gets a root to build a path from, the same one that was
    // tried first.
    return g_strRoot[0] ? g_strRoot : "a:";
}

// Works in place and returns a pointer into text: " a.str \r" gives "a.str", and a blank piece
// gives "", which addStringFile skips.
char *trim(char *text) {
    while (*text == ' ' || *text == '\t')
        ++text;
    char *end = text + std::strlen(text);
    while (end > text && std::isspace(static_cast<unsigned char>(end[-1])))
        *--end = '\0';
    return text;
}

void addStringFile(const char *folder, const char *name) {
    if (name[0] == '\0' || s_strings.count >= kMaxStringFiles) return;
    // The path is built directly in the next free slot. The count rises only when the file exists,
    // so a missing file's slot is reused and the indexes have no gaps.
    char *path = s_strings.path[s_strings.count];
    main_safeStrncpy(path, folder, MAX_PATH);
    main_safeStrncat(path, "\\", MAX_PATH);
    main_safeStrncat(path, name, MAX_PATH);
    if (os_getFileSize(path) < 0) {
        os_debugPrintf("String file %s not found. Ignoring.\n", path);
        return;
    }
    s_strings.count++;
}

// The "Strings" key of every section lists string files, separated by commas.
int takeStringsKey(IniFile *, const char *, const char *key, const char *value) {
    if (main_strcasecmp(key, "Strings") != 0) return 1;
    char list[INI_WINDOW + 1];
    // strtok_r writes NULs into the text it splits, so it works on a copy of the const value.
    main_safeStrncpy(list, value, sizeof list);
    char *rest = list;
    for (char *name = strtok_r(list, ",", &rest); name; name = strtok_r(nullptr, ",", &rest))
        addStringFile(s_strings.folder, trim(name));
    return 1;
}

int takeSection(IniFile *ini, const char *section) {
    return inifile_forEachKey(ini, section, takeStringsKey);
}

// String files always come from the unit's own storage, whichever drive the program runs from.
void scanStrings() {
    // Set before the file is opened: a missing strings.ini is not tried again at each request,
    // only after filename_resetStrings.
    s_strings.scanned = true;
    main_safeStrncpy(s_strings.folder, "a:", MAX_PATH);
    main_safeStrncat(s_strings.folder, kStringsFolder, MAX_PATH);
    char index[MAX_PATH];
    main_safeStrncpy(index, s_strings.folder, sizeof index);
    main_safeStrncat(index, "\\strings.ini", sizeof index);
    static IniFile ini;
    if (!inifile_openIni(&ini, index)) {
        os_debugPrintf("scanStrings(): Unable to open input file: %s\n", index);
        return;
    }
    inifile_forEachSection(&ini, takeSection);
    inifile_closeIni(&ini);
}

// The first request triggers the scan. On 0 the buffer is left as it was; on 1 it must have room
// for MAX_PATH bytes.
int stringFileName(int index, char *buffer) {
    if (!s_strings.scanned) scanStrings();
    if (index < 0 || index >= s_strings.count) return 0;
    main_safeStrncpy(buffer, s_strings.path[index], MAX_PATH);
    return 1;
}

int bitmapFileName(int index, char *buffer) {
    static const char *const kBitmapFiles[] = {"RDQ71.bm", "splash.bm"};
    if (index < 0 || index > 1) return 0;
    char path[MAX_PATH];
    const char *root = storageRoot("\\korvex");
    main_safeStrncpy(path, root, sizeof path);
    main_safeStrncat(path, "\\korvex\\", sizeof path);
    main_safeStrncat(path, kBitmapFiles[index], sizeof path);
    // Only index 1 is checked for existence; index 0 gives its path whether or not the file is
    // there.
    if (index == 1 && os_getFileSize(path) < 0) return 0;
    os_debugPrintf("loading bitmap: %s\n", path);
    main_safeStrncpy(buffer, path, MAX_PATH);
    return 1;
}

} // namespace

void filename_init() {
    filename_addKind("string:", stringFileName);
    filename_addKind("bitmap:", bitmapFileName);
}

// Clearing the scanned flag along with the count is what makes the next request read the list
// again.
void filename_resetStrings() { s_strings = StringFiles{}; }

void filename_reset() {
    filename_resetStrings();
    filename_init();
}
FW_RESET(filename_reset, FWRESET_APPS);
