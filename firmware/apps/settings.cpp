// The settings pages' logic: units, sliders, speed cycle, time zones and the remembered values
// that let Back undo what was not saved.
#include "apps/settings.h"
#include "apps/settingsmypoi.h"

#include "apps/screens.h"
#include "apps/main.h"
#include "apps/startupservices.h"
#include "apps/voicescheme.h"
#include "apps/preferences.h"
#include "engine/guidance/enguideprompt.h"
#include "engine/language/la.h"
#include "platform/fwreset.h"
#include "platform/platform.h"

#include <cstring>

namespace {

struct Remembered {
    uint8_t changed;
    int32_t value;
    char text[PREFS_TEXT];
};
Remembered s_remembered[PREFS_COUNT];

void forget() { std::memset(s_remembered, 0, sizeof s_remembered); }

// Preferences are typed; strings and numbers are kept side by side.
void readPref(int n, int32_t *value, char *text)
{
    *value = prefs_getInt(n);
    main_safeStrncpy(text, prefs_getString(n), PREFS_TEXT);
}

void writePref(int n, int32_t value, const char *text)
{
    prefs_setInt(n, value);
    prefs_setString(n, text);
}

} // namespace
FW_RESET(forget, FWRESET_APPS);

int settings_isImperial() { return la_getLanguage() < 2 && prefs_getInt(PREF_GUIDE_UNITS) == 1 ? 1 : 0; }

void settings_applyDistanceUnits()
{
    // The table loader sets the thresholds of its units; the type then names them to the voice.
    int imperial = settings_isImperial();
    if (imperial) enguide_useMilesFeet();
    else enguide_useKilometres();
    enguide_setDistanceType(imperial ? 1 : 0);
}

int settings_sliderPosition(int32_t value, int urban)
{
    int32_t v = urban ? 256 - value : value;
    if (v >= 255) return 4;
    if (v < 0) return 0;
    return v / 64;
}

int32_t settings_sliderValue(int position, int urban)
{
    if (urban) return position < 1 ? 255 : 256 - position * 64;
    return position < 4 ? position * 64 : 255;
}

int settings_speedItem(int32_t warning, int32_t warningSpeedKmh, int imperial)
{
    if (warning < 0) return 0;
    int32_t a;
    if (imperial) {
        int32_t miles = warningSpeedKmh * 159 / 256;
        a = 5 * ((miles + 1) / 5);
    } else {
        a = 5 * (warningSpeedKmh / 5);
    }
    if (a > 200) a = 200;
    // A speed below the first step has no item of its own: "off" would lose the warning.
    if (a < 5) a = 5;
    return a / 5;
}

void settings_speedFromItem(int item, int imperial, int32_t *warning, int32_t *warningSpeedKmh)
{
    if (item <= 0) {
        *warning = -1;
        *warningSpeedKmh = 50;
        return;
    }
    *warning = 0;
    *warningSpeedKmh = imperial ? item * 5 * 103 / 64 : item * 5;
}

const int16_t *settings_timeZones()
{
    static int16_t zones[SETTINGS_TIMEZONES];
    int n = 0;
    for (int v = -1200; v <= 550; v += 50) zones[n++] = static_cast<int16_t>(v);
    zones[n++] = 575;
    for (int v = 600; v <= 1300; v += 50) zones[n++] = static_cast<int16_t>(v);
    return zones;
}

void settings_timeZoneText(int value, char *out, int size)
{
    char d[12];
    int len = main_safeSprintf(d, sizeof d, "%d", value);
    char text[24];
    switch (value == 0 ? 0 : len) {
    case 0: main_safeStrncpy(text, "UTC 0", sizeof text); break;
    case 1: main_safeSprintf(text, sizeof text, "UTC 0:0%c", d[0]); break;
    case 2: main_safeSprintf(text, sizeof text, "UTC 0:%c%c", d[0], d[1]); break;
    case 3:
        if (d[0] == '-') main_safeSprintf(text, sizeof text, "UTC %c0:%c%c", d[0], d[1], d[2]);
        else main_safeSprintf(text, sizeof text, "UTC %c:%c%c", d[0], d[1], d[2]);
        break;
    case 4: main_safeSprintf(text, sizeof text, "UTC %c%c:%c%c", d[0], d[1], d[2], d[3]); break;
    default: main_safeSprintf(text, sizeof text, "UTC %c%c%c:%c%c", d[0], d[1], d[2], d[3], d[4]); break;
    }
    // Hundredths of an hour to minutes: .50 is half past, .75 a quarter to.
    char *colon = std::strchr(text, ':');
    if (colon != nullptr) {
        if (colon[1] == '5') colon[1] = '3';
        else if (colon[1] == '7') colon[1] = '4';
    }
    main_safeStrncpy(out, text, static_cast<uint32_t>(size));
}

void settings_rememberBeforeChange(int pref)
{
    if (pref < 0 || pref >= PREFS_COUNT || s_remembered[pref].changed) return;
    Remembered &r = s_remembered[pref];
    readPref(pref, &r.value, r.text);
    r.changed = 1;
}

void settings_commit() { forget(); }

void settings_restoreRemembered()
{
    for (int n = 0; n < PREFS_COUNT; ++n)
        if (s_remembered[n].changed) writePref(n, s_remembered[n].value, s_remembered[n].text);
    forget();
}

int settings_rememberedCount()
{
    int count = 0;
    for (const Remembered &r : s_remembered) count += r.changed;
    return count;
}

// A save outside the settings (brightness, volume, the delayed save) writes the earlier values
// of uncommitted keys: swapped in before the write and out again after it.
void settings_swapRemembered()
{
    for (int n = 0; n < PREFS_COUNT; ++n) {
        Remembered &r = s_remembered[n];
        if (!r.changed) continue;
        int32_t value;
        char text[PREFS_TEXT];
        readPref(n, &value, text);
        writePref(n, r.value, r.text);
        r.value = value;
        main_safeStrncpy(r.text, text, PREFS_TEXT);
    }
}

int settings_savePreferences()
{
    settings_commit();
    return prefs_save();
}

void settings_reset() { forget(); }

void settings_applyVoiceAndLanguage()
{
    int enabled = prefs_getBool(PREF_GUIDE_VOICEENABLED);
    if (!voicescheme_load(prefs_getString(PREF_GUIDE_VOICESCHEME), enabled)) {
        if (voicescheme_scanForFiles(1) > 0) {
            voicescheme_load(voicescheme_getFileName(0), enabled);
            prefs_setString(PREF_GUIDE_VOICESCHEME, voicescheme_getFileName(0));
            prefs_save();
        } else {
            os_debugPrintf("Error finding speech file\n");
        }
    }
    settings_applyDistanceUnits();
    int types = poientry_loadPoiTypes(1);
    settings_refreshActivePoiTitle();
    os_debugPrintf("loaded %d pois with language change\n", types);
}
