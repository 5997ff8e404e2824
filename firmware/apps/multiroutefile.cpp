// Trip-plan and route files: 14 records of 532 bytes, written whole through a temp file and
// checked on reading, and the plan the destination screens add to.
#include "apps/multiroutefile.h"

#include "apps/filereplace.h"
#include "engine/general/gebytes.h"
#include "platform/fwreset.h"
#include "platform/platform.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

const char MULTIROUTE_PLAN_FILE[] = "a:\\tripPlan.dat";
const char MULTIROUTE_ROUTE_FILE[] = "a:\\route.dat";

namespace {

// Byte offsets in a stored record. Six lines of 72 bytes from 5 end at 437, so bytes 437 to 439
// are a gap before the location. Time and distance take the last 8 of the 532 bytes.
constexpr int kTypeAt = 4, kLinesAt = 5, kLineSize = 72, kLocationAt = 440, kTimeAt = 524, kDistanceAt = 528;

// The plan in memory, which can be ahead of the file while the planner screen reorders it. s_stops
// is the number of used records at its start.
TripRecord s_plan[TRIP_RECORDS];
int s_stops;

bool validType(uint8_t type) { return type <= 4 || type == DEST_TYPE_EMPTY; }

} // namespace

int multiroute_isInUse(const TripRecord *r)
{
    return r->destination.type != DEST_TYPE_EMPTY && r->destination.lines[0][0] != 0;
}

// Zeroing alone is not enough, as 0 is a valid type; the empty type has to be set afterwards.
void multiroute_clearRecord(TripRecord *r)
{
    std::memset(r, 0, sizeof *r);
    r->destination.type = DEST_TYPE_EMPTY;
}

void multiroute_encode(const TripRecord *r, uint8_t *out)
{
    // Zeroed first so that the gap between lines and location is stored as zeros.
    std::memset(out, 0, TRIP_RECORD_SIZE);
    std::memcpy(out, r->reserved, 4);
    out[kTypeAt] = r->destination.type;
    std::memcpy(out + kLinesAt, r->destination.lines, sizeof r->destination.lines);
    std::memcpy(out + kLocationAt, r->destination.location, NAMED_LOCATION_SIZE);
    gebytes_writeU32(out + kTimeAt, static_cast<uint32_t>(r->time));
    gebytes_writeU32(out + kDistanceAt, static_cast<uint32_t>(r->distance));
}

// The record is cleared first and copied into only after every check has passed, so a refused
// record is left empty and never half filled.
int multiroute_decode(TripRecord *r, const uint8_t *in)
{
    multiroute_clearRecord(r);
    if (!validType(in[kTypeAt])) return 0;
    // Each line must end within its own 72 bytes, or reading it as a string would run into the
    // next; the last one checked covers bytes 365 to 436.
    for (int i = 0; i < 6; i++)
        if (std::memchr(in + kLinesAt + i * kLineSize, 0, kLineSize) == nullptr) return 0;
    if (std::memchr(in + kLocationAt, 0, 72) == nullptr) return 0;
    std::memcpy(r->reserved, in, 4);
    r->destination.type = in[kTypeAt];
    std::memcpy(r->destination.lines, in + kLinesAt, sizeof r->destination.lines);
    std::memcpy(r->destination.location, in + kLocationAt, NAMED_LOCATION_SIZE);
    r->time = static_cast<int32_t>(gebytes_readU32(in + kTimeAt));
    r->distance = static_cast<int32_t>(gebytes_readU32(in + kDistanceAt));
    return 1;
}

// A file shorter than 14 records reads as empty records from where it ends, a part record too. A damaged record is
// left out and the later stops move up, so none of them is hidden behind a gap.
int multiroute_readFile(const char *path, TripRecord *records, int n)
{
    n = std::clamp(n, 0, TRIP_RECORDS);
    // Cleared before anything can fail, so the caller has empty records even when 0 is returned.
    for (int i = 0; i < n; i++) multiroute_clearRecord(&records[i]);
    if (!filereplace_recover(path)) return 0;
    OsFile file = os_fopen(path, "rb");
    if (file == nullptr) return 0;
    // One byte more than the 7448 of a full file, so that a longer file shows itself by its size.
    static uint8_t bytes[TRIP_FILE_SIZE + 1];
    int got = os_fread(bytes, sizeof bytes, file);
    os_fclose(file);
    int to = 0, damaged = 0;
    // Only whole records count: 1000 bytes hold one, since the second would need 1064.
    for (int i = 0; (i + 1) * TRIP_RECORD_SIZE <= got && i < TRIP_RECORDS; i++) {
        TripRecord record;
        if (!multiroute_decode(&record, bytes + i * TRIP_RECORD_SIZE)) {
            damaged++;
            continue;
        }
        // All stored records are decoded even when the caller wants fewer, so damage beyond the
        // first n is noted too. `to` may therefore pass n, but nothing is written there.
        if (to < n) records[to] = record;
        to++;
    }
    if (damaged > 0 || got > TRIP_FILE_SIZE) {
        char what[64];
        std::snprintf(what, sizeof what, "%d damaged records%s", damaged, got > TRIP_FILE_SIZE ? " and bytes past the end" : "");
        filereplace_noteDamaged(path, what);
    }
    return 1;
}

int multiroute_writeFile(const char *path, const TripRecord *records, int n)
{
    n = std::clamp(n, 0, TRIP_RECORDS);
    static uint8_t bytes[TRIP_FILE_SIZE];
    for (int i = 0; i < n; i++) multiroute_encode(&records[i], bytes + i * TRIP_RECORD_SIZE);
    return filereplace_writeWhole(path, bytes, n * TRIP_RECORD_SIZE);
}

int multiroute_clearFile(const char *path, TripRecord *records, int n)
{
    n = std::clamp(n, 0, TRIP_RECORDS);
    for (int i = 0; i < n; i++) multiroute_clearRecord(&records[i]);
    multiroute_writeFile(path, records, n);
    return 1;
}

// Counts the unbroken run from the start: with records 0, 1 and 3 in use the answer is 2. Stops
// must therefore be kept without gaps.
int multiroute_countStops(const TripRecord *records, int n)
{
    int count = 0;
    while (count < n && count < TRIP_RECORDS && multiroute_isInUse(&records[count])) count++;
    return count;
}

// Replaces the plan in memory by the one in the file, so changes not yet saved are lost.
int multiroute_load()
{
    multiroute_readFile(MULTIROUTE_PLAN_FILE, s_plan, TRIP_RECORDS);
    s_stops = multiroute_countStops(s_plan, TRIP_RECORDS);
    return s_stops;
}

int multiroute_hasRoom() { return s_stops < TRIP_RECORDS; }
int multiroute_getStopCount() { return s_stops; }

// The range is that of the records, not of the stops: an unused n below 14 gives 1 and an empty
// destination.
int multiroute_getStop(DestinationRecord *out, int n)
{
    if (n < 0 || n >= TRIP_RECORDS) return 0;
    *out = s_plan[n].destination;
    return 1;
}

int multiroute_isPlanned()
{
    multiroute_load();
    return multiroute_isInUse(&s_plan[0]);
}

int multiroute_addStop(GuiWindow *, const DestinationRecord *destination, int32_t time, int32_t distance)
{
    // Read again first, so the stop is added to the plan as saved and not to an unfinished
    // reordering.
    multiroute_load();
    if (s_stops >= TRIP_RECORDS) {
        os_debugPrintf("Max Journeys reached\n");
        return 0;
    }
    TripRecord &r = s_plan[s_stops];
    multiroute_clearRecord(&r);
    r.destination = *destination;
    r.time = time;
    r.distance = distance;
    multiroute_writeFile(MULTIROUTE_PLAN_FILE, s_plan, TRIP_RECORDS);
    // Counted again, not just raised by one: a destination with an empty first line is not a stop
    // in use, and the next call writes over it.
    s_stops = multiroute_countStops(s_plan, TRIP_RECORDS);
    return 1;
}

int multiroute_deleteStop(GuiWindow *, int n)
{
    if (n < 0 || n >= TRIP_RECORDS) return 0;
    // Closes the gap: deleting stop 2 moves records 3 to 13 down to 2 to 12, and the last one is
    // cleared. The plan is not read again first, so it is the copy in memory that gets saved.
    for (int i = n; i + 1 < TRIP_RECORDS; i++) s_plan[i] = s_plan[i + 1];
    multiroute_clearRecord(&s_plan[TRIP_RECORDS - 1]);
    if (s_stops > 0) s_stops--;
    multiroute_writeFile(MULTIROUTE_PLAN_FILE, s_plan, TRIP_RECORDS);
    return 1;
}

// Copies n records, used or not, but returns only how many of them are stops.
int multiroute_copyStops(TripRecord *out, int n)
{
    n = std::clamp(n, 0, TRIP_RECORDS);
    for (int i = 0; i < n; i++) out[i] = s_plan[i];
    return std::min(n, s_stops);
}

TripRecord *multiroute_plan() { return s_plan; }

int multiroute_savePlan()
{
    // Callers change the records directly through multiroute_plan(), so the count is made again
    // before saving.
    s_stops = multiroute_countStops(s_plan, TRIP_RECORDS);
    return multiroute_writeFile(MULTIROUTE_PLAN_FILE, s_plan, TRIP_RECORDS);
}

int multiroute_clearPlan()
{
    s_stops = 0;
    return multiroute_clearFile(MULTIROUTE_PLAN_FILE, s_plan, TRIP_RECORDS);
}

// Resets the memory only; the plan file stays as it is.
void multiroute_reset()
{
    for (TripRecord &r : s_plan) multiroute_clearRecord(&r);
    s_stops = 0;
}
FW_RESET(multiroute_reset, FWRESET_APPS);
