// Services of the map, guidance, settings and destination screens that the application frame
// calls, until those screens land. Their stand-ins are in firmware/standins/; the screens
// that open windows open a message box that says what will be there.
#pragma once

#include "apps/mapscan.h"

#include <cstdint>

struct GuiWindow;

// Map screens (apps/map.h has the map screen itself).
int destination_mapsAvailable();
int favorites_hasHome();
// Guidance (its stand-ins live with that subsystem).
int enguide_getInstrCount();
int enguide_update();
// Seconds a U-turn has been due, and the callback guidance calls at the end of a leg.
int enguide_getWrongWaySeconds();
using LegReachedCallback = void (*)(int leg);
void enguide_setLegReachedCallback(LegReachedCallback callback);
// The 3D view's switch and camera distance (the 3D engine of the map display).
void di3Dengi_set3DMode(int on);
void di3Dengi_setCameraDistance(int32_t distance);
// A latitude (isLatitude 1) or longitude in world units as text in the Gps/LatLongStyle format
// (settings screens).
void gpsstatus_formatCoordinate(char *text, int size, int32_t value, int isLatitude);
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
void settings_applyVoiceAndLanguage();

// The draw function and handlers that the window catalogue names for screens still to come.
struct GuiIcon;
struct Rect;
void text_drawEntryBox(GuiWindow *window, GuiIcon *icon, const Rect *rect, const Rect *clip);
int settingsActivePoi_handleSliderEvent(GuiWindow *window, GuiIcon *icon, int key, int touchType);
int settingsActivePoi_handleSliderTouch(GuiWindow *window, GuiIcon *icon, int key, int touchType);

// Destination screens: the recent destinations, the description lines of a destination, and
// the wizard's flag that its details page handed the destination over.
int favorites_readRecent(int n, DestinationRecord *out); // 1 when recent destination n exists
void favorites_addRecent(const DestinationRecord *destination);
void destination_formatLines(DestinationRecord *destination);
struct DestWizardUIState {
    uint8_t detailsGoPressed;
};
extern DestWizardUIState DestWizardUI;
