// Tests of the NMEA parser: field units and limits, checksums and talkers, line assembly, lost
// fixes, refused speeds and courses, satellite sets, sources and held values, logs and replay.
#include "engine/guidance/gpparse.h"

#include "platform/fileprov.h"
#include "platform/host/headless/hostunit.h"
#include "platform/host/headless/unitfixture.h"
#include "nmeagen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// "$" + body + "*HH" with the body's checksum.
std::string sentence(const std::string &body, bool lowerCase = false)
{
    unsigned sum = 0;
    for (char c : body) sum ^= static_cast<uint8_t>(c);
    char tail[8];
    std::snprintf(tail, sizeof tail, lowerCase ? "*%02x" : "*%02X", sum);
    return "$" + body + tail;
}

// Feeds the bytes and gives the result of each line end (CR and LF both end a line; the
// LF after a CR gives 0).
int feed(const std::string &bytes)
{
    int accepted = 0;
    for (char c : bytes) accepted += gpparse_putChar(static_cast<uint8_t>(c));
    return accepted;
}

int feedLine(const std::string &line) { return feed(line + "\r\n"); }

const std::string kExampleRmc = "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230306,003.1,W*61";

struct Position {
    int32_t longitude, latitude, timeOfDay, speed;
};
std::vector<Position> g_positions;
void recordPosition(int32_t longitude, int32_t latitude, int32_t timeOfDay, int32_t speed)
{
    g_positions.push_back({longitude, latitude, timeOfDay, speed});
}

class Gpparse : public testing::Test {
  protected:
    void SetUp() override
    {
        gpparse_reset();
        g_positions.clear();
    }
};

TEST_F(Gpparse, ExampleRmcPublishesTheFixAndCallsThePositionCallback)
{
    gpparse_setPositionCallback(recordPosition);
    EXPECT_EQ(feed(kExampleRmc + "\r"), 1);
    EXPECT_EQ(gpparse_getLastSentenceKind(), NMEA_KIND_RMC);
    EXPECT_TRUE(gpparse_isFixValid());
    EXPECT_EQ(gpparse_getTimeOfDay(), 45319000);
    EXPECT_EQ(gpparse_getLatitude(), 4811730);
    EXPECT_EQ(gpparse_getLongitude(), 1151666);
    EXPECT_EQ(gpparse_getSpeedKnots(), 224000);
    EXPECT_EQ(gpparse_getCourse(), 844000);
    EXPECT_EQ(gpparse_getDate(), 196387200u);
    ASSERT_EQ(g_positions.size(), 1u);
    EXPECT_EQ(g_positions[0].longitude, 1151666);
    EXPECT_EQ(g_positions[0].latitude, 4811730);
    EXPECT_EQ(g_positions[0].timeOfDay, 45319000);
    EXPECT_EQ(g_positions[0].speed, 224000);
    // 22.4 knots in the other units, whole and thousandths
    EXPECT_EQ(gpparse_getSpeedKmh(), 41);
    EXPECT_EQ(gpparse_getSpeedKmhFraction(), 475);
    EXPECT_EQ(gpparse_getSpeedMph(), 25);
    EXPECT_EQ(gpparse_getSpeedMphFraction(), 812);
    EXPECT_EQ(gpparse_getSpeedMps(), 11);
    EXPECT_EQ(gpparse_getSpeedMmps(), 11550);
    EXPECT_EQ(gpparse_getSpeedFps(), 37);
}

struct NumberCase {
    const char *what;
    int32_t (*parse)(const char *);
    const char *field;
    int32_t expected;
};

int32_t latitude(const char *field) { return gpparse_parseCoordinate(field, 90); }
int32_t longitude(const char *field) { return gpparse_parseCoordinate(field, 180); }

TEST(GpparseNumbers, FieldsParseToTheFixUnits)
{
    const NumberCase cases[] = {
        {"time", gpparse_parseTime, "235959.999", 86399999},
        {"time", gpparse_parseTime, "123519", 45319000},
        {"time", gpparse_parseTime, "123519.5", 45319500},
        {"time", gpparse_parseTime, "123519.05x", 45319050}, // decimals end at a non-digit
        {"time", gpparse_parseTime, "240000", GPS_NONE},
        {"time", gpparse_parseTime, "236000", GPS_NONE},
        {"time", gpparse_parseTime, "235960.999", 86400999}, // leap second
        {"time", gpparse_parseTime, "12a519", GPS_NONE},
        {"latitude", latitude, "4807.038", 4811730},
        {"latitude", latitude, "4807.10", 4811833},
        {"latitude", latitude, "4807.0380999", 4811730}, // beyond four decimals truncated
        {"latitude", latitude, "0000.0000", 0},
        {"latitude", latitude, "9000.0000", 9000000},
        {"latitude", latitude, "9000.0001", GPS_NONE},
        {"latitude", latitude, "36000.0000", GPS_NONE}, // 360 degrees
        {"latitude", latitude, "4860.0000", GPS_NONE},  // 60 minutes
        {"latitude", latitude, "4807", GPS_NONE},
        {"latitude", latitude, "48-7.038", GPS_NONE},
        {"latitude", latitude, "123456789.1", GPS_NONE},
        {"longitude", longitude, "01131.000", 1151666},
        {"longitude", longitude, "18000.0000", 18000000},
        {"longitude", longitude, "18000.0001", GPS_NONE},
        {"longitude", longitude, "72000.0000", GPS_NONE},
        {"fixed4", gpparse_parseFixed4, "022.4", 224000},
        {"fixed4", gpparse_parseFixed4, "0.12345", 1234},
        {"fixed4", gpparse_parseFixed4, "214747.9999", 2147479999},
        {"fixed4", gpparse_parseFixed4, "214748.0", GPS_NONE},
        {"fixed4", gpparse_parseFixed4, "5", GPS_NONE},
        {"fixed4", gpparse_parseFixed4, "1.2.3", GPS_NONE},
        {"fixed4", gpparse_parseFixed4, "-1.5", GPS_NONE},
        {"int", gpparse_parseInt, "12", 12},
        {"int", gpparse_parseInt, "12.5", 12},
        {"int", gpparse_parseInt, "", GPS_NONE},
        {"int", gpparse_parseInt, "1x", GPS_NONE},
        {"int", gpparse_parseInt, "99999999999", GPS_NONE},
    };
    for (const NumberCase &c : cases) EXPECT_EQ(c.parse(c.field), c.expected) << c.what << " " << c.field;
}

TEST(GpparseNumbers, FieldsStopAtCommaStarOrElevenCharacters)
{
    char field[GPPARSE_FIELD_SIZE];
    const char *line = "$GPXXX,ab,,123456789012345*00";
    const char *p = gpparse_nextField(line);
    EXPECT_EQ(gpparse_getField(p, field), 2);
    EXPECT_STREQ(field, "ab");
    p = gpparse_nextField(p);
    EXPECT_EQ(gpparse_getField(p, field), 0);
    p = gpparse_nextField(p);
    EXPECT_EQ(gpparse_getField(p, field), 11);
    EXPECT_STREQ(field, "12345678901");
    EXPECT_EQ(gpparse_nextField(p), nullptr);     // '*' ends the fields
    EXPECT_EQ(gpparse_getField("abc", field), 0); // no ',' or '*' before the end
}

// A sentence whose body checksum is 0x60, so that "*6" alone is its checksum.
std::string bodyWithChecksum60()
{
    std::string body = "GPGLL,,,,,,";
    unsigned sum = 0;
    for (char c : body) sum ^= static_cast<uint8_t>(c);
    body += static_cast<char>(sum ^ 0x60);
    return body;
}

TEST_F(Gpparse, ChecksumsAndSentenceNames)
{
    const std::string glitch = bodyWithChecksum60();
    struct Case {
        std::string line;
        int accepted;
        uint32_t bad; // bad-checksum count after the line
    } cases[] = {
        {kExampleRmc, 1, 0},
        {sentence("GPGLL,4916.45,N,12311.12,W,225444,A", true), 1, 0}, // lower-case digits
        {"$" + glitch + "*6", 1, 0},                                   // one digit: 0x60
        {"$" + glitch + "*60", 1, 0},
        {"$" + glitch + "*61", 0, 1},
        {"$" + glitch, 0, 2}, // no '*'
        {sentence("GPVTG,,,,,,,,"), 1, 2},
        {sentence("GPMSS,,,,"), 1, 2},
        {sentence("GNRMC,123519,A,4807.038,N,01131.000,E,,,,,"), 1, 2}, // combined talker
        {sentence("GPZDA,123519,23,03,2006,,"), 0, 2},                  // other kinds: not counted as bad
        {sentence("SDRMC,123519,A,4807.038,N,01131.000,E,,,,,"), 0, 2}, // a depth sounder's talker
        {sentence("GPRM"), 0, 2},
    };
    uint32_t accepted = 0;
    for (const Case &c : cases) {
        EXPECT_EQ(gpparse_parseSentence(c.line.c_str()), c.accepted) << c.line;
        accepted += c.accepted;
        EXPECT_EQ(gpparse_getStats().bad, c.bad) << c.line;
    }
    const GpsParseStats stats = gpparse_getStats();
    EXPECT_EQ(stats.full, accepted);
    EXPECT_EQ(stats.total, sizeof cases / sizeof cases[0]);
}

TEST_F(Gpparse, RecognisedSentencesSetTheLastKind)
{
    EXPECT_EQ(gpparse_getLastSentenceKind(), NMEA_KIND_OTHER);
    const struct {
        std::string line;
        NmeaKind kind;
    } cases[] = {
        {sentence("GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,"), NMEA_KIND_GGA},
        {sentence("GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1"), NMEA_KIND_GSA},
        {sentence("GPGSV,1,1,01,07,79,048,42"), NMEA_KIND_GSV},
        {kExampleRmc, NMEA_KIND_RMC},
        {sentence("GPGLL,4916.45,N,12311.12,W,225444,A"), NMEA_KIND_OTHER},
        {sentence("GNGSA,A,2,,,,,,,,,,,,,,,"), NMEA_KIND_GSA},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(feedLine(c.line), 1) << c.line;
        EXPECT_EQ(gpparse_getLastSentenceKind(), c.kind) << c.line;
    }
}

TEST_F(Gpparse, EverySatelliteSystemsTalkerIsRead)
{
    const char *const talkers[] = {"GP", "GN", "GL", "GA", "GB", "BD", "GQ", "GI", "IN"};
    for (const char *talker : talkers) {
        gpparse_reset();
        const std::string t = talker;
        EXPECT_EQ(feedLine(sentence(t + "RMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230306,,")), 1) << t;
        EXPECT_EQ(gpparse_getLatitude(), 4811730) << t;
        EXPECT_EQ(feedLine(sentence(t + "GGA,123519,4807.038,N,01131.000,E,1,07,0.9,545.4,M,46.9,M,,")), 1) << t;
        EXPECT_EQ(gpparse_getSatellitesUsed(), 7) << t;
        EXPECT_EQ(feedLine(sentence(t + "GSA,A,2,04,05,09,,,,,,,,,,2.5,1.3,2.1")), 1) << t;
        EXPECT_EQ(gpparse_getFixMode(), 2) << t;
        EXPECT_EQ(gpparse_getSatellitesUsed(), 3) << t;
        EXPECT_EQ(feedLine(sentence(t + "GSV,1,1,01,04,79,048,42")), 1) << t;
        EXPECT_EQ(gpparse_getSatPrn(0), 4) << t;
        EXPECT_EQ(gpparse_getLastSentenceKind(), NMEA_KIND_GSV) << t;
    }
    for (const char *other : {"SD", "II", "WI", "GX", "P ", "EC"}) {
        gpparse_reset();
        EXPECT_EQ(feedLine(sentence(std::string(other) + "RMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230306,,")), 0)
            << other;
        EXPECT_FALSE(gpparse_isFixValid()) << other;
    }
}

// A receiver that sends no GSA: the fix mode and the satellites used come from GGA, and
// without GGA from RMC, so that the fix the unit navigates on is also the fix it shows.
TEST_F(Gpparse, FixModeComesFromWhateverTheReceiverSends)
{
    const std::string rmcFix = sentence("GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230306,,");
    const std::string rmcLost = sentence("GPRMC,123519,V,,,,,,,230306,,");
    const std::string gga8 = sentence("GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,");
    const std::string gga3 = sentence("GPGGA,123519,4807.038,N,01131.000,E,1,03,0.9,545.4,M,46.9,M,,");
    const std::string ggaNone = sentence("GPGGA,123519,,,,,0,00,,,M,,M,,");
    const std::string gsa2d = sentence("GPGSA,A,2,04,05,09,,,,,,,,,,2.5,1.3,2.1");
    const struct {
        std::vector<std::string> lines;
        uint8_t fixMode, used;
    } cases[] = {
        {{}, 0, 0},
        {{rmcLost}, 1, 0},
        {{rmcFix}, 2, 0},
        {{gga8, rmcFix}, 3, 8},
        {{gga3, rmcFix}, 2, 3},
        {{ggaNone, rmcLost}, 1, 0},
        {{gga8, gsa2d, rmcFix}, 2, 3}, // GSA says what it knows
    };
    for (const auto &c : cases) {
        gpparse_reset();
        std::string all;
        for (const std::string &line : c.lines) {
            EXPECT_EQ(feedLine(line), 1) << line;
            all += line + " ";
        }
        EXPECT_EQ(gpparse_getFixMode(), c.fixMode) << all;
        EXPECT_EQ(gpparse_getSatellitesUsed(), c.used) << all;
    }
    // after a reset of the parser nothing is left of the GGA before it
    gpparse_reset();
    feedLine(gga8);
    gpparse_init();
    feedLine(rmcLost);
    EXPECT_EQ(gpparse_getFixMode(), 1);
}

// One second of a receiver of four systems: a GSA per system names the satellites of the fix,
// a GSV set per system (and a second signal of GPS) lists those in view, each once.
TEST_F(Gpparse, SatellitesOfSeveralSystemsInOneSecond)
{
    const std::string second[] = {
        sentence("GNGGA,123519,4807.038,N,01131.000,E,1,09,0.9,545.4,M,46.9,M,,"),
        sentence("GNGSA,A,3,04,09,,,,,,,,,,,1.5,0.9,1.2,1"),
        sentence("GNGSA,A,3,65,72,,,,,,,,,,,1.5,0.9,1.2,2"),
        sentence("GNGSA,A,3,04,11,,,,,,,,,,,1.5,0.9,1.2,3"),
        sentence("GNGSA,A,3,07,,,,,,,,,,,,1.5,0.9,1.2,4"),
        sentence("GPGSV,2,1,05,04,40,100,44,09,30,200,38,12,10,300,00,17,05,010,21,1"),
        sentence("GPGSV,2,2,05,19,15,020,30,1"),
        sentence("GLGSV,1,1,02,65,50,150,40,72,20,250,35,1"),
        sentence("GAGSV,1,1,02,04,60,060,41,11,25,160,36,7"),
        sentence("GBGSV,1,1,01,07,70,070,39,1"),
        sentence("GPGSV,1,1,02,04,40,100,47,09,30,200,00,8"), // the L5 signal of two GPS satellites
        sentence("GNRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230306,,"),
    };
    for (int round = 0; round < 2; ++round) { // the next second lists them afresh
        for (const std::string &line : second) ASSERT_EQ(feedLine(line), 1) << line;
        EXPECT_EQ(gpparse_getFixMode(), 3);
        EXPECT_EQ(gpparse_getSatellitesUsed(), 7);
        EXPECT_EQ(gpparse_getSatellitesInView(), 10);
        const struct {
            uint8_t prn;
            GnssSystem system;
            uint8_t snr;
            bool used;
        } expected[] = {{4, GNSS_GPS, 47, true},      {9, GNSS_GPS, 38, true},     {12, GNSS_GPS, 0, false},
                        {17, GNSS_GPS, 21, false},    {19, GNSS_GPS, 30, false},   {65, GNSS_GLONASS, 40, true},
                        {72, GNSS_GLONASS, 35, true}, {4, GNSS_GALILEO, 41, true}, {11, GNSS_GALILEO, 36, true},
                        {7, GNSS_BEIDOU, 39, true}};
        for (int slot = 0; slot < 10; ++slot) {
            EXPECT_EQ(gpparse_getSatPrn(slot), expected[slot].prn) << slot;
            EXPECT_EQ(gpparse_getSatSystem(slot), expected[slot].system) << slot;
            EXPECT_EQ(gpparse_getSatSnr(slot), expected[slot].snr) << slot;
            EXPECT_EQ(gpparse_isSatUsed(slot), expected[slot].used) << slot;
        }
        EXPECT_EQ(gpparse_getSatPrn(10), 0);
        EXPECT_EQ(gpparse_getGsvTrailer(), 9);
    }
}

// What a second's sentences say of the satellites used and tracked: a satellite used on two
// signals, named in a GSA per signal, is one satellite; one used before its system's GSV has come
// is tracked beside those heard, not in their place; without GSV, the used ones are the tracked.
TEST_F(Gpparse, EachSatelliteCountsOnceAsUsedAndAsTracked)
{
    const std::string gga = sentence("GNGGA,123519,4807.038,N,01131.000,E,1,05,0.9,545.4,M,46.9,M,,");
    const std::string gpsUsed = sentence("GNGSA,A,3,04,09,,,,,,,,,,,1.5,0.9,1.2,1"),
                      glonassUsed = sentence("GNGSA,A,3,65,72,,,,,,,,,,,1.5,0.9,1.2,2"),
                      gpsL5Used = sentence("GNGSA,A,3,04,,,,,,,,,,,,1.5,0.9,1.2,1"),
                      gpsHeard = sentence("GPGSV,1,1,03,04,40,100,44,09,30,200,38,17,05,010,21,1"),
                      glonassHeard = sentence("GLGSV,1,1,02,65,50,150,40,72,20,250,35,1");
    struct Case {
        const char *what;
        std::vector<std::string> lines;
        int used, tracked;
    };
    const Case cases[] = {
        {"two systems, all heard", {gga, gpsUsed, glonassUsed, gpsHeard, glonassHeard}, 4, 5},
        {"GPS used on two signals", {gga, gpsUsed, gpsL5Used, glonassUsed, gpsHeard, glonassHeard}, 4, 5},
        {"the same GSA twice", {gga, gpsUsed, gpsUsed, glonassUsed, glonassUsed, gpsHeard, glonassHeard}, 4, 5},
        {"GLONASS used, its GSV not come yet", {gga, gpsUsed, glonassUsed, gpsHeard}, 4, 5},
        {"no GSV at all", {gga, gpsUsed, glonassUsed}, 4, 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        gpparse_init();
        for (int round = 0; round < 2; ++round) { // the next second the same
            for (const std::string &line : c.lines) ASSERT_EQ(feedLine(line), 1) << line;
            feedLine(sentence("GNRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230306,,"));
            EXPECT_EQ(gpparse_getSatellitesUsed(), c.used);
            EXPECT_EQ(gpparse_getSatellitesTracked(), c.tracked);
        }
    }
    // A receiver of RMC and GGA only: the GGA's count is what is known.
    gpparse_init();
    feedLine(sentence("GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,"));
    EXPECT_EQ(gpparse_getSatellitesTracked(), 8);
}

// Thirteen satellites of one system come as a set of four messages; all of them are kept.
TEST_F(Gpparse, ASetOfFourMessagesIsKeptWhole)
{
    const std::string set[] = {
        sentence("GPGSV,4,1,13,08,04,082,17,09,51,276,42,11,01,043,,12,11,214,29"),
        sentence("GPGSV,4,2,13,15,73,189,40,17,30,099,25,18,33,285,39,22,17,319,37"),
        sentence("GPGSV,4,3,13,24,03,335,,26,46,142,,27,69,284,44,28,32,052,31"),
        sentence("GPGSV,4,4,13,33,28,204,38"),
    };
    for (int k = 0; k < 4; ++k) {
        feedLine(set[k]);
        EXPECT_EQ(gpparse_isSatelliteSetComplete(), k == 3) << k;
    }
    EXPECT_EQ(gpparse_getSatellitesInView(), 13);
    EXPECT_EQ(gpparse_getSatPrn(12), 33);
    EXPECT_EQ(gpparse_getSatSnr(12), 38);
    EXPECT_EQ(gpparse_getGsvTrailer(), 10);
    // the last message without the third: not complete
    feedLine(set[0]);
    feedLine(set[1]);
    feedLine(set[3]);
    EXPECT_FALSE(gpparse_isSatelliteSetComplete());
}

// A second of a receiver of four systems with 28 satellites in view (tools/nmeagen's sky): every
// one is kept once with its system, the 17 of the combined GSAs are the used ones.
TEST_F(Gpparse, TwentyEightSatellitesOfFourSystemsAreAllKept)
{
    nmeagen::Fix fix;
    fix.valid = true;
    std::string bytes = nmeagen::systemsSatellites(fix);
    for (int round = 0; round < 2; ++round) {
        EXPECT_GT(feed(bytes), 0);
        EXPECT_EQ(gpparse_getSatellitesInView(), 28);
        EXPECT_EQ(gpparse_getGsvTrailer(), 25);
        EXPECT_EQ(gpparse_getSatellitesUsed(), 17);
        int used = 0;
        for (int k = 0; k < 28; ++k) {
            const nmeagen::SkySatellite &sky = nmeagen::kSystemsSky[k];
            EXPECT_EQ(gpparse_getSatPrn(k), sky.prn) << k;
            EXPECT_EQ(gpparse_getSatSystem(k), sky.system) << k;
            EXPECT_EQ(gpparse_getSatSnr(k), sky.snr < 0 ? 0 : sky.snr) << k;
            EXPECT_EQ(gpparse_isSatUsed(k), sky.used) << k;
            used += gpparse_isSatUsed(k);
        }
        EXPECT_EQ(used, 17);
        EXPECT_EQ(gpparse_getSatPrn(28), 0);
    }
}

// Five and six systems on two signals (tools/nmeagen's sky): ten and twelve GSV sets a second
// make one record, each satellite once with its stronger signal, the whole sky and the whole fix
// read between any two sets or GSAs.
TEST_F(Gpparse, SetsOfFiveAndSixSystemsOnTwoSignalsMakeOneSecond)
{
    const struct {
        int systems, inView, heard, used;
    } cases[] = {{5, 40, 37, 32}, {6, 45, 42, 36}};
    nmeagen::Fix fix;
    fix.valid = true;
    for (const auto &c : cases) {
        gpparse_reset();
        const std::string bytes = nmeagen::systemsSatellites(fix, c.systems);
        std::vector<std::string> lines;
        for (size_t at = 0, end; (end = bytes.find("\r\n", at)) != std::string::npos; at = end + 2)
            lines.push_back(bytes.substr(at, end + 2 - at));
        // The first second whole, then one read after each GSA and each set of the next seconds.
        auto betweenSets = [] {
            const NmeaKind kind = gpparse_getLastSentenceKind();
            return kind == NMEA_KIND_GSA || (kind == NMEA_KIND_GSV && gpparse_isSatelliteSetComplete());
        };
        for (int read = 0, line = 0; read < 40; ++read) {
            if (read == 0) EXPECT_GT(feed(bytes), 0);
            else {
                do EXPECT_EQ(feed(lines[size_t(line++) % lines.size()]), 1);
                while (!betweenSets());
            }
            SCOPED_TRACE(testing::Message() << c.systems << " systems, read " << read + 1 << " after line " << line);
            EXPECT_EQ(gpparse_getSatellitesInView(), c.inView);
            EXPECT_EQ(gpparse_getGsvTrailer(), c.heard);
            EXPECT_EQ(gpparse_getSatellitesUsed(), c.used);
            int listed = 0;
            for (const nmeagen::SkySatellite &sky : nmeagen::kDualSky) {
                if (sky.system > c.systems) continue;
                int found = 0;
                for (int k = 0; k < GPPARSE_SAT_SLOTS; ++k) {
                    if (gpparse_getSatPrn(k) != sky.prn || gpparse_getSatSystem(k) != sky.system) continue;
                    ++found;
                    EXPECT_EQ(gpparse_getSatSnr(k), std::max({sky.snr, sky.snr2, 0})) << sky.talker << sky.prn;
                    EXPECT_EQ(gpparse_getSatElevation(k), sky.elevation) << sky.talker << sky.prn;
                    EXPECT_EQ(gpparse_isSatUsed(k), sky.used) << sky.talker << sky.prn;
                }
                EXPECT_EQ(found, 1) << sky.talker << sky.prn;
                ++listed;
            }
            EXPECT_EQ(listed, c.inView);
            EXPECT_EQ(gpparse_getSatPrn(c.inView), 0);
        }
    }
}

// A second of more satellites than the record holds (ten BeiDou signals of twelve satellites
// each) stays one second: the strongest are kept, and the next second is the same.
TEST_F(Gpparse, ASkyBeyondThePoolKeepsItsStrongestInOneSecond)
{
    constexpr int kSets = 10, kPerSet = 12;
    auto snrOf = [](int prn) { return 10 + prn * 37 % 80; };
    std::string bytes;
    for (int set = 0; set < kSets; ++set)
        for (int m = 0; m < 3; ++m) {
            std::string body = "GBGSV,3," + std::to_string(m + 1) + ",12";
            for (int k = 0; k < 4; ++k) {
                const int prn = set * kPerSet + m * 4 + k + 1;
                char block[32];
                std::snprintf(block, sizeof block, ",%d,%d,%d,%d", prn, 10 + prn % 80, prn * 3 % 360, snrOf(prn));
                body += block;
            }
            bytes += sentence(body + "," + "123456789A"[set]) + "\r\n";
        }
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(testing::Message() << "second " << round + 1);
        EXPECT_EQ(feed(bytes), kSets * 3);
        EXPECT_EQ(gpparse_getSatellitesInView(), kSets * kPerSet);
        EXPECT_EQ(gpparse_getGsvTrailer(), GPPARSE_SAT_SLOTS);
        bool kept[kSets * kPerSet + 1] = {};
        for (int k = 0; k < GPPARSE_SAT_SLOTS; ++k) {
            const int prn = gpparse_getSatPrn(k);
            ASSERT_TRUE(prn >= 1 && prn <= kSets * kPerSet) << k;
            EXPECT_FALSE(kept[prn]) << prn << " twice";
            kept[prn] = true;
            EXPECT_EQ(gpparse_getSatSnr(k), snrOf(prn)) << prn;
            EXPECT_EQ(gpparse_getSatElevation(k), 10 + prn % 80) << prn;
        }
        int weakestKept = 99, strongestLeft = 0;
        for (int prn = 1; prn <= kSets * kPerSet; ++prn) {
            if (kept[prn]) weakestKept = std::min(weakestKept, snrOf(prn));
            else strongestLeft = std::max(strongestLeft, snrOf(prn));
        }
        EXPECT_GE(weakestKept, strongestLeft);
    }
}

TEST_F(Gpparse, LinesAreAssembledFromTheLastDollarToAnyControlByte)
{
    EXPECT_EQ(feed("garbage$GPGLL,junk" + kExampleRmc + "\n"), 1);
    EXPECT_EQ(feed(kExampleRmc + '\x00'), 1);
    EXPECT_EQ(feed(kExampleRmc + '\xb5'), 1); // any byte above 0x7E ends a line too
    EXPECT_EQ(feed("\r\n\r\n\x01\x7f"), 0);
    EXPECT_EQ(gpparse_getStats().total, 3u); // empty lines are not handed on

    // 300 printable characters: the line is dropped at the 255th, and the rest, without
    // its '$', is refused however valid it looks.
    const std::string body = kExampleRmc.substr(1);
    std::string overlong = "$" + std::string(253, 'A') + "X" + body + "\r";
    EXPECT_EQ(feed(overlong), 0);
    EXPECT_EQ(feed("$" + std::string(299, 'B') + "\r"), 0);
    // exactly 254 characters is still a line (rejected for its checksum only)
    const uint32_t bad = gpparse_getStats().bad;
    EXPECT_EQ(feed("$" + std::string(253, 'C') + "\r"), 0);
    EXPECT_EQ(gpparse_getStats().bad, bad + 1);
    EXPECT_EQ(feed(kExampleRmc + "\r"), 1);
}

TEST_F(Gpparse, RmcFieldsBelowTheirMinimumLengthStayUnset)
{
    ASSERT_EQ(feedLine(sentence("GPRMC,12351,A,4807.1,N,01131.000,E,22,084.4,23030,,")), 1);
    EXPECT_EQ(gpparse_getTimeOfDay(), GPS_NONE);
    EXPECT_EQ(gpparse_getLatitude(), GPS_NONE);
    EXPECT_EQ(gpparse_getLongitude(), 1151666);
    EXPECT_EQ(gpparse_getSpeedKnots(), GPS_NONE);
    EXPECT_EQ(gpparse_getCourse(), 844000);
    EXPECT_EQ(gpparse_getDate(), GPS_NO_DATE);
    EXPECT_FALSE(gpparse_isFixValid()); // 'A' without a latitude is no fix
}

TEST_F(Gpparse, HemispheresNegate)
{
    ASSERT_EQ(feedLine(sentence("GPRMC,095305.802,A,2712.6547,S,15303.1350,W,1.93,133.96,080407,,,A")), 1);
    EXPECT_EQ(gpparse_getLatitude(), -2721091);
    EXPECT_EQ(gpparse_getLongitude(), -15305225);
    EXPECT_EQ(gpparse_getTimeOfDay(), 35585802);
}

TEST_F(Gpparse, ReceiverThatLosesItsFixIsNoLongerValid)
{
    const struct {
        std::string lostFix;
        int32_t latitudeAfter;
    } cases[] = {
        {sentence("GPRMC,,V,,,,,,,,,,N"), 4811730},                                 // nothing usable
        {sentence("GPRMC,123520,V,4807.040,N,01131.000,E,,,230306,,"), 4811733},    // status V
        {sentence("GPRMC,123520,A,,,,,0.0,,230306,,"), GPS_NONE},                   // no position
        {sentence("GPRMC,123520,A,36000.0000,N,01131.000,E,,,230306,,"), GPS_NONE}, // impossible
    };
    for (const auto &c : cases) {
        gpparse_reset();
        gpparse_setPositionCallback(recordPosition);
        g_positions.clear();
        ASSERT_EQ(feedLine(kExampleRmc), 1);
        ASSERT_TRUE(gpparse_isFixValid());
        EXPECT_EQ(feedLine(c.lostFix), 1) << c.lostFix; // still accepted
        EXPECT_FALSE(gpparse_isFixValid()) << c.lostFix;
        EXPECT_EQ(gpparse_getLatitude(), c.latitudeAfter) << c.lostFix;
        EXPECT_EQ(g_positions.size(), 1u) << c.lostFix; // no callback without a fix
        ASSERT_EQ(feedLine(kExampleRmc), 1);
        EXPECT_TRUE(gpparse_isFixValid());
    }
}

TEST_F(Gpparse, ImpossibleSpeedAndCourseAreRefused)
{
    ASSERT_EQ(feedLine(sentence("GPRMC,123519,A,4807.038,N,01131.000,E,99999.0,360.0,230306,,")), 1);
    EXPECT_EQ(gpparse_getSpeedKnots(), GPS_NONE);
    EXPECT_EQ(gpparse_getCourse(), GPS_NONE);
    EXPECT_EQ(gpparse_getSpeedKmh(), 0);
    ASSERT_EQ(feedLine(sentence("GPRMC,123519,A,4807.038,N,01131.000,E,1000.0,359.9999,230306,,")), 1);
    EXPECT_EQ(gpparse_getSpeedKnots(), 10000000);
    EXPECT_EQ(gpparse_getCourse(), 3599999);
    EXPECT_EQ(gpparse_getSpeedMph(), 1152);
}

TEST_F(Gpparse, GgaAndGsaRecords)
{
    ASSERT_EQ(feedLine(sentence("GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,-45.4,M,46.9,M,,")), 1);
    EXPECT_EQ(gpparse_getAltitude(), -45);
    ASSERT_EQ(feedLine(sentence("GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1")), 1);
    EXPECT_EQ(gpparse_getFixMode(), 3);
    EXPECT_EQ(gpparse_getSatellitesUsed(), 5);
    const uint8_t used[GPPARSE_SAT_SLOTS] = {4, 5, 0, 9, 12, 0, 0, 24};
    for (int slot = 0; slot < GPPARSE_SAT_SLOTS; ++slot) EXPECT_EQ(gpparse_getUsedPrn(slot), used[slot]) << slot;
    EXPECT_EQ(gpparse_getUsedPrn(GPPARSE_SAT_SLOTS), 0);
    // a GSA without a fix type of 2 or 3 and nothing else leaves the published record
    ASSERT_EQ(feedLine(sentence("GPGSA,,1,,,,,,,,,,,,,,,")), 1);
    EXPECT_EQ(gpparse_getFixMode(), 3);
}

TEST_F(Gpparse, SatelliteSets)
{
    const std::string first = sentence("GPGSV,3,1,11,03,03,111,00,04,15,270,00,06,01,010,00,13,06,292,00");
    const std::string second = sentence("GPGSV,3,2,11,14,25,170,00,16,57,208,39,18,67,296,40,19,40,246,00");
    const std::string third = sentence("GPGSV,3,3,11,22,42,067,42,24,14,311,43,27,05,244,00,,,,");

    feedLine(first);
    EXPECT_FALSE(gpparse_isSatelliteSetComplete());
    EXPECT_EQ(gpparse_getSatellitesInView(), 11); // published message by message
    EXPECT_EQ(gpparse_getSatPrn(3), 13);
    feedLine(second);
    EXPECT_EQ(gpparse_getSatellitesWithSignal(), 2);
    feedLine(third);
    EXPECT_TRUE(gpparse_isSatelliteSetComplete());
    EXPECT_EQ(gpparse_getSatPrn(9), 24);
    EXPECT_EQ(gpparse_getSatElevation(9), 14);
    EXPECT_EQ(gpparse_getSatAzimuth(9), 311);
    EXPECT_EQ(gpparse_getSatSnr(9), 43);
    EXPECT_EQ(gpparse_getSatPrn(11), 0);
    EXPECT_EQ(gpparse_getGsvTrailer(), 4);

    // message 1 then 3 without 2: not complete, but slots 8..11 are taken
    feedLine(first);
    feedLine(third);
    EXPECT_FALSE(gpparse_isSatelliteSetComplete());
    EXPECT_EQ(gpparse_getSatPrn(8), 22);
    EXPECT_EQ(gpparse_getSatPrn(4), 0);

    // sets of ten messages, a missing count or a message beyond its set are not taken
    for (const std::string &line : {sentence("GPGSV,10,1,37,01,01,001,01,02,02,002,02,05,05,005,05,07,07,007,07"),
                                    sentence("GPGSV,,1,13,01,01,001,01,02,02,002,02,05,05,005,05,07,07,007,07"),
                                    sentence("GPGSV,2,3,13,01,01,001,01,02,02,002,02,05,05,005,05,07,07,007,07"),
                                    sentence("GPGSV,2,x,13,01,01,001,01,02,02,002,02,05,05,005,05,07,07,007,07")}) {
        EXPECT_EQ(feedLine(line), 1) << line;
        EXPECT_EQ(gpparse_getSatPrn(8), 22) << line;
        EXPECT_EQ(gpparse_getSatellitesInView(), 11) << line;
    }

    // a one-message set completes at once; values beyond their range are not taken
    feedLine(sentence("GPGSV,1,1,02,300,95,400,120,09,00,000,24"));
    EXPECT_TRUE(gpparse_isSatelliteSetComplete());
    EXPECT_EQ(gpparse_getSatPrn(0), 0);
    EXPECT_EQ(gpparse_getSatElevation(0), 0);
    EXPECT_EQ(gpparse_getSatAzimuth(0), 0);
    EXPECT_EQ(gpparse_getSatSnr(0), 0);
    EXPECT_EQ(gpparse_getSatPrn(1), 9);
    EXPECT_EQ(gpparse_getGsvTrailer(), 1);
}

// Satellites the receiver no longer reports are not in view: ten fixes without a GSV empty the
// published sky, a receiver that sends its GSV every few seconds keeps it, and the next GSV after
// the silence shows its own satellites only.
TEST_F(Gpparse, SatellitesNoLongerReportedLeaveTheSky)
{
    const std::string rmc = sentence("GPRMC,123519,A,4807.038,N,01131.000,E,000.0,000.0,230306,,");
    const std::string twoSats = sentence("GPGSV,1,1,02,04,40,100,44,09,30,200,38");
    const std::string otherSat = sentence("GPGSV,1,1,01,17,05,010,21");
    struct Case {
        const char *what;
        int gsvEvery; // fixes from one GSV to the next; 0 none after the first
        int fixes;    // after the first GSV
        uint8_t inView, prn0, trailer;
    } cases[] = {
        {"a GSV every second", 1, 30, 2, 4, 2},
        {"a GSV every five seconds", 5, 30, 2, 4, 2},
        {"a GSV every nine seconds", 9, 30, 2, 4, 2},
        {"nine fixes after the last GSV", 0, 9, 2, 4, 2},
        {"ten fixes after the last GSV", 0, 10, 0, 0, 0},
        {"a minute after the last GSV", 0, 60, 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        gpparse_reset();
        ASSERT_EQ(feedLine(twoSats), 1);
        for (int fix = 1; fix <= c.fixes; ++fix) {
            ASSERT_EQ(feedLine(rmc), 1);
            if (c.gsvEvery > 0 && fix % c.gsvEvery == 0 && fix < c.fixes) {
                ASSERT_EQ(feedLine(twoSats), 1);
            }
        }
        EXPECT_EQ(gpparse_getSatellitesInView(), c.inView);
        EXPECT_EQ(gpparse_getSatPrn(0), c.prn0);
        EXPECT_EQ(gpparse_getGsvTrailer(), c.trailer);
        EXPECT_EQ(gpparse_isSatelliteSetComplete(), c.inView != 0);
        EXPECT_TRUE(gpparse_isFixValid()) << "the fix goes on without satellites";
    }
    // After the silence a receiver reporting another satellite shows that one alone.
    ASSERT_EQ(feedLine(otherSat), 1);
    EXPECT_EQ(gpparse_getSatellitesInView(), 1);
    EXPECT_EQ(gpparse_getSatPrn(0), 17);
    EXPECT_EQ(gpparse_getSatPrn(1), 0);
    EXPECT_EQ(gpparse_getGsvTrailer(), 1);
}

TEST_F(Gpparse, SourcesAndHeldValues)
{
    ASSERT_EQ(feedLine(kExampleRmc), 1);
    for (GpsSource held : {GPS_SOURCE_MANUAL, GPS_SOURCE_HELD}) {
        gpparse_setSource(held);
        EXPECT_FALSE(gpparse_isFixValid());
        EXPECT_EQ(gpparse_getLongitude(), GPS_NONE);
        EXPECT_EQ(gpparse_getTimeOfDay(), GPS_NO_TIME_OF_DAY);
        EXPECT_EQ(gpparse_getCourse(), GPS_NO_COURSE);
        EXPECT_EQ(gpparse_getSpeedKnots(), 0);
        EXPECT_EQ(gpparse_getFixMode(), 1);
        EXPECT_EQ(gpparse_getDate(), 196387200u); // the records answer whatever the source
    }
    gpparse_setLongitude(1151666);
    EXPECT_FALSE(gpparse_isFixValid());
    gpparse_setLatitude(4811730);
    EXPECT_TRUE(gpparse_isFixValid());
    gpparse_setCourse(64);
    EXPECT_EQ(gpparse_getCourse(), 900000);
    gpparse_setCourse(1);
    EXPECT_EQ(gpparse_getCourse(), 14062);

    gpparse_setSource(GPS_SOURCE_SIMULATION);
    EXPECT_TRUE(gpparse_isFixValid());
    EXPECT_EQ(gpparse_getFixMode(), 3);
    EXPECT_EQ(gpparse_getAltitude(), 10);

    gpparse_setSource(GPS_SOURCE_REPLAY); // replayed sentences fill the records
    EXPECT_EQ(gpparse_getLatitude(), 4811730);

    gpparse_setSource(7);
    EXPECT_FALSE(gpparse_isFixValid());
    EXPECT_EQ(gpparse_getLongitude(), GPS_NONE);
    EXPECT_EQ(gpparse_getCourse(), GPS_NO_COURSE);
    EXPECT_EQ(gpparse_getFixMode(), GPS_NO_FIX_MODE);

    // init returns to the receiver with the held values and records cleared
    EXPECT_EQ(gpparse_init(), 1);
    EXPECT_EQ(gpparse_getSource(), GPS_SOURCE_RECEIVER);
    EXPECT_FALSE(gpparse_isFixValid());
    EXPECT_EQ(gpparse_getLatitude(), GPS_NONE);
    EXPECT_EQ(gpparse_getLastSentenceKind(), NMEA_KIND_OTHER);
    gpparse_setRmcValid();
    EXPECT_TRUE(gpparse_isFixValid());
}

TEST_F(Gpparse, InitKeepsTheLineBeingReceived)
{
    feed(kExampleRmc.substr(0, 20));
    gpparse_init();
    EXPECT_EQ(feed(kExampleRmc.substr(20) + "\r"), 1);
    EXPECT_EQ(gpparse_getLatitude(), 4811730);
}

// Files on the simulated unit: the logs, the replay and the file-name provider.
class GpparseFiles : public UnitFixture {
  protected:
    void SetUp() override
    {
        UnitFixture::SetUp();
        gpparse_reset();
    }
    void TearDown() override
    {
        gpparse_reset(); // closes what a test left open
        UnitFixture::TearDown();
    }
};

TEST_F(GpparseFiles, LogsKeepAcceptedSentencesAndEveryRawByte)
{
    ASSERT_TRUE(gpparse_openLog("a:\\gps.nmea"));
    EXPECT_TRUE(gpparse_isLogging());
    const std::string gll = sentence("GPGLL,4916.45,N,12311.12,W,225444,A");
    const std::string bad = "$GPGLL,4916.45,N*00";
    feed(gll + "\n" + bad + "\r\n" + sentence("GPZDA,1,2,3") + "\r\n" + kExampleRmc + "\r\n");
    gpparse_closeLog();
    EXPECT_FALSE(gpparse_isLogging());
    EXPECT_EQ(readFile('a', "gps.nmea"), gll + "\r\n" + kExampleRmc + "\r\n");
    EXPECT_EQ(readFile('a', "gps.nmea.raw"),
              gll + "\n" + bad + "\r\n" + sentence("GPZDA,1,2,3") + "\r\n" + kExampleRmc + "\r\n");
    EXPECT_EQ(gpparse_getStats().bad, 1u);
}

TEST_F(GpparseFiles, InitClosesTheNmeaLogButNotTheRawLog)
{
    ASSERT_TRUE(gpparse_openLog("a:\\gps.nmea"));
    gpparse_init();
    EXPECT_FALSE(gpparse_isLogging());
    feed(kExampleRmc + "\r");
    gpparse_closeLog();
    EXPECT_EQ(readFile('a', "gps.nmea"), "");
    EXPECT_EQ(readFile('a', "gps.nmea.raw"), kExampleRmc + "\r");
}

TEST_F(GpparseFiles, ReplayReplacesReceivedLinesUntilItsEnd)
{
    const std::string second = sentence("GPRMC,123520,A,2712.6547,S,15303.1350,W,1.93,133.96,230306,,");
    const std::string line80 = sentence("GPGLL,4916.45,N,12311.12,W,225444,A," + std::string(40, '0'));
    const std::string line81 = "$" + std::string(80, 'X');
    ASSERT_EQ(line80.size(), 80u);
    writeFile('b', "track.nmea", kExampleRmc + "\r\n" + line80 + "\n" + line81 + "\n" + second);
    gpparse_setSource(GPS_SOURCE_MANUAL);
    ASSERT_TRUE(gpparse_openReplayFile("b:\\track.nmea"));
    ASSERT_EQ(gpparse_startReplay(), 1);
    EXPECT_TRUE(gpparse_isReplaying());

    const std::string received = sentence("GPGGA,000000,0000.000,N,00000.000,E,0,0,,,,,,,");
    EXPECT_EQ(feedLine(received), 1); // its CR is handed to the parser, read from the file
    EXPECT_EQ(gpparse_getLatitude(), 4811730);
    EXPECT_EQ(gpparse_getLastSentenceKind(), NMEA_KIND_RMC);
    EXPECT_EQ(feedLine(received), 1); // the 80-character line
    EXPECT_EQ(gpparse_getLastSentenceKind(), NMEA_KIND_OTHER);
    EXPECT_EQ(feedLine(received), 0); // 81 characters: too long
    EXPECT_EQ(gpparse_getStats().overflows, 1u);
    EXPECT_NE(host_debugOutput().find("GPS track play buffer overflow!"), std::string::npos);
    EXPECT_EQ(feedLine(received), 0); // the rest of it up to its LF: an empty line
    EXPECT_EQ(feedLine(received), 1); // the last line has no LF: handled, and the replay ends
    EXPECT_EQ(gpparse_getSource(), GPS_SOURCE_MANUAL);
    EXPECT_FALSE(gpparse_isReplaying());
    EXPECT_EQ(gpparse_getTimeOfDay(), GPS_NO_TIME_OF_DAY); // held values again
    gpparse_setSource(GPS_SOURCE_RECEIVER);
    EXPECT_EQ(gpparse_getLongitude(), -15305225);
    EXPECT_EQ(feedLine(received), 1); // the receiver's own line again
    EXPECT_EQ(gpparse_getLastSentenceKind(), NMEA_KIND_GGA);
    EXPECT_EQ(gpparse_startReplay(), 0);
}

int g_providerCalls;
int missingLog(int index, char *buffer)
{
    ++g_providerCalls;
    if (index > 0) return 0;
    std::strcpy(buffer, "c:\\no\\such\\folder\\gps.log");
    return 1;
}
int presentReplay(int index, char *buffer)
{
    if (index > 0) return 0;
    std::strcpy(buffer, "b:\\replay.nmea");
    return 1;
}

TEST_F(GpparseFiles, InitGoesOnWithoutALogThatCannotBeOpened)
{
    g_providerCalls = 0; // a repeated run counts afresh
    writeFile('b', "replay.nmea", kExampleRmc + "\n");
    filename_addKind("log:", missingLog);
    filename_addKind("replay:", presentReplay);
    EXPECT_EQ(gpparse_init(), 1);
    EXPECT_EQ(g_providerCalls, 1);
    EXPECT_FALSE(gpparse_isLogging());
    EXPECT_NE(host_debugOutput().find("cannot open GPS log"), std::string::npos);
    EXPECT_TRUE(gpparse_isReplaying());
    EXPECT_EQ(feed("$\r"), 1);
    EXPECT_EQ(gpparse_getLatitude(), 4811730);
    EXPECT_EQ(feed("$\r"), 0); // the end of the file: an empty line, and the replay stops
    EXPECT_EQ(gpparse_getSource(), GPS_SOURCE_RECEIVER);
}

TEST_F(GpparseFiles, TimeOfAnInvalidSourceIsLogged)
{
    gpparse_setSource(9);
    EXPECT_EQ(gpparse_getTimeOfDay(), GPS_NONE);
    EXPECT_NE(host_debugOutput().find("invalid gps context"), std::string::npos);
}

} // namespace

// The way a car drove is the course of its latest fix at 5 m/s or more: a standing or crawling
// receiver's course is noise, and a fix without a course tells nothing.
TEST_F(Gpparse, TheDrivenCourseIsTheLastOneAtDrivingSpeed)
{
    struct Case {
        const char *what;
        std::vector<std::pair<const char *, const char *>> fixes; // knots, course
        int32_t driven;
    };
    const Case cases[] = {
        {"never moved", {{"000.0", "045.0"}, {"000.0", "300.0"}}, GPS_NO_COURSE},
        {"crawled at 4 m/s", {{"007.8", "090.0"}, {"000.0", "270.0"}}, GPS_NO_COURSE},
        {"drove east at 8 m/s, stands", {{"015.6", "090.0"}, {"000.0", "270.0"}, {"000.1", "123.0"}}, 900000},
        {"drove east, then south at 6 m/s", {{"015.6", "090.0"}, {"011.7", "180.5"}, {"000.0", "010.0"}}, 1805000},
        {"drove with no course", {{"015.6", ""}, {"000.0", "270.0"}}, GPS_NO_COURSE},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        gpparse_reset();
        int second = 0;
        for (const auto &[knots, course] : c.fixes) {
            char body[96];
            std::snprintf(body, sizeof body, "GPRMC,1235%02d,A,4807.038,N,01131.000,E,%s,%s,230306,,", second++, knots,
                          course);
            ASSERT_EQ(feedLine(sentence(body)), 1);
        }
        EXPECT_EQ(gpparse_getDrivenCourse(), c.driven);
    }
    gpparse_reset();
    EXPECT_EQ(gpparse_getDrivenCourse(), GPS_NO_COURSE);
}
