// A handle-based heap over a caller's buffer: handle slots at the buffer's end hold block addresses
// so compaction can slide blocks; first fit on an address-ordered free list with merging.
#include "engine/general/geheap.h"

#include <cstring>

namespace {

// Serves blocks from one buffer laid out as heap header, block area and handle table. Between
// calls a block is on either the used or the free list, both in address order, and all blocks with
// their headers add up to blockAreaSize. Allocation, free and resize edit the lists and then call
// changed, which may compact at once. A data address therefore holds only until the next such
// call, and callers must read it through the handle again.
constexpr uint32_t kSlot = sizeof(void *);
constexpr uint32_t kDefaultHandles = 32;

// Needs a power-of-two alignment: with 8, 13 becomes (13 + 7) & ~7 = 16. The sum wraps near the
// top of the 32-bit range, so callers bound their sizes first.
uint32_t alignUp(uint32_t n) { return (n + GEHEAP_ALIGN - 1) & ~(GEHEAP_ALIGN - 1); }

uint8_t *base(GeHeap *heap) { return reinterpret_cast<uint8_t *>(heap); }
uint8_t *blockArea(GeHeap *heap) { return base(heap) + heap->blockAreaOffset; }
void **slots(GeHeap *heap) { return reinterpret_cast<void **>(base(heap) + heap->handleTableOffset); }

// The cast works because the list node is the first member of GeHeapBlock.
GeHeapBlock *asBlock(GeListNode *node) { return reinterpret_cast<GeHeapBlock *>(node); }
uint8_t *dataOf(GeHeapBlock *block) { return reinterpret_cast<uint8_t *>(block) + GEHEAP_BLOCK_HEADER; }
GeHeapBlock *blockOf(void *data)
{
    return reinterpret_cast<GeHeapBlock *>(static_cast<uint8_t *>(data) - GEHEAP_BLOCK_HEADER);
}
uint8_t *endOf(GeHeapBlock *block) { return dataOf(block) + block->size; }

GeHeapBlock *placeBlock(uint8_t *at, uint32_t size)
{
    auto *block = reinterpret_cast<GeHeapBlock *>(at);
    block->next.next = nullptr;
    block->size = size;
    return block;
}

// Steps 2-4 of init, also the reset: empty lists, one free block, every slot empty.
void layOut(GeHeap *heap)
{
    heap->usedBytes = 0;
    heap->freeHandles = heap->handleCount;
    heap->compacted = 1;
    gelist_init(&heap->used);
    gelist_init(&heap->free);
    gelist_append(&heap->free, &placeBlock(blockArea(heap), heap->blockAreaSize - GEHEAP_BLOCK_HEADER)->next);
    for (uint32_t i = 0; i < heap->handleCount; i++) slots(heap)[i] = nullptr;
}

// Call this last in an operation, when lists, slots and usedBytes agree again, since compaction
// rebuilds the layout from them.
void changed(GeHeap *heap)
{
    heap->compacted = 0;
    if (heap->autoCompact) geheap_compact(heap);
}

// The tail of a block beyond `keep` data bytes becomes a free block, merged with the rest.
void splitOff(GeHeap *heap, GeHeapBlock *block, uint32_t keep)
{
    // The caller must have checked that the tail holds at least a header; otherwise this
    // subtraction wraps to a huge size.
    GeHeapBlock *tail = placeBlock(dataOf(block) + keep, block->size - keep - GEHEAP_BLOCK_HEADER);
    block->size = keep;
    geheap_insertByAddress(&heap->free, tail);
    geheap_mergeFree(heap);
}

} // namespace

// The heap header is written into the buffer itself, so the buffer must be aligned for GeHeap and
// outlive the heap.
int geheap_init(void *buffer, uint32_t size, uint32_t handles, int autoCompact)
{
    if (!buffer) return 0;
    if (handles == 0) handles = kDefaultHandles;
    const uint32_t header = alignUp(sizeof(GeHeap));
    const uint64_t table = static_cast<uint64_t>(handles) * kSlot;
    // Room for the header, the table and at least one block header between them.
    if (static_cast<uint64_t>(size) < header + table + GEHEAP_BLOCK_HEADER) return 0;
    auto *heap = static_cast<GeHeap *>(buffer);
    heap->blockAreaOffset = header;
    // Rounding down keeps the block area a multiple of the alignment; a few bytes may stay unused
    // behind the table.
    heap->handleTableOffset = (size - static_cast<uint32_t>(table)) & ~(GEHEAP_ALIGN - 1);
    if (heap->handleTableOffset < header + GEHEAP_BLOCK_HEADER) return 0;
    heap->blockAreaSize = heap->handleTableOffset - heap->blockAreaOffset;
    heap->handleCount = handles;
    // Even with autoCompact set, blocks don't move until geheap_enableCompaction is called.
    heap->compactionEnabled = 0;
    heap->autoCompact = autoCompact ? 1 : 0;
    layOut(heap);
    return 1;
}

// Drops every block at once, so handles given out earlier must not be used again. The compaction
// settings and any handles added later are kept.
int geheap_reset(GeHeap *heap)
{
    if (!heap) return 0;
    layOut(heap);
    return 1;
}

GeHeapHandle geheap_alloc(GeHeap *heap, uint32_t size)
{
    if (!heap || size == 0 || size > 0xFFFFFFFFu - GEHEAP_ALIGN) return nullptr;
    size = alignUp(size);
    GeHeapBlock *block = nullptr;
    for (GeListNode *n = heap->free.head; n; n = n->next) {
        if (asBlock(n)->size >= size) {
            block = asBlock(n);
            break;
        }
    }
    // Both conditions are checked before any list changes, so a failed call leaves the heap as it
    // was.
    if (!block || heap->freeHandles == 0) return nullptr;

    gelist_remove(&heap->free, &block->next);
    // Compared as a sum: the remainder is a block only when it holds at least a header.
    if (block->size >= size + GEHEAP_BLOCK_HEADER) splitOff(heap, block, size);
    // Counts the size really given. With alignment 8 and a 16-byte header, a request for 20
    // becomes 24: a free block of 64 is split and adds 40 here, while one of 32 is handed out
    // whole and adds 48.
    heap->usedBytes += block->size + GEHEAP_BLOCK_HEADER;
    geheap_insertByAddress(&heap->used, block);

    void **slot = slots(heap);
    while (*slot) slot++; // freeHandles > 0 guarantees an empty one
    *slot = dataOf(block);
    heap->freeHandles--;
    changed(heap);
    return slot;
}

GeHeapHandle geheap_calloc(GeHeap *heap, uint32_t count, uint32_t size)
{
    if (count == 0 || size == 0) return nullptr;
    // Multiplied in 64 bits: 65536 × 65537 would wrap to 65536 in 32 bits and give a far too small
    // block.
    const uint64_t total = static_cast<uint64_t>(count) * size;
    if (total > 0xFFFFFFFFu) return nullptr;
    GeHeapHandle handle = geheap_alloc(heap, static_cast<uint32_t>(total));
    // Clears the whole block, including the bytes added by rounding.
    if (handle) std::memset(*handle, 0, geheap_getSize(handle));
    return handle;
}

void geheap_free(GeHeap *heap, GeHeapHandle handle)
{
    // A freed handle's slot is null, so freeing it again does nothing until the slot is reused.
    if (!heap || !handle || !*handle) return;
    GeHeapBlock *block = blockOf(*handle);
    // Must come before the merge, which can grow this block or absorb it into its neighbour.
    heap->usedBytes -= block->size + GEHEAP_BLOCK_HEADER;
    gelist_remove(&heap->used, &block->next);
    geheap_insertByAddress(&heap->free, block);
    geheap_mergeFree(heap);
    heap->freeHandles++;
    *handle = nullptr;
    changed(heap);
}

int geheap_realloc(GeHeap *heap, GeHeapHandle handle, uint32_t newSize)
{
    if (!heap || !handle || !*handle || newSize > 0xFFFFFFFFu - GEHEAP_ALIGN) return 0;
    const uint32_t oldSize = blockOf(*handle)->size;
    newSize = alignUp(newSize);
    if (newSize == oldSize) return 0;

    if (newSize > oldSize) {
        // Growing needs a spare handle and room for both blocks at once; on failure the old block
        // stays as it was.
        GeHeapHandle fresh = geheap_alloc(heap, newSize);
        if (!fresh) return 0;
        std::memcpy(*fresh, *handle, oldSize); // read through the slots: alloc may compact
        // This may compact and move the new block, so its address is taken from the fresh slot
        // only afterwards.
        geheap_free(heap, handle);
        // The caller's handle takes over the new block.
        *handle = *fresh;
        *fresh = nullptr;
        return 1;
    }
    GeHeapBlock *block = blockOf(*handle);
    if (newSize + GEHEAP_BLOCK_HEADER > oldSize) return 1; // the tail is too small for a block
    splitOff(heap, block, newSize);
    // The difference covers the tail's data and its new header, both now free.
    heap->usedBytes -= oldSize - newSize;
    changed(heap);
    return 1;
}

uint32_t geheap_getSize(GeHeapHandle handle)
{
    if (!handle || !*handle) return 0;
    return blockOf(*handle)->size;
}

GeHeapHandle geheap_findHandle(GeHeap *heap, const void *data)
{
    // Only the exact start of a block's data matches, not an address inside it.
    if (!heap || !data) return nullptr;
    void **table = slots(heap);
    for (uint32_t i = 0; i < heap->handleCount; i++)
        if (table[i] == data) return &table[i];
    return nullptr;
}

int geheap_addHandles(GeHeap *heap, uint32_t n)
{
    if (!heap || n == 0) return 0;
    GeHeapBlock *last = asBlock(heap->free.tail);
    const uint64_t bytes = static_cast<uint64_t>(n) * kSlot;
    // The table can only grow into a free block that ends right at it; the free list's tail is the
    // one candidate, being the highest in address.
    if (!last || endOf(last) != base(heap) + heap->handleTableOffset || last->size < bytes) return 0;
    const auto grow = static_cast<uint32_t>(bytes);
    last->size -= grow;
    heap->handleTableOffset -= grow;
    heap->blockAreaSize -= grow;
    // Existing slots keep their addresses, so handles already given out stay valid; only their
    // indices shift by n.
    for (uint32_t i = 0; i < n; i++) slots(heap)[i] = nullptr; // the table grows downward
    heap->handleCount += n;
    heap->freeHandles += n;
    return 1;
}

int geheap_compact(GeHeap *heap)
{
    if (!heap || !heap->compactionEnabled || heap->compacted || !heap->used.head) return 0;
    uint8_t *target = blockArea(heap);
    GeListNode *node = heap->used.head;
    gelist_init(&heap->used); // re-linked below at the blocks' new places
    while (node) {
        // Read before the move, which may overwrite this block's old header.
        GeListNode *next = node->next;
        GeHeapBlock *block = asBlock(node);
        if (reinterpret_cast<uint8_t *>(block) > target) {
            // Looked up by the old address, before the slot is changed. Going upward in address,
            // the blocks already moved lie below this one, so their slots can't match it.
            GeHeapHandle slot = geheap_findHandle(heap, dataOf(block));
            const uint32_t span = GEHEAP_BLOCK_HEADER + block->size;
            std::memmove(target, block, span);
            block = reinterpret_cast<GeHeapBlock *>(target);
            if (slot) *slot = dataOf(block);
        }
        gelist_append(&heap->used, &block->next);
        target = endOf(block);
        node = next;
    }
    // The old free blocks may have been overwritten by the slide, so the list is rebuilt; target
    // now stands usedBytes into the area.
    gelist_init(&heap->free);
    // The rest becomes one free block when it holds a header (its size may then be 0).
    if (heap->usedBytes + GEHEAP_BLOCK_HEADER <= heap->blockAreaSize)
        gelist_append(&heap->free,
                      &placeBlock(target, heap->blockAreaSize - heap->usedBytes - GEHEAP_BLOCK_HEADER)->next);
    heap->compacted = 1;
    return 1;
}

// Holes left earlier stay until the next change with autoCompact set, or an explicit
// geheap_compact.
void geheap_enableCompaction(GeHeap *heap)
{
    if (heap) heap->compactionEnabled = 1;
}

void geheap_disableCompaction(GeHeap *heap)
{
    if (heap) heap->compactionEnabled = 0;
}

void geheap_mergeFree(GeHeap *heap)
{
    for (GeListNode *n = heap->free.head; n; n = n->next) {
        GeHeapBlock *block = asBlock(n);
        // Repeats so that a run of adjacent free blocks collapses into this one; it relies on the
        // list being in address order.
        while (n->next && reinterpret_cast<uint8_t *>(n->next) == endOf(block)) {
            GeHeapBlock *neighbour = asBlock(n->next);
            // Unlinked in place: it directly follows this node on the list.
            n->next = neighbour->next.next;
            // geheap_addHandles reads the tail, so it must not stay on an absorbed block.
            if (heap->free.tail == &neighbour->next) heap->free.tail = n;
            block->size += neighbour->size + GEHEAP_BLOCK_HEADER;
        }
    }
}

void geheap_insertByAddress(GeList *list, GeHeapBlock *block)
{
    // Stays null when the block lies below every listed one or the list is empty.
    GeListNode *after = nullptr;
    for (GeListNode *n = list->head; n && n < &block->next; n = n->next) after = n;
    gelist_insertAfter(list, after, &block->next);
}
