// Tests of the handle heap: layout after init, splitting only when a header fits, merging of freed
// neighbours, compaction moving blocks under their handles, and invariants over random runs.
#include "engine/general/geheap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <random>
#include <vector>

namespace {

// Distance from the start of a block to its payload. Handle slots hold payload addresses, so
// subtracting H gives the block.
constexpr uint32_t H = GEHEAP_BLOCK_HEADER;

// The heap's bookkeeping lives at the start of the memory it manages, so heap() is a plain cast
// and means something only after geheap_init has succeeded on these bytes.
struct Buffer {
    alignas(16) uint8_t bytes[16384];
    GeHeap *heap() { return reinterpret_cast<GeHeap *>(bytes); }
};

// Keeps the order of the list itself, which lets checkInvariants see whether the list is sorted by
// address.
std::vector<GeHeapBlock *> listBlocks(const GeList &list)
{
    std::vector<GeHeapBlock *> out;
    for (GeListNode *n = list.head; n; n = n->next) out.push_back(reinterpret_cast<GeHeapBlock *>(n));
    return out;
}

// The heap's invariants, checked after every operation.
void checkInvariants(GeHeap *heap)
{
    auto *base = reinterpret_cast<uint8_t *>(heap);
    const auto used = listBlocks(heap->used);
    const auto freeBlocks = listBlocks(heap->free);
    ASSERT_TRUE(std::is_sorted(used.begin(), used.end()));
    ASSERT_TRUE(std::is_sorted(freeBlocks.begin(), freeBlocks.end()));
    // The tail is the address of the last block's next field, not of the block, and null when the
    // list is empty.
    ASSERT_EQ(heap->used.tail, used.empty() ? nullptr : &used.back()->next);
    ASSERT_EQ(heap->free.tail, freeBlocks.empty() ? nullptr : &freeBlocks.back()->next);

    // Used and free blocks tile the block area from its start.
    std::vector<std::pair<GeHeapBlock *, bool>> all;
    for (auto *b : used) all.push_back({b, true});
    for (auto *b : freeBlocks) all.push_back({b, false});
    std::sort(all.begin(), all.end());
    // Address at which the next block has to begin; each block moves it on by its header and its
    // payload.
    uint8_t *at = base + heap->blockAreaOffset;
    uint32_t usedBytes = 0;
    for (size_t i = 0; i < all.size(); i++) {
        ASSERT_EQ(reinterpret_cast<uint8_t *>(all[i].first), at) << "gap or overlap at block " << i;
        at += H + all[i].first->size;
        // The heap's count of used bytes includes the headers, not just the payloads.
        if (all[i].second) usedBytes += H + all[i].first->size;
        // Two free blocks in a row would mean that a merge was missed.
        if (i > 0) { ASSERT_FALSE(!all[i].second && !all[i - 1].second) << "adjacent free blocks"; }
    }
    uint8_t *end = base + heap->handleTableOffset;
    ASSERT_LE(at, end);
    ASSERT_LT(static_cast<size_t>(end - at), H); // only a compaction leaves a sliver
    ASSERT_EQ(heap->usedBytes, usedBytes);
    ASSERT_EQ(heap->blockAreaSize, heap->handleTableOffset - heap->blockAreaOffset);

    // Every used block has exactly one slot; no slot points elsewhere.
    auto **slots = reinterpret_cast<void **>(end);
    uint32_t filled = 0;
    for (uint32_t i = 0; i < heap->handleCount; i++) {
        if (!slots[i]) continue;
        filled++;
        // A slot points at the payload, so the header size is taken off before looking the block
        // up in the used list.
        auto *block = reinterpret_cast<GeHeapBlock *>(static_cast<uint8_t *>(slots[i]) - H);
        ASSERT_EQ(std::count(used.begin(), used.end(), block), 1);
    }
    ASSERT_EQ(filled, used.size());
    ASSERT_EQ(heap->freeHandles, heap->handleCount - filled);
}

TEST(GeHeap, InitGeometry)
{
    Buffer buf;
    ASSERT_EQ(geheap_init(buf.bytes, sizeof buf.bytes, 0, 0), 1);
    GeHeap *heap = buf.heap();
    // A handle count of 0 selects the default of 32 slots.
    EXPECT_EQ(heap->handleCount, 32u);
    EXPECT_EQ(heap->freeHandles, 32u);
    // The handle table takes the end of the buffer: with 8-byte pointers it starts at 16384 - 256
    // = 16128.
    EXPECT_EQ(heap->handleTableOffset, sizeof buf.bytes - 32 * sizeof(void *));
    ASSERT_NE(heap->free.head, nullptr);
    EXPECT_EQ(reinterpret_cast<GeHeapBlock *>(heap->free.head)->size, heap->blockAreaSize - H);
    checkInvariants(heap);
    // Too small for the header and the table.
    EXPECT_EQ(geheap_init(buf.bytes, sizeof(GeHeap) + 31 * sizeof(void *), 32, 0), 0);
    // A request for zero bytes gets no handle, and a calloc with a count of 0 is such a request.
    EXPECT_EQ(geheap_alloc(heap, 0), nullptr);
    EXPECT_EQ(geheap_calloc(heap, 0, 4), nullptr);
    EXPECT_EQ(geheap_getSize(nullptr), 0u);
}

TEST(GeHeap, SplitLeavesAFreeBlockOnlyWhenAHeaderFits)
{
    Buffer buf;
    ASSERT_EQ(geheap_init(buf.bytes, sizeof buf.bytes, 8, 0), 1);
    GeHeap *heap = buf.heap();
    // The largest payload a fresh heap can give: the block area less the one header.
    const uint32_t whole = heap->blockAreaSize - H;
    struct {
        uint32_t request;
        uint32_t size;  // what the block gets
        int freeBlocks; // left on the free list
        uint32_t freeSize;
    } cases[] = {
        {whole - H, whole - H, 1, 0}, // remainder exactly a header: a free block of 0
        {whole - H + 8, whole, 0, 0}, // remainder below a header: the whole block
        {whole, whole, 0, 0},
        {100, 104, 1, whole - 104 - H}, // sizes keep the blocks aligned
    };
    for (const auto &c : cases) {
        // Each case counts on a single free block of size whole, so the previous allocation has to
        // be gone first.
        geheap_reset(heap);
        GeHeapHandle h = geheap_alloc(heap, c.request);
        ASSERT_NE(h, nullptr) << c.request;
        EXPECT_EQ(geheap_getSize(h), c.size) << c.request;
        const auto freeBlocks = listBlocks(heap->free);
        ASSERT_EQ(static_cast<int>(freeBlocks.size()), c.freeBlocks) << c.request;
        if (c.freeBlocks) { EXPECT_EQ(freeBlocks[0]->size, c.freeSize) << c.request; }
        checkInvariants(heap);
    }
    geheap_reset(heap);
    EXPECT_EQ(geheap_alloc(heap, whole + 1), nullptr);
}

TEST(GeHeap, FreeingNeighboursMergesThem)
{
    Buffer buf;
    ASSERT_EQ(geheap_init(buf.bytes, sizeof buf.bytes, 8, 0), 1);
    GeHeap *heap = buf.heap();
    GeHeapHandle a = geheap_alloc(heap, 64);
    GeHeapHandle b = geheap_alloc(heap, 64);
    GeHeapHandle c = geheap_alloc(heap, 64);
    ASSERT_TRUE(a && b && c);
    geheap_free(heap, a);
    geheap_free(heap, b);
    auto freeBlocks = listBlocks(heap->free);
    // One entry is a and b merged, the other is the space behind c. The block c is still in use
    // and keeps the two apart.
    ASSERT_EQ(freeBlocks.size(), 2u);
    EXPECT_EQ(freeBlocks[0]->size, 64 + H + 64); // the header between them is reclaimed
    checkInvariants(heap);
    geheap_free(heap, b); // an empty slot: nothing
    checkInvariants(heap);
}

TEST(GeHeap, NoEmptySlotRefusesAndLeavesTheFreeListAlone)
{
    Buffer buf;
    ASSERT_EQ(geheap_init(buf.bytes, sizeof buf.bytes, 3, 0), 1);
    GeHeap *heap = buf.heap();
    for (int i = 0; i < 3; i++) ASSERT_NE(geheap_alloc(heap, 16), nullptr);
    const auto before = listBlocks(heap->free);
    // The size is copied now because before holds pointers to live blocks; reading it through them
    // later would give the current value.
    const uint32_t freeSize = before[0]->size;
    // There is plenty of room left, so it is the lack of a slot alone that refuses this request.
    EXPECT_EQ(geheap_alloc(heap, 16), nullptr);
    EXPECT_EQ(listBlocks(heap->free), before);
    EXPECT_EQ(before[0]->size, freeSize);
    // More slots come from the end of the block area.
    ASSERT_EQ(geheap_addHandles(heap, 2), 1);
    EXPECT_EQ(heap->handleCount, 5u);
    // Each new slot takes one pointer's worth from the last free block, 16 bytes for two slots of
    // 8.
    EXPECT_EQ(listBlocks(heap->free)[0]->size, freeSize - 2 * sizeof(void *));
    EXPECT_NE(geheap_alloc(heap, 16), nullptr);
    checkInvariants(heap);
}

TEST(GeHeap, AutoCompactionSlidesBlocksAndHandlesFollow)
{
    Buffer buf;
    ASSERT_EQ(geheap_init(buf.bytes, sizeof buf.bytes, 8, 1), 1);
    GeHeap *heap = buf.heap();
    // Compaction is switched on before the first free, since the addresses below are checked
    // without any explicit call of geheap_compact.
    geheap_enableCompaction(heap);
    GeHeapHandle h[3];
    for (int i = 0; i < 3; i++) {
        h[i] = geheap_alloc(heap, 40);
        ASSERT_NE(h[i], nullptr);
        // Each block gets its own letter, so that a payload copied to the wrong place can be told
        // apart.
        std::memset(*h[i], 'a' + i, 40);
    }
    geheap_free(heap, h[0]);
    uint8_t *area = buf.bytes + heap->blockAreaOffset;
    // The handles keep their values while the pointers stored in them change: the second block now
    // has the first payload address, the third follows 40 bytes and a header later. A pointer read
    // from a handle must therefore be read again after a free.
    EXPECT_EQ(*h[1], area + H);
    EXPECT_EQ(*h[2], area + H + 40 + H);
    EXPECT_EQ(static_cast<uint8_t *>(*h[1])[39], 'b');
    EXPECT_EQ(static_cast<uint8_t *>(*h[2])[0], 'c');
    const auto freeBlocks = listBlocks(heap->free);
    ASSERT_EQ(freeBlocks.size(), 1u);
    // All the free space is gathered in one block, which pays for its own header.
    EXPECT_EQ(freeBlocks[0]->size, heap->blockAreaSize - heap->usedBytes - H);
    EXPECT_EQ(geheap_compact(heap), 0); // nothing changed since
    checkInvariants(heap);
}

TEST(GeHeap, ReallocKeepsTheHandleAndTheData)
{
    Buffer buf;
    ASSERT_EQ(geheap_init(buf.bytes, sizeof buf.bytes, 8, 0), 1);
    GeHeap *heap = buf.heap();
    GeHeapHandle a = geheap_alloc(heap, 64);
    GeHeapHandle b = geheap_alloc(heap, 64);
    std::memset(*a, 7, 64);
    // The size is already right, so the call does nothing and returns 0, the same result as for a
    // request that cannot be met.
    EXPECT_EQ(geheap_realloc(heap, a, 64), 0);
    ASSERT_EQ(geheap_realloc(heap, a, 200), 1);
    EXPECT_EQ(geheap_getSize(a), 200u);
    // The last of the 64 old bytes shows that the whole old payload was copied.
    EXPECT_EQ(static_cast<uint8_t *>(*a)[63], 7);
    // The block b lies directly behind a, which therefore cannot grow in place.
    EXPECT_GT(*a, *b); // moved behind b
    checkInvariants(heap);
    ASSERT_EQ(geheap_realloc(heap, a, 24), 1); // shrinking frees the tail
    EXPECT_EQ(geheap_getSize(a), 24u);
    checkInvariants(heap);
    ASSERT_EQ(geheap_realloc(heap, a, 16), 1); // a tail of 8 cannot hold a header
    EXPECT_EQ(geheap_getSize(a), 24u);
    // A request that cannot be met leaves the block and its size as they were.
    EXPECT_EQ(geheap_realloc(heap, a, 100000), 0);
    EXPECT_EQ(geheap_getSize(a), 24u);
    checkInvariants(heap);
}

// Random operations against a model of the live blocks and their contents.
void randomRun(bool compaction, uint32_t seed)
{
    Buffer buf;
    ASSERT_EQ(geheap_init(buf.bytes, sizeof buf.bytes, 24, compaction ? 1 : 0), 1);
    GeHeap *heap = buf.heap();
    if (compaction) geheap_enableCompaction(heap);
    // What the test knows of a live block: how many leading bytes still hold the fill value, that
    // value, and where the payload was last seen.
    struct Live {
        uint32_t size;
        uint8_t fill;
        void *address;
    };
    std::map<GeHeapHandle, Live> live;
    std::mt19937 rng(seed);
    for (int step = 0; step < 4000; step++) {
        // Of ten values, 0 to 3 allocate, 4 callocs, 5 to 7 free and 8 and 9 reallocate.
        const uint32_t op = rng() % 10;
        // Mostly sizes up to 200, with some up to 3000 so that requests also fail for lack of
        // room.
        const uint32_t size = 1 + rng() % (rng() % 4 ? 200 : 3000);
        if (op < 5) {
            // Rounds up to the alignment: with 8, a size of 100 becomes 107 and the mask brings it
            // to 104.
            const uint32_t need = (size + GEHEAP_ALIGN - 1) & ~(GEHEAP_ALIGN - 1);
            bool fits = false;
            for (GeListNode *n = heap->free.head; n; n = n->next)
                fits |= reinterpret_cast<GeHeapBlock *>(n)->size >= need;
            // The outcome is predicted before the call, because the allocation itself changes the
            // free list and the slot count.
            fits &= heap->freeHandles > 0;
            GeHeapHandle h = op == 4 ? geheap_calloc(heap, 1, size) : geheap_alloc(heap, size);
            ASSERT_EQ(h != nullptr, fits) << "step " << step;
            if (h) {
                ASSERT_GE(geheap_getSize(h), size);
                if (op == 4) {
                    // The whole block has to be zero, including bytes beyond the requested size
                    // that came from rounding or an unsplit remainder.
                    for (uint32_t i = 0; i < geheap_getSize(h); i++) ASSERT_EQ(static_cast<uint8_t *>(*h)[i], 0);
                }
                const uint8_t fill = static_cast<uint8_t>(rng());
                std::memset(*h, fill, size);
                live[h] = {size, fill, *h};
            }
        } else if (!live.empty()) {
            auto it = live.begin();
            std::advance(it, rng() % live.size());
            if (op < 8) {
                geheap_free(heap, it->first);
                // Freeing empties the slot but the handle still points into the table, so it can
                // be read here.
                ASSERT_EQ(*it->first, nullptr);
                live.erase(it);
            } else if (geheap_realloc(heap, it->first, size)) {
                ASSERT_GE(geheap_getSize(it->first), size);
                // Only bytes present in both the old and the new size keep the fill: growing from
                // 50 to 120 still leaves 50 to check, and shrinking to 30 then leaves 30.
                it->second.size = std::min(it->second.size, size);
                // A reallocation may move the block even without compaction, so the address is
                // taken anew before the check below.
                it->second.address = *it->first;
            }
        }
        checkInvariants(heap);
        // A failed ASSERT in checkInvariants returns only from that function, so the run has to
        // stop itself here.
        if (::testing::Test::HasFatalFailure()) return;
        for (auto &[h, l] : live) {
            if (!compaction) { ASSERT_EQ(*h, l.address) << "a block moved without compaction"; }
            const auto *p = static_cast<const uint8_t *>(*h);
            ASSERT_TRUE(std::all_of(p, p + l.size, [&](uint8_t x) { return x == l.fill; }))
                << "contents lost at step " << step;
            // With compaction on, any step may have moved the block; the contents, reached through
            // the handle, must have moved with it.
            l.address = *h;
        }
    }
}

// The fixed seeds make a failing run repeat the same steps.
TEST(GeHeap, RandomOperationsKeepInvariantsWithoutCompaction) { randomRun(false, 1); }
TEST(GeHeap, RandomOperationsKeepInvariantsWithAutoCompaction) { randomRun(true, 2); }

} // namespace
