// Time zones of the world set: offset texts and the picker's list, and the GMT time
// the day/night shading is drawn for.
#include "uTimeZones.h"

#include <QLocale>

#include <cmath>

namespace {

class THostClock : public ISystemClock {
public:
    QDateTime LocalNow() const override
    {
        QDateTime now = QDateTime::currentDateTime();
        return QDateTime(now.date(), now.time());
    }
    QTimeZone Zone() const override { return QTimeZone::systemTimeZone(); }
};

const THostClock hostClock;
const ISystemClock *currentClock = &hostClock;

} // namespace

QString TimeZoneOffsetText(double offset)
{
    const double hours = std::trunc(offset);
    const double minutes = std::trunc((offset - hours) * 60);
    // the sign of a half hour west of GMT must not be lost when the hours are 0
    return QString::asprintf("GMT %c%d:%.2d", offset < 0 ? '-' : '+', int(std::fabs(hours)), int(std::fabs(minutes)));
}

bool ReadTimeZone(const QString &text, double &value)
{
    // the window hands the text over with the system's decimal separator in place of "."
    QString number = text.trimmed();
    number.replace(QLocale::system().decimalPoint(), QStringLiteral("."));
    bool ok = false;
    value = number.toDouble(&ok);
    return ok && std::isfinite(value);
}

QStringList TimeZoneLines(const QStringList &timezones)
{
    QStringList lines;
    for (const QString &text : timezones) {
        if (text.isEmpty() || text.contains(QLatin1String("15")))
            continue;
        double value = 0;
        value = ReadTimeZone(text, value) ? value + 15 : 0;
        const QString line = QString::asprintf("%5.2f", value);
        if (!lines.contains(line))
            lines << line;
    }
    return lines;
}

const ISystemClock &SystemClock() { return *currentClock; }

void SetSystemClock(const ISystemClock *clock) { currentClock = clock ? clock : &hostClock; }

QDateTime DayNightTimeGMT(const ISystemClock &clock)
{
    const QDateTime local = clock.LocalNow();
    const QTimeZone zone = clock.Zone();
    int biasSeconds = 0;
    if (zone.isValid())
        biasSeconds = -zone.offsetFromUtc(QDateTime(local.date(), local.time(), zone));
    return QDateTime(local.date(), local.time(), QTimeZone::utc()).addSecs(biasSeconds);
}
