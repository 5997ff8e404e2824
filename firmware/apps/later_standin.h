// Services of the map, guidance, settings and destination screens that the application frame
// calls, until those screens land. Their stand-ins are in firmware/standins/; the screens
// that open windows open a message box that says what will be there.
#pragma once

#include "apps/mapscan.h"
#include "apps/destination.h"
#include "apps/favorites.h"
#include "apps/textentry.h"

#include <cstdint>

struct GuiWindow;

// Map screens: apps/map.h has the map screen itself.
// Guidance (its stand-ins live with that subsystem).
int enguide_getInstrCount();
int enguide_update();
void enguide_resetLastPrompt();
void mapinfo_invalidateCardMapList();

// Windows of later screens.
GuiWindow *volume_createWindow();
GuiWindow *bright_createWindow();
GuiWindow *mapreload_createWindow();
GuiWindow *languageselect_createWindow();
GuiWindow *legal_createWindow();
GuiWindow *tutorial_createWindow();
GuiWindow *multiroute_createWindow();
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
void favedit_setRecord(int n);
void favedit_setMode(int mode);
GuiWindow *favedit_editNewFromSelected();
void settings_applyVoiceAndLanguage();

// The draw function and handlers that the window catalogue names for screens still to come.
struct GuiIcon;
struct Rect;
int settingsActivePoi_handleSliderEvent(GuiWindow *window, GuiIcon *icon, int key, int touchType);
int settingsActivePoi_handleSliderTouch(GuiWindow *window, GuiIcon *icon, int key, int touchType);

