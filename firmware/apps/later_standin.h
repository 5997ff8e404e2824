// Services of the map, guidance, settings and destination screens that the application frame
// calls, until those screens land. Their stand-ins are in firmware/standins/; the screens
// that open windows open a message box that says what will be there.
#pragma once

#include "apps/mapscan.h"
#include "apps/bright.h"
#include "apps/languageselect.h"
#include "apps/legal.h"
#include "apps/mapinfo.h"
#include "apps/settingspages.h"
#include "apps/volume.h"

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
// Guidance (its stand-ins live with that subsystem).
int enguide_getInstrCount();
int enguide_update();
void enguide_resetLastPrompt();
int driverwin_shouldShow();

// Windows of later screens.
GuiWindow *hourglass_createWindow();
GuiWindow *mapreload_createWindow();
GuiWindow *tutorial_createWindow();
GuiWindow *multiroute_createWindow();
GuiWindow *instlist_createWindow();
GuiWindow *routesum_openFromMenu();
GuiWindow *favlist_createWindow();
GuiWindow *recent_createWindow(int mode);
GuiWindow *nearestpoientry_createWindow(int mode);
GuiWindow *poientry_createWindow(int item);
GuiWindow *destWizardUI_open(int addToTrip, int mapsReloaded);
// Clear Data's services of the destination screens and the avoid areas.
void favorites_clearRecent();
void favorites_clearFavourites();
void favorites_clearHome();
int geoban_clearAll();

// Map loading of the splash window.
void geoban_init();
void geoban_load();
void geoban_syncToRouting();
int arcfile_loadMaps();
int polyfile_loadMaps();
void poientry_loadPoiTypes(int flag);

// A message box that stands in for a screen that is not built yet.
GuiWindow *later_showStandIn(const char *what);

// The on-screen keyboard's request (destination entry screens): the fields in their order.
struct TextEntry {
    GuiWindow *parentWindow;
    int (*genFunc)(const char *text);
    int (*getFunc)(char *buffer, int size, int index);
    char *text;
    int32_t textSize; // at least the text's length + 2
    int32_t selectedIndex;
    uint8_t keyboardShown;
    void *reserved;
    const char *countTitle, *listTitle, *noMatchTitle;
    const void *tag;
    const char *firstRowText;
    uint8_t offerTypedText, noAutoJumpToList, noKeyboard, fitRowFonts, refitEarlierRows, poiList, preselect, enterSaves,
        showInlineRows;
    void (*doneCallback)(int result);
    uint8_t twoToneRows;
};
// Runs a request on the letter keyboard, modal over its parent; 0 when the buffer is too small.
int text_doLetterEntry(TextEntry *request);
// The last request the keyboard's stand-in was given (for tests).
const TextEntry *later_lastTextEntry();

// Favourites (destination entry screens): FavVer4.dat in the working folder holds records of
// 1508 bytes, record 0 the home; a record has a stop count and up to 14 stops of 88 bytes,
// each a type byte (255 = not in use), 3 pad bytes and a NamedLocation.
constexpr int FAV_RECORD_SIZE = 1508;
constexpr int FAV_STOP_COUNT = 272; // 32-bit
constexpr int FAV_STOPS = 276;
constexpr int FAV_STOP_SIZE = 88;
constexpr int FAV_MAX_STOPS = 14;
constexpr uint8_t DEST_TYPE_EMPTY = 255;
constexpr int NAMED_LOCATION_SIZE = 84; // a 72-byte name first

// The destination record shared by the destination screens (520 bytes).
struct DestinationRecord {
    uint8_t type; // 0 address, 1 intersection, 2 POI, 3 settlement, 255 empty
    char lines[6][72];
    alignas(4) uint8_t location[NAMED_LOCATION_SIZE];
};
static_assert(sizeof(DestinationRecord) == 520);

int favorites_read(int first, int count, uint8_t *records); // whole records read
void favorites_makeDestination(DestinationRecord *destination, const uint8_t *stop);
void favedit_setRecord(int n);
void favedit_setMode(int mode);
GuiWindow *favedit_editNewFromSelected();
void map_setNewDestination(const DestinationRecord *destination);
int multiroute_addStop(GuiWindow *window, const DestinationRecord *destination, int a, int b);
void mapspeedometer_reloadSettings();
void settings_applyVoiceAndLanguage();
// What the map and trip planner stand-ins were last given (for tests).
const DestinationRecord *later_newDestination();
int later_tripStopCount();

// The draw function and handlers that the window catalogue names for screens still to come.
struct GuiIcon;
struct Rect;
void text_drawEntryBox(GuiWindow *window, GuiIcon *icon, const Rect *rect, const Rect *clip);
int mapbrowserbitmap_click(GuiWindow *window, GuiIcon *icon, int key, int touchType);
int mapnavigationbitmap_click(GuiWindow *window, GuiIcon *icon, int key, int touchType);
int settingsActivePoi_handleSliderEvent(GuiWindow *window, GuiIcon *icon, int key, int touchType);
int settingsActivePoi_handleSliderTouch(GuiWindow *window, GuiIcon *icon, int key, int touchType);
