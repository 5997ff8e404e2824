/*
 * Reads colour schemes from .col files and hands their colours to the display layer. A scan of a
 * folder fills the list of paths that the name, description and find calls index, so it has to run
 * before them. Loading does not need the list: it takes a path, reads the Day or Night section in
 * one pass into a shared buffer, then sets the scheme colours, the altitude ramp and the area
 * fills from it. Keys that the file leaves out fall back to the built-in tables, so a load still
 * sets colours when the file cannot be opened. Descriptions go through the same buffer, using a
 * section named after the language.
 */
#include "apps/colourscheme.h"

#include "apps/inifile.h"
#include "apps/main.h"
#include "engine/display/dicolour.h"
#include "engine/graphics/grmain.h"
#include "engine/language/la.h"
#include "platform/errors.h"
#include "guicore/colour.h"
#include "platform/fwreset.h"
#include "platform/platform.h"

#include <cstdio>
#include <cstring>

namespace {

// The row number ties a key to its slot in Reading, and a load sets the colours in row order. That
// order matters where two rows share an entry: misc_class20 and misc_road_ferry both use 52, so
// the later row, misc_road_ferry, decides the colour.
const ColourSchemeDefault kDefaults[COLOURSCHEME_DEFAULTS] = {
    {"arc_boundary", 36, "0,0,0", "0,0,0"},
    {"arc_class10", 42, "0,0,0", "255,255,255"},
    {"arc_class11", 43, "0,0,0", "255,255,255"},
    {"arc_class12", 44, "0,0,0", "255,255,255"},
    {"arc_class13", 45, "0,0,0", "255,255,255"},
    {"arc_class14", 46, "0,0,0", "255,255,255"},
    {"arc_class15", 47, "0,0,0", "255,255,255"},
    {"arc_class8", 40, "0,0,0", "255,255,255"},
    {"arc_class9", 41, "0,0,0", "255,255,255"},
    {"arc_ferry", 37, "0,0,136", "0,0,136"},
    {"arc_land", 32, "0,0,0", "0,0,0"},
    {"arc_pedestrian", 35, "187,187,187", "187,187,187"},
    {"arc_proposed_road", 39, "187,187,187", "187,187,187"},
    {"arc_rail", 34, "0,0,0", "0,0,0"},
    {"arc_water", 33, "51,119,255", "51,119,255"},
    {"arc_wharf", 38, "0,0,0", "0,0,0"},
    {"misc_class15", 15, "0,136,0", "255,255,255"},
    {"misc_class20", 52, "0,0,64", "0,0,64"},
    {"misc_class21", 53, "0,0,0", "0,0,0"},
    {"misc_class22", 54, "0,0,0", "0,0,0"},
    {"misc_class23", 55, "0,0,0", "0,0,0"},
    {"misc_class29", 61, "0,0,0", "0,0,0"},
    {"misc_class30", 62, "0,0,0", "0,0,0"},
    {"misc_class31", 63, "0,0,0", "0,0,0"},
    {"misc_major_label_border", 3, "0,0,0", "0,0,0"},
    {"misc_major_label_fill", 4, "255,255,255", "221,221,221"},
    {"misc_major_label_text", 5, "0,0,0", "0,0,0"},
    {"misc_poi", 1, "204,68,68", "204,68,68"},
    {"misc_poi_outline", 2, "0,0,0", "0,0,0"},
    {"misc_road_border_ferry", 60, "0,0,0", "0,0,0"},
    {"misc_road_border_freeway", 57, "0,0,0", "0,0,0"},
    {"misc_road_border_non_driveable", 59, "171,158,137", "171,158,137"},
    {"misc_road_border_toll", 56, "255,0,0", "255,0,0"},
    {"misc_road_border_unsealed", 58, "0,0,0", "0,0,0"},
    {"misc_road_ferry", 52, "0,0,0", "0,0,0"},
    {"misc_road_freeway", 49, "0,0,255", "221,17,17"},
    {"misc_road_non_driveable", 51, "171,158,137", "171,158,137"},
    {"misc_road_select", 14, "0,136,0", "255,255,255"},
    {"misc_road_toll", 48, "255,105,180", "255,105,180"},
    {"misc_road_unsealed", 50, "0,0,0", "0,0,0"},
    {"misc_route", 0, "255,51,51", "34,238,238"},
    {"misc_settlement_city", 9, "221,85,17", "221,85,17"},
    {"misc_settlement_major_city", 10, "221,153,85", "221,153,85"},
    {"misc_settlement_national_city", 11, "255,255,187", "255,255,187"},
    {"misc_settlement_outline", 12, "0,0,0", "0,0,0"},
    {"misc_settlement_town", 8, "204,0,0", "204,0,0"},
    {"misc_turn_current", 64, "17,153,85", "0,204,68"},
    {"misc_turn_future", 6, "255,186,44", "34,170,102"},
    {"misc_turn_past", 13, "136,0,0", "155,238,238"},
    {"road_border_importantmajor", 27, "0,0,0", "238,170,34"},
    {"road_border_lane", 30, "187,187,187", "187,187,187"},
    {"road_border_major", 28, "0,0,0", "238,170,34"},
    {"road_border_minor", 29, "187,187,187", "187,187,187"},
    {"road_border_motorway", 24, "255,255,255", "0,0,0"},
    {"road_border_nationalhighway", 25, "0,0,0", "0,0,0"},
    {"road_border_pedestrian", 31, "187,187,187", "187,187,187"},
    {"road_border_regionalhighway", 26, "255,51,51", "238,102,34"},
    {"road_importantmajor", 19, "255,255,119", "255,255,51"},
    {"road_lane", 22, "255,255,255", "238,238,238"},
    {"road_major", 20, "255,255,119", "255,255,51"},
    {"road_minor", 21, "255,255,255", "238,238,238"},
    {"road_motorway", 16, "34,34,170", "221,17,17"},
    {"road_nationalhighway", 17, "17,153,17", "17,153,17"},
    {"road_pedestrian", 23, "187,187,187", "238,238,238"},
    {"road_regionalhighway", 18, "255,255,119", "255,255,51"},
};

struct GradientDefault {
    const char *key, *day, *night;
};
// Each text is R,G,B,height. Row i stands in for the file's key gradient_(i+1), and the key stored
// here is used just for the log line.
const GradientDefault kGradient[] = {
    {"gradient_1", "207,226,220,-10", "142,187,172,-10"}, {"gradient_2", "190,200,190,0", "157,172,157,0"},
    {"gradient_3", "90,160,90,200", "64,113,64,200"},      {"gradient_4", "230,210,60,1000", "203,181,27,1000"},
    {"gradient_5", "150,150,150,2200", "97,97,97,2200"},  {"gradient_6", "255,255,255,3000", "173,173,173,3000"},
    {"topo_color_end", "", ""},
};
constexpr int kGradientDefaults = sizeof kGradient / sizeof kGradient[0];

// Indexed by la_getLanguage(), so the order must follow its numbering: language 3 looks for the
// section "French". The codes double as section names in the .col files and are compared with case
// ignored.
const char *const kLanguageCodes[] = {"engUS",  "engUK",   "dutch",  "French",     "German",
                                      "ITALIAN", "SPANISH", "DANISH", "SWEDISH",    "CZECH",
                                      "PORTUGUESE", "BULGARIAN", "RUSSIAN", "POLISH"};
constexpr int kLanguageCodeCount = sizeof kLanguageCodes / sizeof kLanguageCodes[0];

constexpr int kValue = 20; // 19 characters of a value are used
constexpr int kPaletteFallback = 11;

char s_paths[COLOURSCHEME_MAX][COLOURSCHEME_PATH];
int s_count;
char s_description[32];
int s_gradientCount;

// One pass over a file: the values of the wanted section.
struct Reading {
    // Borrowed from the caller, not copied, so the string must outlive the pass.
    const char *section;
    char colours[COLOURSCHEME_DEFAULTS][kValue];
    // Tells a missing key from one with a bad value: a missing key gets its built-in default,
    // while a value that does not parse gets the palette fallback in pixelOf.
    bool found[COLOURSCHEME_DEFAULTS];
    char gradient[COLOURSCHEME_GRADIENT_MAX][kValue];
    bool gradientFound[COLOURSCHEME_GRADIENT_MAX];
    char areas[DICOLOUR_CLASSES][kValue];
    bool areaFound[DICOLOUR_CLASSES];
    char description[32];
    bool descriptionFound;
};
// Every readSection call overwrites this buffer, so its results must be used or copied before the
// next call, and two passes cannot overlap.
Reading s_read;

// The reading buffer needs no reset here, because each pass clears it before filling it.
void forget()
{
    std::memset(s_paths, 0, sizeof s_paths);
    s_count = 0;
    s_description[0] = '\0';
    s_gradientCount = 0;
}

// The number after a key's prefix ("gradient_3" -> 3) when it lies in first..last, else -1.
int keyNumber(const char *key, const char *prefix, int first, int last)
{
    uint32_t length = static_cast<uint32_t>(std::strlen(prefix));
    if (main_strncasecmp(key, prefix, length) != 0) return -1;
    int n = 0;
    const char *p = key + length;
    if (*p == '\0') return -1;
    for (; *p != '\0'; ++p) {
        // Testing n against last before each further digit keeps n from overflowing on a long
        // number. With last = 15, "gradient_1234" grows to 1, 12, 123 and is refused at the 4.
        // Leading zeros are accepted, so "gradient_03" also gives 3.
        if (*p < '0' || *p > '9' || n > last) return -1;
        n = n * 10 + (*p - '0');
    }
    return n >= first && n <= last ? n : -1;
}

// Stores one key of the wanted section in the buffer. A key seen twice keeps its later value, and
// an unknown key is ignored without an error. "Description" inside Day or Night matches nothing
// further down and is dropped as well.
int onKey(IniFile *, const char *, const char *key, const char *value)
{
    // Only the colour sections are told by name: a first letter would also shut out "DANISH".
    if (main_strcasecmp(key, "Description") == 0 && main_strcasecmp(s_read.section, "Day") != 0 &&
        main_strcasecmp(s_read.section, "Night") != 0) {
        main_safeStrncpy(s_read.description, value, sizeof s_read.description);
        s_read.descriptionFound = true;
        return 1;
    }
    for (int i = 0; i < COLOURSCHEME_DEFAULTS; ++i)
        if (main_strcasecmp(key, kDefaults[i].key) == 0) {
            main_safeStrncpy(s_read.colours[i], value, kValue);
            s_read.found[i] = true;
            return 1;
        }
    // Keys count from 1 and slots from 0: "gradient_1" fills slot 0, and a refused key gives -2,
    // which the test below skips.
    int g = keyNumber(key, "gradient_", 1, COLOURSCHEME_GRADIENT_MAX) - 1;
    if (g >= 0) {
        main_safeStrncpy(s_read.gradient[g], value, kValue);
        s_read.gradientFound[g] = true;
    }
    int a = keyNumber(key, "area_class", 0, DICOLOUR_CLASSES - 1);
    if (a >= 0) {
        main_safeStrncpy(s_read.areas[a], value, kValue);
        s_read.areaFound[a] = true;
    }
    return 1;
}

int onSection(IniFile *ini, const char *section)
{
    if (main_strcasecmp(section, s_read.section) == 0) inifile_forEachKey(ini, section, onKey);
    return 1;
}

// True means only that the file was opened. A file without the wanted section also returns true,
// with all the found flags still false, so callers must check those flags.
bool readSection(const char *path, const char *section)
{
    std::memset(&s_read, 0, sizeof s_read);
    s_read.section = section;
    static IniFile ini;
    if (!inifile_openIni(&ini, path)) return false;
    inifile_forEachSection(&ini, onSection);
    inifile_closeIni(&ini);
    return true;
}

// "R,G,B": the pixel in the current depth, each part taken modulo 256.
int pixelOf(const char *text)
{
    int r, g, b;
    // Masking wraps instead of clamping: 256 becomes 0, 300 becomes 44 and -1 becomes 255. Text
    // with fewer than three numbers, such as "255,0", takes the palette fallback below.
    if (std::sscanf(text, "%d,%d,%d", &r, &g, &b) == 3) return graph_rgbToPixel(r & 0xFF, g & 0xFF, b & 0xFF);
    os_debugPrintf("convertFromRgbStr - failed to convert %s", text);
    return colour_getDisplayColour(kPaletteFallback) & 0xFFFF;
}

void logDefault(const char *path, int night, const char *key)
{
    os_debugPrintf(night ? "File : %s Using Default Night Colour : %s\n" : "File : %s Using Default Day Colour : %s\n",
                   path, key);
}

// The preference's default names a scheme without its folder ("default.col"); the unit has no
// current folder to find it in, so a bare name stands for the file in the schemes' folder.
const char *schemePath(const char *path, char (&out)[MAX_PATH])
{
    // An empty name is passed through, so that it does not turn into the path of the folder
    // itself. Otherwise the result may point into out, which the caller must keep alive as long as
    // it uses the path.
    if (std::strchr(path, '\\') != nullptr || std::strchr(path, ':') != nullptr || path[0] == '\0') return path;
    main_safeSprintf(out, sizeof out, "%s\\%s", COLOURSCHEME_FOLDER, path);
    return out;
}

} // namespace
FW_RESET(forget, FWRESET_APPS);

const ColourSchemeDefault *colourscheme_defaults() { return kDefaults; }

// Replaces the previous list, so indexes and file name pointers obtained before a new scan no
// longer hold. Files beyond COLOURSCHEME_MAX are left out, and the order is the one the file
// search delivers.
int colourscheme_scan(const char *folder)
{
    char pattern[MAX_PATH];
    main_safeSprintf(pattern, sizeof pattern, "%s\\*.col", folder);
    static OsFindEntry found;
    s_count = 0;
    for (int more = os_findFirst(pattern, &found); more == 0 && s_count < COLOURSCHEME_MAX; more = os_findNext(&found)) {
        char path[MAX_PATH];
        int n = main_safeSprintf(path, sizeof path, "%s\\%s", folder, found.name);
        if (n >= COLOURSCHEME_PATH) continue; // a path that would be cut names another file
        main_safeStrncpy(s_paths[s_count++], path, COLOURSCHEME_PATH);
    }
    os_findClose();
    os_debugPrintf("returning %d color schemes found\n", s_count);
    return s_count;
}

const char *colourscheme_getFileName(int n) { return n >= 0 && n < s_count ? s_paths[n] : ""; }

// Opens and reads the file on each call, and returns a shared buffer that the next call
// overwrites. An index outside the list, such as the -1 from colourscheme_find, yields "System
// Default"; a file that cannot be read or has no text for the language yields "Unknown".
const char *colourscheme_getDescription(int n)
{
    os_debugPrintf("getting file description for index %d, name %s\n", n, colourscheme_getFileName(n));
    if (n >= 0 && n < s_count) {
        int language = la_getLanguage();
        if (language < 0 || language >= kLanguageCodeCount)
            errors_assertFailed(__FILE__, __LINE__, "language < MAX_LANGCODES");
        // The range is tested again so that the table is not read out of bounds should the assert
        // call return.
        const char *code = language >= 0 && language < kLanguageCodeCount ? kLanguageCodes[language] : "";
        if (readSection(s_paths[n], code) && s_read.descriptionFound && s_read.description[0] != '\0')
            main_safeStrncpy(s_description, s_read.description, sizeof s_description);
        else main_safeStrncpy(s_description, "Unknown", sizeof s_description);
    } else {
        main_safeStrncpy(s_description, "System Default", sizeof s_description);
    }
    os_debugPrintf("returning color scheme description of %s\n", s_description);
    return s_description;
}

// Compares whole paths with case ignored. A bare name is first placed in COLOURSCHEME_FOLDER, so
// it is found only if the scan was given that folder in the same spelling.
int colourscheme_find(const char *path)
{
    char full[MAX_PATH];
    path = schemePath(path, full);
    for (int i = 0; i < s_count; ++i)
        if (main_strcasecmp(s_paths[i], path) == 0) return i;
    return -1;
}

// Returns 0 when the file could not be opened, yet the built-in colours and ramp have been set by
// then. The single lines about defaults are logged only for a file that did open.
int colourscheme_load(const char *path, int night)
{
    dicolour_init();
    char full[MAX_PATH];
    path = schemePath(path, full);
    bool open = readSection(path, night ? "Night" : "Day");
    if (!open) std::memset(&s_read, 0, sizeof s_read);
    for (int i = 0; i < COLOURSCHEME_DEFAULTS; ++i) {
        const char *text = s_read.colours[i];
        if (!s_read.found[i]) {
            if (open) logDefault(path, night, kDefaults[i].key);
            text = night ? kDefaults[i].night : kDefaults[i].day;
        }
        dicolour_setSchemeColour(kDefaults[i].entry, pixelOf(text));
    }
    static AltitudePoint points[COLOURSCHEME_GRADIENT_MAX];
    int count = 0;
    for (int i = 0; i < COLOURSCHEME_GRADIENT_MAX; ++i) {
        const char *text = s_read.gradient[i];
        // Defaults fill gaps point by point. A Day section with just gradient_2 = "80,90,100,50"
        // still gets gradient_1 at -10 and gradient_3 at 200 from the table.
        if (!s_read.gradientFound[i]) {
            if (i >= kGradientDefaults) break;
            if (open) logDefault(path, night, kGradient[i].key);
            text = night ? kGradient[i].night : kGradient[i].day;
        }
        int r, g, b, height;
        // The first text that is not four numbers ends the ramp, so later points count only if all
        // earlier ones parsed. Nothing sorts the points, so the keys must be numbered from the
        // lowest height to the highest.
        if (std::sscanf(text, "%d,%d,%d,%d", &r, &g, &b, &height) != 4) break;
        points[count++] = AltitudePoint{height, static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b)};
    }
    // The display keeps fewer points than a file may give: the lowest ones and the top.
    if (count > DICOLOUR_RAMP_POINTS) {
        // With room for 10 points and 12 read, the first 9 stay and the twelfth moves into the
        // tenth place, which keeps the ramp's upper end.
        points[DICOLOUR_RAMP_POINTS - 1] = points[count - 1];
        count = DICOLOUR_RAMP_POINTS;
    }
    s_gradientCount = count;
    dicolour_setAltitudeRamp(points, count);
    // Area fills are optional keys: a night set needs dark water and parks as much as dark land.
    // The land (class 14) follows the gradient, so its key is ignored.
    for (int i = 0; i < DICOLOUR_CLASSES; ++i) {
        int r, g, b;
        // A missing or malformed area value leaves the class as it is, with neither a log line nor
        // the palette fallback.
        if (i == 14 || !s_read.areaFound[i] || std::sscanf(s_read.areas[i], "%d,%d,%d", &r, &g, &b) != 3) continue;
        // The whole record is copied and only its colour changed, so the class keeps its other
        // settings when it is written back.
        PolyClassColour c = *dicolour_getPolyClassColour(i);
        c.colour = graph_rgbToPixel(r & 0xFF, g & 0xFF, b & 0xFF);
        dicolour_setPolyClassColour(i, &c);
    }
    return open ? 1 : 0;
}

// The number of points after the cut to DICOLOUR_RAMP_POINTS in the last load, 0 before any load.
int colourscheme_getGradientCount() { return s_gradientCount; }
