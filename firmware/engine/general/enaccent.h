// The map's text code and accent-blind matching on it. Names in the maps are stored as
// collation weights, one byte per Windows-1252 character, so that byte order is sort order
// and every accented capital sorts right after its base letter. The folding maps each weight
// to the first weight of its group (A À Á Â Ã Ä Å Æ, ...) for matching without accents.
#pragma once

#include <cstdint>

// Character to weight (bytes 0-255) and its inverse, weight to character (bytes 256-511).
const uint8_t *enaccent_collation();
uint8_t enaccent_charToWeight(uint8_t c);
uint8_t enaccent_weightToChar(uint8_t w);

// Builds the fold and group-end tables; called at every engine start.
void enaccent_init();

uint8_t enaccent_fold(uint8_t weight);     // the first weight of its group, or itself
uint8_t enaccent_groupEnd(uint8_t weight); // the last weight of its group, or itself
int enaccent_isFoldable(uint8_t weight);   // one of the 40 weights in a group (0 is not)

// Accent-folded comparison of at most n weights: -1, 0 or 1; a name that ends first sorts
// first.
int enaccent_compare(const char *a, const char *b, int n);

// The three below read the geocoder's running search: they are defined with it, in
// engine/mapdata/enaccentbound.cpp (the general utilities call nothing above them).
struct GeoResult;

// A search key against a stored name at the lower (upper = 0) or upper (upper = 1) end of a
// name range: -1, 0 or 1 (above 0: the name lies before that end). Monotone over the exact
// order of a name list, so that a binary search finds a range holding every name that
// matches the key accent-blind. Under the geocoder's range-limit mode a plain byte
// comparison of n bytes.
int enaccent_compareBound(const char *key, const char *name, int n, int upper);

// How many of the first `count` results have a name beginning with the key, accent-blind
// (all of them for an empty key or under the range-limit mode).
int enaccent_countMatches(const GeoResult *results, const char *key, int count);

// Names that match the running search key before those that do not, then folded order.
int enaccent_compareSkipPrefix(const char *a, const char *b, int n);
