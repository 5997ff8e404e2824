// Calendar time as unsigned seconds since 2000 (every fourth year a leap year, up to 2130), and
// the NMEA "hhmmss" and "ddmmyy" texts parsed into it and formatted from it.
#include "engine/general/getime.h"

#include <cstring>

namespace {

// Converts in both directions through the DateTime struct. Parsing fills one from the digit pairs
// and hands it to getime_toSeconds, which does the range checks, so the parser itself rejects just
// short texts and non-digits. The way back peels whole years and then months off the count before
// the digits are written. Both directions share the same leap rule and month lengths, which must
// stay in step for a round trip to return the same date.
constexpr uint32_t kSecondsPerDay = 86400;
constexpr uint32_t kSecondsPerYear = 365 * kSecondsPerDay;
constexpr uint8_t kDaysInMonth[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

bool isLeapYear(unsigned year) { return year % 4 == 0; }

// The month must be 1..12, since it indexes the table directly; getime_toSeconds checks it before
// calling.
unsigned daysInMonth(unsigned year, unsigned month)
{
    return month == 2 && isLeapYear(year) ? 29 : kDaysInMonth[month - 1];
}

// Two decimal digits at text[0..1]; -1 when either is not a digit.
int readTwoDigits(const char *text)
{
    if (text[0] < '0' || text[0] > '9' || text[1] < '0' || text[1] > '9') return -1;
    return (text[0] - '0') * 10 + (text[1] - '0');
}

// The lowest `count` decimal digits of value, zero-padded (what "%02d" and "%04d" give for
// the values a calendar holds).
void putDigits(char *out, unsigned value, int count)
{
    // Fills from the right because the remainder yields the lowest digit first: 7 with count 2
    // gives '7', then '0' before it. No terminator is written; the caller adds it.
    for (int i = count - 1; i >= 0; --i) {
        out[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
}

} // namespace

uint32_t getime_toSeconds(const DateTime *dt)
{
    // The fields are unsigned, so upper limits suffice. An accepted 60 simply carries: 10:59:60
    // gives the same count as 11:00:00.
    if (dt->hour > 23 || dt->minute > 60 || dt->second > 60) return GETIME_INVALID;
    const uint32_t timeOfDay = dt->hour * 3600u + dt->minute * 60u + dt->second;
    // An all-zero date means a time of day alone and has to be caught before the year check, which
    // would reject it.
    if (dt->year == 0 && dt->month == 0 && dt->day == 0) return timeOfDay;

    if (dt->year < GETIME_FIRST_YEAR || dt->year > GETIME_LAST_YEAR) return GETIME_INVALID;
    if (dt->month < 1 || dt->month > 12) return GETIME_INVALID;
    if (dt->day == 0 || dt->day > daysInMonth(dt->year, dt->month)) return GETIME_INVALID;

    // Unsigned 32 bits: 2130-12-31 is about 4.13e9.
    uint32_t days = (dt->year - 1997u) / 4; // leap days of the years before
    // Adds the full months before this one, with 29 days for a leap February. For 2004-03-01 the
    // leap term is 7 / 4 = 1 (the year 2000), the months add 31 + 29, and the day adds 0: 61 days
    // on top of 4 × 365.
    for (unsigned month = 1; month < dt->month; ++month) days += daysInMonth(dt->year, month);
    days += dt->day - 1u;
    return (dt->year - 2000u) * kSecondsPerYear + days * kSecondsPerDay + timeOfDay;
}

uint32_t getime_parseNmeaDateTime(const char *timeText, const char *dateText)
{
    DateTime dt = {};
    if (timeText) {
        const size_t length = std::strlen(timeText);
        if (length < 4) return GETIME_INVALID;
        const int hour = readTwoDigits(timeText);
        const int minute = readTwoDigits(timeText + 2);
        // Seconds are optional: "1234" and "12345" both read as 12:34:00, and whatever follows the
        // sixth character is ignored.
        const int second = length >= 6 ? readTwoDigits(timeText + 4) : 0;
        if (hour < 0 || minute < 0 || second < 0) return GETIME_INVALID;
        dt.hour = static_cast<uint8_t>(hour);
        dt.minute = static_cast<uint8_t>(minute);
        dt.second = static_cast<uint8_t>(second);
    }
    if (dateText) {
        const size_t length = std::strlen(dateText);
        if (length < 6) return GETIME_INVALID;
        const int day = readTwoDigits(dateText);
        const int month = readTwoDigits(dateText + 2);
        int year = readTwoDigits(dateText + 4);
        if (length >= 7) {
            // A seven-character date has half a year pair left over, so it is rejected instead of
            // being read as a two-digit year.
            const int low = length >= 8 ? readTwoDigits(dateText + 6) : -1;
            year = year < 0 || low < 0 ? -1 : year * 100 + low;
        }
        if (day < 0 || month < 0 || year < 0) return GETIME_INVALID;
        // Also keeps "000000" from passing as a time alone: its year becomes 2000, and day 0 then
        // fails the check.
        if (year < 100) year += 2000;
        dt.day = static_cast<uint8_t>(day);
        dt.month = static_cast<uint8_t>(month);
        dt.year = static_cast<uint16_t>(year);
    }
    return getime_toSeconds(&dt);
}

void getime_fromSeconds(uint32_t seconds, DateTime *dt)
{
    unsigned year = 2000;
    for (;;) {
        const uint32_t yearLength = (isLeapYear(year) ? 366 : 365) * kSecondsPerDay;
        if (seconds < yearLength) break;
        seconds -= yearLength;
        ++year;
    }
    unsigned month = 1;
    // Ends by December at the latest, because the remainder is already shorter than the year.
    for (;;) {
        const uint32_t monthLength = daysInMonth(year, month) * kSecondsPerDay;
        if (seconds < monthLength) break;
        seconds -= monthLength;
        ++month;
    }
    dt->year = static_cast<uint16_t>(year);
    dt->month = static_cast<uint8_t>(month);
    dt->day = static_cast<uint8_t>(seconds / kSecondsPerDay + 1);
    seconds %= kSecondsPerDay;
    dt->hour = static_cast<uint8_t>(seconds / 3600);
    dt->minute = static_cast<uint8_t>(seconds % 3600 / 60);
    dt->second = static_cast<uint8_t>(seconds % 60);
}

void getime_formatDateTime(uint32_t seconds, char *timeText, char *dateText)
{
    DateTime dt;
    getime_fromSeconds(seconds, &dt);
    if (dateText) {
        putDigits(dateText, dt.day, 2);
        putDigits(dateText + 2, dt.month, 2);
        putDigits(dateText + 4, dt.year, 4);
        dateText[8] = '\0';
    }
    if (timeText) {
        putDigits(timeText, dt.hour, 2);
        putDigits(timeText + 2, dt.minute, 2);
        putDigits(timeText + 4, dt.second, 2);
        timeText[6] = '\0';
    }
}
