#include "OrbFlatProjections.h"

#include <cmath>

namespace {
// sin c below this with cos c negative is the antipode, which has no single place on the map.
constexpr Extended kAntipode = 1e-12L;

template <class T> TOrbRoot *Make(TOrbRoot *owner) { return new T(static_cast<TOrbProjection *>(owner)); }
} // namespace

const TFormulaPrj::TParallel &TFormulaPrj::Cached(TParallel &p, Extended degrees)
{
    if (degrees != p.Degrees) {
        p.Degrees = degrees;
        p.Radians = degrees * OrbPi / 180;
        p.Sin = std::sin(p.Radians);
        p.Cos = std::cos(p.Radians);
    }
    return p;
}

bool TFormulaPrj::Azimuth(Extended east, Extended north, Extended cosc, Extended &x, Extended &y)
{
    const Extended sinc = Hypotenuse(east, north);
    if (sinc < kAntipode) {
        if (cosc < 0)
            return false; // the antipode has no single place on the map
        x = y = 0;        // the centre
        return true;
    }
    const Extended k = std::atan2(double(sinc), double(cosc)) / sinc;
    x = k * east;
    y = k * north;
    return true;
}

bool TFormulaPrj::PointLLToXY(const TOrbPoint &p, int32_t index)
{
    if (!InExtents(p.Longitude, p.Latitude))
        return false;
    Extended x, y;
    if (!Forward(OrbAngleOf(p.Latitude), OrbAngleOf(DeltaLongitude(p.Longitude)), x, y))
        return false;
    const Extended k = OrbUnitsPerRadian * FProjection->ScaleFactor();
    // A formula that fails at a point (a square root of a negative value on a badly chosen
    // cone) leaves the point off the map instead of at a made-up place.
    if (!std::isfinite(x) || !std::isfinite(y))
        return false;
    ScreenPointAt(index) = QPoint(ScreenCoord(FProjection->XOrigin(), x * k), ScreenCoord(FProjection->YOrigin(), -(y * k)));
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
bool TAzimuthal2EquidistantPrj::Forward(Extended phi, Extended dl, Extended &x, Extended &y) const
{
    const TParallel &pc = CentralParallel();
    Extended sinPhi, cosPhi, sinDl, cosDl;
    OrbSinCos(phi, sinPhi, cosPhi);
    OrbSinCos(dl, sinDl, cosDl);
    return Azimuth(cosPhi * sinDl, pc.Cos * sinPhi - pc.Sin * cosPhi * cosDl, pc.Sin * sinPhi + pc.Cos * cosPhi * cosDl, x, y);
}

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

bool TEquidistantPrj::Forward(Extended phi, Extended dl, Extended &x, Extended &y) const
{
    Extended sinPhi, cosPhi, sinDl, cosDl;
    OrbSinCos(phi, sinPhi, cosPhi);
    OrbSinCos(dl, sinDl, cosDl);
    return Azimuth(cosPhi * sinDl, sinPhi, cosPhi * cosDl, x, y);
}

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

bool TCylEqualAreaPrj::Forward(Extended phi, Extended dl, Extended &x, Extended &y) const
{
    const Extended c1 = FirstParallel().Cos;
    x = dl * c1;
    y = OrbSin(phi) / c1;
    return true;
}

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
}

bool TAlbersEqualAreaConicPrj::Forward(Extended phi, Extended dl, Extended &x, Extended &y) const
{
    const Extended theta = FN * dl;
    const Extended rho = OrbSqrt(FC - 2 * FN * OrbSin(phi)) / FN;
    x = rho * OrbSin(theta);
    y = FRho0 - rho * OrbCos(theta);
    return true;
}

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

bool TBonnePrj::Forward(Extended phi, Extended dl, Extended &x, Extended &y) const
{
    const Extended rho = FirstParallel().Radians + FCotPhi1 - phi;
    if (rho == 0) { // the apex of the cone
        x = 0;
        y = FCotPhi1;
        return true;
    }
    const Extended e = dl * OrbCos(phi) / rho;
    x = rho * OrbSin(e);
    y = FCotPhi1 - rho * OrbCos(e);
    return true;
}

void TBonnePrj::Inverse(Extended x, Extended y, Extended &lambda, Extended &phi) const
{
    const Extended p1 = Parallel(pcFirstParallel);
    const Extended rho = SignOf(p1) * std::sqrt(x * x + (FCotPhi1 - y) * (FCotPhi1 - y));
    phi = p1 + FCotPhi1 - rho;
    lambda = rho * std::atan2(x, FCotPhi1 - y) / std::cos(phi);
}

// ---- sinusoidal

TOrbRoot *TSinusoidalPrj::NewInstance(TOrbRoot *owner) { return Make<TSinusoidalPrj>(owner); }

bool TSinusoidalPrj::Forward(Extended phi, Extended dl, Extended &x, Extended &y) const
{
    x = dl * OrbCos(phi);
    y = phi;
    return true;
}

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
