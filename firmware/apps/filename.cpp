#include "apps/filename.h"

#include "apps/main.h"

#include <cctype>
#include <cstring>

namespace {

constexpr int kMaxKinds = 12;
constexpr int kMaxStringFiles = 32;
constexpr int kIniLine = 512;
constexpr const char *kStringsFolder = "\\korvex\\strings";

struct KindEntry {
    const char *kind;
    FileNameHandler handler;
};

struct StringFiles {
    bool scanned;
    int count;
    char path[kMaxStringFiles][MAX_PATH];
};

int stringFileName(int index, char *buffer);
int bitmapFileName(int index, char *buffer);

KindEntry s_kinds[kMaxKinds];
StringFiles s_strings;
char s_result[MAX_PATH];

void addBuiltInKinds() {
    if (s_kinds[0].kind != nullptr) return;
    s_kinds[0] = {"string:", stringFileName};
    s_kinds[1] = {"bitmap:", bitmapFileName};
}

// The storage that holds the product folder: the drive the program runs from, else the card.
const char *storageRoot(const char *relative) {
    static char probe[MAX_PATH];
    const char *roots[] = {g_strRoot[0] ? g_strRoot : "a:", "b:"};
    for (const char *root : roots) {
        main_safeStrncpy(probe, root, sizeof probe);
        main_safeStrncat(probe, relative, sizeof probe);
        OsFindEntry entry;
        int found = os_findFirst(probe, &entry) == 0 || os_getFileSize(probe) >= 0;
        os_findClose();
        if (found) return root;
    }
    return g_strRoot[0] ? g_strRoot : "a:";
}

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
void takeStringsEntry(const char *folder, char *value) {
    for (char *name = std::strtok(value, ","); name; name = std::strtok(nullptr, ","))
        addStringFile(folder, trim(name));
}

// Reads one line (without its end) of at most kIniLine - 1 characters; false at the end.
bool readLine(OsFile file, char *line) {
    int length = 0;
    char c;
    bool any = false;
    while (os_fread(&c, 1, file) == 1) {
        any = true;
        if (c == '\n') break;
        if (c != '\r' && length < kIniLine - 1) line[length++] = c;
    }
    line[length] = '\0';
    return any;
}

void scanStrings() {
    s_strings.scanned = true;
    char folder[MAX_PATH];
    main_safeStrncpy(folder, storageRoot(kStringsFolder), sizeof folder);
    main_safeStrncat(folder, kStringsFolder, sizeof folder);
    char index[MAX_PATH];
    main_safeStrncpy(index, folder, sizeof index);
    main_safeStrncat(index, "\\strings.ini", sizeof index);
    OsFile file = os_fopen(index, "rb");
    if (file == nullptr) {
        os_debugPrintf("scanStrings(): Unable to open input file: %s\n", index);
        return;
    }
    char line[kIniLine];
    bool inSection = false;
    while (readLine(file, line)) {
        char *text = trim(line);
        if (text[0] == '[') {
            inSection = std::strchr(text, ']') != nullptr;
            continue;
        }
        char *equals = std::strchr(text, '=');
        if (!inSection || equals == nullptr) continue;
        *equals = '\0';
        if (main_strcasecmp(trim(text), "Strings") == 0) takeStringsEntry(folder, equals + 1);
    }
    os_fclose(file);
}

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
    if (index == 1 && os_getFileSize(path) < 0) return 0;
    os_debugPrintf("loading bitmap: %s\n", path);
    main_safeStrncpy(buffer, path, MAX_PATH);
    return 1;
}

} // namespace

char *os_getFileName(int index, const char *kind) {
    addBuiltInKinds();
    for (const KindEntry &entry : s_kinds) {
        if (entry.kind == nullptr || std::strcmp(entry.kind, kind) != 0) continue;
        return entry.handler(index, s_result) ? s_result : nullptr;
    }
    return nullptr;
}

int filename_addKind(const char *kind, FileNameHandler handler) {
    addBuiltInKinds();
    for (KindEntry &entry : s_kinds) {
        if (entry.kind == nullptr || std::strcmp(entry.kind, kind) == 0) {
            entry = {kind, handler};
            return 1;
        }
    }
    return 0;
}

void filename_reset() {
    for (KindEntry &entry : s_kinds)
        entry = {};
    s_strings = StringFiles{};
}
