// Distance, time and heading texts and the zoom table of the map screens.
#include "apps/mapformat.h"

#include "apps/preferences.h"
#include "engine/language/la.h"
#include "engine/mapdata/enpfile.h"
#include "guicore/resource.h"
#include "guidef/resids.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Turns metres, seconds, degrees and map scales into the short texts of the map screens, and
// answers lookups in a constant table of zoom levels. Texts go into the caller's buffer or come
// back as a string. map_isImperial picks the branch for distances, their units and the scale bar,
// so a number and its unit agree only while language and preference stay the same between the
// calls. Words come from the resources through text, which supplies a fallback. No state is kept
// between calls.
struct ZoomLevel {
    uint32_t scale;
    int32_t grid;
    int32_t camera;
};

// Scales rise with the level, and the first 16 rows are the ones used without a world map, so a
// row inserted among them shifts that limit. A camera of 20001 lies just beyond what
// map_zoomLevelIn3D accepts.
constexpr ZoomLevel kZoom[MAP_ZOOM_LEVELS_MAX] = {
    {64, 1000, 32},           {128, 1000, 64},          {320, 1000, 160},           {640, 1000, 320},
    {1280, 1000, 640},        {2240, 1000, 1120},       {3200, 1000, 1600},         {6400, 20000, 3200},
    {12800, 20000, 6400},     {32000, 20000, 16000},    {64000, 20000, 20000},      {128000, 20000, 20001},
    {256000, 20000, 20001},   {512000, 100000, 20001},  {1024000, 100000, 20001},   {2048000, 100000, 20001},
    {4096000, 200000, 20001}, {8192000, 200000, 20001}, {16384000, 2000000, 20001},
};

const char *text(int id, const char *fallback)
{
    const char *s = GET_STRING(id);
    return s != nullptr ? s : fallback;
}

char decimalSymbol()
{
    const char *s = text(IDS_MAP_DECIMALSYMBOL, ".");
    // An empty string would put a zero byte into the number and end the text early.
    return s[0] != 0 ? s[0] : '.';
}

// Cuts to tenths instead of rounding: 1999 gives 1.9.
void withDecimal(char *out, int size, int64_t thousandths)
{
    std::snprintf(out, static_cast<size_t>(size), "%d%c%d", static_cast<int>(thousandths / 1000), decimalSymbol(),
                  static_cast<int>(thousandths % 1000 / 100));
}

// Steps of 100 from 500 up, of 10 below: 549 gives 500, 550 gives 600, 44 gives 40, 4 gives 0.
void rounded(char *out, int size, int64_t units)
{
    int64_t r = units >= 500 ? (units + 50) / 100 * 100 : (units + 5) / 10 * 10;
    std::snprintf(out, static_cast<size_t>(size), "%d", static_cast<int>(r));
}

} // namespace

int map_isImperial()
{
    int language = la_getLanguage();
    return (language == LA_US_ENGLISH || language == LA_UK_ENGLISH) && prefs_getInt(MAPPREF_UNITS) == 1;
}

int map_formatDistance(char *out, int32_t metres, int size, int fine)
{
    if (size < 2) size = 12;
    // In 32 bits the product with 159 below would overflow from about 13.5 million metres.
    int64_t m = metres < 0 ? 0 : metres;
    if (!map_isImperial()) {
        if (m >= 100000) {
            std::snprintf(out, static_cast<size_t>(size), "%d", static_cast<int>(m / 1000));
            return 0;
        }
        if (m >= 1000) {
            withDecimal(out, size, m);
            return 0;
        }
        rounded(out, size, m);
        return 1;
    }
    // Thousandths of a mile and feet: 1000 m gives 621 and 3281.
    int64_t thou = m * 159 / 256, feet = m * 105 / 32;
    bool us = la_getLanguage() == LA_US_ENGLISH;
    if (thou >= 100000) {
        std::snprintf(out, static_cast<size_t>(size), "%d", static_cast<int>(thou / 1000));
        return 0;
    }
    // Miles start at 0.3, reached at 484 m; fine US texts start at 0.1, reached at 162 m.
    if (thou >= 300 || (fine && us && thou >= 100)) {
        withDecimal(out, size, thou);
        return 0;
    }
    // Steps of 10 even above 500 feet: 161 m is 528 feet and gives 530, where rounded would give
    // 500.
    if (fine && us) {
        std::snprintf(out, static_cast<size_t>(size), "%d", static_cast<int>((feet + 5) / 10 * 10));
        return 1;
    }
    rounded(out, size, feet);
    return 1;
}

void map_getDistanceUnitText(char *out, int shortUnit, int size)
{
    int id = map_isImperial() ? (shortUnit ? IDS_MAP_UNITS_FT : IDS_MAP_UNITS_MI)
                              : (shortUnit ? IDS_MAP_UNITS_M : IDS_MAP_UNITS_KM);
    std::snprintf(out, static_cast<size_t>(size), "%s", text(id, ""));
}

void map_formatTime(char *out, int32_t seconds, const char *format, int32_t timeZone, int twelveHour, int size)
{
    // A zone ahead of UTC late in the day, or an arrival after midnight, is still a time of day.
    int64_t t = int64_t(seconds) + int64_t(timeZone) * 3600 / 100;
    // A C++ remainder keeps the sign, hence the second step: 1800 s in zone -100 is -1800 and
    // becomes 84600, shown as 23:30.
    t = (t % 86400 + 86400) % 86400;
    int h = static_cast<int>(t / 3600), mi = static_cast<int>(t / 60 % 60), s = static_cast<int>(t % 60);
    const char *suffix = nullptr;
    if (twelveHour) {
        // Chosen while h still runs from 0 to 23; after the conversion noon and midnight are both
        // 12.
        suffix = text(h >= 12 ? IDS_MAP_UNITS_PM : IDS_MAP_UNITS_AM, h >= 12 ? "pm" : "am");
        if (h == 0) h = 12;
        else if (h > 12) h -= 12;
    }
    char body[32];
    if (std::strcmp(format, "HH:MM") == 0) std::snprintf(body, sizeof body, "%d%s%02d", h, ":", mi);
    else if (std::strcmp(format, "HH:MM:SS") == 0)
        std::snprintf(body, sizeof body, "%d%s%02d%s%02d", h, ":", mi, ":", s);
    else std::snprintf(body, sizeof body, "?");
    if (suffix != nullptr) std::snprintf(out, static_cast<size_t>(size), "%s %s", body, suffix);
    else std::snprintf(out, static_cast<size_t>(size), "%s", body);
}

// Cutting the seconds showed 4 min 45 s as "4 min" and an arrival a minute early.
int32_t map_roundUpToMinute(int32_t seconds)
{
    if (seconds <= 0) return seconds;
    int64_t up = (int64_t(seconds) + 59) / 60 * 60;
    return up > INT32_MAX ? INT32_MAX / 60 * 60 : static_cast<int32_t>(up);
}

const char *map_getHeadingText(int degrees)
{
    if (degrees < 0 || degrees >= 360) return "";
    static const int kIds[8] = {IDS_MAP_DIRECTION_N, IDS_MAP_DIRECTION_NE, IDS_MAP_DIRECTION_E, IDS_MAP_DIRECTION_SE,
                                IDS_MAP_DIRECTION_S, IDS_MAP_DIRECTION_SW, IDS_MAP_DIRECTION_W, IDS_MAP_DIRECTION_NW};
    static const char *const kPlain[8] = {"N", "NE", "E", "SE", "S", "SW", "W", "NW"};
    // Half a sector is added so that each point lies in the middle of its 45 degrees: 22 is still
    // N, 23 is NE, and 338 wraps round to N.
    int d = degrees + 22;
    if (d >= 360) d -= 360;
    return text(kIds[d / 45], kPlain[d / 45]);
}

int map_getZoomLevelCount() { return polyfile_getWorldMapCount() > 0 ? MAP_ZOOM_LEVELS_MAX : 16; }

// Without a world map levels 16 to 18 give 0 here, though their grid and camera are still
// answered.
uint32_t map_getZoomScale(int index) { return index >= 0 && index < map_getZoomLevelCount() ? kZoom[index].scale : 0; }

int32_t map_getZoomGrid(int index) { return index >= 0 && index < MAP_ZOOM_LEVELS_MAX ? kZoom[index].grid : 0; }

int32_t map_getZoomCameraDistance(int index)
{
    return index >= 0 && index < MAP_ZOOM_LEVELS_MAX ? kZoom[index].camera : 0;
}

int map_findZoomLevel(uint32_t scale, int worldMap)
{
    uint32_t top = worldMap ? 32768000u : 2048000u;
    if (scale > top) scale = top;
    if (scale < 50) scale = 64;
    int levels = worldMap ? MAP_ZOOM_LEVELS_MAX : 16, best = 0;
    int64_t bestGap = INT64_MAX;
    for (int i = 0; i < levels; i++) {
        int64_t gap = std::llabs(int64_t(kZoom[i].scale) - scale);
        // The strict comparison keeps the earlier level on a tie: 96 is 32 away from both 64 and
        // 128 and gives level 0.
        if (gap < bestGap) bestGap = gap, best = i;
    }
    return best;
}

// Levels 11 to 18 all end at level 10, whose camera is exactly 20000.
int map_zoomLevelIn3D(int index)
{
    while (index > 0 && map_getZoomCameraDistance(index) > 20000) index--;
    return index;
}

void map_formatScaleBar(char *out, int size, uint32_t scale)
{
    // The bar's length in metres, the scale first rounded to a multiple of 5: 640 gives 128 * 50 /
    // 64 = 100. The limit of 100 km holds for miles too.
    int64_t m = (int64_t(scale) + 2) / 5 * 50 / 64;
    out[0] = 0;
    if (m >= 100000) return;
    if (!map_isImperial()) {
        if (m < 1000)
            std::snprintf(out, static_cast<size_t>(size), "%d %s", static_cast<int>(m), text(IDS_MAP_UNITS_M, "m"));
        else
            std::snprintf(out, static_cast<size_t>(size), "%d %s", static_cast<int>(m / 1000),
                          text(IDS_MAP_UNITS_KM, "km"));
        return;
    }
    // Scale 64 gives 32 feet, shown as 40. Dividing by 990 lets a length just short of a whole
    // mile count as full: 1980 thousandths give 2.
    int64_t feet = int64_t(scale) * 10 / 64 * 105 / 32, thou = feet * 1000 / 5280;
    if (thou < 1000)
        std::snprintf(out, static_cast<size_t>(size), "%d %s", static_cast<int>((feet + 10) / 20 * 20),
                      text(IDS_MAP_UNITS_FT, "ft"));
    else
        std::snprintf(out, static_cast<size_t>(size), "%d %s", static_cast<int>(thou / 990),
                      text(IDS_MAP_UNITS_MI, "mi"));
}
