// Tests of the integer maths: the trig, arctangent, exponential and latitude tables follow their
// rules, roots are exact floors, segment tests agree with clipping, and heading and turn maths.
#include "engine/general/gemath.h"
#include "engine/general/gelookup.h"
#include "engine/general/mtangle.h"
#include "platform/host/headless/unitfixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>

namespace {

// Checks the integer maths against independent answers: double formulas for the tables and
// arctangent, a binary search for the roots, exact rational clipping for segments, and hand-worked
// cases for the rest. Angles count 256 to the full turn, so 64 is a right angle. Random inputs
// come from generators with fixed seeds, so a failure repeats with the same values. Tolerances
// appear where the integer result is approximate; elsewhere the match must be exact.
constexpr double kPi = 3.14159265358979323846;

// Every table is regenerated from its rule with double maths and compared entry by entry.
TEST(GeMathTables, TrigTablesFollowTheirRule)
{
    for (int i = 0; i < 256; i++) {
        // Truncation is toward zero, not down: cos(65) is about -100.5 and gives -100. It also
        // turns the tiny rounding residue of cos at 64 and 192 into a plain 0.
        int c = static_cast<int>(std::trunc(4096.0 * std::cos(2 * kPi * i / 256)));
        int s = static_cast<int>(std::trunc(4096.0 * std::sin(2 * kPi * i / 256)));
        // The rule alone gives -4096 at the two negative peaks; the tables hold -4095 there, so
        // the smallest value differs in size from the largest, 4096.
        if (i == 128) c = -4095;
        if (i == 192) s = -4095;
        ASSERT_EQ(imath_cos(i), c) << i;
        ASSERT_EQ(imath_sin(i), s) << i;
    }
    EXPECT_EQ(imath_cos(1), 4094);
    EXPECT_EQ(imath_sin(1), 100);
    EXPECT_EQ(imath_cos(65), -100);
}

TEST(GeMathTables, ArctangentAndExponentialFollowTheirRule)
{
    // The argument is the ratio in 128ths, from 0 to 1, so results run from 0 to 32, an eighth of
    // a turn. For k = 64, atan(0.5) is 18.89 units and rounds to 19.
    for (int k = 0; k <= 128; k++)
        ASSERT_EQ(imath_atanRatio(k), std::lround(std::atan(k / 128.0) * 256 / (2 * kPi))) << k;
    EXPECT_EQ(imath_atanRatio(64), 19);
    for (int x = -1600; x <= 1600; x++) {
        // The table has one entry per 16 steps of x, and x rounds down to its entry. For -1 the
        // index is 1599 >> 4 = 99, which stands for -16: 256 * exp(-16/256) is 240.5, giving 240.
        // For 15 the index is 100, which stands for 0, giving 256.
        const int i = (x + 1600) >> 4;
        ASSERT_EQ(imath_exp(x), std::lround(256 * std::exp((16.0 * i - 1600) / 256))) << x;
    }
    // Past either end of the table the result is that of the end entry: 5000 gives the same 132611
    // as 1600.
    struct {
        int32_t x, expected;
    } cases[] = {{0, 256}, {5000, 132611}, {-5000, 0}, {1600, 132611}, {15, 256}, {-1, 240}};
    for (const auto &c : cases) EXPECT_EQ(imath_exp(c.x), c.expected) << c.x;
}

TEST(GeMathTables, LatitudeTablesFollowTheirRule)
{
    for (int band = 0; band < GELOOKUP_BANDS; band++) {
        // A band is 0.65536 degrees, which is 65536 coordinate units of 1e-5 degree. Band 76
        // therefore starts at about 49.8 degrees.
        const double c = std::cos(band * 0.65536 * kPi / 180);
        ASSERT_EQ(gelookup_cosLatitude(band), static_cast<int32_t>(std::floor(4559 * c))) << band;
        ASSERT_EQ(gelookup_secLatitude(band), static_cast<int32_t>(std::floor(3680 / c))) << band;
    }
    EXPECT_EQ(gelookup_cosLatitude(0), 4559);
    EXPECT_EQ(gelookup_secLatitude(0), 3680);
    EXPECT_EQ(gelookup_cosLatitude(76), 2942);
    EXPECT_EQ(gelookup_secLatitude(76), 5702);
    EXPECT_EQ(gelookup_cosLatitude(137), 17);
    EXPECT_EQ(gelookup_secLatitude(137), 977600);
}

// Ground distances against the WGS84 ellipsoid's local radii (exact to well under 0.1 % over a
// few kilometres): within 2 % wherever the unit is sold, north and south, in every direction.
TEST(GeMathTables, GroundMetresAgreeWithTheEllipsoid)
{
    const double a = 6378137.0, e2 = 0.00669437999014;
    struct {
        double lat, lon, dLat, dLon; // degrees
    } cases[] = {
        {43.7400, 7.4200, 0.0, 0.0045},   {43.7400, 7.4200, -0.0080, -0.0020}, {0.0, 10.0, 0.01, 0.01},
        {55.6761, 12.5683, 0.02, -0.03},  {59.3293, 18.0686, -0.005, 0.04},    {69.6492, 18.9553, 0.01, 0.05},
        {-33.8688, 151.2093, 0.03, 0.02}, {43.2500, 7.0, 0.0, 0.02},           {43.9099, 7.0, 0.0, 0.02},
        {70.1000, 22.0, 0.0, 0.03},
    };
    for (const auto &c : cases) {
        const double phi = c.lat * kPi / 180, s = std::sin(phi);
        // The radius of curvature depends on direction: n applies east to west and is scaled by
        // cos(phi) for the parallel's circle, m applies north to south.
        const double n = a / std::sqrt(1 - e2 * s * s), m = a * (1 - e2) / std::pow(1 - e2 * s * s, 1.5);
        const double east = n * std::cos(phi) * c.dLon * kPi / 180, north = m * c.dLat * kPi / 180;
        const double truth = std::hypot(east, north);
        // Coordinates are integers in 1e-5 degree, x for longitude and y for latitude.
        const int32_t x = std::lround(c.lon * 1e5), y = std::lround(c.lat * 1e5);
        const int32_t got = gelookup_groundMetres(x, y, x + std::lround(c.dLon * 1e5), y + std::lround(c.dLat * 1e5));
        // The extra metre covers integer rounding on short distances. The first case is about 360
        // m due east, so it may be off by about 8 m.
        EXPECT_NEAR(got, truth, 0.02 * truth + 1) << c.lat << "," << c.lon;
    }
}

TEST(GeMath, Log2)
{
    // The result is the index of the highest set bit, so 3 gives 1; zero has no such bit and is
    // defined to give 0.
    struct {
        uint32_t x;
        int expected;
    } cases[] = {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {1024, 10}, {0x80000000u, 31}, {0xFFFFFFFFu, 31}};
    for (const auto &c : cases) EXPECT_EQ(imath_log2(c.x), c.expected) << c.x;
}

// Binary search for the largest root whose square does not exceed x. The upper bound of 2^32 - 1
// keeps mid * mid within 64 bits.
uint64_t exactSqrt(uint64_t x)
{
    uint64_t lo = 0, hi = 0xFFFFFFFFull;
    while (lo < hi) {
        // Rounds up, since with lo and hi adjacent a mid rounded down would equal lo and the loop
        // would never end.
        const uint64_t mid = lo + (hi - lo + 1) / 2;
        if (mid * mid <= x) lo = mid;
        else hi = mid - 1;
    }
    return lo;
}

TEST(GeMath, SquareRootsAreExactFloors)
{
    std::mt19937_64 rng(7);
    for (int i = 0; i < 200000; i++) {
        // The random shift spreads the values over all bit lengths; unshifted draws would almost
        // all be huge and leave small roots untested.
        const uint64_t x64 = rng() >> (rng() % 64);
        const uint32_t x32 = static_cast<uint32_t>(x64);
        ASSERT_EQ(imath_sqrt(x32), exactSqrt(x32)) << x32;
        ASSERT_EQ(imath_sqrt64(static_cast<uint32_t>(x64), static_cast<uint32_t>(x64 >> 32)), exactSqrt(x64)) << x64;
    }
    // Around perfect squares, where an off-by-one shows.
    for (uint64_t r : {1ull, 2ull, 255ull, 65535ull, 65536ull, 4294967295ull}) {
        for (int64_t d : {-1, 0, 1}) {
            // The cast of -1 wraps, so the addition subtracts one.
            const uint64_t x = r * r + static_cast<uint64_t>(d);
            // The 32-bit root is tested only where x fits. For r = 65536 that is just d = -1,
            // where x is 0xFFFFFFFF.
            if (x <= 0xFFFFFFFFu) { ASSERT_EQ(imath_sqrt(static_cast<uint32_t>(x)), exactSqrt(x)); }
            ASSERT_EQ(imath_sqrt64(static_cast<uint32_t>(x), static_cast<uint32_t>(x >> 32)), exactSqrt(x));
        }
    }
    EXPECT_EQ(imath_sqrt(0xFFFFFFFFu), 65535u);
    EXPECT_EQ(imath_sqrt(24), 4u);
    EXPECT_EQ(imath_sqrt64(0xFFFFFFFFu, 0xFFFFFFFFu), 0xFFFFFFFFu);
    EXPECT_EQ(imath_hypot(-3, 4), 5u);
    // The sum of squares, 4294791200, exceeds a signed 32-bit integer but still fits an unsigned
    // one; its root is 65534.66.
    EXPECT_EQ(imath_hypot(46340, 46340), 65534u);
}

TEST(GeMath, Atan2AxesAndAgreementWithDoubleMaths)
{
    // The horizontal component comes first, the reverse of std::atan2: (0, 5) points along the
    // second axis and gives 64.
    struct {
        int32_t a, b;
        int expected;
    } cases[] = {{0, 0, 0}, {5, 0, 0}, {0, 5, 64}, {-5, 0, 128}, {0, -5, 192}, {1, 1, 32}};
    for (const auto &c : cases) EXPECT_EQ(imath_atan2(c.a, c.b), c.expected) << c.a << "," << c.b;

    std::mt19937 rng(3);
    for (int i = 0; i < 100000; i++) {
        const int32_t a = static_cast<int32_t>(rng() % (1u << 24)) - (1 << 23);
        const int32_t b = static_cast<int32_t>(rng() % (1u << 24)) - (1 << 23);
        if (a == 0 && b == 0) continue;
        const double exact = std::atan2(b, a) * 256 / (2 * kPi);
        const int got = imath_atan2(a, b);
        // Compares on the circle, as std::atan2 gives negative angles and the integer result wraps
        // at 256. For got 255 and exact -0.4, 767.4 reduces to 255.4 and then to -0.6. The 512
        // keeps the dividend positive for fmod.
        double diff = std::fmod(got - exact + 512.0, 256.0);
        if (diff > 128) diff -= 256;
        ASSERT_LE(std::fabs(diff), 1.0) << a << "," << b;
    }
}

TEST(GeMath, SideOfLine)
{
    // Positive means to the right of the direction of travel with y pointing up, and zero means on
    // the line.
    EXPECT_GT(imath_sideOfLine(0, 0, 10, 0, 5, -1), 0);
    EXPECT_LT(imath_sideOfLine(0, 0, 10, 0, 5, 1), 0);
    EXPECT_EQ(imath_sideOfLine(0, 0, 10, 10, 3, 3), 0);
}

// Oracle: Liang-Barsky clipping with exact rational parameters.
bool segmentMeetsClosedRect(int64_t l, int64_t b, int64_t r, int64_t t, int64_t x0, int64_t y0, int64_t x1, int64_t y1)
{
    // The parameters are fractions with positive denominators, so they can be compared by
    // cross-multiplying without any rounding.
    int64_t enterN = 0, enterD = 1, exitN = 1, exitD = 1; // t in [enter, exit]
    const int64_t dx = x1 - x0, dy = y1 - y0;
    const int64_t p[4] = {-dx, dx, -dy, dy};
    const int64_t q[4] = {x0 - l, r - x0, y0 - b, t - y0};
    for (int i = 0; i < 4; i++) {
        // The segment runs parallel to this edge: it is either wholly outside it, or the edge sets
        // no limit.
        if (p[i] == 0) {
            if (q[i] < 0) return false;
            continue;
        }
        int64_t n = q[i], d = p[i];
        // Moves the sign to the numerator; a negative denominator would reverse the comparisons
        // below.
        if (d < 0) {
            n = -n;
            d = -d;
        }
        if (p[i] < 0) { // entering: enter = max(enter, q/p)
            if (n * enterD > enterN * d) {
                enterN = n;
                enterD = d;
            }
        } else { // leaving: exit = min(exit, q/p)
            if (n * exitD < exitN * d) {
                exitN = n;
                exitD = d;
            }
        }
    }
    // Equality counts as meeting, as the rectangle is closed. From (-1,9) to (1,11) against 0..10,
    // enter and exit are both 1/2, a touch at the corner. From (-5,8) to (2,15), enter is 5/7 and
    // exit 2/7, so it misses.
    return enterN * exitD <= exitN * enterD;
}

TEST(GeMath, SegmentInRectAgreesWithClipping)
{
    struct {
        int32_t x0, y0, x1, y1;
        // 2 when both ends are inside or on the border, 1 when the segment merely meets the
        // rectangle, 0 when it misses.
        int expected;
    } cases[] = {
        {-5, 8, 2, 15, 0},                       // passes outside the top-left corner, both axes crossed
        {0, 0, 10, 0, 2},                        // lies on the bottom edge inside the span
        {-5, 5, 15, 5, 1},                       // crosses left and right
        {5, -5, 5, 5, 1},                        // crosses the bottom
        {-5, -5, 15, 15, 1},                     // diagonal through both corners
        {-5, 15, 15, -5, 1}, {11, 0, 20, 10, 0}, // wholly to the right
        {-1, 9, 1, 11, 1},                       // touches the corner (0,10)
    };
    for (const auto &c : cases)
        EXPECT_EQ(imath_segmentInRect(0, 0, 10, 10, c.x0, c.y0, c.x1, c.y1), c.expected)
            << c.x0 << "," << c.y0 << " " << c.x1 << "," << c.y1;

    std::mt19937 rng(5);
    for (int i = 0; i < 200000; i++) {
        // Values run from -10 to 20 around a rectangle of 0 to 10, a grid small enough that
        // touches, shared edges and zero-length segments come up often.
        auto v = [&] { return static_cast<int32_t>(rng() % 31) - 10; };
        const int32_t x0 = v(), y0 = v(), x1 = v(), y1 = v();
        const bool inside0 = x0 >= 0 && x0 <= 10 && y0 >= 0 && y0 <= 10;
        const bool inside1 = x1 >= 0 && x1 <= 10 && y1 >= 0 && y1 <= 10;
        const int expected = inside0 && inside1 ? 2 : segmentMeetsClosedRect(0, 0, 10, 10, x0, y0, x1, y1) ? 1 : 0;
        ASSERT_EQ(imath_segmentInRect(0, 0, 10, 10, x0, y0, x1, y1), expected)
            << x0 << "," << y0 << " " << x1 << "," << y1;
    }
}

TEST(GeMath, EdgeCrossings)
{
    // The horizontal edge is given as x, y, x and the vertical one below as x, y, y; the segment's
    // two end points follow.
    EXPECT_EQ(imath_segmentCrossesHEdge(0, 5, 10, 3, 0, 3, 10), 1);
    EXPECT_EQ(imath_segmentCrossesHEdge(0, 5, 10, 3, 0, 3, 5), 1);  // touching counts
    EXPECT_EQ(imath_segmentCrossesHEdge(0, 5, 10, 0, 5, 10, 5), 0); // parallel never meets
    EXPECT_EQ(imath_segmentCrossesHEdge(0, 5, 10, 11, 0, 11, 10), 0);
    EXPECT_EQ(imath_segmentCrossesVEdge(5, 0, 10, 0, 3, 10, 3), 1);
    EXPECT_EQ(imath_segmentCrossesVEdge(5, 0, 10, 0, 11, 10, 11), 0);
    EXPECT_EQ(imath_segmentCrossesVEdge(5, 3, 3, 0, 3, 10, 3), 0); // zero-length edge
}

TEST(GeMath, ProjectOnSegment)
{
    int32_t x = 0, y = 0;
    // The return value is the position along the segment in 256ths, held to 0..256. This point
    // lies beyond the end, so it lands on the end point with 256.
    EXPECT_EQ(imath_projectOnSegment(&x, &y, 0, 0, 100, 0, 500, 7), 256);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 0);
    // A segment of no length gives its start and position 0.
    EXPECT_EQ(imath_projectOnSegment(&x, &y, 4, 9, 4, 9, 50, 50), 0);
    EXPECT_EQ(x, 4);
    EXPECT_EQ(y, 9);
    EXPECT_EQ(imath_projectOnSegment(&x, &y, 0, 0, 100, 0, -5, 3), 0);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(imath_projectOnSegment(&x, &y, 0, 0, 1024, 2048, 512, 1024), 128);
    EXPECT_EQ(x, 512);
    EXPECT_EQ(y, 1024);

    // The interpolated point lies within a unit of the true projection.
    std::mt19937 rng(11);
    for (int i = 0; i < 20000; i++) {
        auto v = [&] { return static_cast<int32_t>(rng() % 200001) - 100000; };
        const int32_t x0 = v(), y0 = v(), x1 = v(), y1 = v(), px = v(), py = v();
        const int32_t pos = imath_projectOnSegment(&x, &y, x0, y0, x1, y1, px, py);
        ASSERT_GE(pos, 0);
        ASSERT_LE(pos, 256);
        const double dx = x1 - x0, dy = y1 - y0, len2 = dx * dx + dy * dy;
        // The double formula would divide by zero here; the fixed case above covers it.
        if (len2 == 0) continue;
        const double t = std::clamp(((px - x0) * dx + (py - y0) * dy) / len2, 0.0, 1.0);
        ASSERT_NEAR(pos, std::floor(t * 256), 1.0);
        const double ex = x0 + t * dx, ey = y0 + t * dy;
        // The bound is tighter than one step of the returned position. On a segment 102400 long a
        // step is 400 units but the allowance is 102, so a point computed from the truncated
        // position would not pass.
        ASSERT_LE(std::hypot(x - ex, y - ey), std::sqrt(len2) / 1024 + 2) << i;
    }
}

TEST(GeMath, LineIntersection)
{
    int32_t x = 0, y = 0;
    imath_lineIntersection(&x, &y, 0, 0, 100, 100, 0, 100, 100, 0);
    EXPECT_EQ(x, 50);
    EXPECT_EQ(y, 50);
    imath_lineIntersection(&x, &y, 0, 0, 10, 0, 4, 6, 14, 6); // parallel: midpoint of starts
    EXPECT_EQ(x, 2);
    EXPECT_EQ(y, 3);
}

TEST(GeMath, ConversionsAndRounding)
{
    struct {
        // Fractions are rounded down, not toward zero: 100 miles is 160.9 km and gives 160, and -1
        // km is -0.62 miles and gives -1. The exception is 1000 m, which is 3280.8 feet and gives
        // 3281.
        int32_t (*fn)(int32_t);
        int32_t in, out;
    } cases[] = {
        {imath_milesToKm, 100, 160},         {imath_kmToMiles, 100, 62},       {imath_kmToMiles, -1, -1},
        {imath_knotsToKmh, 100, 185},        {imath_kmhToKnots, 100, 53},      {imath_knotsToMph, 100, 115},
        {imath_mphToKnots, 100, 86},         {imath_knotsToMps, 100, 51},      {imath_mpsToKnots, 100, 194},
        {imath_knotsToFeetPerSec, 100, 168}, {imath_metresToFeet, 1000, 3281}, {imath_feetToMetres, 1000, 304},
    };
    for (const auto &c : cases) EXPECT_EQ(c.fn(c.in), c.out) << c.in;

    // Rounds to the nearest multiple of 1000, 1609 or 1852 metres for types 0, 1 and 2, with
    // halves going up: 926 is exactly half of 1852 and gives 1852.
    struct {
        int32_t m;
        int type;
        int32_t expected;
    } rounding[] = {{2499, 0, 2000}, {2500, 0, 3000}, {804, 1, 0}, {805, 1, 1609},
                    {925, 2, 0},     {926, 2, 1852},  {0, 0, 0}};
    for (const auto &c : rounding) EXPECT_EQ(imath_roundDistance(c.m, c.type), c.expected) << c.m << " type " << c.type;
}

class GeMathLog : public UnitFixture {};

TEST_F(GeMathLog, UnknownDistanceTypeIsLoggedTwiceThenThrottled)
{
    host_clearDebugOutput();
    // An unknown type returns the distance unchanged, and goes on doing so once the messages are
    // throttled.
    for (int i = 0; i < 4; i++) EXPECT_EQ(imath_roundDistance(123, 7), 123);
    const std::string &log = host_debugOutput();
    size_t lines = 0;
    for (size_t at = 0; (at = log.find("Unknown distance type 7", at)) != std::string::npos; at++) lines++;
    EXPECT_EQ(lines, 2u) << log;
    EXPECT_NE(log.find("ERROR: Unknown distance type 7"), std::string::npos) << log;
    EXPECT_NE(log.find("No further messages logged...  Throttle count (2) exceeded."), std::string::npos) << log;
}

TEST(MtAngle, HeadingsAndDifferences)
{
    // Headings start at the positive y axis and grow clockwise, unlike imath_atan2, which starts
    // at its first axis. Coincident points give 0.
    struct {
        int32_t x1, y1;
        int heading;
    } headings[] = {{0, 10, 0}, {10, 0, 64}, {0, -10, 128}, {-10, 0, 192}, {0, 0, 0}, {7, 7, 32}};
    for (const auto &c : headings) EXPECT_EQ(mtangle_heading(0, 0, c.x1, c.y1), c.heading);

    // mtangle_diff takes the shorter way round, so its order of arguments does not matter.
    // mtangle_clockwise goes from the first to the second: 250 to 10 is 16, but 10 to 250 is 240.
    EXPECT_EQ(mtangle_diff(10, 250), 16);
    EXPECT_EQ(mtangle_diff(250, 10), 16);
    EXPECT_EQ(mtangle_diff(0, 128), 128);
    EXPECT_EQ(mtangle_clockwise(250, 10), 16);
    EXPECT_EQ(mtangle_clockwise(10, 250), 240);
    EXPECT_EQ(mtangle_reverse(200), 72);
    EXPECT_EQ(mtangle_add(200, 100), 44);
    EXPECT_EQ(mtangle_sub(10, 20), 246);
}

TEST(MtAngle, Turns)
{
    // A zero turn is stored as clockwise even when made with 0. mtangle_isClockwiseTurn still
    // denies it while mtangle_turnIsClockwise accepts it, so the two are not interchangeable.
    const TurnAngle zero = mtangle_makeTurn(0, 0);
    EXPECT_EQ(zero.magnitude, 0u);
    EXPECT_EQ(zero.clockwise, 1);
    EXPECT_EQ(mtangle_isClockwiseTurn(zero), 0);
    EXPECT_EQ(mtangle_isNotClockwiseTurn(zero), 1);
    EXPECT_EQ(mtangle_turnIsClockwise(zero), 1);
    // An anticlockwise turn of 64 ends where a clockwise one of 256 - 64 = 192 does.
    EXPECT_EQ(mtangle_turnToClockwise(mtangle_makeTurn(64, 0)), 192);
    EXPECT_EQ(mtangle_turnIsAnticlockwise(mtangle_makeTurn(64, 0)), 1);

    const TurnAngle same = mtangle_turnBetween(0, 64, 64);
    EXPECT_EQ(same.magnitude, 0u);
    EXPECT_EQ(same.clockwise, 1);
    // The turn runs from the third argument to the second: 96 to 32 is 64 anticlockwise.
    const TurnAngle left = mtangle_turnBetween(0, 32, 96);
    EXPECT_EQ(left.magnitude, 64u);
    EXPECT_EQ(left.clockwise, 0);
    // Measured from the reference, the turn never passes through it.
    const TurnAngle wide = mtangle_turnBetween(100, 90, 110);
    EXPECT_EQ(wide.magnitude, 236u);
    EXPECT_EQ(wide.clockwise, 1);
}

} // namespace
