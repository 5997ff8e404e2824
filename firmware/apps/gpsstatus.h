// Latitudes and longitudes as text, in the coordinate styles the driver can choose.
#pragma once

#include <cstdint>

// Writes value (1/100000 degree) in style ("D", "D.D", "D.DDDDD", "DM.DDD", "DMS.D",
// "DMS.DD", "DMS.DDDD") into at most size - 1 characters, followed by positive or negative
// after a space; 1, or 0 and "?" for a style not in the list.
int gpsstatus_formatCoordinate(char *buffer, int size, int32_t value, const char *style, const char *positive,
                               const char *negative);
