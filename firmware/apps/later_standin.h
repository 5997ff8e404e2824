// Services of the map, guidance, settings and destination screens that the application frame
// calls, until those screens land. Their stand-ins are in firmware/standins/; the screens
// that open windows open a message box that says what will be there.
#pragma once

#include "apps/mapscan.h"
#include "apps/destination.h"
#include "apps/favedit.h"
#include "apps/favorites.h"
#include "apps/textentry.h"

#include <cstdint>

struct GuiWindow;

// Map screens.
int map_init();
int map_hasRoute();
int map_hasSavedRoute();
int map_isCalculatingRoute();
int map_cancelRoute(int flag);
int map_skipWaypoint();
int map_handleEvent(GuiWindow *window, int32_t message, int32_t param1, int32_t param2);
// Guidance (its stand-ins live with that subsystem).
int enguide_getInstrCount();
int enguide_update();
void enguide_resetLastPrompt();
int driverwin_shouldShow();
void mapinfo_invalidateCardMapList();

// Windows of later screens.
GuiWindow *hourglass_createWindow();
GuiWindow *volume_createWindow();
GuiWindow *bright_createWindow();
GuiWindow *mapreload_createWindow();
GuiWindow *languageselect_createWindow();
GuiWindow *legal_createWindow();
GuiWindow *tutorial_createWindow();
GuiWindow *multiroute_createWindow();
GuiWindow *instlist_createWindow();
GuiWindow *routesum_openFromMenu();
GuiWindow *recent_createWindow(int mode);
GuiWindow *nearestpoientry_createWindow(int mode);
GuiWindow *poientry_createWindow(int item);
GuiWindow *destWizardUI_open(int addToTrip, int mapsReloaded);
GuiWindow *settings_createRoutes2Window();
GuiWindow *settings_createLanguageWindow();
GuiWindow *settings_createMapsWindow();
GuiWindow *settings_createAlertsWindow();
GuiWindow *settings_createMyDataWindow();
GuiWindow *settings_createGeneralWindow();

// Map loading of the splash window.
void geoban_init();
void geoban_load();
void geoban_syncToRouting();
int arcfile_loadMaps();
int polyfile_loadMaps();
void poientry_loadPoiTypes(int flag);

// Brightness steps of the brightness screen.
int CalculateClosestAppBrightness(int pwm);

// A message box that stands in for a screen that is not built yet.
GuiWindow *later_showStandIn(const char *what);

// Formats a latitude or longitude (settings screens).
int gpsstatus_formatCoordinate(char *buffer, int size, int32_t value, const char *style, const char *positive,
                               const char *negative);
void map_setNewDestination(const DestinationRecord *destination);
void map_setViewDestination(const DestinationRecord *destination);
void map_setSelectedDestination(const DestinationRecord *destination);
const DestinationRecord *map_getSelectedDestination();
// The trip plan: at most 14 stops; 0 when a stop is refused.
int multiroute_addStop(GuiWindow *window, const DestinationRecord *destination, int a, int b);
int multiroute_getStopCount();
const DestinationRecord *multiroute_getStop(int index);
void multiroute_clearFile();
int multiroute_isPlanned();
void mapspeedometer_reloadSettings();
void settings_applyVoiceAndLanguage();
// What the map and trip planner stand-ins were last given (for tests).
const DestinationRecord *later_newDestination();
const DestinationRecord *later_viewDestination();
int later_tripStopCount();

// The draw function and handlers that the window catalogue names for screens still to come.
struct GuiIcon;
struct Rect;
int mapbrowserbitmap_click(GuiWindow *window, GuiIcon *icon, int key, int touchType);
int mapnavigationbitmap_click(GuiWindow *window, GuiIcon *icon, int key, int touchType);
int settingsActivePoi_handleSliderEvent(GuiWindow *window, GuiIcon *icon, int key, int touchType);
int settingsActivePoi_handleSliderTouch(GuiWindow *window, GuiIcon *icon, int key, int touchType);
