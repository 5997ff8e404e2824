// Cycle list: a spin list of table strings and run-time items, stepped with "4" and "6" in
// edit mode, which enter toggles.
#pragma once

#include "guicore/cyclemem.h"
#include "guicore/guimem.h"

struct CycleItemTable {
    const char *const *items;
    uint8_t count;
};

struct CycleData {
    uint32_t reserved[2];
    const CycleItemTable *table;
    GeDList extraItems; // CycleItem
    uint8_t index;
    uint8_t editing;
    uint8_t savedIndex;
};

constexpr int CYCLE_ARROW_WIDTH = 15;

void cycle_draw(GuiWindow *window, GuiIcon *icon, const Rect *rect, const Rect *clip);
int cycle_handleEvent(GuiWindow *window, GuiIcon *icon, int key, int touchType);
CycleItem *cycle_allocateItem(CycleData *data);
CycleItem *cycle_addItem(CycleData *data, const char *text);
void cycle_freeItems(CycleData *data);
void cycle_step(GuiWindow *window, GuiIcon *icon, int key);
int cycle_count(const CycleData *data);
// The text of the current item, or NULL.
const char *cycle_currentText(const CycleData *data);
