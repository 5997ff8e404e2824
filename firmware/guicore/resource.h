// The resource table: resource numbers bound to window and control definitions and to
// text buffers or bitmaps. Entry 0 is empty; primary entries have id == index; an entry
// without definition and data ends the table.
#pragma once

#include <cstdint>

struct GuiWindow;
struct GuiIcon;
struct WindowDef;
struct IconDef;

struct ResourceEntry {
    const char *name;
    int32_t id;
    const void *definition; // WindowDef (IDW_), IconDef (IDI_) or NULL (IDS_)
    void *data;             // text buffer of `size` bytes, or the GraphBitmap when size is -1
    int32_t size;
};

void resource_setTable(ResourceEntry *table);
const WindowDef *resource_getWindowDef(int id);
const IconDef *resource_getIconDef(int id);
GuiWindow *resource_getWindow(int id);
GuiIcon *resource_getIcon(int id);
char *resource_getString(int id);
// 0 for NULL, no table, or no entry with the record's definition (windows made without one).
int resource_getIconId(const GuiIcon *icon);
int resource_getWindowId(const GuiWindow *window);

#define GET_WINDOW(id) resource_getWindow(id)
#define GET_ICON(id) resource_getIcon(id)
#define GET_STRING(id) resource_getString(id)
