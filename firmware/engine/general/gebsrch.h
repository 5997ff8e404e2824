// Binary search over data reached only through a compare callback, and a bounded sorted
// collection of distinct candidates built on it.
#pragma once

#include <cstdint>

// Below 0: the key belongs before element i; 0: element i is the one sought; above 0: after it.
using GeBsrchCompare = int (*)(const void *key, int32_t index);

// Fills `scratch` with the next candidate and returns nonzero, or returns 0 when there are
// no more. Arguments: scratch, the array, the number held, the address of `seen`, 0.
using GeBsrchProducer = int (*)(void *scratch, void *array, int32_t held, int32_t *seen, int32_t reserved);

// Called with the array's last element after an insertion into a full array.
using GeBsrchOnFull = void (*)(void *lastElement);

// The index found, or -(insertion index + 1): callers take ~result as the insertion index.
int32_t gebsrch_search(const void *key, GeBsrchCompare compare, int32_t count);

// Returns the updated number of distinct candidates seen; the first min(seen, capacity)
// elements of `array` are held, in sorted order.
int32_t gebsrch_collectSorted(void *array, int32_t capacity, int32_t seen, GeBsrchProducer producer,
                              GeBsrchCompare compare, GeBsrchOnFull onFull, void *scratch, int32_t elementSize);
