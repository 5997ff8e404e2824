// The preference table: each setting by a fixed number, loaded from config.ini, clamped where
// it indexes a table, and saved whole to a temp file then renamed so a failed save keeps the old.
#include "apps/preferences.h"

#include "apps/filereplace.h"
#include "apps/inifile.h"
#include "apps/inirewrite.h"
#include "platform/fwreset.h"
#include "platform/platform.h"

#include <cstdio>
#include <cstring>

namespace {

const char kConfigName[] = "config.ini";
// Written whole and then renamed over config.ini, so a failed save keeps the old file.
const char kConfigTemp[] = "config.tmp";

// Numbers 84 and 85 have never had a key; they stay reserved so that every later number
// keeps its meaning.
PreferenceEntry s_table[PREFS_COUNT] = {
    {"Display", "DayNight", PREF_INT, 1, nullptr}, // 0
    {"Display", "MapScheme", PREF_STRING, 0, "default.col"},
    {"Display", "Brightness", PREF_INT, 80, nullptr},
    {"Display", "Contrast", PREF_INT, 50, nullptr},
    {"Display", "BrowseTogglePos", PREF_INT, 4, nullptr},
    {"Display", "NavTogglePos", PREF_INT, 0, nullptr},
    {"Display", "Nav3DAngle", PREF_INT, 30, nullptr},
    {"Display", "BigTurnTogglePos", PREF_INT, 1, nullptr},
    {"Display", "FiveTurnTogglePos", PREF_INT, 1, nullptr},
    {"Display", "AutoZoom", PREF_BOOL, 1, nullptr},
    {"Display", "Contours", PREF_BOOL, 1, nullptr}, // 10
    {"Display", "MapGrid", PREF_BOOL, 1, nullptr},
    {"Display", "MyDestination", PREF_BOOL, 1, nullptr},
    {"Display", "NoEntryRoads", PREF_BOOL, 0, nullptr},
    {"Display", "NightKeypadLight", PREF_BOOL, 1, nullptr},
    {"Route", "Type", PREF_INT, 0, nullptr},
    {"Route", "AvoidTolls", PREF_BOOL, 0, nullptr},
    {"Route", "warning_AvoidTolls", PREF_BOOL, 0, nullptr},
    {"Route", "AvoidUrban", PREF_INT, 0, nullptr},
    {"Route", "LastDeparture", PREF_STRING, 0, "-0000000+00000000"},
    {"Route", "AvoidFerry", PREF_BOOL, 0, nullptr}, // 20
    {"Route", "warning_AvoidFerry", PREF_BOOL, 0, nullptr},
    {"Route", "AvoidUnsealedRoads", PREF_BOOL, 0, nullptr},
    {"Route", "warning_AvoidUnsealedRoads", PREF_BOOL, 0, nullptr},
    {"Route", "FreewayUsage", PREF_INT, 192, nullptr},
    {"Guide", "VoiceEnabled", PREF_BOOL, 1, nullptr},
    {"Guide", "Level", PREF_INT, 75, nullptr},
    {"Guide", "VoiceScheme", PREF_STRING, 0, "default.dat"},
    {"Guide", "Units", PREF_INT, 0, nullptr},
    {"Guide", "Compass", PREF_BOOL, 1, nullptr},
    {"Guide", "LanguageSelection", PREF_BOOL, 1, nullptr}, // 30
    {"Guide", "VoiceInstruction", PREF_BOOL, 1, nullptr},
    {"POI", "Display", PREF_BOOL, 1, nullptr},
    {"POI", "Type_1", PREF_BOOL, 1, nullptr},
    {"POI", "Type_2", PREF_BOOL, 1, nullptr},
    {"POI", "Type_3", PREF_BOOL, 1, nullptr},
    {"POI", "Type_4", PREF_BOOL, 1, nullptr},
    {"POI", "Type_5", PREF_BOOL, 1, nullptr},
    {"POI", "Type_6", PREF_BOOL, 1, nullptr},
    {"POI", "Type_7", PREF_BOOL, 1, nullptr},
    {"POI", "Type_8", PREF_BOOL, 1, nullptr}, // 40
    {"POI", "Type_9", PREF_BOOL, 1, nullptr},
    {"POI", "Type_10", PREF_BOOL, 1, nullptr},
    {"POI", "Type_11", PREF_BOOL, 1, nullptr},
    {"POI", "Type_12", PREF_BOOL, 1, nullptr},
    {"POI", "Type_13", PREF_BOOL, 1, nullptr},
    {"POI", "Type_14", PREF_BOOL, 1, nullptr},
    {"POI", "Type_15", PREF_BOOL, 1, nullptr},
    {"POI", "Type_16", PREF_BOOL, 1, nullptr},
    {"POI", "Type_17", PREF_BOOL, 1, nullptr},
    {"POI", "Type_18", PREF_BOOL, 1, nullptr}, // 50
    {"POI", "Type_19", PREF_BOOL, 1, nullptr},
    {"POI", "Type_20", PREF_BOOL, 1, nullptr},
    {"POI", "Type_21", PREF_BOOL, 1, nullptr},
    {"POI", "Type_22", PREF_BOOL, 1, nullptr},
    {"POI", "Type_23", PREF_BOOL, 1, nullptr},
    {"POI", "Type_24", PREF_BOOL, 1, nullptr},
    {"POI", "Type_25", PREF_BOOL, 1, nullptr},
    {"POI", "Type_26", PREF_BOOL, 1, nullptr},
    {"POI", "Type_27", PREF_BOOL, 1, nullptr},
    {"POI", "Type_28", PREF_BOOL, 1, nullptr}, // 60
    {"POI", "Type_29", PREF_BOOL, 1, nullptr},
    {"POI", "Type_30", PREF_BOOL, 1, nullptr},
    {"POI", "Type_31", PREF_BOOL, 1, nullptr},
    {"POI", "Type_32", PREF_BOOL, 1, nullptr},
    {"Maps", "MapEncoding", PREF_INT, 1, nullptr},
    {"Gps", "TimeZone", PREF_INT, 0, nullptr},
    {"Gps", "DaylightSavings", PREF_BOOL, 0, nullptr},
    {"Gps", "12HourTimeFormat", PREF_BOOL, 1, nullptr},
    {"Gps", "LatLongStyle", PREF_STRING, 0, "DMS.D"},
    {"Gps", "LoggingEnabled", PREF_BOOL, 0, nullptr}, // 70
    {"Gps", "LoggingDestination", PREF_INT, 1, nullptr},
    {"Gps", "LockLostWarning", PREF_BOOL, 0, nullptr},
    {"Gps", "LockLostWarningSound", PREF_INT, 4, nullptr},
    {"Gps", "LoggingFilename", PREF_STRING, 0, "LOG0001"},
    {"Gps", "LostLockWarningDelay", PREF_INT, 5000, nullptr},
    {"Gps", "ColdStartDelay", PREF_INT, 120000, nullptr},
    {"User", "Tutorial", PREF_BOOL, 1, nullptr},
    {"User", "DriverWarning", PREF_BOOL, 1, nullptr},
    {"User", "FirstRun", PREF_BOOL, 1, nullptr},
    {"User", "LastPosition", PREF_STRING, 0, "-0000000+00000000"}, // 80
    {"User", "LastCountry", PREF_STRING, 0, "NEW ZEALAND"},
    {"User", "RecalculatingWarning", PREF_BOOL, 0, nullptr},
    {"User", "My POI", PREF_BOOL, 1, nullptr},
    {nullptr, nullptr, PREF_INT, 0, nullptr}, // 84: reserved
    {nullptr, nullptr, PREF_INT, 0, nullptr}, // 85: reserved
    {"Simulator", "Auto", PREF_BOOL, 0, nullptr},
    {"Simulator", "Repeat", PREF_BOOL, 0, nullptr},
    {"Simulator", "ShopDemo", PREF_BOOL, 0, nullptr},
    {"Speedometer", "Warning", PREF_INT, -1, nullptr},
    {"Speedometer", "WarningSpeed1", PREF_INT, 50, nullptr}, // 90
    {"Speedometer", "WarningSpeed2", PREF_INT, 70, nullptr},
    {"Speedometer", "WarningSpeed3", PREF_INT, 100, nullptr},
    {"Speedometer", "IncThreshold", PREF_INT, 10, nullptr},
    {"Speedometer", "DecThreshold", PREF_INT, 5, nullptr},
    {"Speedometer", "WarningPopup", PREF_BOOL, 1, nullptr},
    {"Speedometer", "TimeInterval", PREF_INT, 30000, nullptr},
    {"Speedometer", "WarningSound", PREF_INT, 3, nullptr},
    {"Screens", "NextTurn", PREF_BOOL, 1, nullptr},
    {"Screens", "Next4Turns", PREF_BOOL, 1, nullptr},
    {"Screens", "Speedometer", PREF_BOOL, 0, nullptr}, // 100
    {"Platform", "GPSPort", PREF_INT, 2, nullptr},
    {"Platform", "GPSBaudRate", PREF_INT, 4800, nullptr},
    {"Platform", "ExternalPowerOff", PREF_BOOL, 0, nullptr},
    {"Platform", "ExternalPowerOffTime", PREF_INT, 5, nullptr},
    {"Platform", "BatteryPowerOff", PREF_BOOL, 0, nullptr},
    {"Platform", "BatteryPowerOffTime", PREF_INT, 1, nullptr},
    {"Platform", "GPSActiveDistance", PREF_INT, 100, nullptr},
    {"DestWizard", "ForcedStateCountries", PREF_STRING, 0, nullptr},
    {"DestWizard", "DifferentiateFuzzyAreaMatches", PREF_BOOL, 0, nullptr},
};

// Values that index a table elsewhere: a hand-edited file must not reach past it.
struct PrefRange {
    // Both limits are inclusive; number is the entry's place in s_table.
    int number;
    int32_t min, max;
};
// 109 / 10 is 10, the last of the 11 levels counted from 0; 110 would already give 11.
const PrefRange kRanges[] = {
    {PREF_GUIDE_LEVEL, 0, 109}, // the volume screen's 11 levels, by level / 10
};

// While this is false, entry() finds nothing, so getters return 0 or an empty text and setters
// refuse.
bool s_loaded;
// Set by each successful setter, even when the value is the same as before; cleared by a load and
// by a completed save.
bool s_dirty;
char s_emptyText[PREFS_TEXT];
PrefsPoint s_position;

int lower(int c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; }

bool equalsNoCase(const char *a, const char *b)
{
    // Stops at the end of the shorter string. "Route" against "Routes" leaves the loop with NUL
    // against 's', so the final test says they differ.
    for (; *a && *b; a++, b++)
        if (lower(static_cast<uint8_t>(*a)) != lower(static_cast<uint8_t>(*b))) return false;
    return *a == *b;
}

void copyText(char *to, const char *from)
{
    // strncpy adds no NUL when the source fills the space, hence the explicit one below. Longer
    // text is cut to 29 characters.
    std::strncpy(to, from ? from : "", PREFS_TEXT - 1);
    to[PREFS_TEXT - 1] = '\0';
}

PreferenceEntry *entry(int n)
{
    // The one gate for the getters and setters: it also turns away the reserved numbers 84 and 85,
    // whose key is null.
    if (!s_loaded || n < 0 || n >= PREFS_COUNT || !s_table[n].key) return nullptr;
    return &s_table[n];
}

int32_t clamped(int n, int32_t value)
{
    // With the guide level's range, 150 becomes 109, -5 becomes 0 and 75 stays. A number without a
    // range passes unchanged.
    for (const PrefRange &r : kRanges) {
        if (r.number != n) continue;
        if (value < r.min) return r.min;
        if (value > r.max) return r.max;
    }
    return value;
}

// Sections match without regard to case, keys exactly.
int applyKey(IniFile *, const char *section, const char *key, const char *value)
{
    // Writes straight into s_table, because entry() still refuses everything while a load is
    // running. A key that comes twice in the file ends with its later value.
    for (int n = 0; n < PREFS_COUNT; n++) {
        PreferenceEntry &e = s_table[n];
        if (!e.key || std::strcmp(e.key, key) != 0 || !equalsNoCase(e.section, section)) continue;
        // Booleans take the numeric branch too and keep whatever number the file gives;
        // prefs_getBool turns it into 0 or 1.
        if (e.type == PREF_STRING) copyText(e.text, value);
        else e.value = clamped(n, inifile_parseNumber(value));
        return 1;
    }
    os_debugPrintf("Ignoring unknown preference: Section=%s, Key=%s, Value=%s\n", section, key, value);
    return 1;
}

int applySection(IniFile *ini, const char *section)
{
    inifile_forEachKey(ini, section, applyKey);
    return 1;
}

bool writeEntry(const PreferenceEntry &e)
{
    // Only entries that differ from their default are written, and one left out counts as success.
    // prefs_load restores it, since it starts from the defaults. Brightness 80 is left out, 60 is
    // written. A text that differs from its default in case alone is left out as well.
    if (e.type == PREF_STRING) {
        if (equalsNoCase(e.text, e.defaultString ? e.defaultString : "")) return true;
        return inifile_writeString(e.section, e.key, e.text) == 1;
    }
    if (e.value == e.defaultNumber) return true;
    return inifile_writeInt(e.section, e.key, &e.value) == 1;
}

bool writeTemp()
{
    // The name has to be set before the open; the write calls in writeEntry name no file
    // themselves.
    inifile_setFileName(kConfigTemp);
    if (!inifile_open(1)) return false;
    // A failed entry does not end the loop, so the file is closed on the same path either way, and
    // the caller discards it when the result is false.
    bool ok = true;
    for (const PreferenceEntry &e : s_table)
        if (e.key && !writeEntry(e)) ok = false;
    inifile_close();
    return ok;
}

} // namespace

void prefs_reset()
{
    // The values stay in the table but are out of reach until prefs_load fills it afresh.
    s_loaded = false;
    s_dirty = false;
}
FW_RESET(prefs_reset, FWRESET_APPS);

int prefs_load()
{
    // A save cut between setting the old file aside and the rename leaves only the temp file.
    filereplace_recover(kConfigName);
    // Defaults go in first because the file holds only the differences. Loading again therefore
    // also drops changes that were not saved.
    for (PreferenceEntry &e : s_table) {
        e.value = e.defaultNumber;
        copyText(e.text, e.defaultString);
    }
    IniFile ini;
    // A file that cannot be opened is no failure: the defaults stand and the table counts as
    // loaded.
    if (!inifile_openIni(&ini, kConfigName)) {
        os_debugPrintf("Couldn't open '%s', using default preferences instead.\n", kConfigName);
    } else {
        inifile_forEachSection(&ini, applySection);
        inifile_closeIni(&ini);
    }
    s_loaded = true;
    s_dirty = false;
    return 1;
}

int prefs_save()
{
    // Before the first load the values are all 0, and Brightness 0 against its default 80 would be
    // written as a user's change.
    if (!s_loaded) return 0;
    // The two swaps form a pair around the write. The result is kept in a variable so that the
    // second swap runs after a failed write too; returning early would leave the live values
    // exchanged.
    settings_swapRemembered();
    bool written = writeTemp();
    settings_swapRemembered();
    if (!written) {
        // s_dirty is left alone here, and also when the commit below fails, so the changes still
        // count as unsaved.
        os_remove(kConfigTemp);
        os_debugPrintf("prefs_save(): failed to write '%s', '%s' kept\n", kConfigTemp, kConfigName);
        return 0;
    }
    if (!filereplace_commit(kConfigTemp, kConfigName)) return 0;
    s_dirty = false;
    // A 0 here asks for the alert files to be written once, after the settings are in place.
    // Memory then goes back to 1, while config.ini holds the 0 until the next save, which leaves
    // the key out because 1 is its default.
    PreferenceEntry &myPoi = s_table[PREF_USER_MYPOI];
    if (myPoi.value == 0) {
        settings_writeMyPoiFiles(1);
        myPoi.value = 1; // not marked dirty, not saved again
    }
    return 1;
}

int prefs_isDirty() { return s_dirty ? 1 : 0; }

int prefs_getBool(int n)
{
    const PreferenceEntry *e = entry(n);
    return e && e->value != 0 ? 1 : 0;
}

int32_t prefs_getInt(int n)
{
    const PreferenceEntry *e = entry(n);
    // An unknown number and a stored 0 look the same to the caller.
    return e ? e->value : 0;
}

const char *prefs_getString(int n)
{
    const PreferenceEntry *e = entry(n);
    // This is the table's own text, not a copy: a later set or load changes it under the caller.
    if (e) return e->text;
    // The result is never null, so prefs_getPosition can measure it without a check.
    std::memset(s_emptyText, 0, sizeof s_emptyText);
    return s_emptyText;
}

int prefs_setBool(int n, int32_t v)
{
    PreferenceEntry *e = entry(n);
    if (!e) return 0;
    // Only exactly 1 means true: 2 or -1 is stored as 0.
    e->value = v == 1 ? 1 : 0;
    s_dirty = true;
    return 1;
}

int prefs_setInt(int n, int32_t v)
{
    PreferenceEntry *e = entry(n);
    if (!e) return 0;
    e->value = v;
    s_dirty = true;
    return 1;
}

int prefs_setString(int n, const char *s)
{
    PreferenceEntry *e = entry(n);
    if (!e || !s) return 0;
    const size_t length = std::strlen(s);
    // Too long a text is refused and the old one kept, unlike on loading, where it is cut. 29
    // characters plus the NUL fill the 30 bytes exactly.
    if (length >= PREFS_TEXT) {
        os_debugPrintf("prefs_setString(): ERROR - String is too long (%d) to be stored in preferences (%s)\n",
                       PREFS_TEXT, s);
        return 0;
    }
    std::memcpy(e->text, s, length + 1);
    s_dirty = true;
    return 1;
}

int prefs_storeString(int n, const char *s)
{
    PreferenceEntry *e = entry(n);
    // Same length limit as prefs_setString, but the entry must also be a string.
    if (!e || e->type != PREF_STRING || !s || std::strlen(s) >= PREFS_TEXT) return 0;
    const char *keys[] = {e->key}, *values[] = {s};
    // The file goes first and memory follows only on success, so the two agree for this key. Other
    // unsaved changes are not written, and s_dirty keeps its state.
    if (!inirewrite_setValues(kConfigName, e->section, keys, values, 1)) {
        os_debugPrintf("prefs_storeString(): '%s' not written, %s=%s kept\n", kConfigName, e->key, e->text);
        return 0;
    }
    std::memcpy(e->text, s, std::strlen(s) + 1);
    return 1;
}

PrefsPoint *prefs_getPosition(PrefsPoint *out, int n)
{
    // "-3684850+17476330" splits into y -3684850 and x 17476330. An unknown number gives an empty
    // text, so both parts are parsed from empty strings.
    const char *text = prefs_getString(n);
    char part[10];
    // y: the first 8 characters; x: at most the 9 after them.
    std::snprintf(part, sizeof part, "%.8s", text);
    s_position.y = inifile_parseNumber(part);
    // The length test keeps text + 8 from pointing beyond the end of a short string. Nine
    // characters and the NUL just fit part.
    std::snprintf(part, sizeof part, "%.9s", std::strlen(text) > 8 ? text + 8 : "");
    s_position.x = inifile_parseNumber(part);
    *out = s_position;
    return out;
}

int prefs_setPosition(int n, int32_t x, int32_t y)
{
    char text[32];
    // A sign and at least seven digits: y = -5 becomes "-0000005", the 8 characters
    // prefs_getPosition expects. Seven is only a minimum, so y must stay within 9999999 either
    // way, or its last digit would be read as part of x; x may have eight digits.
    std::snprintf(text, sizeof text, "%+7.7d%+7.7d", static_cast<int>(y), static_cast<int>(x));
    // Goes through the ordinary setter, so it needs a loaded table and marks it as changed.
    return prefs_setString(n, text);
}
