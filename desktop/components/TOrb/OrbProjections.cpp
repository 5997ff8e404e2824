#include "OrbProjections.h"

#include <cmath>

namespace {
// The largest extended value below 1: cos c above it is the centre itself.
constexpr Extended kBelowOne = 1.0L - 0x1p-63L;
// sin c below this with cos c negative is the antipode, which has no single place on the map.
constexpr Extended kAntipode = 1e-12L;

template <class T> TOrbRoot *Make(TOrbRoot *owner) { return new T(static_cast<TOrbProjection *>(owner)); }
} // namespace

bool TFormulaPrj::PointLLToXY(const TOrbPoint &p, int32_t index)
{
    if (!InExtents(p.Longitude, p.Latitude))
        return false;
    Extended x, y;
    if (!Forward(OrbAngleOf(p.Latitude), OrbAngleOf(DeltaLongitude(p.Longitude)), x, y))
        return false;
    const Extended k = OrbHalfCircle / OrbPi * FProjection->ScaleFactor();
    // A formula that fails at a point (a square root of a negative value on a badly chosen
    // cone) leaves the point off the map instead of at a made-up place.
    if (!std::isfinite(x) || !std::isfinite(y))
        return false;
    ScreenPointAt(index) = QPoint(OrbRound32(x * k) + FProjection->XOrigin(), FProjection->YOrigin() - OrbRound32(y * k));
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

bool TAzimuthal2EquidistantPrj::Forward(Extended phi, Extended dl, Extended &x, Extended &y) const
{
    const Extended pc = Parallel(pcCentralParallel);
    const Extended cosc = std::sin(pc) * std::sin(phi) + std::cos(pc) * std::cos(phi) * std::cos(dl);
    if (cosc > kBelowOne) { // the centre
        x = y = 0;
        return true;
    }
    if (cosc < -1)
        return false; // past the antipode by rounding
    const Extended c = SafeArcCos(cosc), sinc = std::sin(c);
    if (sinc < kAntipode)
        return false;
    const Extended k = c / sinc;
    x = k * std::cos(phi) * std::sin(dl);
    y = k * (std::cos(pc) * std::sin(phi) - std::sin(pc) * std::cos(phi) * std::cos(dl));
    return true;
}

void TAzimuthal2EquidistantPrj::Inverse(Extended x, Extended y, Extended &lambda, Extended &phi) const
{
    const Extended pc = Parallel(pcCentralParallel);
    const Extended rho = Hypotenuse(y, x);
    if (rho <= 1e-10L) {
        lambda = 0;
        phi = pc;
        return;
    }
    phi = SafeArcSin(std::cos(rho) * std::sin(pc) + std::cos(pc) * y * std::sin(rho) / rho);
    lambda = std::atan2(x * std::sin(rho), rho * std::cos(pc) * std::cos(rho) - y * std::sin(pc) * std::sin(rho));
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
    const Extended c = SafeArcCos(std::cos(dl) * std::cos(phi));
    const Extended sinc = std::sin(c);
    Extended theta = 0;
    if (std::fabs(sinc) < 1e-5L) {
        if (c > OrbPi / 2) // the antipode
            return false;
    } else {
        theta = SafeArcCos(std::sin(phi) / sinc);
        if (std::sin(dl) < 0)
            theta = 2 * OrbPi - theta;
    }
    x = c * std::sin(theta);
    y = c * std::cos(theta);
    return true;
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
    const Extended c1 = std::cos(Parallel(pcFirstParallel));
    x = dl * c1;
    y = std::sin(phi) / c1;
    return true;
}

void TCylEqualAreaPrj::Inverse(Extended x, Extended y, Extended &lambda, Extended &phi) const
{
    const Extended c1 = std::cos(Parallel(pcFirstParallel));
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
    const Extended rho = std::sqrt(FC - 2 * FN * std::sin(phi)) / FN;
    x = rho * std::sin(theta);
    y = FRho0 - rho * std::cos(theta);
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
    const Extended rho = Parallel(pcFirstParallel) + FCotPhi1 - phi;
    if (rho == 0) { // the apex of the cone
        x = 0;
        y = FCotPhi1;
        return true;
    }
    const Extended e = dl * std::cos(phi) / rho;
    x = rho * std::sin(e);
    y = FCotPhi1 - rho * std::cos(e);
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
    x = dl * std::cos(phi);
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
    RegisterOrbClass<TAzimuthal2EquidistantPrj>();
    RegisterOrbClass<TAzimuthalEquidistantPrj>();
    RegisterOrbClass<TEquidistantPrj>();
    RegisterOrbClass<TCylEqualAreaPrj>();
    RegisterOrbClass<TBehrmannCylEqualAreaPrj>();
    RegisterOrbClass<TPetersPrj>();
    RegisterOrbClass<TAlbersEqualAreaConicPrj>();
    RegisterOrbClass<TBonnePrj>();
    RegisterOrbClass<TSinusoidalPrj>();
}
