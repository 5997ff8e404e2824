// The preference table: every user setting by a fixed number, loaded from config.ini at
// start-up, read and changed through typed getters and setters, and saved on request.
#pragma once

#include <cstdint>

constexpr int PREFS_COUNT = 110;
constexpr int PREFS_TEXT = 30; // a string holds at most 29 characters

enum PrefType : uint8_t { PREF_BOOL = 0, PREF_INT = 1, PREF_STRING = 2 };

struct PreferenceEntry {
    const char *section; // NULL for a reserved number
    const char *key;
    uint8_t type;
    int32_t defaultNumber;
    const char *defaultString;  // NULL reads as empty
    int32_t value = 0;          // current value of a boolean or integer
    char text[PREFS_TEXT] = {}; // current value of a string, always terminated
};

// Numbers used by the modules that read them (the table's order is the interface).
enum PrefNumber : int {
    PREF_DISPLAY_DAYNIGHT = 0,
    PREF_DISPLAY_MAPSCHEME = 1,
    PREF_DISPLAY_BRIGHTNESS = 2,
    PREF_DISPLAY_CONTRAST = 3,
    PREF_GUIDE_VOICEENABLED = 25,
    PREF_GUIDE_LEVEL = 26,
    PREF_GUIDE_VOICESCHEME = 27,
    PREF_GUIDE_UNITS = 28,
    PREF_GUIDE_LANGUAGESELECTION = 30,
    PREF_POI_DISPLAY = 32,
    PREF_MAPS_MAPENCODING = 65,
    PREF_GPS_LATLONGSTYLE = 69,
    PREF_GPS_LOGGINGENABLED = 70,
    PREF_GPS_LOGGINGFILENAME = 74,
    PREF_GPS_COLDSTARTDELAY = 76,
    PREF_USER_TUTORIAL = 77,
    PREF_USER_LASTPOSITION = 80,
    PREF_USER_LASTCOUNTRY = 81,
    PREF_USER_MYPOI = 83,
    PREF_SIMULATOR_SHOPDEMO = 88,
};

struct PrefsPoint {
    int32_t x, y; // the order of a world point
};

int prefs_load();
int prefs_save(); // non-zero when config.ini was rewritten
int prefs_isDirty();
int prefs_getBool(int n);
int32_t prefs_getInt(int n);
const char *prefs_getString(int n);
int prefs_setBool(int n, int32_t v);
int prefs_setInt(int n, int32_t v);
int prefs_setString(int n, const char *s);
// Sets a string entry and writes that one key into config.ini at once, every other byte of the
// file kept (through a temp file), so a power cut later keeps it; 1 when written (the entry is
// changed only then).
int prefs_storeString(int n, const char *s);
// Position strings: y then x, each signed decimal ("%+7.7d%+7.7d").
PrefsPoint *prefs_getPosition(PrefsPoint *out, int n);
int prefs_setPosition(int n, int32_t x, int32_t y);
// Back to unloaded (tests).
void prefs_reset();

// The settings screens' writer of the user POI alert files (called after a save).
void settings_writeMyPoiFiles(int write);
// The settings screens' values of keys changed but not saved: swapped with the live ones around
// a write, so that a save elsewhere does not make them permanent.
void settings_swapRemembered();
