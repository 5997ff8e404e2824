// Calendar time: seconds since 2000-01-01 00:00:00 and the NMEA date and time texts.
#pragma once

#include <cstdint>

// Every year divisible by 4 is a leap year, 2100 included: the calendar ends in 2130.
constexpr uint16_t GETIME_FIRST_YEAR = 2000;
constexpr uint16_t GETIME_LAST_YEAR = 2130;

// Seconds run past the signed 32-bit range from 2068 on, so they are unsigned; all ones
// (the -1 of the sentence records) marks an invalid record and is never a valid time.
constexpr uint32_t GETIME_INVALID = 0xFFFFFFFFu;

constexpr int GETIME_TIME_TEXT_SIZE = 7; // "hhmmss" and its terminator
constexpr int GETIME_DATE_TEXT_SIZE = 9; // "ddmmyyyy" and its terminator

struct DateTime {
    uint16_t year; // 2000..2130; 0 with month and day 0 for a time of day alone
    uint8_t month; // 1..12
    uint8_t day;   // 1..31
    uint8_t hour;
    uint8_t minute;
    uint8_t second;
};

// Seconds since 2000, or GETIME_INVALID. Minute and second 60 are accepted (leap second).
uint32_t getime_toSeconds(const DateTime *dateTime);

// NMEA "hhmmss[.sss]" and "ddmmyy" or "ddmmyyyy"; either may be null. A time alone gives
// the seconds of the day, a date alone its midnight. Only digits are read.
uint32_t getime_parseNmeaDateTime(const char *timeText, const char *dateText);

void getime_fromSeconds(uint32_t seconds, DateTime *dateTime);

// Writes "hhmmss" and "ddmmyyyy" (buffers of GETIME_TIME_TEXT_SIZE and
// GETIME_DATE_TEXT_SIZE bytes); a null buffer is skipped.
void getime_formatDateTime(uint32_t seconds, char *timeText, char *dateText);
