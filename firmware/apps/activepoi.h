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
// One alert's approach: the nearest the car came, when it last came nearer, the farthest reach the
// POI fired from (metres), and whether its text is done with (shown once, then passed, driven
// away from or stood beside).
struct PoiApproach {
    int32_t closest, reach;
    uint32_t nearedAt; // ms
    uint8_t done;
};
constexpr int32_t ACTIVEPOI_WANDER_METRES = 25; // a fix wandering this much farther is not driving away
constexpr uint32_t ACTIVEPOI_STAND_MS = 8000;   // not nearer for this long: the car stands by the POI
constexpr int32_t ACTIVEPOI_LEAVE_METRES = 50;  // beyond its reach by this much the approach has ended
// Follows each alert's approach on from the same POI's in `previous` (a new one starts at the
// alert's distance): the text shows the nearest distance so far and ends for good, until the POI
// is out of reach, once the alert is passed (`passed[i]`), driven away from or not come nearer to
// for ACTIVEPOI_STAND_MS. `reach` is the sets' reach at this check, per alert.
void activePOI_followApproaches(const PoiAlert *previous, const PoiApproach *previousApproach, int previousCount,
                                PoiAlert *alerts, const int32_t *reach, const uint8_t *passed, int count,
                                PoiApproach *approach, uint32_t now);
// The metres a set fires from at `speedMps`: its alert distance or speed x time, the larger.
int32_t activePOI_reach(const MyPoiSet *set, int32_t speedMps);
// 1 when the POI lies behind the car at (carX, carY) driving on `course` (1/10000 degree): more
// than a quarter turn off the course. Positions in 1/100000 degree.
int activePOI_isBehind(int32_t poiX, int32_t poiY, int32_t carX, int32_t carY, int32_t course);
int activePOI_check(GuiWindow *mapWindow);
// The alerts handed to the map screen by the last check.
int activePOI_getShownAlerts(const PoiAlert **alerts);
