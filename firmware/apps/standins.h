// Services that start-up and the main loop call in modules that are not in the tree yet.
// Each is defined weakly in a *_standin.cpp file beside where the real module will live, so
// the real module replaces it at link time; this list shrinks as the real headers land.
#pragma once

#include <cstdint>

struct GuiWindow;
struct ResourceEntry;

// The root window.
GuiWindow *rootwin_create();
void rootwin_captureScreen(const char *path);

// The generated resource table and the bitmap resources.
ResourceEntry *guidef_resourceTable();
void resource_loadBitmaps();

// Simulation, map matching, voice and language.
int ensim_init();
int ensim_start(uint32_t now);
int ensim_advance(int32_t elapsedMs);
void maplock_reset();
void disound_setEnabled(int flag);
void setLanguageEncoding(int code);

// Screens: settings, voice, brightness, speedometer, trip plan, destinations.
extern const int volume_levelTable[11];
int voicescheme_load(const char *path, int voiceEnabled);
int voicescheme_scanForFiles(int flags);
const char *voicescheme_getFileName(int n);
void bright_setBrightness(int percent);
void mapspeedometer_loadSettings();
int mapspeedometer_applySettings();
void settings_applyDistanceUnits();
void multiroute_load();
void ConvertFavouritesFromVer1();
void ConvertFavouritesFromVer2();
void ConvertFavouritesFromVer3();
void destination_resetCountry();
