// Stand-in for the preference table until it lands: the defaults of the entries that start-up
// reads, kept in memory; nothing is read from or written to config.ini.
#include "apps/standins.h"

#include <cstdio>

namespace {

constexpr int kEntries = 110;
int s_values[kEntries];
char s_voiceScheme[30];
bool s_loaded;

void loadDefaults() {
    for (int &v : s_values)
        v = 0;
    s_values[2] = 80;  // Display/Brightness
    s_values[3] = 50;  // Display/Contrast
    s_values[25] = 1;  // Guide/VoiceEnabled
    s_values[26] = 75; // Guide/Level
    s_values[65] = 1;  // Maps/MapEncoding
    std::snprintf(s_voiceScheme, sizeof s_voiceScheme, "default.dat");
    s_loaded = true;
}

bool valid(int n) {
    return s_loaded && n >= 0 && n < kEntries;
}

} // namespace

__attribute__((weak)) int prefs_load() {
    loadDefaults();
    return 1;
}
__attribute__((weak)) int prefs_save() {
    return s_loaded ? 1 : 0;
}
__attribute__((weak)) int prefs_getBool(int n) {
    return valid(n) && s_values[n] != 0;
}
__attribute__((weak)) int prefs_getInt(int n) {
    return valid(n) ? s_values[n] : 0;
}
__attribute__((weak)) const char *prefs_getString(int n) {
    return valid(n) && n == 27 ? s_voiceScheme : "";
}
__attribute__((weak)) int prefs_setInt(int n, int value) {
    if (!valid(n)) return 0;
    s_values[n] = value;
    return 1;
}
__attribute__((weak)) int prefs_setString(int n, const char *text) {
    if (!valid(n) || n != 27) return 0;
    std::snprintf(s_voiceScheme, sizeof s_voiceScheme, "%s", text);
    return 1;
}
