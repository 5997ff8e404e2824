// POI alerts and their settings: the alert distance table, the firing rule, the set files
// (defaults, a broken one, more than 16), the merge that keeps a played sound from repeating,
// a whole check on a generated card with a user POI whose sound reaches the sound output,
// and the set files written by the settings (every other key and byte kept).
#include "apps/activepoi.h"

#include "apps/inirewrite.h"
#include "apps/preferences.h"
#include "apps/settings.h"
#include "apps/settingsmypoi.h"
#include "engine/display/dipoitypes.h"
#include "engine/guidance/gpparse.h"
#include "engine/language/la.h"
#include "engine/mapdata/enpigeo.h"
#include "guicore/slider.h"
#include "platform/platsound.h"
#include "screenfixture.h"
#include "smallcard.h"

#include <cmath>
#include <cstring>
#include <string>

namespace {

MyPoiSet makeSet(const char *name, const char *active, const char *distance, const char *time,
                 const char *approach = "360")
{
    MyPoiSet s{};
    std::snprintf(s.name, sizeof s.name, "%s", name);
    for (int k = 0; k < MYPOI_KEYS; ++k) std::snprintf(s.values[k], ACTIVEPOI_TEXT, "%s", activePOI_default(k));
    std::snprintf(s.values[MYPOI_ACTIVE], ACTIVEPOI_TEXT, "%s", active);
    std::snprintf(s.values[MYPOI_DISTANCE], ACTIVEPOI_TEXT, "%s", distance);
    std::snprintf(s.values[MYPOI_TIME], ACTIVEPOI_TEXT, "%s", time);
    std::snprintf(s.values[MYPOI_APPROACHANGLE], ACTIVEPOI_TEXT, "%s", approach);
    return s;
}

// A mono 8-bit 11025 Hz wave of n samples.
std::string wave(int n)
{
    std::string w = "RIFF";
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) w += static_cast<char>(v >> (8 * i) & 0xFF);
    };
    auto u16 = [&](uint16_t v) {
        w += static_cast<char>(v & 0xFF);
        w += static_cast<char>(v >> 8);
    };
    u32(36 + n);
    w += "WAVEfmt ";
    u32(16);
    u16(1);
    u16(1);
    u32(11025);
    u32(11025);
    u16(1);
    u16(8);
    w += "data";
    u32(static_cast<uint32_t>(n));
    for (int i = 0; i < n; ++i) w += static_cast<char>(i % 2 ? 200 : 56);
    return w;
}

class PoiAlerts : public ScreenFixture {
  protected:
    void imperial(bool on)
    {
        prefs_load();
        la_setLanguage(0);
        prefs_setBool(PREF_GUIDE_UNITS, on ? 1 : 0);
    }
    void writeSet(const std::string &file, const std::string &text) { writeFile('a', "korvex/mypoi/" + file, text); }
    std::string readSet(const std::string &file) { return readFile('a', "korvex/mypoi/" + file); }
};

TEST_F(PoiAlerts, DistanceTableRoundsUpAndConvertsFeet)
{
    imperial(false);
    struct Case {
        int32_t metres;
        int index;
    } cases[] = {{-5, 0}, {0, 0}, {1, 1}, {50, 1}, {51, 2}, {120, 3}, {200, 3}, {501, 5}, {2000, 6}, {2001, 0}};
    for (const Case &c : cases) EXPECT_EQ(settings_alertDistanceIndex(c.metres), c.index) << c.metres;
    char text[16];
    settings_alertDistanceText(3, text, sizeof text);
    EXPECT_STREQ(text, "200m");
    settings_alertDistanceText(5, text, sizeof text);
    EXPECT_STREQ(text, "1km");
    settings_alertDistanceText(7, text, sizeof text);
    EXPECT_STREQ(text, "0m");
    EXPECT_EQ(settings_alertDistanceToMetres(3), 200);
    EXPECT_EQ(settings_alertDistanceToMetres(-1), 0);
    EXPECT_EQ(settings_alertDistanceMetres(9), 0);
    imperial(true);
    settings_alertDistanceText(settings_alertDistanceIndex(120), text, sizeof text);
    EXPECT_STREQ(text, "600ft");
    settings_alertDistanceText(4, text, sizeof text);
    EXPECT_STREQ(text, "0.25mi");
    EXPECT_EQ(settings_alertDistanceToMetres(3), 182);  // 600 ft
    EXPECT_EQ(settings_alertDistanceToMetres(6), 1608); // 5280 x 39 / 128
    la_setLanguage(3);                                  // miles only with English
    EXPECT_EQ(settings_alertDistanceToMetres(3), 200);
}

TEST_F(PoiAlerts, FiresByDistanceOrTime)
{
    imperial(false);
    struct Case {
        const char *active, *distance, *time, *approach;
        int32_t poi, speed;
        int fires;
    } cases[] = {
        {"1", "500", "10", "360", 450, 25, 1}, // by distance
        {"1", "500", "10", "360", 600, 25, 0}, // 25 x 10 = 250
        {"1", "100", "20", "360", 450, 25, 1}, // by time: 500
        {"1", "100", "20", "360", 500, 25, 0}, // not below
        {"1", "120", "0", "360", 199, 0, 1},   // 120 rounds up to 200
        {"0", "2000", "60", "360", 10, 25, 0}, // not active
        {"1", "2000", "60", "0", 10, 25, 0},   // no approach angle
        {"1", "abc", "x", "360", 10, 25, 0},   // non-numbers read as 0
    };
    for (const Case &c : cases) {
        MyPoiSet s = makeSet("CAMS", c.active, c.distance, c.time, c.approach);
        EXPECT_EQ(activePOI_fires(&s, c.poi, c.speed), c.fires) << c.distance << " " << c.time << " " << c.poi;
    }
}

TEST_F(PoiAlerts, SetOfATypeByItsFirstFourLetters)
{
    MyPoiSet sets[4] = {makeSet("Fuel", "1", "0", "0"), makeSet("Speedcams", "1", "0", "0"),
                        makeSet("", "1", "0", "0"), makeSet("Schools", "1", "0", "0")};
    struct Case {
        const char *type;
        int set;
    } cases[] = {{"SPEED cameras", 1}, {"speedway", 1}, {"FUEL", 0}, {"Spe", -1}, {"Schools", -1}, {"", -1}};
    for (const Case &c : cases) EXPECT_EQ(activePOI_selectSet(sets, 4, c.type), c.set) << c.type;
}

TEST_F(PoiAlerts, SetFilesTakeDefaultsAndABrokenOneIsSkipped)
{
    writeSet("CAMS.ini", "[CAMS]\r\nenabled=1\r\n");
    writeSet("FUEL.INI", "[fuel]\nactive=1\ndistance=500\ntime=\nsoundfile=ding.wav\n[other]\nactive=0\n");
    std::filesystem::create_directories(hostPath('a', "korvex/mypoi/BROKEN.ini"));
    ASSERT_EQ(activePOI_loadSets(), 1);
    ASSERT_EQ(activePOI_getSetCount(), 2);
    const MyPoiSet *cams = activePOI_getSet(0);
    EXPECT_STREQ(cams->name, "CAMS");
    const char *camsValues[MYPOI_KEYS] = {"0", "0", "0", "20", "1", "1", "default.wav", "100", "360", "0", "1"};
    for (int k = 0; k < MYPOI_KEYS; ++k) EXPECT_STREQ(cams->values[k], camsValues[k]) << activePOI_keyName(k);
    const MyPoiSet *fuel = activePOI_getSet(1);
    EXPECT_STREQ(fuel->name, "FUEL");
    EXPECT_STREQ(fuel->values[MYPOI_ACTIVE], "1");
    EXPECT_STREQ(fuel->values[MYPOI_DISTANCE], "500");
    EXPECT_STREQ(fuel->values[MYPOI_TIME], "20");
    EXPECT_STREQ(fuel->values[MYPOI_SOUNDFILE], "ding.wav");
    EXPECT_TRUE(logged("BROKEN.ini cannot be read"));
}

TEST_F(PoiAlerts, SeventeenSetFilesGiveSixteenSetsAndLongValuesAreCut)
{
    for (int i = 0; i < 17; ++i) {
        std::string name = "SET" + std::to_string(10 + i);
        writeSet(name + ".ini", "[" + name + "]\r\nsoundfile=" + std::string(300, 'w') + "\r\n");
    }
    activePOI_loadSets();
    EXPECT_EQ(activePOI_getSetCount(), ACTIVEPOI_SETS);
    EXPECT_EQ(std::strlen(activePOI_getSet(15)->values[MYPOI_SOUNDFILE]), static_cast<size_t>(ACTIVEPOI_TEXT - 1));
    MyPoiSet block[ACTIVEPOI_SETS];
    activePOI_readSets(block);
    EXPECT_STREQ(block[15].name, "SET25");
}

TEST_F(PoiAlerts, MergeKeepsAPlayedSoundForTheSamePoi)
{
    PoiAlert previous[ACTIVEPOI_ALERTS] = {};
    std::snprintf(previous[0].typeName, ACTIVEPOI_TEXT, "MY POI");
    previous[0].x = 100;
    previous[0].y = 200;
    previous[0].distance = 400;
    previous[0].sounded = 1;
    previous[1] = previous[0];
    previous[1].x = 101;
    previous[1].sounded = 0;
    PoiAlert candidates[3] = {previous[0], previous[1], previous[0]};
    candidates[0].distance = 300;
    std::snprintf(candidates[0].typeName, ACTIVEPOI_TEXT, "my poi");
    candidates[1].sounded = 1; // a candidate's own state never counts
    candidates[2].y = 201;     // another POI
    PoiAlert out[ACTIVEPOI_ALERTS];
    ASSERT_EQ(activePOI_mergeAlerts(previous, ACTIVEPOI_ALERTS, candidates, 3, out), 3);
    EXPECT_EQ(out[0].sounded, 1);
    EXPECT_EQ(out[0].distance, 300);
    EXPECT_EQ(out[1].sounded, 0);
    EXPECT_EQ(out[2].sounded, 0);
}

TEST_F(PoiAlerts, AnAlertShowsOncePerApproach)
{
    PoiAlert previous[2] = {};
    std::snprintf(previous[0].typeName, ACTIVEPOI_TEXT, "SIGHTS");
    previous[0].x = 100;
    previous[1] = previous[0];
    previous[1].x = 200;
    // The first came to 120 m at 10 s; the second is done with (shown, then stood beside).
    const PoiApproach before[2] = {{120, 100, 10000, 0}, {40, 100, 5000, 1}};
    const uint32_t at = 12000;
    struct {
        const char *what;
        int32_t x, distance;
        uint8_t passed;
        uint32_t now;
        int32_t visual, shown, closest;
    } cases[] = {
        {"approaching", 100, 110, 0, at, 1, 110, 110},
        {"at its nearest point again", 100, 120, 0, at, 1, 120, 120},
        {"a wandering fix a little farther", 100, 140, 0, at, 1, 120, 120},
        {"driving away", 100, 146, 0, at, 0, 120, 120},
        {"passed", 100, 110, 1, at, 0, 110, 110},
        {"standing, not nearer for 8 s", 100, 125, 0, 18001, 0, 120, 120},
        {"standing, not nearer for 7 s", 100, 125, 0, 17000, 1, 120, 120},
        {"done with, though nearer than ever", 200, 20, 0, at, 0, 20, 20},
        {"another POI at its first sight", 300, 900, 0, at, 1, 900, 900},
    };
    for (const auto &c : cases) {
        PoiAlert alert = previous[0];
        alert.x = c.x;
        alert.distance = c.distance;
        alert.visual = 1;
        const int32_t reach = 100;
        PoiApproach approach{};
        activePOI_followApproaches(previous, before, 2, &alert, &reach, &c.passed, 1, &approach, c.now);
        EXPECT_EQ(alert.visual, c.visual) << c.what;
        EXPECT_EQ(alert.distance, c.shown) << c.what;
        EXPECT_EQ(approach.closest, c.closest) << c.what;
    }
}

TEST_F(PoiAlerts, PoisBehindTheCar)
{
    // The car in Monaco; course in 1/10000 degree, the POI 20 m (about 25 units east, 18 north) off.
    const int32_t carX = 742000, carY = 4374000;
    const struct {
        const char *what;
        int32_t dx, dy, course, behind;
    } cases[] = {
        {"ahead, driving north", 0, 18, 0, 0},
        {"passed, driving north", 0, -18, 0, 1},
        {"ahead, driving east", 25, 0, 900000, 0},
        {"passed, driving east", -25, 0, 900000, 1},
        {"beside and a little ahead, driving west", -2, 18, 2700000, 0},
        {"ahead, driving 262 degrees", -25, -3, 2620000, 0},
        {"passed, driving 262 degrees", 25, 3, 2620000, 1},
        {"no course", 0, -18, GPS_NO_COURSE, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(activePOI_isBehind(carX + c.dx, carY + c.dy, carX, carY, c.course), c.behind) << c.what;
}

TEST_F(PoiAlerts, RewritingSetValuesKeepsEveryOtherByte)
{
    const std::string original = "; my cameras\r\n[CAMS]\r\nenabled = 1\r\nactive=0\r\nsoundfile=beep.wav\r\n"
                                 "volume=80\r\napproachangle=90\r\ninterval=5\r\nspeedlimit=50\r\n\r\n[CAMS]\r\nenabled=1\r\n";
    struct Case {
        const char *what;
        std::string before;
        std::vector<std::pair<const char *, const char *>> values;
        std::string after;
    } cases[] = {
        {"equal values", original, {{"enabled", "1"}, {"active", "0"}}, original},
        {"changed and added",
         original,
         {{"ENABLED", "0"}, {"time", "30"}},
         "; my cameras\r\n[CAMS]\r\ntime=30\r\nenabled = 0\r\nactive=0\r\nsoundfile=beep.wav\r\nvolume=80\r\n"
         "approachangle=90\r\ninterval=5\r\nspeedlimit=50\r\n\r\n[CAMS]\r\nenabled=1\r\n"},
        {"LF file without the section", "[OTHER]\nx=1", {{"enabled", "1"}}, "[OTHER]\nx=1\n\n[CAMS]\nenabled=1\n"},
        {"no file", "", {{"enabled", "0"}}, "[CAMS]\r\nenabled=0\r\n"},
    };
    for (const Case &c : cases) {
        if (c.before.empty()) std::filesystem::remove(hostPath('a', "korvex/mypoi/CAMS.ini"));
        else writeSet("CAMS.ini", c.before);
        std::vector<const char *> keys, values;
        for (const auto &kv : c.values) {
            keys.push_back(kv.first);
            values.push_back(kv.second);
        }
        ASSERT_EQ(inirewrite_setValues("a:\\korvex\\mypoi\\CAMS.ini", "CAMS", keys.data(), values.data(),
                                       static_cast<int>(keys.size())),
                  1)
            << c.what;
        EXPECT_EQ(readSet("CAMS.ini"), c.after) << c.what;
        EXPECT_FALSE(exists('a', "korvex/mypoi/CAMS.tmp")) << c.what;
    }
    writeSet("BIG.ini", "[BIG]\r\n" + std::string(INIREWRITE_MAX_FILE, ';'));
    const char *key = "enabled", *value = "0";
    EXPECT_EQ(inirewrite_setValues("a:\\korvex\\mypoi\\BIG.ini", "BIG", &key, &value, 1), 0);
}

// On a generated card with user POIs ("MY POI", category 18).
class PoiAlertsOnCard : public PoiAlerts {
  protected:
    void SetUp() override
    {
        PoiAlerts::SetUp();
        ASSERT_TRUE(writeSmallCard(hostPath('b', "korvex").string()));
    }
    // A user POI of the card: its position.
    bool findUserPoi(int32_t *x, int32_t *y)
    {
        PoiSearchContext c{};
        c.categoryCode = 18;
        c.noArea = 1;
        c.prefixMatch = 1;
        enpigeo_setSearchContext(&c);
        PoiResult r[4];
        if (enpigeo_searchPois(r, 4, "") < 1) return false;
        NamedLocation at{};
        if (!enpigeo_getPoiLocation(&at, &r[0])) return false;
        *x = at.x;
        *y = at.y;
        return true;
    }
    void placeCar(int32_t x, int32_t y)
    {
        gpparse_setSource(GPS_SOURCE_MANUAL);
        gpparse_setLongitude(x);
        gpparse_setLatitude(y);
        gpparse_setSpeedKnots(0);
    }
    // The unit at the main menu with the one set "MY POI" of the given keys, sounding ping.wav; the
    // card's user POI in (x, y).
    void startWithSet(const std::string &keys, int32_t *x, int32_t *y)
    {
        writeSet("MY POI.ini", "[MY POI]\r\n" + keys + "soundfile=ping.wav\r\n");
        writeSet("ping.wav", wave(800));
        ASSERT_TRUE(startAtMainMenu());
        ASSERT_TRUE(findUserPoi(x, y));
        activePOI_loadSets();
        ASSERT_EQ(activePOI_getSetCount(), 1);
    }
};

TEST_F(PoiAlertsOnCard, AUserPoiNearbySoundsOnceAndAgainAfterLeaving)
{
    int32_t x = 0, y = 0;
    ASSERT_NO_FATAL_FAILURE(startWithSet("active=1\r\ndistance=2000\r\nvolume=70\r\n", &x, &y));
    placeCar(x + 300, y); // a few metres off, well within 2 km
    os_clearPcm();
    ASSERT_EQ(activePOI_check(nullptr), 1);
    const PoiAlert *alerts;
    int n = activePOI_getShownAlerts(&alerts);
    ASSERT_GE(n, 1);
    EXPECT_STREQ(alerts[0].typeName, "MY POI");
    EXPECT_EQ(alerts[0].volume, 70);
    EXPECT_EQ(alerts[0].sounded, 1);
    EXPECT_LT(alerts[0].distance, 2000);
    EXPECT_TRUE(logged("opened sound file a:\\korvex\\mypoi\\ping.wav"));
    EXPECT_GT(os_pcmLength(), 0);
    // Still in range: no second sound.
    os_clearPcm();
    ASSERT_EQ(activePOI_check(nullptr), 1);
    EXPECT_EQ(os_pcmLength(), 0);
    // Far away (beyond the 50000-unit search square): nothing, and the sound is due again.
    placeCar(x + 200000, y + 200000);
    EXPECT_EQ(activePOI_check(nullptr), 0);
    EXPECT_EQ(activePOI_getShownAlerts(&alerts), 0);
    placeCar(x + 300, y);
    ASSERT_EQ(activePOI_check(nullptr), 1);
    EXPECT_GT(os_pcmLength(), 0);
}

// A POI alerted on is held 50 m past its reach: a fix wandering out there and back goes on with
// the same approach and sounds no second time; only farther out does the approach end. The set
// alerts from 100 m: held to 150 m.
TEST_F(PoiAlertsOnCard, AnAlertIsHeldFiftyMetresPastItsReach)
{
    int32_t x = 0, y = 0;
    ASSERT_NO_FATAL_FAILURE(startWithSet("active=1\r\ndistance=100\r\n", &x, &y));
    // A point the given ground distance due east of the POI.
    const double metresPerUnit = 1.113195 * std::cos(y / 100000.0 * 3.14159265358979 / 180.0);
    auto eastBy = [&](int32_t metres) { return x + static_cast<int32_t>(std::lround(metres / metresPerUnit)); };
    placeCar(x + 200000, y + 200000);
    ASSERT_EQ(activePOI_check(nullptr), 0);
    const struct {
        const char *what;
        int32_t metres; // from the POI
        int alerted, sounds;
    } steps[] = {
        {"beyond its reach, never alerted", 120, 0, 0},
        {"inside its reach", 90, 1, 1},
        {"a fix wandering past the reach, inside the hold", 125, 1, 0},
        {"back inside", 70, 1, 0},
        {"just inside the hold", 140, 1, 0},
        {"just past the hold", 160, 0, 0},
        {"back within the hold: the approach has ended", 130, 0, 0},
        {"inside again: a new approach", 90, 1, 1},
    };
    for (const auto &step : steps) {
        placeCar(eastBy(step.metres), y);
        os_clearPcm();
        EXPECT_EQ(activePOI_check(nullptr), step.alerted) << step.what;
        EXPECT_EQ(os_pcmLength() > 0, step.sounds == 1) << step.what;
    }
}

TEST_F(PoiAlertsOnCard, WritingTheSetsKeepsCustomSoundsAndAddsNewTypes)
{
    // A set from a file with no type on the maps, and the card's "MY POI" type without a file.
    const std::string cams = "[CAMS]\r\nenabled=1\r\nactive=1\r\ndistance=500\r\ntime=10\r\n"
                             "visualwarning=0\r\nsoundwarning=1\r\nsoundfile=cam.wav\r\nvolume=60\r\n"
                             "approachangle=45\r\ninterval=3\r\nspeedlimit=50\r\n";
    writeSet("CAMS.ini", cams);
    ASSERT_TRUE(startAtMainMenu());
    ASSERT_EQ(settings_buildMyPoiList(MYPOI_LIST), 2);
    EXPECT_STREQ(settings_myPoiName(0), "MY POI");
    EXPECT_EQ(settings_myPoiMark(0), 1); // a type without a file starts on
    EXPECT_STREQ(settings_myPoiName(1), "CAMS");
    EXPECT_EQ(settings_myPoiMark(1), 0); // a file alone starts off
    settings_writeMyPoiFiles(1);
    EXPECT_EQ(readSet("MY POI.ini"), "[MY POI]\r\nenabled=1\r\n");
    std::string expected = cams;
    expected.replace(expected.find("enabled=1"), 9, "enabled=0");
    EXPECT_EQ(readSet("CAMS.ini"), expected);
    EXPECT_EQ(settings_myPoiMark(0), MYPOI_MARK_UNKNOWN);
    // Now the type has a file; switching it off is written there.
    ASSERT_EQ(settings_buildMyPoiList(MYPOI_LIST), 2);
    EXPECT_EQ(settings_myPoiMark(0), 1);
    settings_setMyPoiMark(0, 0);
    settings_writeMyPoiFiles(1);
    EXPECT_EQ(readSet("MY POI.ini"), "[MY POI]\r\nactive=0\r\ndistance=0\r\ntime=20\r\nvisualwarning=1\r\n"
                                     "soundwarning=1\r\nenabled=0\r\n");
}

TEST_F(PoiAlertsOnCard, ActivationPageShowsTheSetAndSavesItsChoices)
{
    writeSet("MY POI.ini", "[MY POI]\r\nactive=0\r\ndistance=120\r\ntime=15\r\nsoundfile=x.wav\r\nvolume=50\r\n");
    ASSERT_TRUE(startAtMainMenu());
    settings_buildMyPoiList(MYPOI_LIST);
    GuiWindow *page = settings_createActivePoiWindow("MY POI [Active]");
    ASSERT_NE(page, nullptr);
    guiex_doModal(guiex_getModalWindow(), page);
    runFor(20);
    auto text = [](int id) { return std::string(static_cast<const char *>(GET_ICON(id)->data)); };
    auto slider = [](int id) { return static_cast<SliderData *>(GET_ICON(id)->data)->value; };
    EXPECT_EQ(text(IDI_SETTINGS_ACTIVEPOI_TITLE_DISPLAY), "MY POI (m)");
    EXPECT_EQ(slider(IDI_ACTIVEPOISLIDER2), 3); // 120 m shows as 200 m
    EXPECT_EQ(text(IDI_ACTIVEPOI_ACTIVEPOIBKGRD_ACTIVEPOIDISTANCE2VAL), "200m");
    EXPECT_EQ(slider(IDI_ACTIVEPOISLIDER3), 15);
    EXPECT_EQ(text(IDI_ACTIVEPOI_ACTIVEPOIBKGRD_ACTIVEPOITIME2VAL), "15secs");
    EXPECT_TRUE(GET_ICON(IDI_ACTIVEPOISLIDER2)->disabled); // greyed while not active
    EXPECT_TRUE(GET_ICON(IDI_SETTINGS_ACTIVEPOI_AUDIO)->disabled);
    tap(KEY_ENTER); // Active has the focus
    EXPECT_FALSE(GET_ICON(IDI_ACTIVEPOISLIDER2)->disabled);
    guiex_setFocus(page, GET_ICON(IDI_ACTIVEPOISLIDER2));
    tap('6');
    EXPECT_EQ(text(IDI_ACTIVEPOI_ACTIVEPOIBKGRD_ACTIVEPOIDISTANCE2VAL), "500m");
    guiex_postEvent(page, WM_GUI_NOTIFY, IDI_SETTINGS_ACTIVEPOI_SAVE, 0);
    runFor(20);
    EXPECT_EQ(readSet("MY POI.ini"), "[MY POI]\r\nenabled=1\r\nvisualwarning=1\r\nsoundwarning=1\r\nactive=1\r\n"
                                     "distance=500\r\ntime=15\r\nsoundfile=x.wav\r\nvolume=50\r\n");
    EXPECT_EQ(activePOI_getSetCount(), 1);
    EXPECT_STREQ(activePOI_getSet(0)->values[MYPOI_DISTANCE], "500");
    imperial(true); // the title's unit follows the distance units
    page = settings_createActivePoiWindow("MY POI");
    guiex_doModal(guiex_getModalWindow(), page);
    runFor(20);
    EXPECT_EQ(text(IDI_SETTINGS_ACTIVEPOI_TITLE_DISPLAY), "MY POI (ft)");
    EXPECT_EQ(text(IDI_ACTIVEPOI_ACTIVEPOIBKGRD_ACTIVEPOIDISTANCE2VAL), "0.25mi");
}

// A language change while the activation page is open: its title takes the new distance unit
// at the next update (German is metric whatever the units say).
TEST_F(PoiAlertsOnCard, ActivationTitleFollowsALanguageChange)
{
    ASSERT_TRUE(startAtMainMenu());
    settings_buildMyPoiList(MYPOI_LIST);
    imperial(true);
    GuiWindow *page = settings_createActivePoiWindow("MY POI");
    ASSERT_NE(page, nullptr);
    guiex_doModal(guiex_getModalWindow(), page);
    runFor(20);
    auto title = [] { return std::string(static_cast<const char *>(GET_ICON(IDI_SETTINGS_ACTIVEPOI_TITLE_DISPLAY)->data)); };
    ASSERT_EQ(title(), "MY POI (ft)");
    guiex_sendEvent(page, WM_GUI_UPDATE, 0, 0);
    EXPECT_EQ(title(), "MY POI (ft)");
    la_setLanguage(4);
    settings_applyVoiceAndLanguage();
    EXPECT_TRUE(logged("pois with language change"));
    EXPECT_FALSE(logged("loaded 0 pois with language change"));
    guiex_sendEvent(page, WM_GUI_UPDATE, 0, 0);
    EXPECT_EQ(title(), "MY POI (m)");
}

// The type list holds map handles; a unit started again in the same process (tests, the
// settings benchmark) met the first unit's list during its start-up and crashed on it.
TEST_F(PoiAlertsOnCard, AModuleResetForgetsThePoiTypesOfTheMaps)
{
    ASSERT_TRUE(startAtMainMenu());
    ASSERT_GT(dipoitypelist_getCount(), 0);
    ASSERT_EQ(fwreset_all(), 1);
    EXPECT_EQ(dipoitypelist_getCount(), 0); // no maps are loaded now
}

} // namespace
