// Avoid areas kept across restarts: the records of geoban.dat (128 bytes each) and their moves
// between the file and the routing engine's ban list.
#pragma once

#include <cstdint>

constexpr int GEOBAN_RECORDS = 128;
constexpr int GEOBAN_RECORD_SIZE = 128;

struct GeobanRecord {
    uint8_t reserved[106];
    uint8_t used;
    uint8_t source; // 1: taken from the routing engine
    uint8_t banType;
    uint8_t pad[3];
    int32_t x1, y1, x2, y2; // the engine's rectangle: left, bottom, right, top
};
static_assert(sizeof(GeobanRecord) == GEOBAN_RECORD_SIZE);

extern const char GEOBAN_FILE[]; // geoban.dat

int geoban_init();
// Records read into free slots; -1 when there is no file. A record no area can have and a torn
// tail are left out and every other record is used; the damaged file is kept as .bad when the
// areas are next saved.
int geoban_load();
// Records written (whole file through a temp file); -1 when it could not be written, the old
// file kept. A saved route is planned again with the changed areas.
int geoban_save();
int geoban_readFromRouting();
int geoban_syncToRouting();
int geoban_clearAll();
int geoban_getCount();
const GeobanRecord *geoban_getRecord(int slot); // nullptr when free or outside
void geoban_encode(const GeobanRecord *record, uint8_t *out);
int geoban_decode(GeobanRecord *record, const uint8_t *in); // 0: not an avoid area
