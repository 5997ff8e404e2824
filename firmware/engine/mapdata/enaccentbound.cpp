// Accent-blind matching against the geocoder's running search: the bound comparison of the
// name-range lookups, the match count and the key-first order.
#include "engine/general/enaccent.h"

#include "engine/mapdata/engeo.h"

#include <cstring>

namespace {

int sign(int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

uint8_t at(const char *s, int i) { return static_cast<uint8_t>(s[i]); }

} // namespace

int enaccent_compareBound(const char *key, const char *name, int n, int upper)
{
    if (engeo_getRangeLimitMode()) return sign(std::strncmp(key, name, static_cast<size_t>(n < 0 ? 0 : n)));
    // The names that match the key accent-blind lie, in exact order, between the key spelt
    // with the first variant of each letter and the key spelt with the last one; comparing
    // against those two keeps both ends monotone over a list however its groups interleave
    // with other weights (' ' and '-' around '#', for one).
    for (int i = 0; i < n; i++) {
        const uint8_t k = at(key, i), w = at(name, i);
        const uint8_t bound = k == 0 ? 0 : (upper ? enaccent_groupEnd(k) : enaccent_fold(k));
        if (bound != w) return bound > w ? 1 : -1;
        if (w == 0) break;
    }
    return 0;
}

int enaccent_countMatches(const GeoResult *results, const char *key, int count)
{
    const int length = static_cast<int>(std::strlen(key));
    if (engeo_getRangeLimitMode() || length == 0) return count;
    int matches = 0;
    for (int i = 0; i < count; i++)
        if (enaccent_compare(results[i].name, key, length) == 0) matches++;
    return matches;
}

int enaccent_compareSkipPrefix(const char *a, const char *b, int n)
{
    if (engeo_getRangeLimitMode()) return sign(std::memcmp(a, b, static_cast<size_t>(n < 0 ? 0 : n)));
    int keyLength = 0;
    const char *key = engeo_getRunningKey(&keyLength);
    if (key != nullptr && keyLength > 0) {
        const bool aMatches = enaccent_compare(a, key, keyLength) == 0;
        const bool bMatches = enaccent_compare(b, key, keyLength) == 0;
        if (!aMatches) return bMatches ? 1 : 0;
        if (!bMatches) return -1;
    }
    for (int i = 0; i < n; i++) {
        const uint8_t fa = enaccent_fold(at(a, i)), fb = enaccent_fold(at(b, i));
        if (fa != fb) return fa < fb ? -1 : 1;
        if (fa == 0) break;
    }
    return 0;
}
