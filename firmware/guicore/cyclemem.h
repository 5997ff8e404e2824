// The pool of run-time cycle list items.
#pragma once

#include "engine/general/gedlist.h"

constexpr int CYCLE_ITEM_TEXT = 128;
constexpr int CYCLE_MAX_ITEMS = 100;

struct CycleItem : GeDListNode {
    char text[CYCLE_ITEM_TEXT];
};

// Fatal when the pool is exhausted ("out of memory: cycle_allocateItem").
CycleItem *cyclemem_allocate();
void cyclemem_free(CycleItem *item);
int cyclemem_inUse();
void cyclemem_reset();
