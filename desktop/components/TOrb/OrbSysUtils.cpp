// Global units (5,400,000 per degree), points and boxes across the 180-degree seam, unit
// conversions and their names, and the small vector and rounding toolkit of the globe.
#include "OrbSysUtils.h"

#include <charconv>
#include "OrbConsts.h"

#include <QFileInfo>
#include <cfenv>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Converts degrees, named units and text to whole global units and back, tests and joins boxes
// that may cross the seam, and turns points into vectors that quaternions and matrices rotate.
// Points become unit vectors through PointToUnitVector and return through UnitVectorToPoint.
// Results brought back to 32 bits saturate in the rounding helpers but wrap in the seam
// arithmetic. The shared data are two constant tables, one of units and one of sines and cosines.
struct UnitEntry {
    Extended Factor;
    const char *Abbreviation;
};

// The order must follow TOrbUnitTypes, whose value is the index here. Factor is the number of
// global units in one unit.
const UnitEntry kUnits[OrbUnitCount] = {
    {5400000.0L, "D"},
    {90000.0L, "MN"},
    {90000.0L, "NM"},
    {48596.11231101511879L, "KM"},
    {78157.89483968144058L, "MI"},
    {1500.0L, "S"},
    {250.0L, "T"},
    {15.0L, "H"},
    {1.0L, "T"},
    {48.59611231101511879L, "M"},
    {0.48596112311015119L, "CM"},
    {88.81578959054709157L, "F"},
    {44.40789479527354578L, "YD"},
    {14.80263159842451526L, "FT"},
    {1.23355263320204294L, "IN"},
    {1.0L, "GU"},
    {0.0L, "PI"},
};

// Int32 sums of the seam arithmetic wrap as the stored records do.
int32_t Wrap32(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); }

} // namespace

Extended OrbUnitFactor(TOrbUnitTypes unit) { return kUnits[int(unit)].Factor; }

int64_t OrbRoundSlow(Extended x)
{
    if (!std::isfinite(x))
        return 0;
    // Halves go to the even neighbour in the default rounding mode: 2.5 gives 2 and 3.5 gives 4.
    const Extended r = std::nearbyint(x);
    // The limit lies a little below 2^63 (about 9.223e18), so the cast at the end cannot overflow.
    if (r >= 9.2e18L)
        return std::numeric_limits<int64_t>::max();
    if (r <= -9.2e18L)
        return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(r);
}

int32_t OrbTrunc32(Extended x)
{
    // Infinities give 0 here, not the 32-bit limits that large finite values get.
    if (!std::isfinite(x))
        return 0;
    const Extended t = std::trunc(x);
    if (t >= 2147483647.0L)
        return std::numeric_limits<int32_t>::max();
    if (t <= -2147483648.0L)
        return std::numeric_limits<int32_t>::min();
    return int32_t(t);
}

int32_t OrbMulDiv(int32_t a, int32_t b, int32_t c)
{
    if (c == 0)
        return -1;
    const int64_t n = int64_t(a) * b;
    int64_t q = n / c;
    const int64_t rem = n % c;
    // The remainder decides the rounding: 7 / 2 leaves 3 and 1, and 2 * 1 >= 2 makes it 4. The
    // sign comes from n and c because q may be 0, as in -1 / 2, which gives -1.
    if (rem != 0 && 2 * std::llabs(rem) >= std::llabs(int64_t(c)))
        q += ((n < 0) != (c < 0)) ? -1 : 1;
    return OrbSaturate32(q);
}

TOrbPoint MakePoint(int32_t longitude, int32_t latitude) { return {WrapLongitude(longitude), latitude, 0}; }

TOrbPoint MakePointH(int32_t longitude, int32_t latitude, int32_t height)
{
    return {WrapLongitude(longitude), latitude, height};
}

TOrbRect MakeOrbRect(int32_t left, int32_t top, int32_t width, int32_t height) { return {left, top, width, height}; }

int32_t DegreesToOrbUnits(Extended d)
{
    // Below 2^62 a conversion to an integer truncates exactly as trunc() does, without the
    // library call: a layer file's every coordinate comes through here.
    const bool small = std::fabs(d) < 0x1p62L;
    const auto truncated = [small](Extended x) { return small ? Extended(int64_t(x)) : std::trunc(x); };
    // Whole turns are dropped and the sign is kept (361 gives 1, -361 gives -1), so the sum below
    // fits 32 bits.
    const int64_t whole = int64_t(truncated(d)) % 360;
    const Extended m = (d - truncated(d)) * 60;
    const Extended s = (m - truncated(m)) * 60;
    const Extended ts = truncated(s);
    // Just the part below a second is rounded. 12.5125 degrees is 12 degrees, 30 minutes and 45
    // seconds: 64,800,000 + 2,700,000 + 67,500 = 67,567,500. Seconds that come out as 44.999...
    // give the same sum, since the rest rounds to 1,500.
    const int64_t units = whole * OrbUnitsPerDegree + int64_t(truncated(m)) * OrbUnitsPerMinute + int64_t(ts) * 1500 + OrbRound((s - ts) * 1500);
    return int32_t(units);
}

TOrbPoint DegreesToPoint(Extended longitude, Extended latitude)
{
    // The longitude is wrapped and the latitude is not: 190 degrees east becomes -918,000,000,
    // which is -170 degrees.
    return MakePoint(DegreesToOrbUnits(longitude), DegreesToOrbUnits(latitude));
}

Extended OrbUnitsToDegrees(int64_t units) { return Extended(units) / OrbUnitsPerDegree; }

int32_t ValueToOrbUnits(TOrbUnitTypes unit, Extended value) { return OrbRound32(value * OrbUnitFactor(unit)); }

Extended OrbUnitsToValue(int64_t units, TOrbUnitTypes unit)
{
    const Extended f = OrbUnitFactor(unit);
    // The pixel entry has factor 0; its units come back unchanged instead of being divided by
    // zero.
    if (f == 0)
        return Extended(units);
    return Extended(units) / f;
}

TOrbUnitTypes StrToUnits(const QString &text)
{
    // The search runs from the start, so among equal abbreviations the first entry wins.
    for (int i = 0; i < OrbUnitCount; ++i)
        if (text.compare(QLatin1String(kUnits[i].Abbreviation), Qt::CaseInsensitive) == 0)
            return TOrbUnitTypes(i);
    throw EOrbException(OrbText::StrToUnitsUnknown().arg(text));
}

QString UnitsToStr(TOrbUnitTypes unit) { return QLatin1String(kUnits[int(unit)].Abbreviation); }

Extended StrToExtended(const QString &text)
{
    const QByteArray bytes = text.trimmed().toLatin1();
    // the files' separator is "." whatever locale the program runs in
    const char *begin = bytes.constData(), *end = begin + bytes.size();
    // from_chars takes no leading plus, so it is skipped here. A lone "+" or "+-5" keeps it and is
    // then refused.
    if (begin != end && *begin == '+' && end - begin > 1 && begin[1] != '-')
        ++begin;
    Extended v = 0;
    // stop must reach end, so "12abc" is refused although it begins with a number.
    const auto [stop, ec] = std::from_chars(begin, end, v);
    // "nan", "inf" and numbers beyond a double ("1e400") are no coordinates, as the MIF reader
    // holds too
    if (bytes.isEmpty() || ec != std::errc() || stop != end || !std::isfinite(double(v)))
        throw EOrbException(OrbText::StrToExtendedFailed().arg(text));
    return v;
}

// Both sizes must be 0: a box with just a width or just a height still counts in a union.
bool OrbRectIsEmpty(const TOrbRect &r) { return r.Width == 0 && r.Height == 0; }

bool PointInOrbRect(const TOrbPoint &p, const TOrbRect &r)
{
    const int64_t right = int64_t(r.Left) + r.Width;
    // The comparisons are strict, so a point on an edge lies outside.
    if (!(r.Top < p.Latitude && int64_t(p.Latitude) < int64_t(r.Top) + r.Height))
        return false;
    if (r.Left < p.Longitude && p.Longitude < right)
        return true;
    // A box over the seam has its right edge beyond the half circle, so the point is also tried
    // one turn east. With Left 918,000,000 and width 108,000,000, longitude -945,000,000 becomes
    // 999,000,000 and lies inside.
    const int64_t shifted = int64_t(p.Longitude) + OrbFullCircle;
    return right > OrbHalfCircle && r.Left < shifted && shifted < right;
}

TOrbRect UnionOrbRect(const TOrbRect &a, const TOrbRect &b)
{
    if (OrbRectIsEmpty(a))
        return b;
    if (OrbRectIsEmpty(b))
        return a;
    const TOrbRect &w = (a.Left < b.Left) ? a : b;
    const TOrbRect &e = (a.Left < b.Left) ? b : a;
    const int32_t l1 = w.Left, w1 = w.Width, l2 = e.Left, w2 = e.Width;
    TOrbRect r;
    // Both left edges lie on the same side of longitude 0, so the union runs from the western one
    // to the farther right edge.
    if (l1 >= 0 || l2 <= 0) {
        r.Left = l1;
        r.Width = std::max(Wrap32(int64_t(l2) - l1 + w2), w1);
    } else if (int64_t(l1) + w1 >= int64_t(l2) + w2) {
        // The western box already reaches as far east as the other.
        r.Left = l1;
        r.Width = w1;
    } else if (int64_t(l1) + OrbFullCircle - l2 <= int64_t(w2) - w1) {
        // The eastern box crosses the seam and holds the western one whole, seen one turn further
        // east.
        r.Left = l2;
        r.Width = w2;
    } else {
        // Otherwise the shorter way round wins. For boxes 10 degrees wide at -170 and 160 degrees,
        // the way across the seam is 40 degrees and the way east 340, so the union starts at 160.
        int32_t acrossSeam = Wrap32(int64_t(l1) + OrbFullCircle - l2 + w1);
        int32_t eastward = Wrap32(int64_t(l2) - l1 + w2);
        // A sum that wrapped to a negative number would look shortest; as the largest value it
        // loses.
        if (acrossSeam < 0)
            acrossSeam = std::numeric_limits<int32_t>::max();
        if (eastward < 0)
            eastward = std::numeric_limits<int32_t>::max();
        if (eastward < acrossSeam) {
            r.Left = l1;
            r.Width = eastward;
        } else {
            r.Left = l2;
            r.Width = acrossSeam;
        }
        if (r.Width > OrbFullCircle)
            r.Width = int32_t(OrbFullCircle);
    }
    r.Top = std::min(a.Top, b.Top);
    r.Height = Wrap32(std::max(int64_t(a.Top) + a.Height, int64_t(b.Top) + b.Height) - r.Top);
    return r;
}

int32_t LongitudeDistance(int32_t a, int32_t b)
{
    int64_t d = std::llabs(int64_t(b) - a);
    // From half a circle on, the other way round is taken: -170 and 170 degrees are 340 apart and
    // give 20.
    if (d > 971999999)
        d = OrbFullCircle - d;
    // Equal longitudes give 1, so the result is not 0.
    return d == 0 ? 1 : Wrap32(d);
}

TOrbBounds PointArrayBounds(const TOrbIntPair *points, int lastIndex)
{
    // lastIndex is inclusive. With -1 the loop does not run and these inverted limits come back,
    // minimum above maximum.
    TOrbBounds b{std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::max(),
                 std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::min()};
    for (int i = 0; i <= lastIndex; ++i) {
        b.MinX = std::min(b.MinX, points[i].X);
        b.MinY = std::min(b.MinY, points[i].Y);
        b.MaxX = std::max(b.MaxX, points[i].X);
        b.MaxY = std::max(b.MaxY, points[i].Y);
    }
    return b;
}

bool PointOnSegment(const TOrbPoint &p, const TOrbPoint &a, const TOrbPoint &b, Extended tolerance)
{
    const Extended dx = Extended(b.Longitude) - a.Longitude;
    const Extended dy = Extended(b.Latitude) - a.Latitude;
    const Extended h = dx * dx + dy * dy;
    // A segment of no length is not hit, even by a point lying on it.
    if (h == 0)
        return false;
    // u is where the perpendicular from p meets the line, 0 at a and 1 at b. Beyond the ends there
    // is no hit, however near the point is.
    const Extended u = ((Extended(p.Longitude) - a.Longitude) * dx + (Extended(p.Latitude) - a.Latitude) * dy) / h;
    if (u < 0 || u > 1)
        return false;
    // The cross product over the length is the distance: from (5, 3) to the segment (0, 0) to (10,
    // 0) it is 30 / 10 = 3, which a tolerance of 3 does not accept.
    const Extended distance =
        std::fabs(dx * (Extended(a.Latitude) - p.Latitude) - dy * (Extended(a.Longitude) - p.Longitude)) / std::sqrt(h);
    return tolerance > distance;
}

bool OrbDirectoryExists(const QString &name) { return QFileInfo(name).isDir(); }

int32_t MinInteger(int32_t a, int32_t b) { return a < b ? a : b; }
int32_t MaxInteger(int32_t a, int32_t b) { return a > b ? a : b; }
Extended MinExtended(Extended a, Extended b) { return a < b ? a : b; }
Extended MaxExtended(Extended a, Extended b) { return a >= b ? a : b; }

Extended ClampExtended(Extended value, Extended lower, Extended upper)
{
    if (value < lower)
        return lower;
    if (value > upper)
        return upper;
    return value;
}

// Zero counts as positive, so a product with this sign does not vanish.
int SignOf(Extended x) { return x >= 0 ? 1 : -1; }
Extended Tangent(Extended x) { return std::tan(x); }

void SinCosExtended(Extended angle, Extended &s, Extended &c)
{
    s = std::sin(angle);
    c = std::cos(angle);
}

Extended ArcTan2Extended(Extended y, Extended x) { return std::atan2(y, x); }

Extended Hypotenuse(Extended a, Extended b)
{
    a = std::fabs(a);
    b = std::fabs(b);
    const Extended big = std::max(a, b), small = std::min(a, b);
    if (small == 0)
        return big;
    // Dividing by the larger side keeps the squares from overflowing: 3 and 4 give 4 * sqrt(0.5625
    // + 1) = 5.
    const Extended q = small / big;
    return big * std::sqrt(q * q + 1);
}

Extended SafeArcSin(Extended x)
{
    // Rounding can push a sine slightly past 1; it then gives a quarter turn instead of NaN.
    if (std::fabs(x) >= 1)
        return SignOf(x) * OrbPi / 2;
    return std::atan2(x, std::sqrt(1 - x * x));
}

Extended SafeArcCos(Extended x)
{
    const Extended q = 1 - x * x;
    if (q > 0)
        return std::atan2(std::sqrt(q), x);
    return x >= 0 ? 0 : OrbPi;
}

Extended NormalizeDegrees(Extended x)
{
    // One turn at most is taken off: 540 gives 180, but 725 gives 365. Both 180 and -180 stay as
    // they are.
    if (x > 180)
        return x - 360;
    if (x < -180)
        return x + 360;
    return x;
}

// Entry i + 128 belongs to the angle i / 32, from -4 to 4, which is how OrbSinCosNearD indexes it.
// Initialisers of globals in other files cannot rely on it being filled yet.
const std::array<TOrbSinCosEntry, 257> OrbSinCosTable = [] {
    std::array<TOrbSinCosEntry, 257> t{};
    for (int i = -128; i <= 128; ++i)
        t[size_t(i + 128)] = {double(sinl(i / 32.0L)), double(cosl(i / 32.0L))};
    return t;
}();

Extended NormalizeRadians(Extended x)
{
    if (x > OrbPi)
        return x - 2 * OrbPi;
    if (x < -OrbPi)
        return x + 2 * OrbPi;
    return x;
}

TVector3 PointToUnitVector(const TOrbPoint &p)
{
    // Y points to the north pole and Z to latitude and longitude 0. Normalizing removes the
    // height.
    const TOrbCartesian c = PointToCartesian(p);
    return MakeUnitVector(c.X, c.Y, c.Z);
}

TVector3 MakeUnitVector(Extended x, Extended y, Extended z) { return NormalizeVector({x, y, z}); }

void UnitVectorToPoint(const TVector3 &v, TOrbPoint &p)
{
    // When Z is exactly 0 the longitude already in p stays, so p must hold a value before the
    // call.
    if (v.Z != 0)
        p.Longitude = OrbTrunc32(std::atan2(v.X, v.Z) * OrbRadiansToUnits);
    // Y goes straight into the arc sine, so v must have length 1.
    p.Latitude = OrbTrunc32(SafeArcSin(v.Y) * OrbRadiansToUnits);
    p.Height = 0;
}

TVector3 NormalizeVector(const TVector3 &v)
{
    const Extended sq = v.X * v.X + v.Y * v.Y + v.Z * v.Z;
    // A vector shorter than 1e-5 comes back unchanged, which avoids a division by zero; its length
    // is then not 1.
    if (sq < 1e-10L)
        return v;
    const Extended len = std::sqrt(sq);
    return {v.X / len, v.Y / len, v.Z / len};
}

Extended DotProduct(const TVector3 &a, const TVector3 &b) { return a.X * b.X + a.Y * b.Y + a.Z * b.Z; }

TVector3 VectorCross(const TVector3 &a, const TVector3 &b)
{
    // Just the direction is kept: the length, which would carry the sine of the angle, is lost.
    return NormalizeVector({a.Y * b.Z - a.Z * b.Y, a.Z * b.X - a.X * b.Z, a.X * b.Y - a.Y * b.X});
}

TVector3 MatrixTimesVector(const TMatrix3 &m, const TVector3 &v)
{
    // The result is normalized, so a factor put in by ScaleMatrix does not show in it.
    return NormalizeVector({m.M[0][0] * v.X + m.M[0][1] * v.Y + m.M[0][2] * v.Z,
                            m.M[1][0] * v.X + m.M[1][1] * v.Y + m.M[1][2] * v.Z,
                            m.M[2][0] * v.X + m.M[2][1] * v.Y + m.M[2][2] * v.Z});
}

TQuaternion AxisAngleToQuaternion(const TVector3 &axis, Extended angle)
{
    // The angle is in radians, and the axis must have length 1 for the quaternion to have it too.
    const Extended s = std::sin(angle / 2);
    return {axis.X * s, axis.Y * s, axis.Z * s, std::cos(angle / 2)};
}

TQuaternion RotationsToQuaternion(Extended xRotation, Extended yRotation, Extended zRotation)
{
    const Extended toRad = OrbPi / 180;
    // Angles come in degrees, and x counts back from 180: three zeros give (1, 0, 0, 0), a half
    // turn about X and not the identity.
    const Extended a = (180 - xRotation) / 2 * toRad, b = yRotation / 2 * toRad, c = zRotation / 2 * toRad;
    const Extended sA = std::sin(a), cA = std::cos(a), sB = std::sin(b), cB = std::cos(b);
    const Extended sC = std::sin(c), cC = std::cos(c);
    return {cB * sA * cC - sB * cA * sC, cB * sA * sC + sB * cA * cC, cB * cA * sC - sB * sA * cC,
            cB * cA * cC + sB * sA * sC};
}

TMatrix3 QuaternionToMatrix(const TQuaternion &q)
{
    const Extended X = q.X, Y = q.Y, Z = q.Z, W = q.W;
    TMatrix3 m;
    m.M[0][0] = 1 - 2 * (Y * Y + Z * Z);
    // The signs set the direction of the turn: a quarter turn about Z, (0, 0, 0.707, 0.707), gives
    // 1 here and -1 in M[1][0], so MatrixTimesVector takes X to -Y. The quaternion must have
    // length 1.
    m.M[0][1] = 2 * (X * Y + Z * W);
    m.M[0][2] = 2 * (X * Z - Y * W);
    m.M[1][0] = 2 * (X * Y - Z * W);
    m.M[1][1] = 1 - 2 * (X * X + Z * Z);
    m.M[1][2] = 2 * (Y * Z + X * W);
    m.M[2][0] = 2 * (X * Z + Y * W);
    m.M[2][1] = 2 * (Y * Z - X * W);
    m.M[2][2] = 1 - 2 * (X * X + Y * Y);
    return m;
}

TMatrix3 ScaleMatrix(const TMatrix3 &m, Extended s)
{
    TMatrix3 r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r.M[i][j] = m.M[i][j] * s;
    return r;
}

void TransposeMatrix(const TMatrix3 &m, TMatrix3 &t)
{
    // t must not be the same matrix as m, or entries would be overwritten before they are read.
    // For a rotation the transpose is the opposite turn.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            t.M[j][i] = m.M[i][j];
}
