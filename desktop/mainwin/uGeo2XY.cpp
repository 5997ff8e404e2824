// The zone picture's coordinates: a plain copy (XY), a linear fit to the picture with an
// optional latitude factor (SCALE, MIDLAT, ACTLAT), or a conic projection (LCCP).
#include "uGeo2XY.h"

#include "SHPWrapper.h"
#include "uIniFile.h"
#include "uTrace.h"

#include <cmath>
#include <vector>

namespace {

// Turns longitude and latitude into whole pixels of the zone picture. SetUp reads the algorithm
// and its values, has the cone prepared for LCCP, and lets InitGeo2XY derive the spans, middles
// and C2 that NewSX and NewSY compute with. A caller that changes the public fields itself must
// run the matching Init method again before converting. ConvertShape applies both conversions to
// each vertex of a copy.
constexpr double kRad = 3.14159265358979323846 / 180;

double t(double latitude)
{
    const double v = std::tan((latitude + 90) / 2 * kRad);
    // The tangent is 1 at the equator and 0 at the south pole; 1 stands in for 0 because the
    // result is used as a divisor and inside a logarithm.
    return v == 0 ? 1 : v;
}

bool atPole(double latitude) { return std::fabs(std::fabs(latitude) - 90) < 1e-9; }

} // namespace

int TGeo2XY::AlgorithmOf(const QString &name)
{
    const QString n = name.trimmed().toUpper();
    if (n == QLatin1String("XY"))
        return G2XY_XY;
    if (n == QLatin1String("MIDLAT"))
        return G2XY_MIDLAT;
    if (n == QLatin1String("ACTLAT"))
        return G2XY_ACTLAT;
    if (n == QLatin1String("LCCP"))
        return G2XY_LCCP;
    return G2XY_SCALE;
}

void TGeo2XY::SetUp(const TIniFile &control, const TGeoBounds &geo, int pictureWidth, int pictureHeight)
{
    const QString section = QStringLiteral("ZoneProj");
    // Every key carries the LCCP prefix, whichever algorithm is set: the horizontal scale is
    // "ZoneProjAlgLCCPXScale" for SCALE too.
    const auto value = [&](const char *key, double def) {
        return control.ReadFloat(section, QStringLiteral("ZoneProjAlgLCCP") + QLatin1String(key), def);
    };
    Alg = AlgorithmOf(control.ReadString(section, QStringLiteral("ZoneProjAlg"), QString()));
    Geo = geo;
    setScreen(0, 0, pictureWidth, pictureHeight);
    if (Alg != G2XY_XY) {
        // the latitude-corrected fits read their scales too, and without one show 1:1
        const double scaleDefault = Alg == G2XY_MIDLAT || Alg == G2XY_ACTLAT ? 100 : 0;
        XScale = value("XScale", scaleDefault);
        YScale = value("YScale", scaleDefault);
        XOffset = value("XOffset", 0);
        YOffset = value("YOffset", 0);
    }
    if (Alg == G2XY_LCCP) {
        Lat0 = value("Lat0", 0);
        Lat1 = value("Lat1", 0);
        Lat2 = value("Lat2", 0);
        Long = value("Long", 0);
        // Needs the four values above, since the cone is computed from them.
        InitGeo2XY_LCCP();
    }
    InitGeo2XY();
}

void TGeo2XY::setScreen(double left, double top, double right, double bottom)
{
    Left = left;
    Top = top;
    Right = right;
    Bottom = bottom;
    Width = right - left;
    Height = bottom - top;
    // InitGeo2XY divides by Height; Bottom itself is left as given.
    if (Height == 0)
        Height = 1;
    MidX = (left + right) / 2;
    MidY = (top + bottom) / 2;
    TraceFmt("SetScreenGlobals [%f,%f:%f,%f]d=%f,%f,mid=%f,%f", Left, Top, Right, Bottom, Width, Height, MidX, MidY);
}

void TGeo2XY::setGeo(const TGeoBounds &geo)
{
    Geo = geo;
    LonSpan = geo.MaxLon - geo.MinLon;
    LatSpan = geo.MaxLat - geo.MinLat;
    MidLon = (geo.MinLon + geo.MaxLon) / 2;
    MidLat = (geo.MinLat + geo.MaxLat) / 2;
    TraceFmt("SetGeoGlobals [%f,%f:%f,%f]d=%f,%f,mid=%f,%f", geo.MinLon, geo.MinLat, geo.MaxLon, geo.MaxLat, LonSpan, LatSpan,
             MidLon, MidLat);
}

void TGeo2XY::InitGeo2XY()
{
    // Derives the middles from the current edges. The fit below may shrink those edges, so a
    // repeated call starts from the shrunk rectangle, not from the full picture.
    setScreen(Left, Top, Right, Bottom);
    setGeo(Geo);
    switch (Alg) {
    case G2XY_MIDLAT: C2 = std::cos(MidLat * kRad); break;
    case G2XY_ACTLAT:
        // C2 is the cosine at the latitude nearest the equator, the widest part of the area: 40
        // for bounds of 40 to 50, and the equator itself, cosine 1, when the bounds straddle it.
        if ((Geo.MinLat < 0) != (Geo.MaxLat < 0))
            C2 = 1;
        else
            C2 = std::cos((std::fabs(Geo.MinLat) < std::fabs(Geo.MaxLat) ? Geo.MinLat : Geo.MaxLat) * kRad);
        break;
    case G2XY_XY:
    case G2XY_SCALE:
    case G2XY_LCCP: C2 = 1; break;
    default: throw eShpError(QStringLiteral("InitGeo2XY geAlg problem - not coded"));
    }
    if (Alg == G2XY_SCALE || Alg == G2XY_MIDLAT || Alg == G2XY_ACTLAT) {
        // the picture keeps the geography's aspect
        double k = LatSpan == 0 ? 0 : LonSpan * C2 / LatSpan;
        // An area without width or height has no aspect, so it is treated as square.
        if (k == 0)
            k = 1;
        // On a picture of 800 by 400, a k of 4 keeps the width and cuts the height to 200, while a
        // k of 1 keeps the height and cuts the width to 400.
        if (k > Width / Height)
            setScreen(Left, Top, Right, Top + std::trunc(Width / k));
        else if (k < Width / Height)
            setScreen(Left, Top, Left + std::trunc(k * Height), Bottom);
    }
}

void TGeo2XY::InitGeo2XY_LCCP()
{
    if (Alg != G2XY_LCCP)
        throw eShpError(QStringLiteral("InitGeo2XY_LCCP needs eAlg of G2XY_LCCP"));
    // a standard parallel at a pole makes the cone a plane: the polar stereographic view
    if (atPole(Lat1) || atPole(Lat2)) {
        // N takes the sign of the pole; when both parallels are poles, Lat1 decides.
        N = (atPole(Lat1) ? Lat1 : Lat2) > 0 ? 1 : -1;
        F = 2;
    } else {
        N = std::log(std::cos(Lat1 * kRad) / std::cos(Lat2 * kRad)) / std::log(t(Lat2) / t(Lat1));
        // Equal parallels give 0/0 and parallels mirrored about the equator give 0. Neither can
        // serve, as N divides F below.
        if (!std::isfinite(N) || N == 0)
            N = 1;
        F = std::cos(Lat1 * kRad) * std::pow(t(Lat1), N) / N;
    }
    // rho uses N and F, so this must come last.
    Rho0 = rho(Lat0);
}

double TGeo2XY::rho(double latitude) const
{
    const double p = std::pow(t(latitude), N);
    return F / (p == 0 ? 1 : p);
}

int TGeo2XY::NewSX(double longitude, double latitude) const
{
    double x = 0;
    switch (Alg) {
    case G2XY_XY: x = longitude; break;
    case G2XY_LCCP: x = MidX + XOffset + XScale * rho(latitude) * std::sin(N * (longitude - Long) * kRad); break;
    case G2XY_SCALE:
    case G2XY_MIDLAT:
    case G2XY_ACTLAT: {
        // ACTLAT narrows each latitude by its own cosine: with C2 taken at 40 degrees, a point at
        // 60 gets 0.5 / 0.766, about 0.65 of its distance from the middle.
        const double f = Alg == G2XY_ACTLAT ? std::cos(latitude * kRad) / C2 : 1;
        // The scale is a percentage: at 100 and without an offset, MaxLon lands on Right for
        // SCALE.
        x = XOffset + MidX + XScale / 100 * f * (longitude - MidLon) * Width / (LonSpan == 0 ? 1 : LonSpan);
        break;
    }
    default: throw eShpError(QStringLiteral("NewSX geAlg problem - not coded"));
    }
    // Truncation goes towards zero, so 12.9 becomes 12 and -0.9 becomes 0.
    return int(std::trunc(x));
}

int TGeo2XY::NewSY(double longitude, double latitude) const
{
    double y = 0;
    switch (Alg) {
    case G2XY_XY: y = Bottom - latitude; break;
    // Pixels count downwards, so northing is subtracted and a positive YOffset moves the point up.
    case G2XY_LCCP: y = MidY - (YScale * (Rho0 - rho(latitude) * std::cos(N * (longitude - Long) * kRad)) + YOffset); break;
    case G2XY_SCALE:
    case G2XY_MIDLAT:
    case G2XY_ACTLAT: y = (MidLat - latitude) * Height / (LatSpan == 0 ? 1 : LatSpan) * YScale / 100 + MidY - YOffset; break;
    default: throw eShpError(QStringLiteral("NewSY geAlg problem - not coded"));
    }
    return int(std::trunc(y));
}

SHPObject *TGeo2XY::ConvertShape(const SHPObject &shape) const
{
    SHPObject *copy = CloneShape(shape);
    for (int i = 0; i < copy->nVertices; ++i) {
        // Both originals are read first, because either axis may need both of them.
        const double lon = shape.padfX[i], lat = shape.padfY[i];
        copy->padfX[i] = NewSX(lon, lat);
        copy->padfY[i] = NewSY(lon, lat);
    }
    // The clone's extents are still those of the unconverted vertices.
    SHPComputeExtents(copy);
    return copy;
}
