// File slots of the map engine and the bitmap files: a fixed pool of 100 slots over the
// platform's files. Files opened read-only stay open after geio_fclose, so the next open of
// the same path reuses the platform handle; reads seek only when the position changed.
#pragma once

#include "engine/general/gedlist.h"
#include "platform/platform.h"

#include <cstdint>

constexpr int GEIO_SLOT_COUNT = 100;
constexpr int GEIO_NAME_SIZE = 152;

struct GeioSlot {
    GeDListNode link;
    char name[GEIO_NAME_SIZE];
    OsFile file;
    uint32_t filePos;    // where the platform file stands
    uint32_t logicalPos; // where the next read or write starts
    uint8_t keepOpen;
};

void geio_init();
void geio_closeCached();
GeioSlot *geio_fopen(const char *path, const char *mode);
int geio_fclose(GeioSlot *slot);
int geio_fseek(GeioSlot *slot, int32_t offset, int whence);
int32_t geio_fread(void *buffer, int32_t count, GeioSlot *slot);
int32_t geio_fwrite(const void *buffer, int32_t count, GeioSlot *slot);

// Tests: power-up state (closes every platform handle the pool holds).
void geio_reset();
