// Services of the map, guidance, settings and destination screens that the application frame
// calls, until those screens land. Their stand-ins are in firmware/standins/; the screens
// that open windows open a message box that says what will be there.
#pragma once

#include "apps/mapscan.h"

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
int destination_mapsAvailable();
int favorites_hasHome();
// Routing and guidance (their stand-ins live with those subsystems).
int rtv3api_getCurrentLeg();
int rtv3api_getLegCount();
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
GuiWindow *favlist_createWindow();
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
int poifile_loadMaps();
int arcfile_loadMaps();
int polyfile_loadMaps();
void poientry_loadPoiTypes(int flag);

// Map display fonts of the splash window's first phase.
struct GraphFont;
void difonts_setFont(int slot, GraphFont *font);
// Brightness steps of the brightness screen.
int CalculateClosestAppBrightness(int pwm);

// A message box that stands in for a screen that is not built yet.
GuiWindow *later_showStandIn(const char *what);
