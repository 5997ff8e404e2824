// The car's place and way of travel kept in the LastPosition preference across a power-off: the
// position string prefs_getPosition reads, then " DDD" (degrees) when the way was known.
#pragma once

#include <cstdint>

struct LastPosition {
    int32_t x, y; // world point
    int heading;  // degrees 0-359, -1 unknown
};

// 1 for a position string with or without a heading; 0 (nothing known) for the default, an
// empty, garbled or truncated text.
int lastpos_parse(const char *text, LastPosition *out);
// 1 when the text fits `size` (the preference takes 29 characters).
int lastpos_format(char *out, int size, const LastPosition &p);
// At a power-off: the car's place, and its way when known, into the preference (not saved);
// 1 when that changed it.
int lastpos_keep();
// At the start: a stored way of travel handed to map matching.
void lastpos_resume();
