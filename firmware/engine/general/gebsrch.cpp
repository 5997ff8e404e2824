// Binary search over data reached only through a compare callback, and a bounded sorted
// collection of distinct candidates filled from a producer callback on top of it.
#include "engine/general/gebsrch.h"

#include <cstring>

int32_t gebsrch_search(const void *key, GeBsrchCompare compare, int32_t count)
{
    if (count <= 0) return -1;
    if (!compare) return -(count + 2);
    if (compare(key, 0) < 0) return -1;
    if (compare(key, count - 1) > 0) return -(count + 1);

    // The callbacks of the name-range searches answer 0 only at a run's boundary, so the
    // probe order matters: keep it exactly as the range lookups expect.
    uint32_t low = 0;
    uint32_t high = static_cast<uint32_t>(count);
    for (;;) {
        const uint32_t middle = (low + high) / 2;
        if (middle >= static_cast<uint32_t>(count)) return -(count + 1); // inconsistent compare
        const int r = compare(key, static_cast<int32_t>(middle));
        if (low >= high) {
            if (r == 0) return static_cast<int32_t>(middle);
            return r > 0 ? -static_cast<int32_t>(middle + 2) : -static_cast<int32_t>(middle + 1);
        }
        if (r < 0) {
            high = middle;
        } else if (r == 0) {
            return static_cast<int32_t>(middle);
        } else {
            low = (low == middle) ? low + 1 : middle;
        }
    }
}

int32_t gebsrch_collectSorted(void *array, int32_t capacity, int32_t seen, GeBsrchProducer producer,
                              GeBsrchCompare compare, GeBsrchOnFull onFull, void *scratch, int32_t elementSize)
{
    if (!compare || !producer) return seen;
    if (capacity < 0) capacity = 0;
    auto *bytes = static_cast<uint8_t *>(array);
    const size_t size = static_cast<size_t>(elementSize);
    int32_t held = seen < capacity ? seen : capacity;
    if (held < 0) held = 0;

    while (producer(scratch, array, held, &seen, 0)) {
        if (*static_cast<const uint8_t *>(scratch) == 0) continue;
        const int32_t found = gebsrch_search(scratch, compare, held);
        if (found >= 0) continue; // a duplicate; the compare may have merged it
        seen++;
        const int32_t k = ~found;
        if (k >= capacity) continue; // sorts after a full array
        const bool full = held == capacity;
        const int32_t kept = full ? held - 1 : held; // a full array loses its last element
        if (kept > k) std::memmove(bytes + (k + 1) * size, bytes + k * size, (kept - k) * size);
        std::memcpy(bytes + k * size, scratch, size);
        if (!full) {
            held++;
        } else if (onFull) {
            onFull(bytes + (capacity - 1) * size);
        }
    }
    return seen;
}
