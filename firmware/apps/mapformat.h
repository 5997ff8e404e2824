// The texts the map screens and their neighbours show: distances with their units, clock
// times, compass points; and the zoom levels of the map with their scales.
#pragma once

#include <cstdint>

// Preference numbers the map screens read (the table's order, apps/preferences.cpp).
enum MapPref : int {
    MAPPREF_BROWSE_TOGGLE = 4,
    MAPPREF_NAV_TOGGLE = 5,
    MAPPREF_NAV_3D_ANGLE = 6,
    MAPPREF_AUTOZOOM = 9,
    MAPPREF_CONTOURS = 10,
    MAPPREF_MAPGRID = 11,
    MAPPREF_NOENTRY = 13,
    MAPPREF_ROUTE_TYPE = 15,
    MAPPREF_AVOID_TOLLS = 16,
    MAPPREF_WARN_TOLLS = 17,
    MAPPREF_AVOID_URBAN = 18,
    MAPPREF_AVOID_FERRY = 20,
    MAPPREF_WARN_FERRY = 21,
    MAPPREF_AVOID_UNSEALED = 22,
    MAPPREF_WARN_UNSEALED = 23,
    MAPPREF_FREEWAY_USAGE = 24,
    MAPPREF_UNITS = 28,
    MAPPREF_COMPASS = 29,
    MAPPREF_TIMEZONE = 66,
    MAPPREF_12HOUR = 68,
    MAPPREF_SIM_AUTO = 86,
    MAPPREF_SIM_REPEAT = 87,
    MAPPREF_SIM_SHOPDEMO = 88,
    MAPPREF_SPEEDO_WARNING = 89,
    MAPPREF_NEXT_TURN = 98,
    MAPPREF_NEXT_4_TURNS = 99,
};

// 1 when distances are in miles and feet (English and Guide/Units 1).
int map_isImperial();
// The distance as text; 1 when the short unit (m or ft) applies, 0 for km or mi. size is the
// text's room (at least 12).
int map_formatDistance(char *text, int32_t metres, int size, int fine);
// "m"/"km" or "ft"/"mi" by the result of map_formatDistance.
void map_getDistanceUnitText(char *text, int shortUnit, int size);
// seconds of the day (UTC) in the time zone (hundredths of an hour), wrapped into the day;
// format "HH:MM" or "HH:MM:SS" ("?" otherwise); " am"/" pm" appended in 12-hour format.
void map_formatTime(char *text, int32_t seconds, const char *format, int32_t timeZone, int twelveHour, int size);
// A journey time or an arrival (seconds) rounded up to the next whole minute, for every place
// that shows one in minutes: the minutes shown never promise less than the route takes.
int32_t map_roundUpToMinute(int32_t seconds);
// The compass point of a heading of 0..359 degrees; "" outside.
const char *map_getHeadingText(int degrees);

// Zoom levels: 16, or 19 with a world map.
constexpr int MAP_ZOOM_LEVELS_MAX = 19;
int map_getZoomLevelCount();
uint32_t map_getZoomScale(int index); // 0 outside the levels
int32_t map_getZoomGrid(int index);
int32_t map_getZoomCameraDistance(int index);
// The level nearest the scale after its limits (ties: the lower level).
int map_findZoomLevel(uint32_t scale, int worldMap);
// The level the 3D view shows for a level: lowered while its camera is beyond 20000.
int map_zoomLevelIn3D(int index);
// The scale bar's text for a map scale, "" when it is hidden (100 km and more).
void map_formatScaleBar(char *text, int size, uint32_t scale);
