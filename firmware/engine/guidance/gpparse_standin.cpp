// Stand-in for the NMEA parser until it lands: a line from '$' to the first control character
// is a sentence, accepted when its checksum is right; its kind comes from the sentence name.
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

char s_line[256];
int s_length;
int8_t s_lastKind = -1;
int8_t s_source;

bool checksumOk(const char *line) {
    const char *star = std::strchr(line, '*');
    if (star == nullptr) return false;
    uint8_t sum = 0;
    for (const char *p = line + 1; p < star; ++p)
        sum ^= static_cast<uint8_t>(*p);
    unsigned given = 0;
    return std::sscanf(star + 1, "%2x", &given) == 1 && given == sum;
}

int8_t kindOf(const char *line) {
    if (std::strncmp(line, "$GPGGA", 6) == 0) return 0;
    if (std::strncmp(line, "$GPGSA", 6) == 0) return 2;
    if (std::strncmp(line, "$GPGSV", 6) == 0) return 3;
    if (std::strncmp(line, "$GPRMC", 6) == 0) return 4;
    return -1;
}

} // namespace

__attribute__((weak)) int gpparse_init() {
    s_length = 0;
    s_lastKind = -1;
    s_source = 0;
    return 1;
}

__attribute__((weak)) int gpparse_putChar(uint8_t byte) {
    if (byte == '$') {
        s_length = 0;
        s_line[s_length++] = '$';
        return 0;
    }
    if (s_length == 0) return 0;
    if (byte >= 0x20 && byte < 0x7F) {
        if (s_length < 254) s_line[s_length++] = static_cast<char>(byte);
        return 0;
    }
    s_line[s_length] = '\0';
    s_length = 0;
    if (!checksumOk(s_line)) return 0;
    s_lastKind = kindOf(s_line);
    return 1;
}

__attribute__((weak)) int8_t gpparse_getLastSentenceKind() {
    return s_lastKind;
}

__attribute__((weak)) void gpparse_setSource(int8_t source) {
    s_source = source;
}
