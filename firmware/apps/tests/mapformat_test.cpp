// Distance, time, heading and scale-bar texts and the zoom levels, against values worked by hand.
#include "screenfixture.h"

#include "apps/map.h"
#include "apps/mapformat.h"
#include "apps/preferences.h"
#include "engine/language/la.h"

namespace {

// Checks the map screen's texts and rules against tables of inputs and expected results. The
// fixture starts a quiet unit before the cases run, and units() then sets the language and unit
// system, which stay in force from one row to the next until changed. Most tables hold independent
// rows, so a failure message names the input of its row. The speed warning test is different: its
// rows are one drive in time order, and the state left by a step decides the next result.
class MapFormat : public ScreenFixture {
  protected:
    void SetUp() override
    {
        ScreenFixture::SetUp();
        // If this assertion fails, GoogleTest skips the test body, so no case runs against a unit
        // that did not start.
        ASSERT_EQ(start(kQuietStart), 0);
    }
    // Both settings are needed because the imperial choice takes effect only with an English
    // language: German with imperial set still prints metres.
    void units(int language, int imperial)
    {
        la_setLanguage(language);
        prefs_setInt(MAPPREF_UNITS, imperial);
    }
};

TEST_F(MapFormat, DistancesInTheirUnits)
{
    // Short distances are rounded, so 444 m gives 440 and 950 m gives 1000, still in metres.
    // Kilometres are cut, not rounded: 1999 m gives 1.9. With US English, fine moves 200 m from
    // 700 ft to 0.1 mi; with UK English it stays in feet.
    struct Case {
        int language, imperial;
        int32_t metres;
        int fine;
        const char *text, *unit;
        int shortUnit;
    } cases[] = {
        {LA_UK_ENGLISH, 0, 950, 0, "1000", "m", 1},    {LA_UK_ENGLISH, 0, 1999, 0, "1.9", "km", 0},
        {LA_UK_ENGLISH, 0, 99999, 0, "99.9", "km", 0}, {LA_UK_ENGLISH, 0, 100000, 0, "100", "km", 0},
        {LA_UK_ENGLISH, 0, 444, 0, "440", "m", 1},     {LA_UK_ENGLISH, 0, -20, 0, "0", "m", 1},
        {LA_US_ENGLISH, 1, 100, 1, "330", "ft", 1},    {LA_US_ENGLISH, 1, 200, 1, "0.1", "mi", 0},
        {LA_US_ENGLISH, 1, 200, 0, "700", "ft", 1},    {LA_UK_ENGLISH, 1, 200, 1, "700", "ft", 1},
        {LA_UK_ENGLISH, 1, 1000, 0, "0.6", "mi", 0},   {LA_UK_ENGLISH, 1, 200000, 0, "124", "mi", 0},
        {LA_GERMAN, 1, 950, 0, "1000", "m", 1}, // imperial only in English
    };
    for (const Case &c : cases) {
        units(c.language, c.imperial);
        char text[12], unit[6];
        // The returned flag picks the unit text in the next call, so the number has to be
        // formatted first.
        int shortUnit = map_formatDistance(text, c.metres, sizeof text, c.fine);
        map_getDistanceUnitText(unit, shortUnit, sizeof unit);
        EXPECT_STREQ(text, c.text) << c.metres << " m";
        EXPECT_STREQ(unit, c.unit) << c.metres << " m";
        EXPECT_EQ(shortUnit, c.shortUnit) << c.metres << " m";
    }
}

TEST_F(MapFormat, ClockTimesWrapIntoTheDay)
{
    // The zone counts hundredths of an hour: 550 is 5 h 30 min, so 23:00 becomes 28:30 and wraps
    // to 4:30. A negative zone wraps backwards, and a format that is not supported gives "?".
    struct Case {
        int32_t seconds;
        const char *format;
        int32_t zone;
        int twelve;
        const char *text;
    } cases[] = {
        {13 * 3600 + 5 * 60, "HH:MM", 0, 1, "1:05 pm"},
        {10 * 60, "HH:MM", 0, 1, "12:10 am"},
        {12 * 3600, "HH:MM", 0, 1, "12:00 pm"},
        {13 * 3600 + 5 * 60, "HH:MM", 0, 0, "13:05"},
        {0, "HH:MM", 550, 0, "5:30"},
        {0, "HH:MM", 575, 0, "5:45"},
        {23 * 3600, "HH:MM", 550, 0, "4:30"},
        {23 * 3600 + 40 * 60, "HH:MM", 100, 1, "12:40 am"},
        {0, "HH:MM", -100, 0, "23:00"},
        {3661, "HH:MM:SS", 0, 0, "1:01:01"},
        {3661, "MM", 0, 0, "?"},
        {2 * 86400 + 60, "HH:MM", 0, 0, "0:01"},
    };
    for (const Case &c : cases) {
        char text[24];
        map_formatTime(text, c.seconds, c.format, c.zone, c.twelve, sizeof text);
        EXPECT_STREQ(text, c.text) << c.seconds << " s, zone " << c.zone;
    }
}

TEST_F(MapFormat, HeadingsAndScaleBar)
{
    // A sector ends midway between two directions: W and NW meet at 292.5 degrees, so 292 is W and
    // 293 is NW. Values outside 0 to 359 give an empty text.
    struct Heading {
        int degrees;
        const char *text;
    } headings[] = {{10, "N"}, {30, "NE"}, {350, "N"}, {180, "S"}, {292, "W"}, {293, "NW"}, {360, ""}, {-1, ""}};
    for (const Heading &h : headings) EXPECT_STREQ(map_getHeadingText(h.degrees), h.text) << h.degrees;

    struct Bar {
        int imperial;
        uint32_t scale;
        const char *text;
    } bars[] = {{0, 1280, "200 m"}, {0, 64000, "10 km"}, {0, 640000, ""}, {1, 1280, "660 ft"}, {1, 64000, "6 mi"}};
    for (const Bar &b : bars) {
        units(LA_UK_ENGLISH, b.imperial);
        char text[24];
        map_formatScaleBar(text, sizeof text, b.scale);
        EXPECT_STREQ(text, b.text) << b.scale;
    }
}

TEST_F(MapFormat, ZoomLevels)
{
    // The nearest level wins: 1000 is closer to 1280 (level 4) than to 640 (level 3). Scales below
    // the smallest, even 0, stay at level 0.
    struct Case {
        uint32_t scale;
        int worldMap, level;
    } cases[] = {
        {1000, 0, 4},     {49, 0, 0},        {50, 0, 0}, {960, 0, 3}, // 960 lies halfway: the lower level
        {3000000, 0, 15}, {16384000, 1, 18}, {0, 0, 0},
    };
    for (const Case &c : cases) EXPECT_EQ(map_findZoomLevel(c.scale, c.worldMap), c.level) << c.scale;
    EXPECT_EQ(map_zoomLevelIn3D(14), 10);
    EXPECT_EQ(map_zoomLevelIn3D(5), 5);
    EXPECT_EQ(map_getZoomScale(4), 1280u);
    EXPECT_EQ(map_getZoomScale(16), 0u) << "no world map: 16 levels";
    EXPECT_EQ(map_getZoomScale(-1), 0u);
}

TEST_F(MapFormat, RouteControlRules)
{
    // Distance shortens the wait: beyond 400 m, 5 seconds are enough, while at 300 m it takes 9.
    // Exactly 400 m still counts as near.
    struct Leave {
        int32_t metres, seconds, leaving;
    } leaves[] = {{500, 5, 1}, {500, 4, 0}, {401, 5, 1}, {400, 5, 0}, {300, 9, 1}, {300, 8, 0}, {-1, 0, 0}};
    for (const Leave &l : leaves)
        EXPECT_EQ(map_isLeavingRoute(l.metres, l.seconds), l.leaving) << l.metres << " m, " << l.seconds << " s";

    // The rows fit iterations * 100 / ms, kept within 200 to 1000: 300 in 50 ms gives 600, and
    // 1000 in 20 ms stays at 1000. A zero or negative time leaves the count unchanged, which also
    // avoids dividing by zero.
    struct Slice {
        int32_t iterations, ms, next;
    } slices[] = {{300, 50, 600}, {1000, 20, 1000}, {300, 0, 300}, {100, 100, 200}, {500, 100, 500}, {800, -3, 800}};
    for (const Slice &s : slices) EXPECT_EQ(map_retuneSlice(s.iterations, s.ms), s.next) << s.iterations;

    // Legs count from 0 but are shown from 1, so leg 1 prints as #2; -1 leaves the leg out.
    struct Error {
        int status, leg;
        const char *text;
    } errors[] = {
        {-5, 1, "Route error in leg #2. No drivable route to destination."},
        {-6, -1, "Route error. Out of memory."},
        {-4, 0, "Route error in leg #1. End location not valid."},
        {-3, -1, "Route error. Start location not valid."},
        {-2, 3, "Error: PATH_RESULT_NO_EXISTING_PATH"},
        {-1, 0, "Error: PATH_RESULT_ERROR"},
        {-9, 0, "Error: Unknown route calculation error"},
    };
    for (const Error &e : errors) {
        char text[256];
        map_formatRouteError(e.status, e.leg, text, sizeof text);
        EXPECT_STREQ(text, e.text);
    }

    // Only the last byte depends on the position: 0 inside a rectangle, 255 outside. The rows at
    // its edges pin which sides belong to it.
    struct Options {
        int32_t x, y;
        uint8_t region;
    } options[] = {{741986, 4374021, 255},    {13000000, -3000000, 0},   {13000000, -4441239, 0},
                   {13000000, -1121032, 255}, {11193644, -3000000, 255}, {15841436, -3000000, 0}};
    prefs_setInt(MAPPREF_ROUTE_TYPE, 1);
    prefs_setBool(MAPPREF_AVOID_FERRY, 1);
    for (const Options &o : options) {
        uint8_t bytes[9];
        map_routeOptionBytes(bytes, o.x, o.y);
        const uint8_t expected[9] = {1, 192, 0, 0, 255, 0, 0, 1, o.region};
        for (int i = 0; i < 9; i++) EXPECT_EQ(bytes[i], expected[i]) << "byte " << i << " at " << o.x << "," << o.y;
    }
}

} // namespace

namespace {

TEST_F(MapFormat, SpeedWarningsAndRouteDone)
{
    // The pointer gives access to the live state, so the test can set it up and read warnedSpeed
    // back after a step.
    SpeedWarning *w = mapspeedometer_getState();
    *w = SpeedWarning{0, {50, 70, 100}, 10, 5, 1, 30000, 0, 0, 0};
    struct Step {
        int32_t speed;
        uint32_t at;
        int warns;
        int32_t warnedSpeed;
    } steps[] = {
        {55, 1000, 1, 55},  // above the limit
        {62, 2000, 0, 55},  // not 10 above the last warning
        {66, 3000, 1, 66},  // 11 above it
        {44, 4000, 0, 0},   // 5 below the limit: the warning ends
        {51, 5000, 1, 51},  // a new warning
        {49, 36000, 1, 49}, // still within the margin after the interval: repeated
    };
    // The last row comes 31000 ms after the warning at 5000, past the 30000 ms interval, so 49
    // warns again although it is below the limit of 50.
    for (const Step &s : steps) {
        EXPECT_EQ(mapspeedometer_step(s.speed, s.at), s.warns) << s.speed << " km/h";
        EXPECT_EQ(w->warnedSpeed, s.warnedSpeed) << s.speed << " km/h";
    }
    w->warningIndex = -1;
    EXPECT_EQ(mapspeedometer_step(200, 40000), 0) << "warning off";

    // The result is the share already driven, rounded to nearest: 50 of 10000 gives 1. A zero
    // total, or more remaining than the total, gives 0.
    struct Done {
        int32_t remaining, total;
        int percent;
    } done[] = {{2500, 10000, 75},     {10000, 10000, 0},      {0, 10000, 100}, {9950, 10000, 1},
                {750000, 3000000, 75}, {2500000, 3000000, 17}, // beyond 2147 km the product needs 64 bits
                {5000, 0, 0},          {20000, 10000, 0}};
    for (const Done &d : done) EXPECT_EQ(map_percentComplete(d.remaining, d.total), d.percent) << d.remaining;
}

} // namespace
