// NMEA sentences of a GPS receiver: checksums, numbers and the three sentences whose
// position and satellites the GPS page shows.
#include "uGPSReceiver.h"

#include <QList>
#include <cmath>
#include <numbers>

namespace {

int hexValue(char c)
{
    if (c >= '1' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return 0;
}

// Commas and blanks both separate; empty fields keep their place.
QList<QByteArray> fieldsOf(const QByteArray &sentence)
{
    QByteArray text = sentence.left(sentence.indexOf('*'));
    text.replace(' ', ',');
    return text.split(',');
}

bool intField(const QList<QByteArray> &f, qsizetype i, int &out)
{
    bool ok = false;
    if (i < f.size())
        out = f[i].toInt(&ok);
    return ok;
}

bool floatField(const QList<QByteArray> &f, qsizetype i, double &out)
{
    bool ok = false;
    if (i < f.size())
        out = f[i].toDouble(&ok);
    return ok && std::isfinite(out);
}

void parseSkyView(TNMEAState &s, const QList<QByteArray> &f)
{
    int total = 0, number = 0;
    if (!intField(f, 1, total) || !intField(f, 2, number))
        return;
    if (number == 1) {
        s.SatPRN.fill(0);
        s.SatElevation.fill(0);
        s.SatAzimuth.fill(0);
        s.SatSNR.fill(0);
    }
    s.SkyViewComplete = number == total;
    if (number < 1 || number > 3)
        return; // no slots for it: the set has at most 12 satellites here
    for (int n = 0; n < 4; ++n) {
        const size_t k = size_t(4 * (number - 1) + n);
        const int at = 4 * n + 4;
        // a missing field ends the slot where it is, as far as it got
        (void)(intField(f, at, s.SatPRN[k]) && floatField(f, at + 1, s.SatElevation[k]) &&
            floatField(f, at + 2, s.SatAzimuth[k]) && floatField(f, at + 3, s.SatSNR[k]));
    }
}

// A position is taken whole or not at all, and never one off the earth.
void parsePosition(TNMEAState &s, const QList<QByteArray> &f, int first)
{
    double lat = 0, lon = 0;
    if (first + 3 >= f.size() || !DM_To_DD(f[first], lat) || !DM_To_DD(f[first + 2], lon))
        return;
    lat /= 100;
    lon /= 100;
    if (f[first + 1] != "N")
        lat = -lat;
    if (f[first + 3] != "E")
        lon = -lon;
    if (std::fabs(lat) > 90 || std::fabs(lon) > 180)
        return;
    s.GPSLatitude = lat;
    s.GPSLongitude = lon;
}

} // namespace

int HexToInt(const QByteArray &text)
{
    const int high = text.size() > 0 ? hexValue(text[0]) : 0;
    const int low = text.size() > 1 ? hexValue(text[1]) : 0;
    return high * 16 + low;
}

bool NMEAChecksumOK(const QByteArray &sentence)
{
    const qsizetype star = sentence.indexOf('*');
    if (star < 0)
        return false;
    int x = 0;
    for (qsizetype i = 0; i < star; ++i)
        if (sentence[i] != '$')
            x ^= uint8_t(sentence[i]);
    return HexToInt(sentence.mid(star + 1, 2)) == x;
}

bool DM_To_DD(const QByteArray &text, double &result)
{
    bool ok = false;
    const double v = text.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return false;
    const double d = std::trunc(v / 100);
    result = d * 100 + (v - d * 100) * 100 / 60;
    return true;
}

double ElevationToDistance(double elevation)
{
    constexpr double pi = std::numbers::pi;
    const double a = (180 - (90 - elevation)) * pi / 180;
    return (pi - std::asin(std::sin(a) * 6378 / 20200) - a) * 6378 * 1000;
}

void ParseGPS(TNMEAState &state, const QByteArray &sentence)
{
    if (!NMEAChecksumOK(sentence))
        return;
    const QList<QByteArray> f = fieldsOf(sentence);
    if (sentence.contains("$GPGSV"))
        parseSkyView(state, f);
    if (sentence.contains("$GPGGA"))
        parsePosition(state, f, 2);
    if (sentence.contains("$GPRMC"))
        parsePosition(state, f, 3);
}
