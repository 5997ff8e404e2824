// Time zones of the world set: GMT offset texts, the offset list of the time-zone picker,
// and the GMT time that shades day and night, from a system clock tests replace.
#pragma once

#include <QDateTime>
#include <QStringList>
#include <QTimeZone>

// "GMT +5:30", "GMT -3:30": the sign stands before the hours only.
QString TimeZoneOffsetText(double offset);
// A TIMEZONE text as a number; false when it does not convert.
bool ReadTimeZone(const QString &text, double &value);
// One "%5.2f" line (offset + 15) per distinct offset, in the order the polygons show them;
// empty texts and those holding "15" (no time zone) are left out.
QStringList TimeZoneLines(const QStringList &timezones);

// The PC's clock and time zone.
class ISystemClock {
public:
    virtual ~ISystemClock() = default;
    virtual QDateTime LocalNow() const = 0; // wall time, no zone attached
    virtual QTimeZone Zone() const = 0;     // invalid when the system reports none
};
const ISystemClock &SystemClock();
void SetSystemClock(const ISystemClock *clock); // nullptr: the host's again

// GMT now: local time plus the zone's bias in force (standard or daylight), 0 without a zone.
QDateTime DayNightTimeGMT(const ISystemClock &clock);
