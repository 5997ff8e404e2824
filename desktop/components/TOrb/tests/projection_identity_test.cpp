// The per-point projection paths give the screen points of the plain formulas they replace:
// the library's sine, cosine and arc tangent, and every value of the view read afresh for each
// point. Random and special points under a sequence of views per model, so that a value of the
// view the fast path keeps and fails to refresh shows as well.

#include "OrbFlatProjections.h"
#include "testorb.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

// The unrounded screen offsets from the origin, as the plain formulas give them.
struct TPlain {
    bool Visible = false;
    double X = 0, Y = 0;
};

void SinCos(double a, double &s, double &c) { ::sincos(a, &s, &c); }

bool InWorld(const TOrbPoint &p)
{
    return p.Longitude >= -OrbHalfCircle && p.Longitude <= OrbHalfCircle && p.Latitude >= -OrbQuarterCircle &&
           p.Latitude <= OrbQuarterCircle;
}

int32_t DeltaLongitude(const TOrbProjection &v, const TOrbPoint &p)
{
    return WrapLongitude(int64_t(p.Longitude) - OrbRound32(v.CentralMeridian() * OrbUnitsPerDegree));
}

Extended Radians(Extended degrees) { return degrees * OrbPi / 180; }

TPlain Sphere(const TOrbProjection &v, const TOrbPoint &p)
{
    double sinLon, cosLon, sinLat, cosLat;
    SinCos(p.Longitude * double(OrbUnitsToRadians), sinLon, cosLon);
    SinCos(p.Latitude * double(OrbUnitsToRadians), sinLat, cosLat);
    const double rho = double(OrbEarthRadius) + p.Height, c = cosLat * rho;
    const double cart[3] = {double(OrbRound32D(sinLon * c)), double(OrbRound32D(sinLat * rho)), double(OrbRound32D(c * cosLon))};
    const TMatrix3 m = ScaleMatrix(QuaternionToMatrix(RotationsToQuaternion(v.XRotation(), v.YRotation(), v.ZRotation())),
                                   v.ScaleFactor());
    double out[3];
    for (int i = 0; i < 3; ++i)
        out[i] = double(m.M[i][0]) * cart[0] + double(m.M[i][1]) * cart[1] + double(m.M[i][2]) * cart[2];
    bool front = out[2] <= 0;
    if (!front && p.Height > 0)
        front = Hypotenuse(out[0], out[1]) > v.ScaleFactor() * OrbEarthRadius;
    return {front != (v.FarSidePass != 0), out[0], out[1]};
}

TPlain Flat(const TOrbProjection &v, const TOrbPoint &p)
{
    const double s = double(v.ScaleFactor());
    return {InWorld(p), DeltaLongitude(v, p) * s, -(p.Latitude * s)};
}

TPlain Mercator(const TOrbProjection &v, const TOrbPoint &p)
{
    const double s = double(v.ScaleFactor());
    const int32_t lat = std::clamp(p.Latitude, -485999999, 485999999);
    const double y = std::log(std::tan(lat * OrbRadiansPerUnitD / 2 + double(OrbPi) / 4)) * OrbUnitsPerRadianD;
    return {InWorld(p), DeltaLongitude(v, p) * s, -(y * s)};
}

TPlain Turned(const TOrbProjection &v, const TOrbPoint &p)
{
    const Extended z = v.ZRotation() * OrbPi / 180;
    const double s = double(v.ScaleFactor()), c = double(std::cos(z)), sn = double(std::sin(z));
    const double dl = DeltaLongitude(v, p), phi = p.Latitude;
    return {InWorld(p), (c * dl - sn * phi) * s, -((sn * dl + c * phi) * s)};
}

// The formula models: phi and the longitude from the central meridian in radians to x and y
// in radians, false where the point has no place.
using TForward = std::function<bool(const TOrbProjection &, double phi, double dl, double &x, double &y)>;

TPlain Formula(const TForward &forward, const TOrbProjection &v, const TOrbPoint &p)
{
    if (!InWorld(p))
        return {};
    double x, y;
    if (!forward(v, p.Latitude * OrbRadiansPerUnitD, DeltaLongitude(v, p) * OrbRadiansPerUnitD, x, y) ||
        !std::isfinite(x) || !std::isfinite(y))
        return {};
    const double k = OrbUnitsPerRadianD * double(v.ScaleFactor());
    return {true, x * k, -(y * k)};
}

bool Azimuth(double east, double north, double cosc, double &x, double &y)
{
    const double sinc = std::sqrt(east * east + north * north);
    if (sinc < 1e-12L) {
        x = y = 0;
        return cosc >= 0;
    }
    const double k = std::atan2(sinc, cosc) / sinc;
    x = k * east;
    y = k * north;
    return true;
}

bool ObliqueAzimuthal(const TOrbProjection &v, double phi, double dl, double &x, double &y)
{
    const Extended pc = Radians(v.CentralParallel());
    const double sinPc = double(std::sin(pc)), cosPc = double(std::cos(pc));
    double sinPhi, cosPhi, sinDl, cosDl;
    SinCos(phi, sinPhi, cosPhi);
    SinCos(dl, sinDl, cosDl);
    return Azimuth(cosPhi * sinDl, cosPc * sinPhi - sinPc * cosPhi * cosDl, sinPc * sinPhi + cosPc * cosPhi * cosDl, x, y);
}

bool EquatorAzimuthal(const TOrbProjection &, double phi, double dl, double &x, double &y)
{
    double sinPhi, cosPhi, sinDl, cosDl;
    SinCos(phi, sinPhi, cosPhi);
    SinCos(dl, sinDl, cosDl);
    return Azimuth(cosPhi * sinDl, sinPhi, cosPhi * cosDl, x, y);
}

bool EqualArea(const TOrbProjection &v, double phi, double dl, double &x, double &y)
{
    const double c1 = double(std::cos(Radians(v.FirstParallel())));
    x = dl * c1;
    y = std::sin(phi) / c1;
    return true;
}

bool Albers(const TOrbProjection &v, double phi, double dl, double &x, double &y)
{
    const Extended p1 = Radians(v.FirstParallel()), p2 = Radians(v.SecondParallel());
    double n = (std::sin(p1) + std::sin(p2)) / 2;
    if (n == 0)
        n = 1;
    const double c = std::cos(p1) * std::cos(p1) + 2 * n * std::sin(p1);
    const double rho0 = std::sqrt(c) / n;
    const double rho = std::sqrt(c - 2 * n * std::sin(phi)) / n;
    x = rho * std::sin(n * dl);
    y = rho0 - rho * std::cos(n * dl);
    return true;
}

bool Bonne(const TOrbProjection &v, double phi, double dl, double &x, double &y)
{
    const Extended p1 = Radians(v.FirstParallel());
    const double cot = p1 == 0 ? double(OrbPi) : double(1 / std::tan(p1));
    const double rho = double(p1) + cot - phi;
    if (rho == 0) {
        x = 0;
        y = cot;
        return true;
    }
    const double e = dl * std::cos(phi) / rho;
    x = rho * std::sin(e);
    y = cot - rho * std::cos(e);
    return true;
}

bool Sinusoidal(const TOrbProjection &, double phi, double dl, double &x, double &y)
{
    x = dl * std::cos(phi);
    y = phi;
    return true;
}

struct TModelCase {
    const char *Class;
    std::function<TPlain(const TOrbProjection &, const TOrbPoint &)> Plain;
    // The parallel the model takes from the view besides the meridian: 0 none, else the
    // property code that a change of view moves.
    int Parallel = 0;
};

TModelCase Formula(const char *name, const TForward &forward, int parallel)
{
    return {name, [forward](const TOrbProjection &v, const TOrbPoint &p) { return Formula(forward, v, p); }, parallel};
}

std::vector<TModelCase> Models()
{
    return {
        {"TSphericalPrj", Sphere},
        {"TCartesianPrj", Flat},
        {"TMercatorPrj", Mercator},
        {"TTestCartesianPrj", Turned},
        Formula("TAzimuthal2EquidistantPrj", ObliqueAzimuthal, pcCentralParallel),
        Formula("TAzimuthalEquidistantPrj", ObliqueAzimuthal, pcCentralParallel),
        Formula("TEquidistantPrj", EquatorAzimuthal, 0),
        Formula("TCylEqualAreaPrj", EqualArea, pcFirstParallel),
        Formula("TBehrmannCylEqualAreaPrj", EqualArea, pcFirstParallel),
        Formula("TPetersPrj", EqualArea, pcFirstParallel),
        Formula("TAlbersEqualAreaConicPrj", Albers, pcFirstParallel),
        Formula("TBonnePrj", Bonne, pcFirstParallel),
        Formula("TSinusoidalPrj", Sinusoidal, 0),
    };
}

// Random points over the world and a little beyond it, some raised above the sphere, and the
// special places: the poles, both sides of the seam, the centre of the view and its antipode
// (exactly and a few units off).
std::vector<TOrbPoint> Points(const TOrbProjection &v, uint32_t seed)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<int32_t> lon(-OrbHalfCircle - 2000, OrbHalfCircle + 2000);
    std::uniform_int_distribution<int32_t> lat(-OrbQuarterCircle - 1000, OrbQuarterCircle + 1000);
    std::vector<TOrbPoint> points;
    for (int i = 0; i < 60000; ++i)
        points.push_back({lon(random), lat(random), i % 7 == 0 ? int32_t(random() % 2000000) : 0});
    const int32_t cm = DegreesToOrbUnits(v.CentralMeridian()), cp = DegreesToOrbUnits(v.CentralParallel());
    const int32_t anti = WrapLongitude(int64_t(cm) + OrbHalfCircle);
    for (int32_t d : {0, 1, -1, 7, 300, -3000}) {
        points.push_back({cm + d, cp - d, 0});
        points.push_back({WrapLongitude(int64_t(anti) + d), -cp + d, 0});
    }
    for (int32_t x : {-OrbHalfCircle, -OrbHalfCircle + 1, OrbHalfCircle - 1, OrbHalfCircle, 0})
        for (int32_t y : {-OrbQuarterCircle, -OrbQuarterCircle + 1, 0, OrbQuarterCircle - 1, OrbQuarterCircle})
            points.push_back({x, y, 0});
    return points;
}

// Within a few units in the last place of a half: a point the plain formula itself puts on
// the edge between two whole pixels, where a last bit of difference may round either way.
bool NearHalf(double v)
{
    return std::fabs(std::fabs(v - std::trunc(v)) - 0.5) <= 4e-16 * std::fabs(v);
}

// Compares every point; returns how many fell on such an edge and were rounded the other way.
int Compare(TCustomProjectionModel &model, const TModelCase &m, const TOrbProjection &v, const std::vector<TOrbPoint> &points)
{
    int edges = 0;
    for (const TOrbPoint &p : points) {
        const TPlain want = m.Plain(v, p);
        const bool visible = model.PointLLToXY(p, 0);
        const QPoint got = ScreenPointBuffer[0];
        EXPECT_EQ(visible, want.Visible) << p.Longitude << "," << p.Latitude << "," << p.Height;
        if (!visible || !want.Visible)
            continue; // the flat models leave the screen point of a hidden point as it was
        const QPoint plain(ScreenCoordD(v.XOrigin(), want.X), ScreenCoordD(v.YOrigin(), want.Y));
        if (got == plain)
            continue;
        const bool edge = std::abs(int64_t(got.x()) - plain.x()) <= 1 && std::abs(int64_t(got.y()) - plain.y()) <= 1 &&
                          (got.x() == plain.x() || NearHalf(want.X)) && (got.y() == plain.y() || NearHalf(want.Y));
        EXPECT_TRUE(edge) << p.Longitude << "," << p.Latitude << ": got " << got.x() << "," << got.y() << " plain "
                          << plain.x() << "," << plain.y() << " (" << want.X << "," << want.Y << ")";
        edges += edge;
    }
    return edges;
}

} // namespace

// Each model under a sequence of views on one projection: the fitted world, another meridian
// and parallel, a deep zoom with a moved origin (screen values up to hundreds of millions, where
// the last bits count most), the meridian set quietly after the view was used, the far side of
// the sphere, and a clone.
TEST(ProjectionIdentity, FastPathsGiveThePlainFormulasScreenPoints)
{
    for (const TModelCase &m : Models()) {
        SCOPED_TRACE(m.Class);
        TTestOrb g(1920, 1080);
        TOrbProjection &p = g.P();
        p.SetProjectionClass(QLatin1String(m.Class));
        ASSERT_EQ(p.GetProjectionClass(), QLatin1String(m.Class));
        const std::vector<std::function<void()>> views = {
            [] {},
            [&] {
                p.SetFloatProperty(pcCentralMeridian, 37.5L);
                p.SetFloatProperty(pcYRotation, 37.5L);
                if (m.Parallel)
                    p.SetFloatProperty(m.Parallel, m.Parallel == pcCentralParallel ? -52.25L : 33.75L);
            },
            [&] { p.StoreZoom(0.75L, -123457, 98765); },
            [&] {
                p.SetFloatProperty(pcXRotation, -20);
                p.SetScaleFactor(0.004L);
                QPoint used;
                p.GeoToScreen(0, 0, used);
                p.SetCentralMeridianQuietly(-151);
            },
            [&] { p.FarSidePass = 1; },
        };
        int edges = 0, compared = 0;
        for (size_t i = 0; i < views.size(); ++i) {
            SCOPED_TRACE("view " + std::to_string(i));
            views[i]();
            const std::vector<TOrbPoint> points = Points(p, uint32_t(i + 1));
            edges += Compare(*p.Model(), m, p, points);
            compared += int(points.size());
            if (HasFailure())
                return;
        }
        std::unique_ptr<TOrbProjection> clone(p.Clone());
        edges += Compare(*clone->Model(), m, *clone, Points(*clone, 99));
        // a point on a pixel's edge is rare: many of them would be a fault, not the last bit
        EXPECT_LE(edges, compared / 10000) << edges << " of " << compared;
    }
}
