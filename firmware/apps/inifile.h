// INI files: the current-file interface (one module-wide file, looked up by section and
// key, or rewritten key by key) and the sequential reader IniFile (one pass over a whole
// file with a callback per section and, inside it, per entry).
#pragma once

#include "platform/platform.h"

#include <cstdint>

// Current-file interface.
void inifile_setFileName(const char *name);
int inifile_open(int mode); // 0 read ("rb"), 1 rewrite ("w+b"); 1 when open
int inifile_close();
int inifile_readString(const char *section, const char *key, char *out, int size);
int inifile_readInt(const char *section, const char *key, int32_t *out);
int inifile_readBool(const char *section, const char *key, uint8_t *out);
int inifile_writeString(const char *section, const char *key, const char *value);
int inifile_writeInt(const char *section, const char *key, const int32_t *value);
int inifile_writeBool(const char *section, const char *key, const uint8_t *flag);
int inifile_getSectionName(int n, char *out, int size);
// Leaves the file just after the header's ']'; 0 when there is no such section.
int inifile_findSection(OsFile file, const char *name);
// From the file's position (after a section header) to the next '['.
int inifile_findKey(OsFile file, const char *key, char *out, int size);
// The decimal number at the start of a text (blanks skipped, a sign allowed); 0 for none.
int32_t inifile_parseNumber(const char *text);
// Appends an empty line and the header "[name]" at the end of the file.
int createSection(OsFile file, const char *name);

// Sequential reader.
constexpr int INI_WINDOW = 2048;
constexpr int INI_NAME = 128;

struct IniFile {
    OsFile fid;
    char buf[INI_WINDOW + 1]; // the window, and room to terminate a value that fills it
    int32_t pos;              // the current character in buf
    int32_t count;            // valid bytes in buf
    char section[INI_NAME];   // the current section's name, always terminated
    int32_t fileOffset;       // of buf[0] in the file
    uint8_t atEnd;            // the last read did not fill the window
};

using IniSectionFn = int (*)(IniFile *ini, const char *section);
using IniKeyFn = int (*)(IniFile *ini, const char *section, const char *key, const char *value);

int inifile_openIni(IniFile *ini, const char *path);
int inifile_forEachSection(IniFile *ini, IniSectionFn fn);
// Only from inside a section callback: the entries up to the next section header.
int inifile_forEachKey(IniFile *ini, const char *section, IniKeyFn fn);
int inifile_closeIni(IniFile *ini);
