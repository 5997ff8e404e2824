// Further flat world maps on a shared formula base: azimuthal equidistant, cylindrical equal-area
// with two presets, Albers conic, Bonne and sinusoidal, each with its forward and inverse.
#include "OrbFlatProjections.h"

#include <cmath>

namespace {
// sin c below this with cos c negative is the antipode, which has no single place on the map.
constexpr double kAntipode = 1e-12;

template <class T> TOrbRoot *Make(TOrbRoot *owner) { return new T(static_cast<TOrbProjection *>(owner)); }
} // namespace

// Not inlined into the flattened per-point paths: it runs once per change of the view.
[[gnu::noinline]] void TFormulaPrj::Refresh() const
{
    TCartesianPrj::Refresh();
    Recompute(FCentral, FProjection->CentralParallel());
    Recompute(FFirst, FProjection->FirstParallel());
}

void TFormulaPrj::Recompute(TParallel &p, Extended degrees)
{
    p.Radians = degrees * OrbPi / 180;
    p.Sin = std::sin(p.Radians);
    p.Cos = std::cos(p.Radians);
    p.RadiansD = double(p.Radians);
    p.SinD = double(p.Sin);
    p.CosD = double(p.Cos);
}

bool TFormulaPrj::Azimuth(double east, double north, double cosc, double &x, double &y)
{
    const double sinc = std::sqrt(east * east + north * north); // both at most 1: no overflow
    if (sinc <= kAntipode) { // 1e-12 in double lies just below 1e-12 in extended, as it was
        if (cosc < 0)
            return false; // the antipode has no single place on the map
        x = y = 0;        // the centre
        return true;
    }
    // The reciprocal is ready by the time the angle is: a division less on the path of a point.
    const double k = OrbArcTan2PosD(sinc, cosc) * (1 / sinc);
    x = k * east;
    y = k * north;
    return true;
}

// Flattened: the calls of the per-point path cost as much as its arithmetic.
template <class M> [[gnu::flatten]] bool TFormulaPrj::Project(const TOrbPoint &p, int32_t index) const
{
    if (!InExtents(p.Longitude, p.Latitude))
        return false;
    double x, y;
    if (!static_cast<const M *>(this)->M::Forward(p.Latitude * OrbRadiansPerUnitD, DeltaLongitude(p.Longitude) * OrbRadiansPerUnitD, x, y))
        return false;
    const TView &v = View();
    const double k = OrbUnitsPerRadianD * v.Scale;
    // A formula that fails at a point (a square root of a negative value on a badly chosen
    // cone) leaves the point off the map instead of at a made-up place.
    if (!std::isfinite(x) || !std::isfinite(y))
        return false;
    ScreenPointAt(index) = QPoint(ScreenCoordD(v.XOrigin, x * k), ScreenCoordD(v.YOrigin, -(y * k)));
    return true;
}

bool TFormulaPrj::XYToPointLL(int32_t x, int32_t y, int32_t index)
{
    const Extended s = FProjection->ScaleFactor();
    if (s == 0)
        return false;
    const Extended xr = OrbAngleOf((Extended(x) - FProjection->XOrigin()) / s);
    const Extended yr = OrbAngleOf((Extended(FProjection->YOrigin()) - y) / s);
    Extended lambda = 0, phi = 0;
    Inverse(xr, yr, lambda, phi);
    if (!std::isfinite(lambda) || !std::isfinite(phi) || !(std::fabs(lambda) < OrbPi) || !(std::fabs(phi) < OrbPi / 2))
        return false;
    ScreenPointAt(index) =
        QPoint(WrapLongitude(OrbRound(OrbUnitsOfAngle(lambda) + FProjection->CentralMeridian() * OrbUnitsPerDegree)),
               OrbRound32(OrbUnitsOfAngle(phi)));
    return true;
}

// ---- azimuthal equidistant, any centre

TAzimuthal2EquidistantPrj::TAzimuthal2EquidistantPrj(TOrbProjection *projection) : TFormulaPrj(projection)
{
    projection->ModelFlags |= mfProjectWhole;
    projection->MeridianSteps = 180;
}

TOrbRoot *TAzimuthal2EquidistantPrj::NewInstance(TOrbRoot *owner) { return Make<TAzimuthal2EquidistantPrj>(owner); }
TOrbRoot *TAzimuthalEquidistantPrj::NewInstance(TOrbRoot *owner) { return Make<TAzimuthalEquidistantPrj>(owner); }

// The distance from the centre is taken from both its sine and its cosine: an arc cosine
// alone loses half its digits near the centre and near the antipode.
bool TAzimuthal2EquidistantPrj::Forward(double phi, double dl, double &x, double &y) const
{
    const TParallel &pc = CentralParallel();
    double sinPhi, cosPhi, sinDl, cosDl;
    OrbSinCos2D(phi, dl, sinPhi, cosPhi, sinDl, cosDl);
    return Azimuth(cosPhi * sinDl, pc.CosD * sinPhi - pc.SinD * cosPhi * cosDl, pc.SinD * sinPhi + pc.CosD * cosPhi * cosDl,
                   x, y);
}

bool TAzimuthal2EquidistantPrj::PointLLToXY(const TOrbPoint &p, int32_t index) { return Project<TAzimuthal2EquidistantPrj>(p, index); }

void TAzimuthal2EquidistantPrj::Inverse(Extended x, Extended y, Extended &lambda, Extended &phi) const
{
    const TParallel &pc = CentralParallel();
    const Extended rho = Hypotenuse(y, x);
    if (rho <= 1e-10L) {
        lambda = 0;
        phi = pc.Radians;
        return;
    }
    phi = SafeArcSin(std::cos(rho) * pc.Sin + pc.Cos * y * std::sin(rho) / rho);
    lambda = std::atan2(x * std::sin(rho), rho * pc.Cos * std::cos(rho) - y * pc.Sin * std::sin(rho));
}

void TAzimuthal2EquidistantPrj::PaintSurface() { PaintCircle(OrbPi * OrbEarthRadius * FProjection->ScaleFactor()); }

// ---- azimuthal equidistant on the equator

TEquidistantPrj::TEquidistantPrj(TOrbProjection *projection) : TFormulaPrj(projection)
{
    projection->ModelFlags |= mfProjectWhole;
}

TOrbRoot *TEquidistantPrj::NewInstance(TOrbRoot *owner) { return Make<TEquidistantPrj>(owner); }

bool TEquidistantPrj::Forward(double phi, double dl, double &x, double &y) const
{
    double sinPhi, cosPhi, sinDl, cosDl;
    OrbSinCos2D(phi, dl, sinPhi, cosPhi, sinDl, cosDl);
    return Azimuth(cosPhi * sinDl, sinPhi, cosPhi * cosDl, x, y);
}

bool TEquidistantPrj::PointLLToXY(const TOrbPoint &p, int32_t index) { return Project<TEquidistantPrj>(p, index); }

void TEquidistantPrj::Inverse(Extended x, Extended y, Extended &lambda, Extended &phi) const
{
    const Extended rho = Hypotenuse(y, x);
    if (rho <= 1e-10L) {
        lambda = phi = 0;
        return;
    }
    phi = SafeArcSin(y * std::sin(rho) / rho);
    lambda = SafeArcCos(std::cos(rho) / std::cos(phi));
    if (x < 0)
        lambda = -lambda;
}

void TEquidistantPrj::PaintSurface() { PaintCircle(OrbPi * OrbEarthRadius * FProjection->ScaleFactor()); }

// ---- cylindrical equal-area

TOrbRoot *TCylEqualAreaPrj::NewInstance(TOrbRoot *owner) { return Make<TCylEqualAreaPrj>(owner); }

bool TCylEqualAreaPrj::Forward(double phi, double dl, double &x, double &y) const
{
    const double c1 = FirstParallel().CosD;
    x = dl * c1;
    y = std::sin(phi) / c1;
    return true;
}

bool TCylEqualAreaPrj::PointLLToXY(const TOrbPoint &p, int32_t index) { return Project<TCylEqualAreaPrj>(p, index); }

void TCylEqualAreaPrj::Inverse(Extended x, Extended y, Extended &lambda, Extended &phi) const
{
    const Extended c1 = FirstParallel().Cos;
    phi = SafeArcSin(y * c1);
    lambda = x / c1;
}

TBehrmannCylEqualAreaPrj::TBehrmannCylEqualAreaPrj(TOrbProjection *projection) : TCylEqualAreaPrj(projection)
{
    projection->SetFloatProperty(pcFirstParallel, 30);
}

TOrbRoot *TBehrmannCylEqualAreaPrj::NewInstance(TOrbRoot *owner) { return Make<TBehrmannCylEqualAreaPrj>(owner); }

TPetersPrj::TPetersPrj(TOrbProjection *projection) : TCylEqualAreaPrj(projection)
{
    projection->SetFloatProperty(pcFirstParallel, 45);
}

TOrbRoot *TPetersPrj::NewInstance(TOrbRoot *owner) { return Make<TPetersPrj>(owner); }

// ---- Albers equal-area conic

TAlbersEqualAreaConicPrj::TAlbersEqualAreaConicPrj(TOrbProjection *projection) : TFormulaPrj(projection)
{
    projection->SetFloatProperty(pcFirstParallel, 45);
    projection->SetFloatProperty(pcSecondParallel, 0);
}

TOrbRoot *TAlbersEqualAreaConicPrj::NewInstance(TOrbRoot *owner) { return Make<TAlbersEqualAreaConicPrj>(owner); }

void TAlbersEqualAreaConicPrj::Assign(const TCustomProjectionModel &source)
{
    TFormulaPrj::Assign(source);
    if (const auto *s = dynamic_cast<const TAlbersEqualAreaConicPrj *>(&source)) {
        FN = s->FN;
        FInverseN = s->FInverseN;
        FRho0 = s->FRho0;
        FC = s->FC;
    }
}

void TAlbersEqualAreaConicPrj::PropertyChanged(int code)
{
    if (code != pcFirstParallel && code != pcSecondParallel)
        return;
    const Extended p1 = Parallel(pcFirstParallel), p2 = Parallel(pcSecondParallel);
    FN = (std::sin(p1) + std::sin(p2)) / 2;
    if (FN == 0)
        FN = 1;
    FC = std::cos(p1) * std::cos(p1) + 2 * FN * std::sin(p1);
    FRho0 = std::sqrt(FC) / FN;
    FInverseN = 1 / FN;
}

bool TAlbersEqualAreaConicPrj::Forward(double phi, double dl, double &x, double &y) const
{
    double sinPhi, cosPhi, sinTheta, cosTheta;
    OrbSinCos2D(phi, FN * dl, sinPhi, cosPhi, sinTheta, cosTheta);
    const double rho = std::sqrt(FC - 2 * FN * sinPhi) * FInverseN;
    x = rho * sinTheta;
    y = FRho0 - rho * cosTheta;
    return true;
}

bool TAlbersEqualAreaConicPrj::PointLLToXY(const TOrbPoint &p, int32_t index) { return Project<TAlbersEqualAreaConicPrj>(p, index); }

void TAlbersEqualAreaConicPrj::Inverse(Extended x, Extended y, Extended &lambda, Extended &phi) const
{
    const Extended y2 = FRho0 - y;
    const Extended rho = std::sqrt(x * x + y2 * y2);
    phi = SafeArcSin((FC - rho * rho * FN * FN) / (2 * FN));
    // The angle on the cone by both coordinates: a plain arctangent of x / y loses the
    // half-plane once the map's fan opens past a right angle (n times the longitude > 90).
    lambda = std::atan2(SignOf(FN) * x, SignOf(FN) * y2) / FN;
}

// ---- Bonne

TBonnePrj::TBonnePrj(TOrbProjection *projection) : TFormulaPrj(projection)
{
    projection->SetFloatProperty(pcFirstParallel, 90);
}

TOrbRoot *TBonnePrj::NewInstance(TOrbRoot *owner) { return Make<TBonnePrj>(owner); }

void TBonnePrj::Assign(const TCustomProjectionModel &source)
{
    TFormulaPrj::Assign(source);
    if (const auto *s = dynamic_cast<const TBonnePrj *>(&source))
        FCotPhi1 = s->FCotPhi1;
}

void TBonnePrj::PropertyChanged(int code)
{
    if (code != pcFirstParallel)
        return;
    const Extended p1 = Parallel(pcFirstParallel);
    FCotPhi1 = p1 == 0 ? OrbPi : 1 / std::tan(p1);
}

bool TBonnePrj::Forward(double phi, double dl, double &x, double &y) const
{
    const double rho = FirstParallel().RadiansD + FCotPhi1 - phi;
    if (rho == 0) { // the apex of the cone
        x = 0;
        y = FCotPhi1;
        return true;
    }
    // One angle from the other's cosine: the shorter chain of the table's sine and cosine.
    const double inverse = 1 / rho; // worked out while the cosine is
    double sinPhi, cosPhi;
    OrbSinCosNearD(phi, sinPhi, cosPhi);
    const double e = dl * cosPhi * inverse;
    double sinE, cosE;
    OrbSinCosNearD(e, sinE, cosE);
    x = rho * sinE;
    y = FCotPhi1 - rho * cosE;
    return true;
}

bool TBonnePrj::PointLLToXY(const TOrbPoint &p, int32_t index) { return Project<TBonnePrj>(p, index); }

void TBonnePrj::Inverse(Extended x, Extended y, Extended &lambda, Extended &phi) const
{
    const Extended p1 = Parallel(pcFirstParallel);
    const Extended rho = SignOf(p1) * std::sqrt(x * x + (FCotPhi1 - y) * (FCotPhi1 - y));
    phi = p1 + FCotPhi1 - rho;
    lambda = rho * std::atan2(x, FCotPhi1 - y) / std::cos(phi);
}

// ---- sinusoidal

TOrbRoot *TSinusoidalPrj::NewInstance(TOrbRoot *owner) { return Make<TSinusoidalPrj>(owner); }

bool TSinusoidalPrj::Forward(double phi, double dl, double &x, double &y) const
{
    x = dl * std::cos(phi);
    y = phi;
    return true;
}

bool TSinusoidalPrj::PointLLToXY(const TOrbPoint &p, int32_t index) { return Project<TSinusoidalPrj>(p, index); }

void TSinusoidalPrj::Inverse(Extended x, Extended y, Extended &lambda, Extended &phi) const
{
    phi = y;
    lambda = x / std::cos(phi);
}

void RegisterOrbProjectionClasses()
{
    RegisterOrbClasses<TAzimuthal2EquidistantPrj, TAzimuthalEquidistantPrj, TEquidistantPrj, TCylEqualAreaPrj,
                       TBehrmannCylEqualAreaPrj, TPetersPrj, TAlbersEqualAreaConicPrj, TBonnePrj, TSinusoidalPrj>();
}
