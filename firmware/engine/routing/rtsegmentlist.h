// Segment lists: the segment ids of calculated paths and their sorted indexes, kept side by
// side in one fixed buffer per store. Lists 0..19 belong to journey legs; list 20 is the free
// list the search writes into, whose contents a leg's list takes over without copying.
#pragma once

#include <cstdint>

constexpr int RTSEGMENTLIST_LISTS = 21;
constexpr int RTSEGMENTLIST_FREE = 20;
constexpr uint32_t RTSEGMENTLIST_CAPACITY = 12500;

struct SegmentList {
    uint32_t count;
    uint32_t capacity;
    uint32_t *items; // inside the store's buffer
};

// The lists in use lie one after another from the buffer's start; the free list follows them
// and owns the rest of the buffer.
struct SegmentListStore {
    uint32_t *buffer;
    uint32_t capacity;
    SegmentList lists[RTSEGMENTLIST_LISTS];
};

void rtsegmentlist_setup(SegmentListStore *store, uint32_t *buffer, uint32_t capacity);
void rtsegmentlist_reset(SegmentListStore *store);
// 1 and the list; 0 and null for an id above 20.
int getSegmentList(SegmentListStore *store, int id, SegmentList **out);
void rtsegmentlist_getFreeList(SegmentListStore *store, SegmentList **out);
// List `id` takes over the free list's ids; its old ids leave the buffer.
void rtsegmentlist_commitFreeList(SegmentListStore *store, int id);
// Fills `index` with the positions of `segments` ordered by id, equal ids in travel order;
// 0 when the index cannot hold them.
int rtsegmentlist_sort(const SegmentList *segments, SegmentList *index);
// Three-way order of two segment ids as unsigned addresses (a difference would wrap beyond
// 2 GiB of maps).
inline int rtsegmentlist_compareIds(uint32_t a, uint32_t b) { return a < b ? -1 : (a > b ? 1 : 0); }
void rtsegmentlist_dump(const SegmentListStore *store);
