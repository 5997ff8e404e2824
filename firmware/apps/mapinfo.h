// The map lists of the internal storage and the card (curmaps.ini): which maps are switched on,
// shown nine to a page; a save changes only the Enabled values of the switched sections.
#pragma once

#include <cstdint>

struct GuiWindow;

constexpr int MAPINFO_MAX_SECTIONS = 1000;
constexpr int MAPINFO_PER_PAGE = 9;

struct MapListRecord {
    char section[32];
    char description[128];
    uint8_t enabledAsRead;
    uint8_t enabled;
    uint8_t shown;   // 0 for a base map after the first of its list
    uint8_t baseMap; // a five-character section name ending in 'B'
};

struct MapList {
    MapListRecord records[MAPINFO_MAX_SECTIONS];
    int count;       // shown records
    int hiddenCount; // base maps after the first
    uint8_t loaded, changed;
};

enum { MAPINFO_INTERNAL = 0, MAPINFO_CARD = 1 };

// Reads a list file ("a:\korvex\curmaps.ini"); a missing file is an empty list.
void mapinfo_loadList(const char *path, MapList *list);
MapList *mapinfo_list(int medium);
// The shown records in display order: the base map first, then the others in file order.
int mapinfo_displayOrder(const MapList *list, int *order, int capacity);
// Switches a shown record and every record of its name (every base map for the base map).
void mapinfo_switch(MapList *list, int record, int enabled);
int mapinfo_detectChanges(MapList *list);
// Rewrites folder\curmaps.ini through folder\curmaps.tmp: every line as read, only the Enabled
// values of sections whose state changed are replaced (an "enabled=" line is added to a
// section without one). 1 when done.
int mapinfo_updateList(const char *folder, const MapList *list);
void mapinfo_invalidateCardMapList();

GuiWindow *mapinfo_createIntWindow();
GuiWindow *mapinfo_createSdWindow();
int mapinfoWndProc(GuiWindow *window, int32_t message, int32_t param1, int32_t param2);
int mapinfo_page(int medium);
