// INI files: the module-wide current file, looked up and rewritten key by key in place, and
// the sequential reader that makes one windowed pass with callbacks per section and per entry.
#include "apps/inifile.h"

#include "apps/errors.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr int kScanWindow = 256;     // section searches
constexpr int kKeyWindow = 32768;    // key searches: the longest line looked at
constexpr int kMaxSectionName = 250; // longer names are refused when a section is created

// Current-file state.
char s_fileName[MAX_PATH];
int s_mode;
OsFile s_file;

char s_keyLine[kKeyWindow + 1];
char s_shiftBuffer[kScanWindow];

bool isBlank(int c) { return c == ' '; }
bool isControl(int c) { return c < 0x20 || c == 0x7F; }
bool isGraphic(int c) { return c > 0x20 && c < 0x7F; }
int lower(int c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; }

bool equalsNoCase(const char *a, const char *b, size_t n)
{
    for (size_t i = 0; i < n; i++)
        if (lower(static_cast<uint8_t>(a[i])) != lower(static_cast<uint8_t>(b[i]))) return false;
    return true;
}

// Sequential bytes of a file from where it stands, through a small window; `offset` counts
// from where reading began.
struct ByteReader {
    OsFile file;
    int32_t base; // offset of buf[0]
    int32_t count;
    int32_t i;
    char buf[kScanWindow];
};

void reader_start(ByteReader *r, OsFile file, int32_t offset)
{
    r->file = file;
    r->base = offset;
    r->count = 0;
    r->i = 0;
}

int reader_next(ByteReader *r)
{
    if (r->i == r->count) {
        r->base += r->count;
        const int32_t got = os_fread(r->buf, kScanWindow, r->file);
        r->count = got > 0 ? got : 0;
        r->i = 0;
        if (r->count == 0) return -1;
    }
    return static_cast<uint8_t>(r->buf[r->i++]);
}

int32_t reader_offset(const ByteReader *r) { return r->base + r->i; }

// Every '[' is a candidate, not only at a line start. Returns the offset just after the
// header's ']', or -1; the file is left there.
int32_t findSectionOffset(OsFile file, const char *name)
{
    const size_t length = std::strlen(name);
    if (length + 2 > kScanWindow || os_fseek(file, 0, SEEK_SET) != 0) return -1;
    ByteReader r;
    reader_start(&r, file, 0);
    char candidate[kScanWindow];
    for (int c; (c = reader_next(&r)) >= 0;) {
        if (c != '[') continue;
        const int32_t at = reader_offset(&r);
        const int32_t resume = r.base + r.count;
        os_fseek(file, at, SEEK_SET);
        const int32_t got = os_fread(candidate, static_cast<int32_t>(length + 1), file);
        if (got == static_cast<int32_t>(length + 1) && equalsNoCase(candidate, name, length) &&
            candidate[length] == ']') {
            os_fseek(file, at + static_cast<int32_t>(length) + 1, SEEK_SET);
            return at + static_cast<int32_t>(length) + 1;
        }
        os_fseek(file, resume, SEEK_SET);
    }
    return -1;
}

// The key, blanks, then '=': the offset of the '=' in the line, or -1. Only whole keys
// match, so "Enabled" does not find "LoggingEnabled".
int matchKey(const char *line, int length, const char *key, int keyLength)
{
    if (keyLength > length || !equalsNoCase(line, key, static_cast<size_t>(keyLength))) return -1;
    int i = keyLength;
    while (i < length && isBlank(static_cast<uint8_t>(line[i]))) i++;
    return (i < length && line[i] == '=') ? i : -1;
}

// Copies the value after the '=' (one blank skipped), cut at ';', CR or LF and to the size.
void copyValue(const char *line, int length, int equals, char *out, int size)
{
    int i = equals + 1;
    if (i < length && line[i] == ' ') i++;
    int n = 0;
    for (; i < length && n < size - 1; i++) {
        const char c = line[i];
        if (c == ';' || c == '\r' || c == '\n') break;
        out[n++] = c;
    }
    out[n] = '\0';
}

// From the file's position: the first line (blanks allowed before the key) that holds the
// key. Any '[' on the way ends the section, so the search fails there.
int findKeyHere(OsFile file, const char *key, char *out, int size)
{
    const int keyLength = static_cast<int>(std::strlen(key));
    ByteReader r;
    reader_start(&r, file, 0);
    int c = reader_next(&r);
    while (c >= 0) {
        // One line; bytes beyond the window are only scanned for '['.
        int length = 0;
        int start = -1; // first non-blank
        bool bracket = false;
        for (; c >= 0 && c != '\r' && c != '\n'; c = reader_next(&r)) {
            if (start < 0 && c != ' ' && c != '\t') {
                start = length;
                if (c == '[') return 0;
                // The key is looked for here, before the rest of the line.
            }
            if (c == '[') bracket = true;
            if (length < kKeyWindow) s_keyLine[length++] = static_cast<char>(c);
        }
        if (start >= 0) {
            const int equals = matchKey(s_keyLine + start, length - start, key, keyLength);
            if (equals >= 0) {
                copyValue(s_keyLine + start, length - start, equals, out, size);
                return 1;
            }
        }
        if (bracket) return 0;
        while (c == '\r' || c == '\n') c = reader_next(&r);
    }
    return 0;
}

bool writeAll(OsFile file, const char *text, int32_t length)
{
    return length == 0 || os_fwrite(text, length, file) == length;
}

// The size of the file, read to its end from `offset`.
int32_t lengthFrom(OsFile file, int32_t offset)
{
    os_fseek(file, offset, SEEK_SET);
    ByteReader r;
    reader_start(&r, file, offset);
    while (reader_next(&r) >= 0) {}
    return r.base + r.count;
}

// Where a new key of the section whose header ends at `headerEnd` goes: before the empty
// line that precedes the next header, or at the end of the file.
int32_t sectionEnd(OsFile file, int32_t headerEnd, int32_t *fileLength)
{
    os_fseek(file, headerEnd, SEEK_SET);
    ByteReader r;
    reader_start(&r, file, headerEnd);
    uint32_t last4 = 0;     // the last four bytes, the latest in the low byte
    int32_t lineStart = -1; // -1 while still on the header's line
    for (int c; (c = reader_next(&r)) >= 0;) {
        const int32_t at = reader_offset(&r) - 1;
        if (c == '[' && lineStart == at) {
            *fileLength = lengthFrom(file, at);
            if (at - 4 >= headerEnd && last4 == 0x0D0A0D0Au) return at - 2;
            if (at - 2 >= headerEnd && (last4 & 0xFFFF) == 0x0A0Au) return at - 1;
            return at;
        }
        if (c == '\n') lineStart = at + 1;
        last4 = (last4 << 8) | static_cast<uint32_t>(c);
    }
    *fileLength = r.base + r.count;
    return *fileLength;
}

// Moves the bytes from `at` to the end of the file `gap` bytes on, from the end backwards.
bool openGap(OsFile file, int32_t at, int32_t fileLength, int32_t gap)
{
    for (int32_t end = fileLength; end > at;) {
        const int32_t n = end - at < kScanWindow ? end - at : kScanWindow;
        const int32_t from = end - n;
        if (os_fseek(file, from, SEEK_SET) != 0 || os_fread(s_shiftBuffer, n, file) != n) return false;
        if (os_fseek(file, from + gap, SEEK_SET) != 0 || !writeAll(file, s_shiftBuffer, n)) return false;
        end = from;
    }
    return os_fseek(file, at, SEEK_SET) == 0;
}

} // namespace

void inifile_setFileName(const char *name)
{
    std::strncpy(s_fileName, name ? name : "", sizeof s_fileName - 1);
    s_fileName[sizeof s_fileName - 1] = '\0';
}

int inifile_open(int mode)
{
    static const char *const kModes[] = {"rb", "w+b"};
    if (mode != 0 && mode != 1) return 0;
    inifile_close(); // one file at a time; an earlier one would otherwise leak its handle
    s_mode = mode;
    s_file = os_fopen(s_fileName, kModes[mode]);
    if (!s_file) {
        os_debugPrintf("inifile_open(): failed to open file [%s] in mode [%s]\n", s_fileName, kModes[mode]);
        return 0;
    }
    return 1;
}

int inifile_close()
{
    if (s_file) os_fclose(s_file);
    s_file = nullptr;
    return 0;
}

int inifile_findSection(OsFile file, const char *name) { return findSectionOffset(file, name) >= 0; }

int inifile_findKey(OsFile file, const char *key, char *out, int size)
{
    if (size > 0) out[0] = '\0';
    if (size <= 0) return 0;
    return findKeyHere(file, key, out, size);
}

int inifile_readString(const char *section, const char *key, char *out, int size)
{
    if (size > 0) out[0] = '\0';
    if (!s_file || size <= 0) return 0;
    if (!inifile_findSection(s_file, section)) return 0;
    return inifile_findKey(s_file, key, out, size);
}

int32_t inifile_parseNumber(const char *text)
{
    while (*text == ' ' || *text == '\t') text++;
    const bool negative = *text == '-';
    if (*text == '-' || *text == '+') text++;
    int64_t value = 0;
    for (; *text >= '0' && *text <= '9'; text++) {
        value = value * 10 + (*text - '0');
        if (value > 0x80000000LL) value = 0x80000000LL; // saturate instead of overflowing
    }
    if (negative) value = -value;
    if (value > INT32_MAX) value = INT32_MAX;
    return static_cast<int32_t>(value);
}

int inifile_readInt(const char *section, const char *key, int32_t *out)
{
    char value[256];
    if (!inifile_readString(section, key, value, sizeof value)) return 0;
    *out = inifile_parseNumber(value);
    return 1;
}

int inifile_readBool(const char *section, const char *key, uint8_t *out)
{
    char value[6]; // at most 5 characters
    const int found = inifile_readString(section, key, value, sizeof value);
    *out = (found && std::strlen(value) == 4 && equalsNoCase(value, "TRUE", 4)) ? 1 : 0;
    return found;
}

int createSection(OsFile file, const char *name)
{
    const size_t length = std::strlen(name);
    if (length >= kMaxSectionName) {
        os_debugPrintf("createSection(): Error: invalid section name %p\n", static_cast<const void *>(name));
        return 0;
    }
    if (os_fseek(file, 0, SEEK_END) != 0 || !writeAll(file, "\r\n[", 3) ||
        !writeAll(file, name, static_cast<int32_t>(length)) || !writeAll(file, "]\r\n", 3)) {
        os_debugPrintf("createSection(): Error: failed to created section [%s]\n", name);
        return 0;
    }
    return 1;
}

int inifile_writeString(const char *section, const char *key, const char *value)
{
    if (!s_file || s_mode != 1) return 0;
    int32_t valueLength = static_cast<int32_t>(std::strlen(value));
    if (valueLength >= 2 && value[valueLength - 2] == '\r') valueLength -= 2;
    const int32_t keyLength = static_cast<int32_t>(std::strlen(key));
    const int32_t lineLength = keyLength + 1 + valueLength + 2;

    const int32_t headerEnd = findSectionOffset(s_file, section);
    if (headerEnd < 0) {
        if (!createSection(s_file, section)) return 0;
        os_fseek(s_file, 0, SEEK_END);
    } else {
        // Into its own section, which need not be the last one.
        int32_t fileLength = 0;
        const int32_t at = sectionEnd(s_file, headerEnd, &fileLength);
        if (!openGap(s_file, at, fileLength, lineLength)) return 0;
    }
    return writeAll(s_file, key, keyLength) && writeAll(s_file, "=", 1) && writeAll(s_file, value, valueLength) &&
                   writeAll(s_file, "\r\n", 2)
               ? 1
               : 0;
}

int inifile_writeInt(const char *section, const char *key, const int32_t *value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%d", static_cast<int>(*value));
    return inifile_writeString(section, key, text);
}

int inifile_writeBool(const char *section, const char *key, const uint8_t *flag)
{
    return inifile_writeString(section, key, *flag ? "TRUE" : "FALSE");
}

int inifile_getSectionName(int n, char *out, int size)
{
    if (size > 0) out[0] = '\0';
    if (!s_file || size <= 0 || os_fseek(s_file, 0, SEEK_SET) != 0) return 0;
    ByteReader r;
    reader_start(&r, s_file, 0);
    int index = 0;
    for (int c; (c = reader_next(&r)) >= 0;) {
        if (c != '[') continue;
        // The name runs to the next ']' (a '[' without one ends the list).
        int length = 0;
        while ((c = reader_next(&r)) >= 0 && c != ']')
            if (length < size - 1) out[length++] = static_cast<char>(c);
        if (c < 0) break;
        out[length] = '\0';
        if (index++ == n) return 1;
    }
    out[0] = '\0';
    return 0;
}

// ---- Sequential reader ----

namespace {

enum KeyState { BETWEEN, IN_KEY, KEY_READ, IN_VALUE, SKIP_VALUE };

// Keeps buf[keepFrom..count) at the window's start and reads more behind it; false when
// nothing more came.
bool ini_slide(IniFile *ini, int32_t keepFrom)
{
    const int32_t kept = ini->count - keepFrom;
    std::memmove(ini->buf, ini->buf + keepFrom, static_cast<size_t>(kept));
    ini->fileOffset += keepFrom;
    ini->pos -= keepFrom;
    ini->count = kept;
    if (ini->atEnd) return false;
    const int32_t room = INI_WINDOW - kept;
    int32_t got = room > 0 ? os_fread(ini->buf + kept, room, ini->fid) : 0;
    if (got < 0) got = 0;
    ini->atEnd = got < room;
    ini->count += got;
    return got > 0;
}

} // namespace

int inifile_openIni(IniFile *ini, const char *path)
{
    ini->fid = os_fopen(path, "rb");
    ini->pos = ini->count = ini->fileOffset = 0;
    ini->atEnd = 0;
    ini->section[0] = '\0';
    return ini->fid ? 1 : 0;
}

int inifile_closeIni(IniFile *ini)
{
    if (ini->fid) os_fclose(ini->fid);
    ini->fid = nullptr;
    return 1;
}

int inifile_forEachSection(IniFile *ini, IniSectionFn fn)
{
    if (!ini->fid || os_fseek(ini->fid, 0, SEEK_SET) != 0) return 1;
    ini->pos = ini->count = ini->fileOffset = 0;
    ini->atEnd = 0;
    ini_slide(ini, 0);
    for (;;) {
        if (ini->pos >= ini->count) {
            if (!ini_slide(ini, ini->count)) break;
            continue;
        }
        if (ini->buf[ini->pos] != '[') {
            ini->pos++;
            continue;
        }
        const char *open = ini->buf + ini->pos;
        const auto *close =
            static_cast<const char *>(std::memchr(open + 1, ']', static_cast<size_t>(ini->count - ini->pos - 1)));
        if (!close) {
            if (ini->atEnd) break; // a '[' without ']' ends the scan
            if (ini->pos == 0 && ini->count == INI_WINDOW) {
                ini->pos++; // no ']' within a whole window: not a header
                continue;
            }
            ini_slide(ini, ini->pos);
            continue;
        }
        size_t length = static_cast<size_t>(close - open - 1);
        if (length > INI_NAME - 1) length = INI_NAME - 1;
        std::memcpy(ini->section, open + 1, length);
        ini->section[length] = '\0';
        ini->pos = static_cast<int32_t>(close - ini->buf) + 1;
        if (!fn(ini, ini->section)) break;
    }
    return 1;
}

int inifile_forEachKey(IniFile *ini, const char *section, IniKeyFn fn)
{
    FW_ASSERT(ini->fid != NULL);
    KeyState state = BETWEEN;
    char key[INI_NAME];
    int keyLength = 0;
    int32_t valueStart = 0;

    // The character right after the ']' is never part of an entry.
    if (ini->pos >= ini->count && !ini_slide(ini, ini->count)) return 1;
    int previous = static_cast<uint8_t>(ini->buf[ini->pos++]);

    for (;;) {
        if (ini->pos >= ini->count) {
            if (ini->atEnd) return 1; // the entry in progress needs a line end
            if (state == IN_VALUE && valueStart == 0 && ini->count == INI_WINDOW) {
                // A value that fills the window is delivered cut; the rest is skipped.
                ini->buf[INI_WINDOW] = '\0';
                fn(ini, section, key, ini->buf);
                state = SKIP_VALUE;
            }
            // Keep the value read so far, or at least the last character for the '[' rule.
            const int32_t keep = state == IN_VALUE ? valueStart : ini->pos - 1;
            valueStart -= keep;
            if (!ini_slide(ini, keep) && ini->pos >= ini->count) return 1;
            continue;
        }
        const int c = static_cast<uint8_t>(ini->buf[ini->pos]);
        if (previous == '[') {
            ini->pos--; // the section scan meets this '[' next
            return 1;
        }
        if (isControl(c)) {
            if (state == IN_VALUE) {
                ini->buf[ini->pos] = '\0';
                fn(ini, section, key, ini->buf + valueStart);
            } else if ((state == IN_KEY || state == KEY_READ) && c != '\t') {
                key[keyLength] = '\0';
                fn(ini, section, key, "");
            }
            state = BETWEEN;
            keyLength = 0;
        } else {
            switch (state) {
            case BETWEEN:
                if (!isGraphic(c)) break;
                state = IN_KEY;
                [[fallthrough]];
            case IN_KEY:
                if (isGraphic(c) && c != '=') {
                    if (keyLength < INI_NAME - 1) key[keyLength++] = static_cast<char>(c);
                } else {
                    key[keyLength] = '\0';
                    state = KEY_READ;
                }
                break;
            case KEY_READ:
                if (isGraphic(c) && c != '=') {
                    state = IN_VALUE;
                    valueStart = ini->pos;
                }
                break;
            case IN_VALUE:
            case SKIP_VALUE: break;
            default: errors_assertFailed(__FILE__, __LINE__, "inif state machine blunder");
            }
        }
        previous = c;
        ini->pos++;
    }
}
