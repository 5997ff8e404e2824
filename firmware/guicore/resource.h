// The resource table: resource numbers bound to window and control definitions and to
// text buffers or bitmaps. Entry 0 is empty; primary entries have id == index; an entry
// without definition and data ends the table. Language string files overwrite the texts by
// name; bitmap resource files supply the pixels of the bitmaps the table names.
#pragma once

#include "platform/platform.h"

#include <cstdint>

struct GuiWindow;
struct GuiIcon;
struct WindowDef;
struct IconDef;
struct GraphBitmap;

struct ResourceEntry {
    const char *name;
    int32_t id;
    const void *definition; // WindowDef (IDW_), IconDef (IDI_) or NULL (IDS_)
    void *data;             // text buffer of `size` bytes, or the GraphBitmap when size is -1
    int32_t size;
};

constexpr int RESOURCE_ID_MAX = 255;     // identifier characters in a string file
constexpr int RESOURCE_VALUE_MAX = 1023; // value characters, after folding "\n"
constexpr int RESOURCE_READ_BUFFER = 2048;
constexpr uint16_t RESOURCE_EOF = 0xFFFF;

void resource_setTable(ResourceEntry *table);
ResourceEntry *resource_getTable();
const WindowDef *resource_getWindowDef(int id);
const IconDef *resource_getIconDef(int id);
GuiWindow *resource_getWindow(int id);
GuiIcon *resource_getIcon(int id);
char *resource_getString(int id);
// 0 for NULL, no table, or no entry with the record's definition (windows made without one).
int resource_getIconId(const GuiIcon *icon);
int resource_getWindowId(const GuiWindow *window);
// The first entry of that name from 1 on, or 0.
int resource_findByName(const char *name);
// The bitmap of that bitmap name that some entry shows (the classes' built-in pictures).
const GraphBitmap *resource_findBitmap(const char *bitmapName);
// Pictures that no entry shows but that are asked for by name (the map's flags and arrows):
// the bitmap files register their pixels through this lookup too. NULL: none.
using ResourceBitmapFinder = const GraphBitmap *(*)(const char *bitmapName);
void resource_setNamedBitmapFinder(ResourceBitmapFinder find);

uint16_t resource_readChar(OsFile file);
// Reads every language string file into the table; also the language-change callback.
void resource_loadStrings();
// Registers the language callback, loads the strings, then records where each named bitmap
// lies in the bitmap resource files.
void resource_loadBitmaps();
// Empties the definitions' slots of live windows and controls (a new run of the unit).
void resource_forgetLiveRecords();
void resource_reset();

#define GET_WINDOW(id) resource_getWindow(id)
#define GET_ICON(id) resource_getIcon(id)
#define GET_STRING(id) resource_getString(id)
