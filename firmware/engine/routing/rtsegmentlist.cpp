// Segment lists of calculated paths: store set-up, committing the free list to a leg's list,
// and the sorted index of a path's segment ids.
#include "engine/routing/rtsegmentlist.h"

#include "engine/general/enlog.h"
#include "engine/general/gebsrch.h"
#include "engine/general/sdebug.h"

#include <cstring>

// The store works directly in `buffer`, which must outlive it; `capacity` counts ids, not bytes.
void rtsegmentlist_setup(SegmentListStore *store, uint32_t *buffer, uint32_t capacity)
{
    store->buffer = buffer;
    store->capacity = capacity;
    rtsegmentlist_reset(store);
}

void rtsegmentlist_reset(SegmentListStore *store)
{
    // Every list becomes empty at the buffer's start, and the free list then gets the whole
    // capacity. The ids themselves are not cleared.
    for (SegmentList &list : store->lists) list = {0, 0, store->buffer};
    store->lists[RTSEGMENTLIST_FREE].capacity = store->capacity;
}

int getSegmentList(SegmentListStore *store, int id, SegmentList **out)
{
    if (id < 0 || id >= RTSEGMENTLIST_LISTS) {
        ENLOG_ERROR_LIMIT(LOG_CH_ENGINE, 5, "getSegmentList called with invalid list id %d", id);
        *out = nullptr;
        return 0;
    }
    *out = &store->lists[id];
    return 1;
}

void rtsegmentlist_getFreeList(SegmentListStore *store, SegmentList **out)
{
    getSegmentList(store, RTSEGMENTLIST_FREE, out);
}

// Closes the gap of the list's old ids, then hands it the front of the free list. Example: the
// list has 3 ids at 0, another 7 at 3, the free list 4 at 10 with capacity 90. The others move to
// 0 and 7, the list gets 4 ids at 7, and the free list starts at 11 with capacity 89. Pointers
// taken earlier into the buffer may then point at other ids.
void rtsegmentlist_commitFreeList(SegmentListStore *store, int id)
{
    SegmentList *target;
    if (id == RTSEGMENTLIST_FREE || !getSegmentList(store, id, &target)) return;
    SegmentList &free = store->lists[RTSEGMENTLIST_FREE];
    uint32_t *removed = target->items;
    uint32_t removedCount = target->count;
    if (removedCount > 0) {
        uint32_t *behind = removed + removedCount;
        // Moves everything up to the end of the free list's ids, so it must run before the list
        // starts below are lowered.
        std::memmove(removed, behind, static_cast<size_t>(free.items + free.count - behind) * sizeof(uint32_t));
        // The free list is among these, so free.items is already corrected when the target takes
        // it over. Empty lists still at the buffer's start stay there.
        for (SegmentList &list : store->lists)
            if (&list != target && list.items >= behind) list.items -= removedCount;
    }
    target->items = free.items;
    target->count = target->capacity = free.count;
    free.items += free.count;
    free.capacity = free.capacity - free.count + removedCount;
    free.count = 0;
}

namespace {

// The sort's binary search reaches the lists through these while it runs.
const SegmentList *g_sortSegments;
// Shared by all calls, so two sorts must not run at the same time.
const SegmentList *g_sortIndex;

int compareWithIndexed(const void *key, int32_t position)
{
    uint32_t id = *static_cast<const uint32_t *>(key);
    return rtsegmentlist_compareIds(id, g_sortSegments->items[g_sortIndex->items[position]]);
}

} // namespace

// Insertion sort with a binary search for each place; `segments` stays in travel order. Ids 30,
// 10, 30 give the index 0, then 1 0, then 1 0 2.
int rtsegmentlist_sort(const SegmentList *segments, SegmentList *index)
{
    // Checked before anything is written, so a failure leaves the index as it was.
    if (index->capacity < segments->count) {
        ENLOG_ERROR(LOG_CH_ENGINE, "Not enough memory to sort segments");
        return 0;
    }
    g_sortSegments = segments;
    g_sortIndex = index;
    for (uint32_t i = 0; i < segments->count; ++i) {
        uint32_t id = segments->items[i];
        index->count = i;
        int32_t found = gebsrch_search(&id, compareWithIndexed, static_cast<int32_t>(i));
        uint32_t at;
        // The search may hit any of several equal ids; stepping past the last of them keeps equal
        // ids in travel order.
        if (found >= 0) {
            at = static_cast<uint32_t>(found);
            while (at < i && segments->items[index->items[at]] == id) ++at;
        } else {
            // A miss comes back as the complement of the insertion place, so -1 means place 0.
            at = static_cast<uint32_t>(~found);
        }
        std::memmove(index->items + at + 1, index->items + at, (i - at) * sizeof(uint32_t));
        index->items[at] = i;
    }
    index->count = segments->count;
    return 1;
}

void rtsegmentlist_dump(const SegmentListStore *store)
{
    sdebug_printf(0, "segmentListStore at %p, %d segments in %d lists", static_cast<const void *>(store),
                  static_cast<int>(store->capacity), RTSEGMENTLIST_LISTS);
    for (int i = 0; i < RTSEGMENTLIST_LISTS; ++i) {
        const SegmentList &l = store->lists[i];
        // A list with the same count and start as the one before it is folded into a single repeat
        // note. The free list is exempt and always printed.
        if (i > 0 && i < RTSEGMENTLIST_FREE && l.count == store->lists[i - 1].count &&
            l.items == store->lists[i - 1].items) {
            // Only the first repeat of a run prints the note; testing i == 1 first keeps i - 2
            // from going below 0.
            if (i == 1 || store->lists[i - 2].count != l.count || store->lists[i - 2].items != l.items)
                sdebug_puts(0, "     ... <repeats> ...");
            continue;
        }
        sdebug_printf(0, "  list %2d: %u of %u at %u", i, l.count, l.capacity,
                      static_cast<unsigned>(l.items - store->buffer));
    }
}
