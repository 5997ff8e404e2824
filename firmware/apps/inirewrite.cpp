/*
 * Rebuilds an INI file in memory with new values for some keys of one section, then hands the
 * result to filereplace_writeWhole. The old text is read whole into s_in and walked line by line,
 * and each line is copied or altered into s_out through put(). Both buffers are static, so calls
 * must not overlap. Since writing is the last step, any earlier failure returns 0 with the file
 * untouched.
 */
#include "apps/inirewrite.h"

#include "apps/filereplace.h"
#include "platform/platform.h"

#include <cstring>

namespace {

constexpr int kMaxKeys = 16;
// The extra 2048 bytes are the room for added keys, longer values and a new section when the input
// is at its largest.
constexpr int kOutSize = INIREWRITE_MAX_FILE + 2048;

char s_in[INIREWRITE_MAX_FILE + 1];
char s_out[kOutSize];

// Once ok turns false it stays false, so callers can chain put() calls and test the outcome once
// at the end.
struct Out {
    int length;
    bool ok;
};

// A piece that does not fit is dropped whole, and later pieces are refused too, even ones short
// enough to fit.
void put(Out &o, const char *text, int n)
{
    if (!o.ok || n < 0 || o.length + n > kOutSize) {
        o.ok = false;
        return;
    }
    std::memcpy(s_out + o.length, text, static_cast<size_t>(n));
    o.length += n;
}
void put(Out &o, const char *text) { put(o, text, static_cast<int>(std::strlen(text))); }

bool blank(char c) { return c == ' ' || c == '\t'; }
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

// [begin, end) without surrounding blanks equals text, ignoring case.
bool sameName(const char *begin, const char *end, const char *text)
{
    while (begin < end && blank(*begin)) ++begin;
    while (end > begin && blank(end[-1])) --end;
    auto n = static_cast<uint32_t>(end - begin);
    if (std::strlen(text) != n) return false;
    // Not main's helper: the preference table writes through this file and links without the main loop.
    for (uint32_t i = 0; i < n; ++i)
        if (lower(begin[i]) != lower(text[i])) return false;
    return true;
}

// A "[name]" line: the name's bounds.
bool headerOf(const char *line, const char *end, const char **nameBegin, const char **nameEnd)
{
    while (line < end && blank(*line)) ++line;
    if (line >= end || *line != '[') return false;
    // Text after the ']' is ignored, so "[Audio] ; x" still counts as the header "Audio".
    const char *close = static_cast<const char *>(std::memchr(line, ']', static_cast<size_t>(end - line)));
    if (close == nullptr) return false;
    *nameBegin = line + 1;
    *nameEnd = close;
    return true;
}

// The line at `line`: where the next begins and where its text ends (before the line end).
void bounds(const char *line, const char *end, const char **next, const char **text)
{
    // A last line without '\n' ends at the buffer's end; next and text are then equal unless it
    // ends in '\r'.
    const char *n = static_cast<const char *>(std::memchr(line, '\n', static_cast<size_t>(end - line)));
    *next = n != nullptr ? n + 1 : end;
    const char *t = *next;
    while (t > line && (t[-1] == '\n' || t[-1] == '\r')) --t;
    *text = t;
}

void putMissing(Out &o, const char *const *keys, const char *const *values, int count, const bool *done,
                const char *eol)
{
    for (int k = 0; k < count; ++k) {
        if (done[k]) continue;
        put(o, keys[k]);
        put(o, "=");
        put(o, values[k]);
        put(o, eol);
    }
}

} // namespace

int inirewrite_setValues(const char *path, const char *section, const char *const *keys, const char *const *values,
                         int count)
{
    // done and present hold kMaxKeys entries, so a larger count would index past them.
    if (count < 0 || count > kMaxKeys) return 0;
    int32_t size = os_getFileSize(path);
    if (size > INIREWRITE_MAX_FILE) {
        os_debugPrintf("%s: too large to rewrite (%d bytes)\n", path, static_cast<int>(size));
        return 0;
    }
    int length = 0;
    if (size > 0) {
        OsFile f = os_fopen(path, "rb");
        // An existing file that can't be read in full must fail here; treated as empty, it would
        // be replaced by the new section alone.
        if (f == nullptr) return 0;
        length = os_fread(s_in, size, f);
        os_fclose(f);
        if (length != size) return 0;
    }
    s_in[length] = '\0';

    // New lines take the file's own line end.
    const char *firstEnd = static_cast<const char *>(std::memchr(s_in, '\n', static_cast<size_t>(length)));
    // With no '\n' in the file, or no file, CRLF is used.
    const char *eol = firstEnd != nullptr && (firstEnd == s_in || firstEnd[-1] != '\r') ? "\n" : "\r\n";

    // A key is done once it has been added under the header or its line has been met.
    bool done[kMaxKeys] = {};
    bool inSection = false, found = false;
    Out o{0, true};
    const char *end = s_in + length;
    for (const char *line = s_in; line < end;) {
        const char *next, *text;
        bounds(line, end, &next, &text);
        const char *nameBegin, *nameEnd;
        if (headerOf(line, text, &nameBegin, &nameEnd)) {
            // Only the first section of the name is ours.
            inSection = !found && sameName(nameBegin, nameEnd, section);
            put(o, line, static_cast<int>(next - line));
            if (inSection) {
                found = true;
                // A header that is the file's last line and lacks a line end needs one, or the
                // first added key would join it.
                if (next == end && text == next) put(o, eol);
                // Keys the section lacks go right under its header.
                bool present[kMaxKeys] = {};
                // Looks ahead to the next header, because missing keys are written before the
                // section's own lines are reached.
                for (const char *l = next; l < end;) {
                    const char *n2, *t2;
                    bounds(l, end, &n2, &t2);
                    const char *b2, *e2;
                    if (headerOf(l, t2, &b2, &e2)) break;
                    const char *eq = static_cast<const char *>(std::memchr(l, '=', static_cast<size_t>(t2 - l)));
                    for (int k = 0; eq != nullptr && k < count; ++k)
                        if (sameName(l, eq, keys[k])) present[k] = true;
                    l = n2;
                }
                putMissing(o, keys, values, count, present, eol);
                // With keys A and B and only B in the section, A is now done and B waits for its
                // line.
                for (int k = 0; k < count; ++k) done[k] = !present[k];
            }
            line = next;
            continue;
        }
        const char *eq = inSection ? static_cast<const char *>(std::memchr(line, '=', static_cast<size_t>(text - line)))
                                   : nullptr;
        int key = -1;
        // Just the first line of a repeated key is changed; later ones are copied as they are.
        for (int k = 0; eq != nullptr && k < count && key < 0; ++k)
            if (!done[k] && sameName(line, eq, keys[k])) key = k;
        if (key < 0) {
            put(o, line, static_cast<int>(next - line));
        } else {
            done[key] = true;
            const char *value = eq + 1;
            while (value < text && blank(*value)) ++value;
            const char *valueEnd = text;
            while (valueEnd > value && blank(valueEnd[-1])) --valueEnd;
            auto n = static_cast<size_t>(valueEnd - value);
            if (n == std::strlen(values[key]) && std::memcmp(value, values[key], n) == 0) {
                put(o, line, static_cast<int>(next - line));
            } else {
                // For "Vol = 5 \r\n" and the new value "7", this keeps "Vol = ", and the result is
                // "Vol = 7\r\n": blanks after the old value go.
                put(o, line, static_cast<int>(value - line));
                put(o, values[key]);
                put(o, text, static_cast<int>(next - text));
            }
        }
        line = next;
    }
    if (!found) {
        // Ends an unfinished last line first, so that the next line end makes an empty line before
        // the header.
        if (length > 0 && end[-1] != '\n') put(o, eol);
        if (length > 0) put(o, eol);
        put(o, "[");
        put(o, section);
        put(o, "]");
        put(o, eol);
        // Nothing is done yet when the section was not found, so this writes all the keys.
        putMissing(o, keys, values, count, done, eol);
    }
    if (!o.ok) {
        os_debugPrintf("%s: rewritten text too long\n", path);
        return 0;
    }
    return filereplace_writeWhole(path, s_out, o.length);
}
