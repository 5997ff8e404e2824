#pragma once
// Global units, points and boxes across the 180-degree seam, and the small vector toolkit.

#include <QString>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#if defined(__x86_64__) && defined(__SSE2__)
#include <emmintrin.h>
#endif

using Extended = long double;

class EOrbException : public std::runtime_error {
public:
    explicit EOrbException(const QString &message)
        : std::runtime_error(message.toStdString()), Message(message) {}
    QString Message;
};

// 1 degree = 5,400,000 global units; 1 minute = 90,000; 1 second = 1,500.
constexpr int32_t OrbUnitsPerDegree = 5400000;
constexpr int32_t OrbUnitsPerMinute = 90000;
constexpr int32_t OrbHalfCircle = 972000000;
constexpr int32_t OrbQuarterCircle = 486000000;
constexpr int64_t OrbFullCircle = 1944000000;
constexpr int32_t OrbEarthRadius = 309397230;
// The radian factor is not the radius: both are used as they are.
constexpr Extended OrbRadiansToUnits = 309397209.37064453276L;
constexpr Extended OrbUnitsToRadians = 3.2320912073969064e-9L;
constexpr Extended OrbPi = 3.14159265358979323846264338327950288L;
// An angle inside the projection formulas: units * pi / 972,000,000 (as one factor).
constexpr Extended OrbRadiansPerUnit = OrbPi / OrbHalfCircle;
constexpr Extended OrbUnitsPerRadian = OrbHalfCircle / OrbPi;
constexpr Extended OrbAngleOf(Extended units) { return units * OrbRadiansPerUnit; }
constexpr Extended OrbUnitsOfAngle(Extended radians) { return radians * OrbUnitsPerRadian; }

struct TOrbPoint {
    int32_t Longitude = 0;
    int32_t Latitude = 0;
    int32_t Height = 0;
    bool operator==(const TOrbPoint &) const = default;
};

struct TOrbRect {
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Width = 0;
    int32_t Height = 0;
    bool operator==(const TOrbRect &) const = default;
};

struct TVector3 { Extended X = 0, Y = 0, Z = 0; };
struct TQuaternion { Extended X = 0, Y = 0, Z = 0, W = 0; };
struct TMatrix3 { Extended M[3][3] = {}; };

enum class TOrbUnitTypes : uint8_t {
    Degree, Minute, NauticalMile, Kilometer, Mile, Second, Third, Hundreth, Thousanth,
    Meter, CentiMeter, Fathom, Yard, Foot, Inch, OrbUnit, Pixel
};
constexpr int OrbUnitCount = 17;
Extended OrbUnitFactor(TOrbUnitTypes unit);

int64_t OrbRoundSlow(Extended x);
inline int32_t OrbSaturate32(int64_t v)
{
    return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : int32_t(v);
}
// round() of the component: nearest, halves to the even neighbour. Adding 1.5 * 2^63 makes
// the FPU round to a whole number in its default mode (64-bit mantissa), and that number
// is then the mantissa itself: no library call and no change of the FPU control word per
// point. NaN, infinities and huge values go the slow way.
inline int64_t OrbRound(Extended x)
{
    constexpr Extended magic = 0x1.8p63L;
    if (x > -0x1p61L && x < 0x1p61L) {
#if LDBL_MANT_DIG == 64 && (defined(__x86_64__) || defined(__i386__))
        const Extended r = x + magic;
        uint64_t mantissa;
        std::memcpy(&mantissa, &r, sizeof mantissa);
        return int64_t(mantissa - 0xC000000000000000ull);
#else
        return static_cast<int64_t>((x + magic) - magic);
#endif
    }
    return OrbRoundSlow(x);
}
// The same, saturated to 32 bits (a value that far out is off every screen anyway).
inline int32_t OrbRound32(Extended x) { return OrbSaturate32(OrbRound(x)); }
int32_t OrbTrunc32(Extended x);
// The platform's MulDiv: a * b / c rounded half away from zero, -1 when c is 0.
int32_t OrbMulDiv(int32_t a, int32_t b, int32_t c);

TOrbPoint MakePoint(int32_t longitude, int32_t latitude);
TOrbPoint MakePointH(int32_t longitude, int32_t latitude, int32_t height);
TOrbRect MakeOrbRect(int32_t left, int32_t top, int32_t width, int32_t height);
// Into -972,000,001 .. 972,000,001 by one turn at most, then as a 32-bit value (inline: every
// projected point takes it).
inline int32_t WrapLongitude(int64_t x)
{
    if (x > 972000001)
        x -= 1944000000;
    else if (x < -972000001)
        x += 1944000000;
    return static_cast<int32_t>(static_cast<uint32_t>(x));
}
int32_t DegreesToOrbUnits(Extended degrees);
TOrbPoint DegreesToPoint(Extended longitude, Extended latitude);
Extended OrbUnitsToDegrees(int64_t units);
int32_t ValueToOrbUnits(TOrbUnitTypes unit, Extended value);
Extended OrbUnitsToValue(int64_t units, TOrbUnitTypes unit);
TOrbUnitTypes StrToUnits(const QString &text);
QString UnitsToStr(TOrbUnitTypes unit);
// A number with "." as separator in any locale; anything else, "nan", "inf" and numbers beyond a
// double's range ("1e400") raise EOrbException.
Extended StrToExtended(const QString &text);
bool OrbRectIsEmpty(const TOrbRect &r);
bool PointInOrbRect(const TOrbPoint &p, const TOrbRect &r);
TOrbRect UnionOrbRect(const TOrbRect &a, const TOrbRect &b);
int32_t LongitudeDistance(int32_t a, int32_t b);
struct TOrbIntPair { int32_t X = 0, Y = 0; };
struct TOrbBounds { int32_t MinX = 0, MinY = 0, MaxX = 0, MaxY = 0; };
TOrbBounds PointArrayBounds(const TOrbIntPair *points, int lastIndex);
bool PointOnSegment(const TOrbPoint &p, const TOrbPoint &a, const TOrbPoint &b, Extended tolerance);
bool OrbDirectoryExists(const QString &name);

int32_t MinInteger(int32_t a, int32_t b);
int32_t MaxInteger(int32_t a, int32_t b);
Extended MinExtended(Extended a, Extended b);
Extended MaxExtended(Extended a, Extended b);
Extended ClampExtended(Extended value, Extended lower, Extended upper);
int SignOf(Extended x);
Extended Tangent(Extended x);
void SinCosExtended(Extended angle, Extended &s, Extended &c);
Extended ArcTan2Extended(Extended y, Extended x);
Extended Hypotenuse(Extended a, Extended b);
Extended SafeArcSin(Extended x);
Extended SafeArcCos(Extended x);
Extended NormalizeDegrees(Extended x);

// Trigonometry of the per-point projection paths. Their results are rounded to whole
// global units or pixels at once, where the 64-bit mantissa of extended changes nothing,
// while the extended library functions cost about ten times as much per point.
inline Extended OrbSin(Extended x) { return std::sin(double(x)); }
inline Extended OrbCos(Extended x) { return std::cos(double(x)); }
inline void OrbSinCos(Extended x, Extended &s, Extended &c)
{
    double ds, dc;
    ::sincos(double(x), &ds, &dc);
    s = ds;
    c = dc;
}
inline Extended OrbTan(Extended x) { return std::tan(double(x)); }
inline Extended OrbLn(Extended x) { return std::log(double(x)); }
inline Extended OrbSqrt(Extended x) { return std::sqrt(double(x)); }
// The per-point projection paths compute in double: their results are rounded to whole
// pixels or global units at once, and long double arithmetic costs several times as much per
// point. Rounding as OrbRound (nearest, halves to even): below 2^51 adding and removing
// 1.5 * 2^52 leaves the whole number in the default rounding mode.
constexpr double OrbRadiansPerUnitD = double(OrbRadiansPerUnit);
constexpr double OrbUnitsPerRadianD = double(OrbUnitsPerRadian);
inline int64_t OrbRoundD(double x)
{
    if (x > -0x1p50 && x < 0x1p50) {
#if defined(__x86_64__) && defined(__SSE2__)
        // The conversion that rounds as the mode says: one instruction instead of three.
        return _mm_cvtsd_si64(_mm_set_sd(x));
#else
        constexpr double magic = 0x1.8p52;
        return int64_t((x + magic) - magic);
#endif
    }
    return OrbRoundSlow(x);
}
inline int32_t OrbRound32D(double x) { return OrbSaturate32(OrbRoundD(x)); }
// Sine and cosine at once for the per-point paths, inline: the angle less the nearest multiple
// of pi/2 (pi/2 in two parts, the remainder kept as a head and a tail) into the classic
// minimax polynomials of each. Within 1 ulp, as the library (which gives the other neighbour
// for about 3% of angles); close to a multiple of pi/2 other than 0, where the remainder
// loses digits, and for huge or non-finite angles, the library's sincos.
// Always inlined: two calls per point side by side overlap in the pipeline.
[[gnu::always_inline]] inline void OrbSinCosD(double x, double &s, double &c)
{
    constexpr double invPio2 = 6.36619772367581382433e-01, pio2Head = 1.57079632673412561417e+00,
                     pio2Tail = 6.07710050650619224932e-11;
    if (!(std::fabs(x) < 0x1p20)) {
        ::sincos(x, &s, &c);
        return;
    }
    const double fn = (x * invPio2 + 0x1.8p52) - 0x1.8p52; // nearest whole number
    const int n = int(fn);
    const double r = x - fn * pio2Head, w = fn * pio2Tail, head = r - w;
    if (n != 0 && std::fabs(head) < 0x1p-6) {
        ::sincos(x, &s, &c);
        return;
    }
    const double tail = (r - head) - w;
    constexpr double S1 = -1.66666666666666324348e-01, S2 = 8.33333333332248946124e-03,
                     S3 = -1.98412698298579493134e-04, S4 = 2.75573137070700676789e-06,
                     S5 = -2.50507602534068634195e-08, S6 = 1.58969099521155010221e-10;
    constexpr double C1 = 4.16666666666666019037e-02, C2 = -1.38888888888741095749e-03,
                     C3 = 2.48015872894767294178e-05, C4 = -2.75573143513906633035e-07,
                     C5 = 2.08757232129817482790e-09, C6 = -1.13596475577881948265e-11;
    const double z = head * head, z2 = z * z, v = z * head;
    const double rs = S2 + z * (S3 + z * S4) + z * z2 * (S5 + z * S6);
    const double sr = head - ((z * (0.5 * tail - v * rs) - tail) - v * S1);
    const double rc = z * (C1 + z * (C2 + z * C3)) + z2 * z2 * (C4 + z * (C5 + z * C6));
    const double hz = 0.5 * z, one = 1.0 - hz;
    const double cr = one + (((1.0 - one) - hz) + (z * rc - head * tail));
    // The quadrant by masks: a branch on it is mispredicted half the time for random angles.
#if defined(__x86_64__) && defined(__SSE2__)
    // in the vector registers, where the values are: no trip through the integer ones
    const __m128d swapMask = _mm_castsi128_pd(_mm_set1_epi64x(-int64_t(n & 1)));
    const __m128d signMask = _mm_castsi128_pd(_mm_set1_epi64x(int64_t(uint64_t(n & 2) << 62)));
    const __m128d sv = _mm_set_sd(sr), cv = _mm_set_sd(cr);
    s = _mm_cvtsd_f64(_mm_xor_pd(_mm_or_pd(_mm_andnot_pd(swapMask, sv), _mm_and_pd(swapMask, cv)), signMask));
    c = _mm_cvtsd_f64(
        _mm_xor_pd(_mm_or_pd(_mm_andnot_pd(swapMask, cv), _mm_and_pd(swapMask, _mm_xor_pd(sv, _mm_set_sd(-0.0)))), signMask));
#else
    uint64_t sb, cb;
    std::memcpy(&sb, &sr, sizeof sb);
    std::memcpy(&cb, &cr, sizeof cb);
    const uint64_t swap = 0 - uint64_t(n & 1), sign = uint64_t(n & 2) << 62;
    const uint64_t a = ((sb & ~swap) | (cb & swap)) ^ sign;
    const uint64_t b = ((cb & ~swap) | ((sb ^ 0x8000000000000000ull) & swap)) ^ sign;
    std::memcpy(&s, &a, sizeof s);
    std::memcpy(&c, &b, sizeof c);
#endif
}
// Sine and cosine of two angles at once, each pair bit for bit what OrbSinCosD gives: the same
// operations in the same order on both halves of SSE2 registers, so that the two independent
// angles of a point (its longitude and latitude) cost little more than one. Where either angle
// needs the library (near a multiple of pi/2 other than 0, huge or not finite), both go the
// single way.
[[gnu::always_inline]] inline void OrbSinCos2D(double a, double b, double &sa, double &ca, double &sb, double &cb)
{
#if defined(__x86_64__) && defined(__SSE2__)
    const __m128d x = _mm_set_pd(b, a);
    const __m128d magnitude = _mm_andnot_pd(_mm_set1_pd(-0.0), x);
    if (_mm_movemask_pd(_mm_cmplt_pd(magnitude, _mm_set1_pd(0x1p20))) == 3) {
        const __m128d magic = _mm_set1_pd(0x1.8p52);
        const __m128d fn = _mm_sub_pd(_mm_add_pd(_mm_mul_pd(x, _mm_set1_pd(6.36619772367581382433e-01)), magic), magic);
        const __m128i n32 = _mm_cvttpd_epi32(fn);
        const __m128d r = _mm_sub_pd(x, _mm_mul_pd(fn, _mm_set1_pd(1.57079632673412561417e+00)));
        const __m128d w = _mm_mul_pd(fn, _mm_set1_pd(6.07710050650619224932e-11));
        const __m128d head = _mm_sub_pd(r, w);
        // n and n again in each 64-bit half: compares of 32-bit parts then mask whole halves.
        const __m128i n = _mm_unpacklo_epi32(n32, n32);
        const __m128i zero = _mm_setzero_si128();
        const __m128d nonZero = _mm_castsi128_pd(_mm_xor_si128(_mm_cmpeq_epi32(n, zero), _mm_set1_epi32(-1)));
        const __m128d nearAxis = _mm_cmplt_pd(_mm_andnot_pd(_mm_set1_pd(-0.0), head), _mm_set1_pd(0x1p-6));
        if (_mm_movemask_pd(_mm_and_pd(nonZero, nearAxis)) == 0) {
            auto add = [](__m128d p, __m128d q) { return _mm_add_pd(p, q); };
            auto sub = [](__m128d p, __m128d q) { return _mm_sub_pd(p, q); };
            auto mul = [](__m128d p, __m128d q) { return _mm_mul_pd(p, q); };
            auto k = [](double v) { return _mm_set1_pd(v); };
            const __m128d tail = sub(sub(r, head), w);
            const __m128d z = mul(head, head), z2 = mul(z, z), v = mul(z, head);
            const __m128d rs = add(add(k(8.33333333332248946124e-03), mul(z, add(k(-1.98412698298579493134e-04), mul(z, k(2.75573137070700676789e-06))))),
                                   mul(mul(z, z2), add(k(-2.50507602534068634195e-08), mul(z, k(1.58969099521155010221e-10)))));
            const __m128d sr = sub(head, sub(sub(mul(z, sub(mul(k(0.5), tail), mul(v, rs))), tail), mul(v, k(-1.66666666666666324348e-01))));
            const __m128d rc = add(mul(z, add(k(4.16666666666666019037e-02), mul(z, add(k(-1.38888888888741095749e-03), mul(z, k(2.48015872894767294178e-05)))))),
                                   mul(mul(z2, z2), add(k(-2.75573143513906633035e-07), mul(z, add(k(2.08757232129817482790e-09), mul(z, k(-1.13596475577881948265e-11)))))));
            const __m128d hz = mul(k(0.5), z), one = sub(k(1.0), hz);
            const __m128d cr = add(one, add(sub(sub(k(1.0), one), hz), sub(mul(z, rc), mul(head, tail))));
            const __m128d swap = _mm_castsi128_pd(_mm_cmpeq_epi32(_mm_and_si128(n, _mm_set1_epi32(1)), _mm_set1_epi32(1)));
            const __m128d sign = _mm_and_pd(_mm_castsi128_pd(_mm_cmpeq_epi32(_mm_and_si128(n, _mm_set1_epi32(2)), _mm_set1_epi32(2))),
                                            _mm_set1_pd(-0.0));
            const __m128d s = _mm_xor_pd(_mm_or_pd(_mm_andnot_pd(swap, sr), _mm_and_pd(swap, cr)), sign);
            const __m128d c = _mm_xor_pd(_mm_or_pd(_mm_andnot_pd(swap, cr), _mm_and_pd(swap, _mm_xor_pd(sr, _mm_set1_pd(-0.0)))), sign);
            _mm_storel_pd(&sa, s);
            _mm_storeh_pd(&sb, s);
            _mm_storel_pd(&ca, c);
            _mm_storeh_pd(&cb, c);
            return;
        }
    }
#endif
    OrbSinCosD(a, sa, ca);
    OrbSinCosD(b, sb, cb);
}
namespace OrbDetail {
// a where the condition holds, else +0; and a with its sign turned where the condition holds:
// selections by masks, as a branch on random angles is mispredicted half the time.
inline double Pick(bool c, double a)
{
    uint64_t b;
    std::memcpy(&b, &a, sizeof b);
    b &= 0 - uint64_t(c);
    std::memcpy(&a, &b, sizeof a);
    return a;
}
inline double Flip(bool c, double a)
{
    uint64_t b;
    std::memcpy(&b, &a, sizeof b);
    b ^= uint64_t(c) << 63;
    std::memcpy(&a, &b, sizeof a);
    return a;
}
} // namespace OrbDetail
// The angle of (x, y) for y >= 0 (not both 0), in 0 .. pi, for the per-point paths: the
// smaller of y and |x| over the larger, brought below tan(pi/8) by one division (the angle
// less pi/4), into the classic odd minimax polynomial of the arc tangent. Within 2 ulp
// where the library's atan2 is within 0.5 (it gives another neighbour for about a quarter of
// angles): far below the rounding to whole pixels or global units that follows.
[[gnu::always_inline]] inline double OrbArcTan2PosD(double y, double x)
{
    using OrbDetail::Flip;
    using OrbDetail::Pick;
    const double ax = std::fabs(x);
    const bool swap = y > ax;
    const double num = swap ? ax : y, den = swap ? y : ax;
    const bool big = num > 0.41421356237309503 * den;
    const double u = (num - Pick(big, den)) / (Pick(big, num) + den);
    constexpr double pio4Hi = 7.85398163397448278999e-01, pio4Lo = 3.06161699786838301793e-17;
    constexpr double a0 = 3.33333333333329318027e-01, a1 = -1.99999999998764832476e-01,
                     a2 = 1.42857142725034663711e-01, a3 = -1.11111104054623557880e-01,
                     a4 = 9.09088713343650656196e-02, a5 = -7.69187620504482999495e-02,
                     a6 = 6.66107313738753120669e-02, a7 = -5.83357013379057348645e-02,
                     a8 = 4.97687799461593236017e-02, a9 = -3.65315727442169155270e-02,
                     a10 = 1.62858201153657823623e-02;
    // The polynomial of degree 10 in z by pairs and powers (Estrin): half the steps in a row of
    // nested products, and the terms it sums are a few percent of u at most.
    const double z = u * u, z2 = z * z, z4 = z2 * z2, z8 = z4 * z4;
    const double q0 = (a0 + a1 * z) + (a2 + a3 * z) * z2, q1 = (a4 + a5 * z) + (a6 + a7 * z) * z2;
    const double q2 = (a8 + a9 * z) + a10 * z2;
    const double poly = z * ((q0 + q1 * z4) + q2 * z8);
    const double r = Pick(big, pio4Hi) - ((u * poly - Pick(big, pio4Lo)) - u);
    constexpr double pio2 = 1.57079632679489655800e+00, pi = 3.14159265358979311600e+00;
    const bool neg = x < 0;
    // Exactly one of the two offsets (or neither) is not zero.
    return (Pick(swap, pio2) + Pick(neg && !swap, pi)) + Flip(swap != neg, r);
}
// Sine and cosine of |x| <= 4 with a shorter chain of dependent steps than OrbSinCosD, for a
// path that takes one from the other (Bonne): the table's values at the nearest 1/32 and the
// short series of the exact remainder (at most 1/64), joined by the addition theorems. Within
// 2^-52 of the true values (an absolute bound: near a zero of either the relative error grows),
// which is what a length on the map needs; beyond 4, the other way. Not for a formula that
// divides by a small result (the azimuthal models next to their antipode): there the
// identity test sees whole pixels move.
struct TOrbSinCosEntry { double Sin, Cos; };
extern const std::array<TOrbSinCosEntry, 257> OrbSinCosTable; // at i / 32 for i = -128 .. 128
[[gnu::always_inline]] inline void OrbSinCosNearD(double x, double &s, double &c)
{
    if (!(std::fabs(x) <= 4)) {
        OrbSinCosD(x, s, c);
        return;
    }
    const double fi = (x * 32 + 0x1.8p52) - 0x1.8p52; // nearest whole number
    const TOrbSinCosEntry &t = OrbSinCosTable[size_t(int(fi) + 128)];
    const double d = x - fi * 0.03125; // exact: x and fi / 32 are within a factor of two, or fi is 0
    const double d2 = d * d, d3 = d2 * d, d4 = d2 * d2;
    const double sd = d + d3 * ((-1.0 / 6 + d2 * (1.0 / 120)) + d4 * (-1.0 / 5040));
    const double cm = d2 * ((-0.5 + d2 * (1.0 / 24)) + d4 * (-1.0 / 720 + d2 * (1.0 / 40320))); // cos d - 1
    s = t.Sin + (t.Cos * sd + t.Sin * cm);
    c = t.Cos + (t.Cos * cm - t.Sin * sd);
}
// SafeArcCos evaluated the same way.
inline Extended OrbArcCos(Extended x)
{
    const double d = double(x), q = 1 - d * d;
    if (q > 0)
        return std::atan2(std::sqrt(q), d);
    return d >= 0 ? 0 : OrbPi;
}
Extended NormalizeRadians(Extended x);

struct TOrbCartesian { int32_t X = 0, Y = 0, Z = 0; };
// A point on (or above) the sphere in whole global units, as doubles: the values
// PointToCartesian gives, rounded in double (and held to the 32-bit range) without the trip
// through whole numbers, which the sphere's per-point path would undo at once.
struct TOrbCartesianD { double X = 0, Y = 0, Z = 0; };
[[gnu::always_inline]] inline TOrbCartesianD PointToCartesianD(const TOrbPoint &p)
{
    const double lon = p.Longitude * double(OrbUnitsToRadians);
    const double lat = p.Latitude * double(OrbUnitsToRadians);
    const double rho = double(OrbEarthRadius) + p.Height;
    double sinLon, cosLon, sinLat, cosLat;
    OrbSinCos2D(lon, lat, sinLon, cosLon, sinLat, cosLat);
    const double c = cosLat * rho;
    // Below 2^51, adding and removing 1.5 * 2^52 leaves the nearest whole number (halves to even).
    auto whole = [](double v) {
        constexpr double magic = 0x1.8p52;
        const double r = (v + magic) - magic;
        return r < -2147483648.0 ? -2147483648.0 : r > 2147483647.0 ? 2147483647.0 : r;
    };
    return {whole(sinLon * c), whole(sinLat * rho), whole(c * cosLon)};
}
inline TOrbCartesian PointToCartesian(const TOrbPoint &p)
{
    const TOrbCartesianD v = PointToCartesianD(p);
    return {int32_t(v.X), int32_t(v.Y), int32_t(v.Z)};
}
TVector3 PointToUnitVector(const TOrbPoint &p);
TVector3 MakeUnitVector(Extended x, Extended y, Extended z);
void UnitVectorToPoint(const TVector3 &v, TOrbPoint &p);
TVector3 NormalizeVector(const TVector3 &v);
Extended DotProduct(const TVector3 &a, const TVector3 &b);
TVector3 VectorCross(const TVector3 &a, const TVector3 &b);
TVector3 MatrixTimesVector(const TMatrix3 &m, const TVector3 &v);
TQuaternion AxisAngleToQuaternion(const TVector3 &axis, Extended angle);
TQuaternion RotationsToQuaternion(Extended xRotation, Extended yRotation, Extended zRotation);
TMatrix3 QuaternionToMatrix(const TQuaternion &q);
TMatrix3 ScaleMatrix(const TMatrix3 &m, Extended s);
void TransposeMatrix(const TMatrix3 &m, TMatrix3 &t);

