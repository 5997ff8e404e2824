// Any byte sequence as an INI file: the sequential reader over all of it, lookups and
// inserting writes through the current-file interface, and a preference load and save.
#include "apps/inifile.h"
#include "apps/preferences.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

void memfs_set(const char *name, const uint8_t *data, size_t size);
void memfs_clear();

namespace {

std::string g_names[4]; // section and key names met by the reader, for the lookups
size_t g_seen;

int onKey(IniFile *, const char *section, const char *key, const char *value)
{
    if (std::strlen(value) > INI_WINDOW) __builtin_trap();
    if (g_seen < 4) g_names[g_seen++] = std::string(section) + '\n' + key;
    return 1;
}

int onSection(IniFile *ini, const char *section)
{
    if (std::strlen(section) >= INI_NAME) __builtin_trap();
    inifile_forEachKey(ini, section, onKey);
    return 1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    memfs_clear();
    memfs_set("t.ini", data, size);
    memfs_set("config.ini", data, size);

    g_seen = 0;
    IniFile ini;
    if (inifile_openIni(&ini, "t.ini")) {
        inifile_forEachSection(&ini, onSection);
        inifile_closeIni(&ini);
    }

    inifile_setFileName("t.ini");
    if (inifile_open(0)) {
        char out[64];
        for (size_t i = 0; i < g_seen; i++) {
            const size_t cut = g_names[i].find('\n');
            inifile_readString(g_names[i].substr(0, cut).c_str(), g_names[i].c_str() + cut + 1, out,
                               sizeof out);
        }
        inifile_getSectionName(static_cast<int>(size % 5), out, sizeof out);
        inifile_close();
    }

    // The writer inserts into earlier sections: rewrite what was read into a new file.
    inifile_setFileName("w.ini");
    if (inifile_open(1)) {
        for (size_t i = 0; i < g_seen; i++) {
            const size_t cut = g_names[i].find('\n');
            inifile_writeString(g_names[i].substr(0, cut).c_str(), g_names[i].c_str() + cut + 1, "v");
            inifile_writeString("S", "k", "v");
        }
        inifile_close();
    }

    prefs_reset();
    prefs_load();
    prefs_save();
    return 0;
}
