// My POI settings: which alert sets are switched on (the My POI page), one set's alert (the
// POI Activation Settings page) and the set files they write, plus the alert distance table.
#pragma once

#include <cstdint>

struct GuiWindow;

constexpr int MYPOI_LIST = 25;
constexpr int MYPOI_PER_PAGE = 9;
constexpr int ALERT_DISTANCES = 7;
constexpr uint8_t MYPOI_MARK_UNKNOWN = 255;

// Alert distance table: entry n outside 0..6 reads as entry 0.
int32_t settings_alertDistanceMetres(int n);
void settings_alertDistanceText(int n, char *out, int size); // "600ft" or "200m"
int settings_alertDistanceIndex(int32_t metres);            // first entry at least this far
int32_t settings_alertDistanceToMetres(int n);              // feet x 39 / 128 when imperial

// The merged list: user POI types of the loaded maps (at most typeLimit) matched to the sets
// by name, case ignored, then the sets no type matched (named in upper case).
int settings_buildMyPoiList(int typeLimit);
int settings_myPoiCount();
const char *settings_myPoiName(int n);
uint8_t settings_myPoiMark(int n);
void settings_setMyPoiMark(int n, uint8_t mark);

// 0: forget the marks; 1: write one set file per entry of the list.
void settings_writeMyPoiFiles(int write);

GuiWindow *settings_createMyPoiWindow();
void settings_fillMyPoiPage(GuiWindow *window, int first);
int settingsMyPoiWndProc(GuiWindow *window, int32_t message, int32_t param1, int32_t param2);

// The type entry of the Alerts page: the switched-on sets, then their activation page.
int settings_poiTypeGenFunc(const char *text);
int settings_poiTypeGetFunc(char *out, int size, int n);
int settings_openPoiTypeEntry(GuiWindow *alertsPage);
// After the entry ended: opens the activation page of the item chosen; 0 when none was.
int settings_openChosenActivePoi(GuiWindow *alertsPage);
GuiWindow *settings_createActivePoiWindow(const char *item);
int settingsActivePoiWndProc(GuiWindow *window, int32_t message, int32_t param1, int32_t param2);
// After a language change: the activation page rebuilds its title (the unit of distances may
// have changed) when it is shown or updated next.
void settings_refreshActivePoiTitle();
// The set shown by the activation page (for tests): its name, or "" when none.
const char *settings_activePoiName();
