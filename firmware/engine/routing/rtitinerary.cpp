// The itinerary: destinations inserted, deleted and read by index, and the current one kept
// pointing at the same destination while others come and go.
#include "engine/routing/rtitinerary.h"

#include "engine/general/sdebug.h"

#include <cstring>

namespace {
// While the list is not empty, current stays below count; insert and delete move both to hold
// that. Entries past count are leftovers that rtitinerary_getDestination refuses to hand out.
Itinerary g_itinerary;
}

void rtitinerary_clear()
{
    g_itinerary.current = 0;
    g_itinerary.count = 0;
}

int rtitinerary_insert(uint32_t index, const RoadLocation *location)
{
    Itinerary &it = g_itinerary;
    if (it.count >= RTROUTE_MAX_DESTINATIONS) {
        sdebug_puts(0, "Cannot insert destination; itinerary full");
        return 0;
    }
    // An index equal to count is accepted and puts the destination at the end, which
    // rtitinerary_append relies on.
    if (index > it.count) {
        sdebug_puts(0, "Cannot insert destination; invalid index");
        return 0;
    }
    std::memmove(&it.destinations[index + 1], &it.destinations[index], (it.count - index) * sizeof(RoadLocation));
    it.destinations[index] = *location;
    // With current 2, an insert at 2 moves that destination to 3, so current follows. In an empty
    // list it stays 0 and the first destination inserted becomes the current one.
    if (it.count > 0 && it.current >= index) ++it.current;
    ++it.count;
    return 1;
}

int rtitinerary_append(const RoadLocation *location) { return rtitinerary_insert(g_itinerary.count, location); }

int rtitinerary_delete(uint32_t index)
{
    Itinerary &it = g_itinerary;
    if (index >= it.count) {
        sdebug_puts(0, "Cannot delete destination; invalid index");
        return 0;
    }
    // Deleting the last entry moves nothing: with 4 entries and index 3 the length is 0.
    std::memmove(&it.destinations[index], &it.destinations[index + 1], (it.count - index - 1) * sizeof(RoadLocation));
    // current is unsigned, so the test against 0 stops it wrapping when the first entry is
    // deleted.
    if (it.current > 0 && it.current >= index) --it.current;
    --it.count;
    return 1;
}

uint32_t rtitinerary_getCount() { return g_itinerary.count; }

int rtitinerary_getDestination(uint32_t index, RoadLocation *out)
{
    if (index >= g_itinerary.count) {
        sdebug_puts(0, "Cannot get destination detail; invalid index");
        return 0;
    }
    *out = g_itinerary.destinations[index];
    return 1;
}

int rtitinerary_setCurrent(uint32_t index)
{
    if (index >= g_itinerary.count) {
        sdebug_puts(0, "Cannot set current destination; invalid index");
        return 0;
    }
    g_itinerary.current = index;
    return 1;
}

int rtitinerary_getCurrent(uint32_t *out)
{
    *out = g_itinerary.current;
    return g_itinerary.count > 0;
}
