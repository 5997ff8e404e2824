// The settings pages: preferences shown in check boxes, radios, cycles and sliders, written at
// once; Save commits them to config.ini, Back and leaving undo what was not saved.
#pragma once

#include <cstdint>

struct GuiWindow;

constexpr int SETTINGS_TIMEZONES = 52;

// Miles and feet: an English language and Guide/Units 1.
int settings_isImperial();
// Guidance speaks miles and feet (with their thresholds) when imperial, else kilometres.
void settings_applyDistanceUnits();

// Route sliders (positions 0..4) and their preference values.
int settings_sliderPosition(int32_t value, int urban);
int32_t settings_sliderValue(int position, int urban);

// Speed warning cycle: item 0 "off", item i shows i x 5 (km/h, or mph when imperial).
int settings_speedItem(int32_t warning, int32_t warningSpeedKmh, int imperial);
void settings_speedFromItem(int item, int imperial, int32_t *warning, int32_t *warningSpeedKmh);

// Time zones in hundredths of an hour, and the text of one ("UTC 5:45").
const int16_t *settings_timeZones();
void settings_timeZoneText(int value, char *out, int size);

// The remembered earlier values of keys changed since the last save.
void settings_rememberBeforeChange(int pref);
void settings_commit();            // Save: the values in the table are the saved ones
void settings_restoreRemembered(); // Back: every changed key gets its earlier value
int settings_rememberedCount();
int settings_savePreferences(); // writes the committed values, keeps the live ones

// Loads the chosen voice (the first one found when it fails) and applies its language.
void settings_applyVoiceAndLanguage();

void settings_reset();
