// A heap laid over a caller's buffer whose blocks are reached through handles: slots of a
// table at the buffer's end that hold the block's data address, so that compaction may
// slide blocks together. First fit over an address-ordered free list, with splitting and
// merging of free neighbours.
#pragma once

#include "engine/general/gelist.h"

#include <cstdint>

// A handle is the address of a table slot; the slot holds the data address or NULL.
using GeHeapHandle = void **;

struct GeHeap {
    uint32_t blockAreaOffset;   // from the buffer's start: the header's size
    uint32_t handleTableOffset; // buffer size - handles × slot size
    uint32_t blockAreaSize;
    uint32_t usedBytes; // used blocks, their headers included
    uint32_t handleCount;
    uint32_t freeHandles;
    uint8_t autoCompact;       // compact after every allocation, free and resize
    uint8_t compacted;         // unchanged since init, reset or compaction
    uint8_t compactionEnabled; // compaction does nothing while 0
    GeList used;               // both lists in address order
    GeList free;
};

struct GeHeapBlock {
    GeListNode next;
    uint32_t size; // data bytes after the header
};

// Block sizes are kept to this alignment so that every block header is aligned.
constexpr uint32_t GEHEAP_ALIGN = alignof(GeHeapBlock);
constexpr uint32_t GEHEAP_BLOCK_HEADER = sizeof(GeHeapBlock);

int geheap_init(void *buffer, uint32_t size, uint32_t handles, int autoCompact);
int geheap_reset(GeHeap *heap);
GeHeapHandle geheap_alloc(GeHeap *heap, uint32_t size);
GeHeapHandle geheap_calloc(GeHeap *heap, uint32_t count, uint32_t size);
void geheap_free(GeHeap *heap, GeHeapHandle handle);
int geheap_realloc(GeHeap *heap, GeHeapHandle handle, uint32_t newSize);
uint32_t geheap_getSize(GeHeapHandle handle);
GeHeapHandle geheap_findHandle(GeHeap *heap, const void *data);
int geheap_addHandles(GeHeap *heap, uint32_t n);
int geheap_compact(GeHeap *heap);
void geheap_enableCompaction(GeHeap *heap);
void geheap_disableCompaction(GeHeap *heap);
void geheap_mergeFree(GeHeap *heap);
void geheap_insertByAddress(GeList *list, GeHeapBlock *block);
