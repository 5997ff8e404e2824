// Ten logs of real receivers, fed byte by byte and in bulk, against the decoding of an
// independent decoder stored beside each log (NAME.log.chk: each sentence followed by its
// JSON records). After every RMC the published fix must agree with the TPV record, after every
// GSV set the satellites with the SKY record.
#include "engine/guidance/gpparse.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using nlohmann::json;

constexpr double kKnotInMps = 1852.0 / 3600.0;
constexpr int64_t kRolloverDays = 1024 * 7; // the other decoder corrects GPS week rollover

std::string readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> splitLines(const std::string &text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        end = end == std::string::npos ? text.size() : end + 1;
        lines.push_back(text.substr(start, end - start));
        start = end;
    }
    return lines;
}

std::string withoutLineEnd(std::string line)
{
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    return line;
}

// One sentence of the .chk file and the records the other decoder made of it.
struct Expected {
    std::string sentence;
    std::vector<json> records;
};

std::vector<Expected> readExpected(const std::string &path)
{
    std::vector<Expected> expected;
    for (const std::string &raw : splitLines(readFile(path))) {
        const std::string line = withoutLineEnd(raw);
        if (line.empty()) continue;
        if (line[0] == '{') {
            if (!expected.empty()) expected.back().records.push_back(json::parse(line));
        } else {
            expected.push_back({line, {}});
        }
    }
    return expected;
}

// "2007-04-08T09:53:05.802Z" -> days since 2000-01-01 and ms of the day.
bool parseIsoTime(const std::string &text, int64_t *days, int32_t *ms)
{
    int year, month, day, hour, minute;
    double second;
    if (std::sscanf(text.c_str(), "%d-%d-%dT%d:%d:%lfZ", &year, &month, &day, &hour, &minute, &second) != 6)
        return false;
    // days from civil (proleptic Gregorian)
    year -= month <= 2;
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const int64_t yoe = year - era * 400;
    const int64_t doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    *days = era * 146097 + doe - 719468 - 10957; // 1970 -> 2000
    *ms = static_cast<int32_t>(std::llround((hour * 3600 + minute * 60 + second) * 1000));
    return true;
}

struct Tally {
    int fixes = 0;        // reports with a fix compared
    int noFixes = 0;      // reports without a fix compared
    int skies = 0;        // satellite reports compared
    int largeSets = 0;    // GSV messages of sets beyond three messages
    int rmcPositions = 0; // RMC sentences that published a position
    int southOrWest = 0;
};

// The other decoder reports a fix at the end of each receiver cycle, whichever sentence
// ends it; the published RMC is compared with every report of its second until a GGA, GLL
// or VTG sentence with other values may have moved the other decoder on.
void checkFix(const json &tpv, Tally *tally)
{
    const bool expectFix = tpv.value("mode", 0) >= 2 && tpv.contains("lat") && tpv.contains("lon");
    ASSERT_EQ(gpparse_isFixValid(), expectFix);
    if (!expectFix) {
        ++tally->noFixes;
        return;
    }
    ++tally->fixes;
    const double lat = tpv["lat"].get<double>();
    const double lon = tpv["lon"].get<double>();
    EXPECT_NEAR(gpparse_getLatitude(), lat * 1e5, 1.0);
    EXPECT_NEAR(gpparse_getLongitude(), lon * 1e5, 1.0);
    if (lat < 0 || lon < 0) ++tally->southOrWest;
    if (tpv.contains("speed") && gpparse_getSpeedKnots() != GPS_NONE) {
        EXPECT_NEAR(gpparse_getSpeedKnots() / 1e4 * kKnotInMps, tpv["speed"].get<double>(), 0.0006);
    }
    if (tpv.contains("track") && gpparse_getCourse() != GPS_NONE) {
        EXPECT_NEAR(gpparse_getCourse(), tpv["track"].get<double>() * 1e4, 1.0);
    }
}

// True when the report belongs to the second of the published RMC (then its date must
// agree too); reports without a time go with an RMC that has just been accepted.
bool sameSecondAsRmc(const json &tpv, bool afterRmc)
{
    int64_t days;
    int32_t ms;
    if (!tpv.contains("time") || !parseIsoTime(tpv["time"].get<std::string>(), &days, &ms)) return afterRmc;
    if (gpparse_getTimeOfDay() != ms) return false;
    EXPECT_NE(gpparse_getDate(), GPS_NO_DATE);
    const int64_t ours = gpparse_getDate() / 86400;
    EXPECT_EQ((days - ours) % kRolloverDays, 0) << "date " << ours << " vs " << days;
    return true;
}

void checkSky(const json &sky, Tally *tally)
{
    const json &satellites = sky["satellites"];
    std::vector<int> ours;
    for (int slot = 0; slot < GPPARSE_SAT_SLOTS; ++slot)
        if (gpparse_getSatPrn(slot) != 0) ours.push_back(slot);
    ASSERT_EQ(ours.size(), satellites.size());
    for (size_t i = 0; i < ours.size(); ++i) {
        const json &sat = satellites[i];
        const int slot = ours[i];
        EXPECT_EQ(gpparse_getSatPrn(slot), sat["PRN"].get<int>());
        EXPECT_EQ(gpparse_getSatElevation(slot), static_cast<int>(sat.value("el", 0.0)));
        EXPECT_EQ(gpparse_getSatAzimuth(slot), static_cast<int>(sat.value("az", 0.0)));
        EXPECT_EQ(gpparse_getSatSnr(slot), static_cast<int>(sat.value("ss", 0.0)));
    }
    ++tally->skies;
}

// Field `number` (1 after the name) of a sentence, or "" when absent.
std::string fieldOf(const std::string &sentence, int number)
{
    const char *p = sentence.c_str();
    for (int i = 0; i < number && p; ++i) p = gpparse_nextField(p);
    char field[GPPARSE_FIELD_SIZE] = "";
    if (p) gpparse_getField(p, field);
    return field;
}

bool coordinateAgrees(const std::string &sentence, int field, int32_t maxDegrees, char negative, int32_t ours)
{
    const std::string text = fieldOf(sentence, field);
    if (text.empty()) return true;
    int32_t value = gpparse_parseCoordinate(text.c_str(), maxDegrees);
    if (value != GPS_NONE && fieldOf(sentence, field + 1) == std::string(1, negative)) value = -value;
    return value == ours;
}

bool fixed4Agrees(const std::string &sentence, int field, int32_t ours)
{
    const std::string text = fieldOf(sentence, field);
    return text.empty() || gpparse_parseFixed4(text.c_str()) == ours;
}

// Whether a GGA, GLL or VTG sentence carries the values of the published RMC.
bool agreesWithRmc(const std::string &sentence)
{
    if (sentence.size() < 6) return true;
    const std::string kind = sentence.substr(3, 3);
    const int first = kind == "GGA" ? 2 : kind == "GLL" ? 1 : 0;
    if (first)
        return coordinateAgrees(sentence, first, 90, 'S', gpparse_getLatitude()) &&
               coordinateAgrees(sentence, first + 2, 180, 'W', gpparse_getLongitude());
    if (kind == "VTG")
        return fixed4Agrees(sentence, 1, gpparse_getCourse()) && fixed4Agrees(sentence, 5, gpparse_getSpeedKnots());
    return true;
}

// A line through gpparse_putChar byte by byte or through gpparse_putBytes; 1 when some
// byte of it ended an accepted sentence.
int feedLine(const std::string &line, bool bulk)
{
    int accepted = 0;
    if (!bulk) {
        for (char c : line) accepted |= gpparse_putChar(static_cast<uint8_t>(c));
        return accepted;
    }
    const auto *data = reinterpret_cast<const uint8_t *>(line.data());
    for (int at = 0, size = static_cast<int>(line.size()), ended = 0; at < size; accepted |= ended)
        at += gpparse_putBytes(data + at, size - at, &ended);
    return accepted;
}

Tally runLog(const std::string &name, bool bulk)
{
    const std::string dir = std::string(KX_TEST_DATA_DIR) + "/nmea/";
    const std::vector<Expected> expected = readExpected(dir + name + ".chk");
    size_t next = 0;
    bool otherPositionSinceRmc = true;
    Tally tally;
    gpparse_reset();
    for (const std::string &line : splitLines(readFile(dir + name))) {
        if (line[0] == '#') continue;
        const int accepted = feedLine(line, bulk);
        const std::string sentence = withoutLineEnd(line);
        if (accepted && gpparse_getLastSentenceKind() == NMEA_KIND_RMC && gpparse_getLatitude() != GPS_NONE)
            ++tally.rmcPositions;
        // More than 12 satellites come in four messages: their set is decoded as the others.
        const bool largeSet = accepted && gpparse_getLastSentenceKind() == NMEA_KIND_GSV &&
                              gpparse_parseInt(fieldOf(sentence, 1).c_str()) > 3;
        if (largeSet) ++tally.largeSets;
        if (next >= expected.size() || expected[next].sentence != sentence) continue; // not decoded there
        const Expected &e = expected[next++];
        SCOPED_TRACE(name + ": " + sentence);
        const bool isRmc = accepted && gpparse_getLastSentenceKind() == NMEA_KIND_RMC;
        const bool isGsv = accepted && gpparse_getLastSentenceKind() == NMEA_KIND_GSV;
        if (isRmc) otherPositionSinceRmc = false;
        if (!agreesWithRmc(sentence)) otherPositionSinceRmc = true;
        for (const json &record : e.records) {
            if (record["class"] == "TPV" && !otherPositionSinceRmc && sameSecondAsRmc(record, isRmc))
                checkFix(record, &tally);
            if (isGsv && record["class"] == "SKY" && record.contains("satellites")) checkSky(record, &tally);
        }
    }
    EXPECT_EQ(next, expected.size()) << "the log and its decoding went apart";
    return tally;
}

struct LogCase {
    const char *name;
    Tally expected;
    bool southOrWest;
};

TEST(GpparseReceivers, PublishedFixAndSatellitesAgreeWithTheOtherDecoder)
{
    // fixes, no fixes, satellite reports, large sets, RMC positions
    const LogCase cases[] = {
        {"bu353s4.log", {25, 0, 5, 0, 25}, true},
        {"bundg_zeus_9.log", {1461, 0, 145, 0, 146}, false},
        {"ch-4701.log", {17, 0, 4, 0, 27}, false},
        {"firefly-II.log", {23, 0, 0, 0, 23}, true},   // west
        {"haicom-305N.log", {67, 2, 27, 0, 74}, true}, // south, no fix at start
        {"mt3339.log", {30, 0, 6, 0, 30}, true},
        {"skytraq.log", {0, 2, 0, 0, 17}, false}, // zeros, never a fix
        {"telit-he910.log", {187, 37, 188, 0, 187}, false},
        {"tn200.log", {0, 1, 0, 0, 0}, false},            // impossible coordinates refused
        {"ublox-lea-5h.log", {25, 0, 18, 20, 19}, false}, // five sets of four messages among them
    };
    for (const LogCase &c : cases)
        for (bool bulk : {false, true}) {
            SCOPED_TRACE(bulk ? "gpparse_putBytes" : "gpparse_putChar");
            const Tally tally = runLog(c.name, bulk);
            EXPECT_EQ(tally.fixes, c.expected.fixes) << c.name;
            EXPECT_EQ(tally.noFixes, c.expected.noFixes) << c.name;
            EXPECT_EQ(tally.skies, c.expected.skies) << c.name;
            EXPECT_EQ(tally.largeSets, c.expected.largeSets) << c.name;
            EXPECT_EQ(tally.rmcPositions, c.expected.rmcPositions) << c.name;
            EXPECT_EQ(tally.southOrWest > 0, c.southOrWest) << c.name;
        }
}

} // namespace
