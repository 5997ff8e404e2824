// Tests of the callback binary search against a lower-bound model on random tables, and of the
// sorted collection keeping the smallest candidates while counting every distinct one.
#include "engine/general/gebsrch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <set>
#include <vector>

namespace {

// The callbacks reach the data through module-level state, as the firmware's callers do.
const std::vector<int> *g_sorted;
int g_probes;

int compareInt(const void *key, int32_t i)
{
    g_probes++;
    const int k = *static_cast<const int *>(key);
    const int e = (*g_sorted)[static_cast<size_t>(i)];
    return k < e ? -1 : (k > e ? 1 : 0);
}

TEST(GeBsrchSearch, OneElementAndEmptyAndNoCompare)
{
    const std::vector<int> one{10};
    g_sorted = &one;
    struct Case {
        int key;
        int32_t expected;
    } cases[] = {{5, -1}, {10, 0}, {15, -2}};
    for (const Case &c : cases) EXPECT_EQ(gebsrch_search(&c.key, compareInt, 1), c.expected) << c.key;
    int key = 3;
    EXPECT_EQ(gebsrch_search(&key, compareInt, 0), -1);
    EXPECT_EQ(gebsrch_search(&key, nullptr, 7), -9);
}

TEST(GeBsrchSearch, MatchesLowerBoundOnRandomSortedTables)
{
    std::mt19937 rng(1234);
    for (int round = 0; round < 400; round++) {
        std::set<int> values;
        const int n = static_cast<int>(rng() % 200) + 1;
        while (static_cast<int>(values.size()) < n) values.insert(static_cast<int>(rng() % 1000));
        const std::vector<int> sorted(values.begin(), values.end());
        g_sorted = &sorted;
        for (int key = -2; key < 1002; key += 1 + static_cast<int>(rng() % 7)) {
            const auto it = std::lower_bound(sorted.begin(), sorted.end(), key);
            const int32_t at = static_cast<int32_t>(it - sorted.begin());
            const int32_t expected = (it != sorted.end() && *it == key) ? at : -(at + 1);
            g_probes = 0;
            ASSERT_EQ(gebsrch_search(&key, compareInt, n), expected) << "n=" << n << " key=" << key;
            // First, last, then halving: a logarithmic number of probes.
            int bound = 4;
            for (int m = n; m > 1; m /= 2) bound++;
            ASSERT_LE(g_probes, bound + 2);
        }
    }
}

// Boundary callbacks as the name-range lookups write them: 0 only at the first (or last)
// element of a run of equal elements, so one routine finds both ends of the run.
int compareFirstOfRun(const void *key, int32_t i)
{
    const int k = *static_cast<const int *>(key);
    const std::vector<int> &a = *g_sorted;
    const int e = a[static_cast<size_t>(i)];
    if (e != k) return k < e ? -1 : 1;
    return (i == 0 || a[static_cast<size_t>(i) - 1] < k) ? 0 : -1;
}

int compareLastOfRun(const void *key, int32_t i)
{
    const int k = *static_cast<const int *>(key);
    const std::vector<int> &a = *g_sorted;
    const int e = a[static_cast<size_t>(i)];
    if (e != k) return k < e ? -1 : 1;
    return (static_cast<size_t>(i) + 1 == a.size() || a[static_cast<size_t>(i) + 1] > k) ? 0 : 1;
}

TEST(GeBsrchSearch, BoundaryCallbacksFindBothEndsOfARun)
{
    std::mt19937 rng(77);
    for (int round = 0; round < 300; round++) {
        std::vector<int> sorted(1 + rng() % 60);
        for (int &v : sorted) v = static_cast<int>(rng() % 12);
        std::sort(sorted.begin(), sorted.end());
        g_sorted = &sorted;
        const auto n = static_cast<int32_t>(sorted.size());
        for (int key = -1; key <= 12; key++) {
            const auto lo = std::lower_bound(sorted.begin(), sorted.end(), key) - sorted.begin();
            const auto hi = std::upper_bound(sorted.begin(), sorted.end(), key) - sorted.begin();
            const int32_t first = gebsrch_search(&key, compareFirstOfRun, n);
            const int32_t last = gebsrch_search(&key, compareLastOfRun, n);
            if (lo == hi) { // absent: both give the insertion point
                ASSERT_EQ(~first, lo) << key;
                ASSERT_EQ(~last, lo) << key;
            } else {
                ASSERT_EQ(first, lo) << key;
                ASSERT_EQ(last, hi - 1) << key;
            }
        }
    }
}

// Elements of the sorted collection: a nonzero tag byte then a value.
struct Elem {
    uint8_t tag;
    uint8_t merged;
    uint16_t value;
};

Elem *g_array;
std::vector<uint16_t> g_candidates;
size_t g_next;
std::vector<uint16_t> g_dropped;

int compareElem(const void *key, int32_t i)
{
    const auto *k = static_cast<const Elem *>(key);
    Elem &e = g_array[i];
    if (k->value == e.value) {
        e.merged++;
        return 0;
    }
    return k->value < e.value ? -1 : 1;
}

int produce(void *scratch, void *, int32_t, int32_t *, int32_t)
{
    if (g_next >= g_candidates.size()) return 0;
    const uint16_t v = g_candidates[g_next++];
    *static_cast<Elem *>(scratch) = Elem{static_cast<uint8_t>(v == 0 ? 0 : 1), 0, v};
    return 1;
}

void onFull(void *last) { g_dropped.push_back(static_cast<Elem *>(last)->value); }

int32_t collect(std::vector<Elem> &array, int32_t seen, std::vector<uint16_t> candidates)
{
    g_array = array.data();
    g_candidates = std::move(candidates);
    g_next = 0;
    Elem scratch{};
    return gebsrch_collectSorted(array.data(), static_cast<int32_t>(array.size()), seen, produce, compareElem, onFull,
                                 &scratch, sizeof(Elem));
}

std::vector<uint16_t> held(const std::vector<Elem> &array, int32_t seen)
{
    std::vector<uint16_t> out;
    for (int32_t i = 0; i < std::min<int32_t>(seen, static_cast<int32_t>(array.size())); i++)
        out.push_back(array[static_cast<size_t>(i)].value);
    return out;
}

TEST(GeBsrchCollect, FullArrayKeepsTheSmallestAndCountsEveryDistinctCandidate)
{
    std::vector<Elem> array(3);
    g_dropped.clear();
    // 0 is an empty candidate; 7 twice is a duplicate that is merged, not counted.
    const int32_t seen = collect(array, 0, {9, 7, 0, 5, 7, 12, 3});
    EXPECT_EQ(seen, 5);
    EXPECT_EQ(held(array, seen), (std::vector<uint16_t>{3, 5, 7}));
    EXPECT_EQ(array[2].merged, 1); // the second 7 merged into the held one
    // 12 sorted after the full array and was dropped without a call; 3 pushed 9 out.
    EXPECT_EQ(g_dropped, (std::vector<uint16_t>{7}));
}

TEST(GeBsrchCollect, CapacityZeroHoldsNothingButCounts)
{
    std::vector<Elem> array;
    EXPECT_EQ(collect(array, 0, {4, 4, 2, 9}), 4); // nothing held, so nothing is a duplicate
}

TEST(GeBsrchCollect, NoCompareLeavesSeenUnchanged)
{
    Elem scratch{};
    EXPECT_EQ(gebsrch_collectSorted(nullptr, 0, 17, produce, nullptr, nullptr, &scratch, sizeof(Elem)), 17);
}

TEST(GeBsrchCollect, ContinuesAnEarlierCollectionAndMatchesASetModel)
{
    std::mt19937 rng(99);
    for (int round = 0; round < 200; round++) {
        const size_t capacity = rng() % 12;
        std::vector<Elem> array(capacity);
        std::set<uint16_t> model; // everything held so far plus the dropped ones
        int32_t seen = 0;
        for (int batch = 0; batch < 3; batch++) {
            std::vector<uint16_t> candidates;
            for (int i = 0; i < 20; i++) candidates.push_back(static_cast<uint16_t>(rng() % 40));
            // The model: a candidate counts when it is not among the held elements.
            std::vector<uint16_t> heldNow = held(array, seen);
            std::set<uint16_t> heldSet(heldNow.begin(), heldNow.end());
            int32_t expectedSeen = seen;
            for (uint16_t c : candidates) {
                if (c == 0 || heldSet.count(c)) continue;
                expectedSeen++;
                heldSet.insert(c);
                if (heldSet.size() > capacity) heldSet.erase(std::prev(heldSet.end()));
            }
            seen = collect(array, seen, candidates);
            ASSERT_EQ(seen, expectedSeen);
            ASSERT_EQ(held(array, seen), std::vector<uint16_t>(heldSet.begin(), heldSet.end()));
        }
    }
}

} // namespace
