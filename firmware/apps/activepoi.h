// POI alerts: the alert sets of a:\korvex\mypoi (one INI file per set, named after the POI
// type it stands for) and the check, on each position update, for the user POIs around the
// vehicle that should warn the driver.
#pragma once

#include <cstdint>

struct GuiWindow;

constexpr int ACTIVEPOI_SETS = 16;
constexpr int ACTIVEPOI_ALERTS = 16;
constexpr int ACTIVEPOI_TEXT = 120;
constexpr const char *ACTIVEPOI_FOLDER = "a:\\korvex\\mypoi\\";

enum MyPoiKey : uint8_t {
    MYPOI_ACTIVE,
    MYPOI_INTERVAL,
    MYPOI_DISTANCE,
    MYPOI_TIME,
    MYPOI_VISUALWARNING,
    MYPOI_SOUNDWARNING,
    MYPOI_SOUNDFILE,
    MYPOI_VOLUME,
    MYPOI_APPROACHANGLE,
    MYPOI_SPEEDLIMIT,
    MYPOI_ENABLED,
    MYPOI_KEYS
};

struct MyPoiSet {
    char name[ACTIVEPOI_TEXT];
    char values[MYPOI_KEYS][ACTIVEPOI_TEXT];
};
static_assert(sizeof(MyPoiSet) == 1440);
constexpr int ACTIVEPOI_SETS_BYTES = ACTIVEPOI_SETS * static_cast<int>(sizeof(MyPoiSet));
static_assert(ACTIVEPOI_SETS_BYTES == 23040);

struct PoiAlert {
    char name[ACTIVEPOI_TEXT];
    char typeName[ACTIVEPOI_TEXT];
    const char *soundFile;
    int32_t distance; // metres
    int32_t volume;
    int32_t x, y;
    int32_t visual;  // 1 = show the text
    int32_t sound;   // 1 = play the sound
    int32_t sounded; // 1 once its sound was played
};

// The key names of the set files, in MyPoiKey order, and their defaults.
const char *activePOI_keyName(int key);
const char *activePOI_default(int key);

// Reads up to `capacity` sets from the folder; a file that cannot be read is skipped.
int activePOI_scanSets(MyPoiSet *sets, int capacity);
int activePOI_loadSets();
int activePOI_readSets(MyPoiSet *out); // ACTIVEPOI_SETS records, unused ones zero
int activePOI_getSetCount();
MyPoiSet *activePOI_getSet(int n);
// The set of a POI type: the first whose name agrees in the first four characters, case
// ignored, looked at up to the first unnamed set; null (-1) when none.
MyPoiSet *activePOI_findSet(const char *typeName);
int activePOI_selectSet(const MyPoiSet *sets, int count, const char *typeName);
// Whether a POI `distance` metres away fires at `speedMps` under the set (active, approach
// angle above 0, nearer than the alert distance or than speed x time).
int activePOI_fires(const MyPoiSet *set, int32_t distance, int32_t speedMps);
// The alerts of the user POIs around the GPS position, at most ACTIVEPOI_ALERTS.
int activePOI_findCandidates(PoiAlert *out);
// The list for the map screen: candidates already sounded in `previous` keep that state.
int activePOI_mergeAlerts(const PoiAlert *previous, int previousCount, const PoiAlert *candidates, int count,
                          PoiAlert *out);
// Quiets the text of alerts the vehicle is driving away from: `closest` gets each alert's nearest
// approach so far (from `previousClosest` of the same POI in `previous`), and an alert farther
// than that shows no text: a distance shown never grows. Its sound state is kept, so it is not
// announced again while it stays in range.
void activePOI_quietPassedAlerts(const PoiAlert *previous, const int32_t *previousClosest, int previousCount,
                                 PoiAlert *alerts, int count, int32_t *closest);
// 1 when the POI lies behind the car at (carX, carY) driving on `course` (1/10000 degree): more
// than a quarter turn off the course. Positions in 1/100000 degree.
int activePOI_isBehind(int32_t poiX, int32_t poiY, int32_t carX, int32_t carY, int32_t course);
int activePOI_check(GuiWindow *mapWindow);
// The alerts handed to the map screen by the last check.
int activePOI_getShownAlerts(const PoiAlert **alerts);
