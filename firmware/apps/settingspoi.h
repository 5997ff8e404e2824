// The Points of Interest settings pages: which POI types the map shows, seven on the first
// page and nine per step of the continuation page, in the order of the sorted type list.
#pragma once

#include <cstdint>

struct GuiWindow;

constexpr int SETTINGSPOI_FIRST = 7; // types on the first page
constexpr int SETTINGSPOI_STEP = 9;  // types per continuation step

GuiWindow *settings_createPoiWindow();
GuiWindow *settings_createPoi2Window();

// First list entry of a page (1 the first page, 2 and up the continuation steps).
int settings_poiFirstEntry(int page);
// The page shown (0 when neither is open).
int settings_poiPage();

// Hooks of the settings window procedure for the two pages; 1 when the event was taken.
int settings_poiNotify(GuiWindow *window, int windowId, int icon);
int settings_poiKey(GuiWindow *window, int windowId, int key);
void settings_fillPoiPage(GuiWindow *window, int windowId);
// Save: writes the hidden types when they were changed.
void settings_savePoiTypes();
// The first page ended: unsaved type changes are undone and the map shows what is saved.
void settings_endPoiPages();
