// Tests of calendar time: known values and limits, NMEA time and date parsing, digit formatting,
// and every day agreeing with a reference calendar to 2100 and round-tripping to 2130.
#include "engine/general/getime.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// A date and time with the seconds expected since 2000-01-01 00:00:00, or GETIME_INVALID where the
// fields must be refused.
struct SecondsCase {
    DateTime dateTime;
    uint32_t seconds;
};

TEST(Getime, ToSecondsKnownValuesAndLimits)
{
    // The value for 1 March 2000 is 31 + 29 = 60 days of 86400 seconds. Minute 60 and second 60
    // are accepted and simply added, so 23:60:60 gives 82800 + 3660 = 86460, past the end of its
    // day, while 61 is refused in either field.
    const SecondsCase cases[] = {
        {{2000, 1, 1, 0, 0, 0}, 0},
        {{2000, 3, 1, 0, 0, 0}, 5184000},
        {{2004, 3, 23, 12, 35, 19}, 133360519},
        {{2004, 2, 29, 0, 0, 0}, 131328000},
        {{2101, 1, 1, 0, 0, 0}, 3187382400u},
        {{2100, 2, 29, 0, 0, 0}, 3160857600u},     // 2100 is a leap year here
        {{2130, 12, 31, 23, 59, 59}, 4134067199u}, // beyond the signed range
        {{0, 0, 0, 12, 35, 19}, 45319},            // time of day alone
        {{2000, 1, 1, 23, 60, 60}, 23 * 3600 + 3660},
        {{2003, 2, 29, 0, 0, 0}, GETIME_INVALID},
        {{2004, 2, 30, 0, 0, 0}, GETIME_INVALID},
        {{2004, 4, 31, 0, 0, 0}, GETIME_INVALID},
        {{2004, 1, 0, 0, 0, 0}, GETIME_INVALID},
        {{2004, 0, 1, 0, 0, 0}, GETIME_INVALID},
        {{2004, 13, 1, 0, 0, 0}, GETIME_INVALID},
        {{2000, 1, 1, 24, 0, 0}, GETIME_INVALID},
        {{2000, 1, 1, 0, 61, 0}, GETIME_INVALID},
        {{2000, 1, 1, 0, 0, 61}, GETIME_INVALID},
        {{2131, 1, 1, 0, 0, 0}, GETIME_INVALID},
        {{1999, 12, 31, 0, 0, 0}, GETIME_INVALID},
    };
    for (const SecondsCase &c : cases) {
        const DateTime &d = c.dateTime;
        // The casts to int make the byte-sized fields print as numbers instead of characters.
        SCOPED_TRACE(testing::Message() << d.year << "-" << int(d.month) << "-" << int(d.day) << " " << int(d.hour)
                                        << ":" << int(d.minute) << ":" << int(d.second));
        EXPECT_EQ(getime_toSeconds(&d), c.seconds);
    }
}

// A null text leaves that half out: a time alone gives seconds of the day, a date alone gives its
// midnight.
struct NmeaCase {
    const char *time;
    const char *date;
    uint32_t seconds;
};

TEST(Getime, ParsesNmeaTimeAndDateTexts)
{
    // Second 60 passes here too: 23:59:60 is 82800 + 3540 + 60 = 86400. The date accepts a
    // two-digit or a four-digit year, and both forms of 23 March 2004 must give the same seconds.
    const NmeaCase cases[] = {
        {"123519", "230304", 133360519},
        {"123519", "23032004", 133360519},
        {"123519", nullptr, 45319},
        {"123519.999", nullptr, 45319},
        {"235960", nullptr, 86400},
        {nullptr, "230306", 196387200},
        {nullptr, "010100", 0},
        {nullptr, "01012130", 4102531200u},
        {"240000", nullptr, GETIME_INVALID},
        {"12a519", nullptr, GETIME_INVALID},
        {"123", nullptr, GETIME_INVALID},
        {nullptr, "290203", GETIME_INVALID},
        {nullptr, "2303", GETIME_INVALID},
        {nullptr, "2303200", GETIME_INVALID}, // four-digit year cut short
        {nullptr, "01011999", GETIME_INVALID},
        {nullptr, "000000", GETIME_INVALID}, // not a time of day alone
        {nullptr, "23 304", GETIME_INVALID},
        {nullptr, nullptr, 0},
    };
    for (const NmeaCase &c : cases) {
        SCOPED_TRACE(testing::Message() << (c.time ? c.time : "-") << " " << (c.date ? c.date : "-"));
        EXPECT_EQ(getime_parseNmeaDateTime(c.time, c.date), c.seconds);
    }
}

TEST(Getime, FormatsDigitTexts)
{
    char time[GETIME_TIME_TEXT_SIZE];
    char date[GETIME_DATE_TEXT_SIZE];
    // 86399 is the last second of the first day, so the date must not have moved on yet.
    getime_formatDateTime(86399, time, date);
    EXPECT_STREQ(time, "235959");
    EXPECT_STREQ(date, "01012000");
    // Either output may be null, in which case just the other text is written.
    getime_formatDateTime(133360519, time, nullptr);
    EXPECT_STREQ(time, "123519");
    getime_formatDateTime(3160857600u, nullptr, date);
    EXPECT_STREQ(date, "29022100");
}

// Every day from 2000-01-01 to 2100-02-28 as "ddmmyyyy" with its midnight, as Python's
// calendar counts it (the leap-year rules agree until then).
struct PythonDay {
    std::string text;
    uint32_t seconds;
};

// Asks a python3 process for the reference table. If the pipe can't be opened, or the interpreter
// prints nothing, the vector comes back empty and the caller's size check fails the test.
std::vector<PythonDay> pythonDays()
{
    const char *script = "python3 -c \"import datetime as d\n"
                         "a=d.date(2000,1,1)\nx=a\n"
                         "while x<=d.date(2100,2,28):\n"
                         "  print(x.strftime('%d%m%Y'),(x-a).days*86400)\n"
                         "  x+=d.timedelta(1)\"";
    std::vector<PythonDay> days;
    FILE *pipe = popen(script, "r");
    if (!pipe) return days;
    // Fifteen characters and the terminator, matching the width given to fscanf.
    char text[16];
    unsigned long seconds;
    while (std::fscanf(pipe, "%15s %lu", text, &seconds) == 2) days.push_back({text, static_cast<uint32_t>(seconds)});
    pclose(pipe);
    return days;
}

TEST(Getime, EveryDayAgreesWithPythonUntil2100)
{
    const std::vector<PythonDay> days = pythonDays();
    // From 2000 to 2099 there are 36500 days and 25 leap days; January and 28 days of February
    // 2100 add 59, giving 36584.
    ASSERT_EQ(days.size(), 36584u);
    for (const PythonDay &day : days) {
        ASSERT_EQ(getime_parseNmeaDateTime(nullptr, day.text.c_str()), day.seconds) << day.text;
        char text[GETIME_DATE_TEXT_SIZE];
        // The last second of the day must still format as the same date, which catches a day
        // boundary placed too early.
        getime_formatDateTime(day.seconds + 86399, nullptr, text);
        ASSERT_EQ(day.text, text);
    }
}

// Walks all day numbers 1 to 31 of each month and lets getime_toSeconds decide which exist,
// checking that accepted days follow each other without a gap and convert back.
TEST(Getime, EveryDayRoundTripsUntil2130)
{
    // Midnight of the next day that should be accepted.
    uint32_t expected = 0;
    for (unsigned year = 2000; year <= 2130; ++year) {
        for (unsigned month = 1; month <= 12; ++month) {
            for (unsigned day = 1; day <= 31; ++day) {
                const DateTime dt = {
                    static_cast<uint16_t>(year), static_cast<uint8_t>(month), static_cast<uint8_t>(day), 23, 59, 59};
                const uint32_t seconds = getime_toSeconds(&dt);
                // Skipping does not advance expected, so a real day wrongly refused makes the next
                // accepted day, or the final total, disagree.
                if (seconds == GETIME_INVALID) continue; // beyond the month
                ASSERT_EQ(seconds, expected + 86399) << year << "-" << month << "-" << day;
                // Both ends of the day are converted back, as an error in the day division would
                // show at one of them.
                for (uint32_t s : {expected, expected + 86399}) {
                    DateTime back;
                    getime_fromSeconds(s, &back);
                    ASSERT_EQ(back.year, year);
                    ASSERT_EQ(back.month, month);
                    ASSERT_EQ(back.day, day) << s;
                    ASSERT_EQ(back.hour, s == expected ? 0 : 23);
                    ASSERT_EQ(back.second, s == expected ? 0 : 59);
                }
                expected += 86400;
            }
        }
    }
    // 131 years of 365 days plus 33 leap days, 2100 among them, are 47848 days of 86400 seconds.
    EXPECT_EQ(expected, 4134067200u); // 2131-01-01
}

} // namespace
