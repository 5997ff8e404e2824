// The trip plan's stops and the route being driven, kept in files of 14 records each
// (a:\tripPlan.dat and a:\route.dat): reading, writing and the plan in memory.
#pragma once

#include "apps/screens.h"

#include <cstdint>

constexpr int TRIP_RECORDS = 14;
constexpr int TRIP_RECORD_SIZE = 532;
constexpr int TRIP_FILE_SIZE = TRIP_RECORDS * TRIP_RECORD_SIZE;

// One stop: bytes 4..523 are the DestinationRecord, then the route's time (s) and length (m).
struct TripRecord {
    uint8_t reserved[4];
    DestinationRecord destination;
    int32_t time;
    int32_t distance;
};
static_assert(sizeof(TripRecord) == TRIP_RECORD_SIZE);

extern const char MULTIROUTE_PLAN_FILE[];  // a:\tripPlan.dat
extern const char MULTIROUTE_ROUTE_FILE[]; // a:\route.dat

// A record in use: its type is not 255 and its first line is not empty.
int multiroute_isInUse(const TripRecord *record);
void multiroute_clearRecord(TripRecord *record);
// The record's 532 bytes as stored, little-endian; decode gives 0 for a record no stop can
// have (a type outside 0-4 and 255, a line without its NUL).
void multiroute_encode(const TripRecord *record, uint8_t *out);
int multiroute_decode(TripRecord *record, const uint8_t *in);

// n records cleared, then read; 1 when the file was there. A file of the wrong size or with
// a bad record is kept as .bad, and its valid leading records are used.
int multiroute_readFile(const char *path, TripRecord *records, int n);
// The n records written whole (temp file renamed over); 1 when done, 0 keeps the old file.
int multiroute_writeFile(const char *path, const TripRecord *records, int n);
int multiroute_clearFile(const char *path, TripRecord *records, int n);
int multiroute_countStops(const TripRecord *records, int n);

// The plan in memory.
int multiroute_load();
int multiroute_hasRoom();
int multiroute_getStopCount();
int multiroute_getStop(DestinationRecord *out, int n);
int multiroute_isPlanned();
int multiroute_addStop(GuiWindow *window, const DestinationRecord *destination, int32_t time, int32_t distance);
int multiroute_deleteStop(GuiWindow *window, int n);
int multiroute_copyStops(TripRecord *out, int n);
// For the planner screen: the records in memory (changed there, then saved or read again).
TripRecord *multiroute_plan();
int multiroute_savePlan();
int multiroute_clearPlan();
void multiroute_reset();
