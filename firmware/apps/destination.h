// The destination record: the one form in which a destination travels between the
// destination screens, the favourite and recent files and the map screens, and the six
// description lines written from its location.
#pragma once

#include <cstdint>

constexpr int NAMED_LOCATION_SIZE = 84; // a 72-byte name, x, y, house number, pad
constexpr int DEST_LINES = 6;
constexpr int DEST_LINE_SIZE = 72;

enum DestinationType : uint8_t {
    DEST_ADDRESS = 0,
    DEST_INTERSECTION = 1,
    DEST_POI = 2,
    DEST_SETTLEMENT = 3,
};
constexpr uint8_t DEST_TYPE_EMPTY = 255; // a free slot of the favourite and recent files

// 520 bytes, stored byte for byte (little-endian) in the destination files.
struct DestinationRecord {
    uint8_t type;
    char lines[DEST_LINES][DEST_LINE_SIZE];
    alignas(4) uint8_t location[NAMED_LOCATION_SIZE];
};
static_assert(sizeof(DestinationRecord) == 520);

struct NamedLocation;
void destination_setLocation(DestinationRecord *record, const NamedLocation *location);
void destination_getLocation(NamedLocation *out, const DestinationRecord *record);

// Rewrites the six lines from the record's type and location.
void destination_formatLines(DestinationRecord *record);
// A latitude (isLatitude 1) or longitude in 1/100000 degree as the screens show it: the user's
// Gps/LatLongStyle with the string file's hemisphere letters.
void destination_formatCoordinate(char *text, int size, int32_t value, int isLatitude);
// Stores text cut at line breaks into the lines (at most six; long ones end in "...").
void destination_splitLines(DestinationRecord *record, const char *text);
// Whether the loaded maps hold at least one country.
int destination_mapsAvailable();
// Called on card changes: nothing is kept per country here.
int destination_resetCountry();
