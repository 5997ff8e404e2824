// Tests of global units: longitude wrapping at the seam, degree conversion, rounding to even, the
// unit table, seam-aware distances, rects and unions, segment tests, vectors and quaternions.
#include "OrbSysUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

TEST(GlobalUnits, WrapLongitudeUsesThresholdsOneUnitBeyondTheSeam)
{
    const struct { int64_t in; int32_t out; } cases[] = {
        {972000001, 972000001},   {972000002, -971999998}, {-972000001, -972000001},
        {-972000002, 971999998},  {0, 0},                  {1944000000, 0},
        {-1000000000, 944000000},
    };
    for (const auto &c : cases)
        EXPECT_EQ(WrapLongitude(c.in), c.out) << c.in;
}

TEST(GlobalUnits, DegreesConvertThroughMinutesAndSeconds)
{
    const struct { Extended deg; int32_t units; } cases[] = {
        {1.5L, 8100000},  {360, 0},          {-0.5L, -2700000}, {1, 5400000},
        {725.25L, 5 * 5400000 + 15 * 90000}, {0.0001L, 540},   {-179.999L, -971994600},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DegreesToOrbUnits(c.deg), c.units) << double(c.deg);
    const TOrbPoint p = DegreesToPoint(190, -45);
    EXPECT_EQ(p.Longitude, -170 * 5400000);
    EXPECT_EQ(p.Latitude, -45 * 5400000);
    EXPECT_DOUBLE_EQ(double(OrbUnitsToDegrees(8100000)), 1.5);
}

TEST(GlobalUnits, DegreesConvertAsTheLibraryTruncationDid)
{
    // The conversion as it was before it truncated by integer conversion: kept as the reference.
    const auto reference = [](Extended d) {
        const int64_t whole = int64_t(std::trunc(d)) % 360;
        const Extended m = (d - std::trunc(d)) * 60;
        const Extended s = (m - std::trunc(m)) * 60;
        return int32_t(whole * OrbUnitsPerDegree + int64_t(std::trunc(m)) * OrbUnitsPerMinute + int64_t(std::trunc(s)) * 1500 +
                       OrbRound((s - std::trunc(s)) * 1500));
    };
    std::mt19937_64 random(5);
    std::uniform_real_distribution<double> degrees(-720, 720);
    for (int i = 0; i < 500000; ++i) {
        // Printed coordinates (a MIF's 15 digits, a shape file's doubles) and exact values.
        const Extended d = i % 4 == 0 ? Extended(degrees(random)) : i % 4 == 1 ? Extended(float(degrees(random)))
                         : i % 4 == 2 ? std::round(degrees(random) * 1e6L) / 1e6L : Extended(int(degrees(random))) / 7200;
        ASSERT_EQ(DegreesToOrbUnits(d), reference(d)) << double(d);
    }
    for (const Extended d : {0.0L, -0.0L, 1e-300L, -1e-300L, 179.9999999999L, -180.0L, 359.99999999L, 1e15L, -1e15L, 3e18L})
        EXPECT_EQ(DegreesToOrbUnits(d), reference(d)) << double(d);
}

TEST(GlobalUnits, RoundingGoesToTheEvenNeighbour)
{
    const struct { Extended x; int64_t r; } cases[] = {{2.5L, 2}, {3.5L, 4}, {-2.5L, -2}, {0.49L, 0}, {-3.5L, -4}};
    for (const auto &c : cases)
        EXPECT_EQ(OrbRound(c.x), c.r) << double(c.x);
    EXPECT_EQ(OrbRound32(1e12L), 2147483647);
    // The double rounding of the per-point paths agrees with it, at halves, near the end of
    // its fast range and beyond it.
    const double doubles[] = {2.5, 3.5, -2.5, -3.5, 0.49999999999999994, -0.5, 1e15 + 0.5, 0x1p50 - 0.5,
                              0x1p50 + 2, -0x1p50 - 2, 4503599627370497.0, 1e300, -1e300};
    for (double d : doubles)
        EXPECT_EQ(OrbRoundD(d), OrbRound(d)) << d;
    EXPECT_EQ(OrbRound32D(-1e12), -2147483647 - 1);
    EXPECT_EQ(OrbMulDiv(3, 5, 2), 8); // 7.5 rounds away from zero
    EXPECT_EQ(OrbMulDiv(-3, 5, 2), -8);
    EXPECT_EQ(OrbMulDiv(1, 1, 0), -1);
}

// The per-point sine and cosine within one unit in the last place of the true values (taken in
// extended precision): whole global units over the circle, every quadrant's edges (where the
// remainder loses digits), tiny and huge angles; NaN for what has none.
TEST(GlobalUnits, PerPointSineAndCosineWithinOneUlp)
{
    std::vector<double> angles = {0, -0.0, 1e-300, -1e-20, 0.7853981633974483, 1.5, 3.1415926535897931,
                                  -3.1415926535897931, 1e5, -0x1p20 + 1, 0x1p20, 1e6, -1e15, 1e300};
    for (int k = -8; k <= 8; k++)
        for (double d : {-1e-3, -0x1p-6, -0x1p-7, -1e-9, -1e-15, 0.0, 1e-15, 1e-9, 0x1p-7, 0x1p-6, 1e-3})
            angles.push_back(k * 1.5707963267948966 + d);
    for (int32_t u = -OrbHalfCircle; u <= OrbHalfCircle; u += 9719) // every quadrant, odd steps
        angles.push_back(u * OrbRadiansPerUnitD);
    auto ulps = [](double got, Extended want) {
        const double w = double(want), ulp = std::nextafter(std::fabs(w), 2.0) - std::fabs(w);
        return double(std::fabs(got - want)) / ulp;
    };
    for (double a : angles) {
        double s = 0, c = 0;
        OrbSinCosD(a, s, c);
        EXPECT_LE(ulps(s, sinl(a)), 1.0) << "sin " << a;
        EXPECT_LE(ulps(c, cosl(a)), 1.0) << "cos " << a;
    }
    for (double a : {NAN, INFINITY, -INFINITY}) {
        double s = 0, c = 0;
        OrbSinCosD(a, s, c);
        EXPECT_TRUE(std::isnan(s) && std::isnan(c)) << a;
    }
}

// The table's sine and cosine within 2^-52 of the true values (taken in extended precision):
// every table point and the halfway points between them (the largest remainders), both signs of
// zero, next to zeros of either, random angles, the edge of the table; beyond it, and for
// non-finite angles, the same bits as OrbSinCosD.
TEST(GlobalUnits, TableSineAndCosineWithinAnAbsoluteBound)
{
    std::vector<double> angles = {0, -0.0, 1e-300, 1.5707963267948966, -1.5707963267948966, 3.1415926535897931,
                                  -3.1415926535897931, 4, -4, std::nextafter(4.0, 0.0)};
    for (int i = -128; i <= 128; ++i)
        for (double d : {0.0, 1 / 64.0, -1 / 64.0, 1e-12})
            angles.push_back(std::clamp(i / 32.0 + d, -4.0, 4.0));
    std::mt19937_64 random(9);
    std::uniform_real_distribution<double> range(-4, 4);
    for (int i = 0; i < 100000; ++i)
        angles.push_back(range(random));
    for (double a : angles) {
        double s = 0, c = 0;
        OrbSinCosNearD(a, s, c);
        EXPECT_LE(double(std::fabs(s - sinl(a))), 0x1p-52) << "sin " << a;
        EXPECT_LE(double(std::fabs(c - cosl(a))), 0x1p-52) << "cos " << a;
    }
    auto same = [](double p, double q) { return std::memcmp(&p, &q, sizeof p) == 0; };
    for (double a : {std::nextafter(4.0, 5.0), -4.5, 100.0, 1e300, double(NAN), double(INFINITY)}) {
        double s, c, s1, c1;
        OrbSinCosNearD(a, s, c);
        OrbSinCosD(a, s1, c1);
        EXPECT_TRUE(same(s, s1) && same(c, c1)) << a;
    }
}

// Two angles at once give bit for bit what each gives alone: pairs of every kind, both on the
// fast path, one or both near a multiple of pi/2 or huge or not finite, negative zero.
TEST(GlobalUnits, PairedSineAndCosineEqualTheSingleOnes)
{
    std::vector<double> angles = {0, -0.0, 1e-300, 0.5, -2.5, 3.1415926535897931, -3.1415926535897931, 0x1p20,
                                  -0x1p20 + 1, 1e300, NAN, INFINITY, -INFINITY};
    for (int k = -4; k <= 4; k++)
        for (double d : {-0x1p-6, -1e-9, 0.0, 1e-9, 0x1p-6, 0x1p-5})
            angles.push_back(k * 1.5707963267948966 + d);
    std::mt19937_64 random(3);
    std::uniform_real_distribution<double> circle(-7, 7);
    for (int i = 0; i < 2000; ++i)
        angles.push_back(circle(random));
    auto same = [](double p, double q) { return std::memcmp(&p, &q, sizeof p) == 0; };
    for (size_t i = 0; i < angles.size(); ++i) {
        // every angle beside each special one and beside a few hundred random neighbours
        for (size_t j = 0; j < angles.size(); j += (i < 60 || j < 60) ? 1 : 7) {
            const double a = angles[i], b = angles[j];
            double sa, ca, sb, cb, sa1, ca1, sb1, cb1;
            OrbSinCos2D(a, b, sa, ca, sb, cb);
            OrbSinCosD(a, sa1, ca1);
            OrbSinCosD(b, sb1, cb1);
            ASSERT_TRUE(same(sa, sa1) && same(ca, ca1) && same(sb, sb1) && same(cb, cb1)) << a << " " << b;
        }
    }
}

// The per-point arc tangent of the upper half-plane within 2 units in the last place of the
// true angle (taken in extended precision): the axes and diagonals, the switch points of its
// reduction (tan(pi/8) and 1 as ratios), tiny and huge ratios and random points.
TEST(GlobalUnits, PerPointArcTangentWithinTwoUlp)
{
    std::vector<std::pair<double, double>> yx = {{0, 1}, {0, -1}, {1, 0}, {1, -0.0}, {1, 1}, {1, -1}, {1e-300, 1},
                                                 {1e-300, -1}, {1, 1e-300}, {1, -1e-300}, {1e300, 1e-300}, {3, 4}};
    for (double r : {0.41421356237309503, 0.414213562373095, 0.4142135623730952, 1 - 0x1p-52, 1 + 0x1p-52})
        for (double x : {1.0, -1.0})
            for (bool swap : {false, true})
                yx.push_back(swap ? std::pair{std::fabs(x), r * x} : std::pair{r, x});
    std::mt19937_64 random(5);
    std::uniform_real_distribution<double> unit(-1, 1);
    for (int i = 0; i < 200000; ++i) {
        const double scale = std::ldexp(1.0, int(random() % 60) - 30);
        yx.push_back({std::fabs(unit(random)) * scale, unit(random)});
    }
    for (const auto &[y, x] : yx) {
        const Extended want = atan2l(y, x);
        const double got = OrbArcTan2PosD(y, x), w = double(want);
        const double ulp = std::nextafter(std::fabs(w), INFINITY) - std::fabs(w);
        ASSERT_LE(double(std::fabs(got - want)) / ulp, 2.0) << y << " " << x;
    }
}

TEST(GlobalUnits, UnitTableConvertsBothWays)
{
    const struct { const char *text; TOrbUnitTypes unit; Extended value; int32_t units; } cases[] = {
        {"d", TOrbUnitTypes::Degree, 1, 5400000},
        {"MN", TOrbUnitTypes::Minute, 2, 180000},
        {"nm", TOrbUnitTypes::NauticalMile, 1, 90000},
        {"km", TOrbUnitTypes::Kilometer, 1.852L, 90000},
        {"mi", TOrbUnitTypes::Mile, 1, 78158},
        {"t", TOrbUnitTypes::Third, 4, 1000}, // "T" is Third before Thousanth
        {"m", TOrbUnitTypes::Meter, 1852, 90000},
        {"cm", TOrbUnitTypes::CentiMeter, 100, 49},
        {"ft", TOrbUnitTypes::Foot, 1, 15},
        {"gu", TOrbUnitTypes::OrbUnit, 7, 7},
        {"s", TOrbUnitTypes::Second, 2, 3000},
        {"H", TOrbUnitTypes::Hundreth, 3, 45},
        {"f", TOrbUnitTypes::Fathom, 1000, 88816},
        {"yd", TOrbUnitTypes::Yard, 2, 89},
        {"in", TOrbUnitTypes::Inch, 12, 15},
        {"pi", TOrbUnitTypes::Pixel, 12, 0}, // a pixel is no ground distance
    };
    for (const auto &c : cases) {
        EXPECT_EQ(StrToUnits(QString::fromLatin1(c.text)), c.unit) << c.text;
        EXPECT_EQ(ValueToOrbUnits(c.unit, c.value), c.units) << c.text;
    }
    EXPECT_EQ(UnitsToStr(TOrbUnitTypes::Thousanth), QStringLiteral("T"));
    EXPECT_EQ(ValueToOrbUnits(TOrbUnitTypes::Thousanth, 9), 9);
    EXPECT_DOUBLE_EQ(double(OrbUnitsToValue(100, TOrbUnitTypes::Pixel)), 100.0);
    EXPECT_DOUBLE_EQ(double(OrbUnitsToValue(180000, TOrbUnitTypes::NauticalMile)), 2.0);
    try {
        StrToUnits(QStringLiteral("xx"));
        FAIL() << "no exception";
    } catch (const EOrbException &e) {
        EXPECT_TRUE(e.Message.contains(QStringLiteral("xx")));
    }
    EXPECT_DOUBLE_EQ(double(StrToExtended(QStringLiteral("-12.25"))), -12.25);
    for (const char *refused : {"12,5", "nan", "NaN", "inf", "-inf", "+infinity", "1e400"})
        EXPECT_THROW(StrToExtended(QLatin1String(refused)), EOrbException) << refused;
}

TEST(GlobalUnits, LongitudeDistanceTakesTheShortWayAndNeverZero)
{
    EXPECT_EQ(LongitudeDistance(5, 5), 1);
    EXPECT_EQ(LongitudeDistance(-970000000, 970000000), 4000000);
    EXPECT_EQ(LongitudeDistance(-100, 100), 200);
    EXPECT_EQ(LongitudeDistance(0, 972000000), 972000000);
}

TEST(GlobalUnits, PointInRectIsStrictAndFollowsTheSeam)
{
    const TOrbRect plain = MakeOrbRect(0, 0, 100, 100);
    const TOrbRect fiji = MakeOrbRect(945000000, -100, 54000000, 200); // 175 E .. 175 W
    const struct { TOrbRect r; TOrbPoint p; bool in; } cases[] = {
        {plain, {50, 50, 0}, true},          {plain, {0, 50, 0}, false},
        {plain, {100, 50, 0}, false},        {plain, {50, 100, 0}, false},
        {fiji, {960000000, 0, 0}, true},     {fiji, {-960000000, 0, 0}, true},
        {fiji, {-900000000, 0, 0}, false},   {fiji, {0, 0, 0}, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PointInOrbRect(c.p, c.r), c.in) << c.p.Longitude << "," << c.p.Latitude;
}

TEST(GlobalUnits, UnionCoversTheShorterWayRoundTheSeam)
{
    const struct { TOrbRect a, b, u; } cases[] = {
        // 175 W box and 170 E box: 20 degrees across the seam, not 350 the other way
        {{-945000000, 0, 27000000, 10}, {918000000, 0, 27000000, 10}, {918000000, 0, 108000000, 10}},
        // both east of 0
        {{10, 5, 10, 10}, {40, 0, 5, 5}, {10, 0, 35, 15}},
        // empty boxes do not count
        {{0, 0, 0, 0}, {40, 1, 5, 5}, {40, 1, 5, 5}},
        {{-50, -5, 200, 10}, {0, 0, 0, 0}, {-50, -5, 200, 10}},
        // western box already holds the eastern one
        {{-100, 0, 500, 10}, {100, 0, 50, 10}, {-100, 0, 500, 10}},
        // the eastern box runs across the seam over the western one
        {{-971000000, 0, 1000, 10}, {10, 0, 1943999000, 10}, {10, 0, 1943999000, 10}},
        // plainly eastward across 0
        {{-1000, 0, 500, 10}, {2000, 0, 500, 10}, {-1000, 0, 3500, 10}},
    };
    for (const auto &c : cases) {
        const TOrbRect u = UnionOrbRect(c.a, c.b);
        EXPECT_EQ(u, c.u) << u.Left << " " << u.Top << " " << u.Width << " " << u.Height;
    }
}

TEST(GlobalUnits, NumbersAndAngles)
{
    EXPECT_DOUBLE_EQ(double(Hypotenuse(3, -4)), 5.0);
    EXPECT_EQ(Hypotenuse(0, -2), 2);
    EXPECT_DOUBLE_EQ(double(SafeArcSin(1.5L)), double(OrbPi / 2));
    EXPECT_DOUBLE_EQ(double(SafeArcSin(-2)), double(-OrbPi / 2));
    EXPECT_DOUBLE_EQ(double(SafeArcCos(-1.0000001L)), double(OrbPi));
    EXPECT_EQ(SafeArcCos(1), 0);
    EXPECT_DOUBLE_EQ(double(SafeArcCos(0.5L)), std::acos(0.5));
    EXPECT_EQ(NormalizeDegrees(190), -170);
    EXPECT_EQ(NormalizeDegrees(-540), -180); // one step only
    EXPECT_EQ(ClampExtended(5, 10, 0), 10);  // Lower wins when the bounds cross
    EXPECT_EQ(MaxExtended(2, 2), 2);
    EXPECT_EQ(SignOf(0), 1);
    const TOrbRect r{};
    EXPECT_TRUE(OrbRectIsEmpty(r));
}

TEST(GlobalUnits, PointArrayBoundsAndDirectories)
{
    const TOrbIntPair pts[] = {{5, -2}, {-3, 7}, {9, 1}, {100, 100}};
    const TOrbBounds b = PointArrayBounds(pts, 2); // up to and with index 2
    EXPECT_EQ(b.MinX, -3);
    EXPECT_EQ(b.MinY, -2);
    EXPECT_EQ(b.MaxX, 9);
    EXPECT_EQ(b.MaxY, 7);
    EXPECT_TRUE(OrbDirectoryExists(QStringLiteral(".")));
    EXPECT_FALSE(OrbDirectoryExists(QStringLiteral("./no such folder")));
}

TEST(GlobalUnits, PointOnSegmentUsesTheDistanceFromTheLine)
{
    const TOrbPoint a{0, 0, 0}, b{100, 0, 0};
    EXPECT_TRUE(PointOnSegment({50, 2, 0}, a, b, 3));
    EXPECT_FALSE(PointOnSegment({50, 3, 0}, a, b, 3)); // strictly within the tolerance
    EXPECT_FALSE(PointOnSegment({101, 0, 0}, a, b, 3));
    EXPECT_FALSE(PointOnSegment({0, 0, 0}, a, a, 3));
}

TEST(Vectors, CartesianAxesAndUnitVectors)
{
    const TOrbCartesian origin = PointToCartesian({0, 0, 0});
    EXPECT_EQ(origin.X, 0);
    EXPECT_EQ(origin.Y, 0);
    EXPECT_EQ(origin.Z, OrbEarthRadius);
    const TOrbCartesian north = PointToCartesian({0, OrbQuarterCircle / 2 * 2, 0});
    EXPECT_EQ(north.Y, OrbEarthRadius);
    const TOrbCartesian east = PointToCartesian({OrbQuarterCircle, 0, 1000});
    EXPECT_EQ(east.X, OrbEarthRadius + 1000);
    EXPECT_EQ(east.Z, 0);

    TOrbPoint p{123, 456, 7};
    UnitVectorToPoint({1, 0, 0}, p); // Z exactly 0 keeps the caller's longitude
    EXPECT_EQ(p.Longitude, 123);
    EXPECT_EQ(p.Latitude, 0);
    EXPECT_EQ(p.Height, 0);
    const TOrbPoint there = DegreesToPoint(-60, 30);
    UnitVectorToPoint(PointToUnitVector(there), p);
    EXPECT_NEAR(p.Longitude, there.Longitude, 2);
    EXPECT_NEAR(p.Latitude, there.Latitude, 2);

    const TVector3 zero = NormalizeVector({0, 0, 0});
    EXPECT_EQ(zero.X + zero.Y + zero.Z, 0);
    const TVector3 c = VectorCross({1, 0, 0}, {0, 2, 0});
    EXPECT_DOUBLE_EQ(double(c.Z), 1.0);
}

TEST(Vectors, QuaternionRotatesAboutTheAxis)
{
    // A quarter turn about +Y takes +Z (0, 0) to +X (90 E).
    const TMatrix3 m = QuaternionToMatrix(AxisAngleToQuaternion({0, 1, 0}, OrbPi / 2));
    const TVector3 v = MatrixTimesVector(m, {0, 0, 1});
    EXPECT_NEAR(double(std::fabs(v.X)), 1.0, 1e-15);
    EXPECT_NEAR(double(v.Z), 0.0, 1e-15);
    const TMatrix3 r = QuaternionToMatrix(RotationsToQuaternion(0, 0, 0));
    const long double diag[3] = {1, -1, -1};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(double(r.M[i][j]), i == j ? double(diag[i]) : 0.0, 1e-15);
    TMatrix3 t;
    TransposeMatrix(ScaleMatrix(m, 2), t);
    EXPECT_DOUBLE_EQ(double(t.M[0][2]), double(2 * m.M[2][0]));
}
