// Integer geometry without floating point: 8-bit angles with sine and cosine at scale 4096,
// arctangent, square roots, segment and rectangle tests, the exponential table and rounding.
#include "engine/general/gemath.h"

#include "engine/general/enlog.h"

namespace {

// cos[i] = 4096 cos(2πi/256), truncated towards zero; cos[128] holds -4095 so that every
// entry but cos[0] fits 13 bits. The sine is the same table a quarter turn on, so
// sin[192] is -4095 too.
const int16_t kCos[256] = {
    4096,  4094,  4091,  4084,  4076,  4065,  4051,  4035,  4017,  3996,  3973,  3947,  3919,  3889,  3856,  3821,
    3784,  3744,  3702,  3658,  3612,  3563,  3513,  3460,  3405,  3348,  3289,  3229,  3166,  3101,  3034,  2966,
    2896,  2824,  2750,  2675,  2598,  2519,  2439,  2358,  2275,  2191,  2105,  2018,  1930,  1841,  1751,  1659,
    1567,  1474,  1379,  1284,  1189,  1092,  995,   897,   799,   700,   601,   501,   401,   301,   200,   100,
    0,     -100,  -200,  -301,  -401,  -501,  -601,  -700,  -799,  -897,  -995,  -1092, -1189, -1284, -1379, -1474,
    -1567, -1659, -1751, -1841, -1930, -2018, -2105, -2191, -2275, -2358, -2439, -2519, -2598, -2675, -2750, -2824,
    -2896, -2966, -3034, -3101, -3166, -3229, -3289, -3348, -3405, -3460, -3513, -3563, -3612, -3658, -3702, -3744,
    -3784, -3821, -3856, -3889, -3919, -3947, -3973, -3996, -4017, -4035, -4051, -4065, -4076, -4084, -4091, -4094,
    -4095, -4094, -4091, -4084, -4076, -4065, -4051, -4035, -4017, -3996, -3973, -3947, -3919, -3889, -3856, -3821,
    -3784, -3744, -3702, -3658, -3612, -3563, -3513, -3460, -3405, -3348, -3289, -3229, -3166, -3101, -3034, -2966,
    -2896, -2824, -2750, -2675, -2598, -2519, -2439, -2358, -2275, -2191, -2105, -2018, -1930, -1841, -1751, -1659,
    -1567, -1474, -1379, -1284, -1189, -1092, -995,  -897,  -799,  -700,  -601,  -501,  -401,  -301,  -200,  -100,
    0,     100,   200,   301,   401,   501,   601,   700,   799,   897,   995,   1092,  1189,  1284,  1379,  1474,
    1567,  1659,  1751,  1841,  1930,  2018,  2105,  2191,  2275,  2358,  2439,  2519,  2598,  2675,  2750,  2824,
    2896,  2966,  3034,  3101,  3166,  3229,  3289,  3348,  3405,  3460,  3513,  3563,  3612,  3658,  3702,  3744,
    3784,  3821,  3856,  3889,  3919,  3947,  3973,  3996,  4017,  4035,  4051,  4065,  4076,  4084,  4091,  4094,
};
// atan[k] = round(atan(k/128) × 256/2π): the angle of slope k/128.
const uint8_t kAtan[129] = {
    0,  0,  1,  1,  1,  2,  2,  2,  3,  3,  3,  3,  4,  4,  4,  5,  5,  5,  6,  6,  6,  7,  7,  7,  8,  8,
    8,  8,  9,  9,  9,  10, 10, 10, 11, 11, 11, 11, 12, 12, 12, 13, 13, 13, 13, 14, 14, 14, 15, 15, 15, 15,
    16, 16, 16, 17, 17, 17, 17, 18, 18, 18, 18, 19, 19, 19, 19, 20, 20, 20, 20, 21, 21, 21, 21, 22, 22, 22,
    22, 23, 23, 23, 23, 23, 24, 24, 24, 24, 25, 25, 25, 25, 25, 26, 26, 26, 26, 26, 27, 27, 27, 27, 27, 28,
    28, 28, 28, 28, 29, 29, 29, 29, 29, 29, 30, 30, 30, 30, 30, 31, 31, 31, 31, 31, 31, 32, 32, 32, 32,
};
// exp[i] = round(256 e^((16i - 1600)/256)).
const int32_t kExp[201] = {
    0,     1,     1,     1,     1,      1,      1,      1,      1,      1,     1,     1,     1,     1,     1,     1,
    1,     1,     2,     2,     2,      2,      2,      2,      2,      2,     3,     3,     3,     3,     3,     3,
    4,     4,     4,     4,     5,      5,      5,      6,      6,      6,     7,     7,     8,     8,     9,     9,
    10,    11,    11,    12,    13,     14,     14,     15,     16,     17,    19,    20,    21,    22,    24,    25,
    27,    29,    31,    33,    35,     37,     39,     42,     44,     47,    50,    54,    57,    61,    65,    69,
    73,    78,    83,    88,    94,     100,    107,    114,    121,    129,   137,   146,   155,   165,   176,   187,
    199,   212,   226,   240,   256,    273,    290,    309,    329,    350,   372,   397,   422,   449,   478,   509,
    542,   577,   614,   654,   696,    741,    789,    839,    894,    951,   1012,  1078,  1147,  1221,  1300,  1384,
    1473,  1568,  1669,  1777,  1892,   2014,   2143,   2282,   2429,   2586,  2752,  2930,  3119,  3320,  3534,  3762,
    4005,  4263,  4538,  4830,  5142,   5474,   5827,   6202,   6602,   7028,  7481,  7964,  8478,  9024,  9606,  10226,
    10885, 11587, 12335, 13130, 13977,  14879,  15838,  16860,  17947,  19104, 20337, 21648, 23044, 24531, 26113, 27797,
    29590, 31498, 33529, 35692, 37994,  40444,  43053,  45829,  48785,  51931, 55281, 58846, 62641, 66681, 70982, 75560,
    80433, 85620, 91142, 97020, 103278, 109939, 117029, 124577, 132611,
};

// value × factor >> shift in 32 bits; the shift is arithmetic (rounds towards -infinity).
int32_t scaleBy(int32_t v, int32_t factor, int shift)
{
    // The product is formed in 64 bits, so a large value does not overflow before the shift; only
    // the final result has to fit 32 bits.
    const int64_t product = static_cast<int64_t>(v) * factor;
    return static_cast<int32_t>(product >> shift);
}

// Positive when b points counterclockwise of a, with y upwards, and negative when clockwise; zero
// when they are parallel or either one is zero.
int64_t cross(int64_t ax, int64_t ay, int64_t bx, int64_t by) { return ax * by - ay * bx; }

// Reducing cross products to -1, 0 or 1 lets two sides be compared without multiplying large
// values together.
int sign(int64_t v) { return (v > 0) - (v < 0); }

// Segment (x0,y0)-(x1,y1) meets edge (ex0,ey0)-(ex1,ey1): touching counts; a parallel
// segment or an edge of zero length never meets.
bool segmentMeetsEdge(int64_t x0, int64_t y0, int64_t x1, int64_t y1, int64_t ex0, int64_t ey0, int64_t ex1,
                      int64_t ey1)
{
    const int64_t sdx = x1 - x0, sdy = y1 - y0;
    const int64_t edx = ex1 - ex0, edy = ey1 - ey0;
    if (edx == 0 && edy == 0) return false;
    // A zero product also covers a segment of zero length. Two collinear pieces that overlap are
    // therefore reported as not meeting.
    if (cross(sdx, sdy, edx, edy) == 0) return false;
    // The sides of the edge's line on which the segment's two ends lie. Zero means the end is on
    // the line and does not reject, which is why touching counts.
    const int a = sign(cross(edx, edy, x0 - ex0, y0 - ey0));
    const int b = sign(cross(edx, edy, x1 - ex0, y1 - ey0));
    if (a != 0 && a == b) return false;
    // The same test with the roles swapped. Both are needed: for edge (0,0)-(10,0) and segment
    // (20,-5)-(20,5), a and b differ, but both edge ends lie on one side of the segment's line (c
    // = d = 1), so they do not meet.
    const int c = sign(cross(sdx, sdy, ex0 - x0, ey0 - y0));
    const int d = sign(cross(sdx, sdy, ex1 - x0, ey1 - y0));
    return !(c != 0 && c == d);
}

// Two bits for one axis: `lowBit` when exactly one end lies below lo, `highBit` when exactly
// one lies above hi; -1 when both ends lie on the same outer side.
int axisCode(int32_t a, int32_t b, int32_t lo, int32_t hi, int lowBit, int highBit)
{
    // Strict comparisons, so an end exactly on lo or hi counts as inside.
    const bool aLow = a<lo, bLow = b<lo, aHigh = a> hi, bHigh = b> hi;
    if ((aLow && bLow) || (aHigh && bHigh)) return -1;
    // An axis passed right through sets both bits: ends -5 and 15 against 0..10 with bits 1 and 2
    // give 3. With lo <= hi, zero means both ends lie within the range.
    return ((aLow != bLow) ? lowBit : 0) | ((aHigh != bHigh) ? highBit : 0);
}

} // namespace

int imath_log2(uint32_t x)
{
    // Counts the shifts until x is empty, starting from -1, which gives the logarithm rounded
    // down: 40 takes six shifts and gives 5. Zero takes none and is reported as 0, the same as for
    // 1.
    int n = -1;
    while (x) {
        x >>= 1;
        n++;
    }
    return n < 0 ? 0 : n;
}

// A turn is 256 steps, so the mask wraps any angle, negative ones included: -64 reads entry 192.
int32_t imath_cos(int angle) { return kCos[angle & 0xFF]; }
int32_t imath_sin(int angle) { return kCos[(angle - 64) & 0xFF]; }

// k is a slope in 1/128, so 128 gives 32, an eighth of a turn. Slopes outside 0..128 give 0
// instead of reading past the table.
int imath_atanRatio(int k) { return (k >= 0 && k <= 128) ? kAtan[k] : 0; }

// The angle runs from the positive a axis towards the positive b axis, so a is the cosine part and
// b the sine part, the reverse of the argument order of the C library's atan2.
int imath_atan2(int32_t a, int32_t b)
{
    // Negated as unsigned because the magnitude of the lowest int32_t does not fit a signed 32-bit
    // value.
    const uint32_t ua = a < 0 ? 0u - static_cast<uint32_t>(a) : static_cast<uint32_t>(a);
    const uint32_t ub = b < 0 ? 0u - static_cast<uint32_t>(b) : static_cast<uint32_t>(b);
    // Without this a zero vector would divide by zero below.
    if (ua == 0 && ub == 0) return 0;
    // t: angle between the vector and the b axis, 0..64.
    int t;
    // Dividing the smaller magnitude by the larger keeps the index within 0..128. The product
    // stays in 32 bits while the smaller magnitude is below 2^25. For a = 30, b = 100 the index is
    // 38, t is 12 and the angle is 64 - 12 = 52.
    if (ub > ua) t = kAtan[(ua * 128u) / ub];
    else t = 64 - kAtan[(ub * 128u) / ua];
    int angle;
    if (b >= 0) angle = a >= 0 ? 64 - t : 64 + t;
    else angle = a >= 0 ? 192 + t : 192 - t;
    // Just below the positive a axis t reaches 64, and 192 + 64 = 256 has to wrap to 0.
    return angle & 0xFF;
}

uint32_t imath_sqrt(uint32_t x)
{
    // Builds the root bit by bit from the top, with rem holding x minus root squared. The result
    // is rounded down.
    uint32_t root = 0;
    uint32_t rem = x;
    for (int bit = 15; bit >= 0; bit--) {
        // What the square grows by if this bit is set: (root + 2^bit)² - root². For x = 10, bit 1
        // takes 4 and leaves 6, then bit 0 takes 5 and leaves 1, giving 3.
        const uint32_t trial = ((root << 1) + (1u << bit)) << bit;
        if (rem >= trial) {
            rem -= trial;
            root += 1u << bit;
        }
    }
    return root;
}

uint32_t imath_hypot(int32_t a, int32_t b)
{
    // The sum wraps in 32 bits like the unit's; callers stay below 2^32.
    const uint32_t ua = static_cast<uint32_t>(a), ub = static_cast<uint32_t>(b);
    // Squaring as unsigned is right for negative inputs too, since the sign cancels modulo 2^32.
    return imath_sqrt(ua * ua + ub * ub);
}

uint32_t imath_sqrt64(uint32_t low, uint32_t high)
{
    const uint64_t x = (static_cast<uint64_t>(high) << 32) | low;
    if (x == 0) return 0;
    // Two bits at a time from the highest nonzero pair down.
    int shift = 62;
    while (shift > 0 && (x >> shift) == 0) shift -= 2;
    // Each round brings down two bits of x and decides one bit of the root. The trial, 4 × root +
    // 1, is the growth of the square when the doubled root gains 1. For x = 10 the pairs are 2 and
    // 2: the first leaves 1 with root 1, the second makes 6, takes 5 and gives 3.
    uint64_t root = 0, rem = 0;
    for (; shift >= 0; shift -= 2) {
        rem = (rem << 2) | ((x >> shift) & 3);
        const uint64_t trial = (root << 2) | 1;
        root <<= 1;
        if (rem >= trial) {
            rem -= trial;
            root |= 1;
        }
    }
    return static_cast<uint32_t>(root);
}

int32_t imath_sideOfLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x, int32_t y)
{
    // 32-bit wrap on purpose: callers compare the sign of small products.
    const uint32_t a = (static_cast<uint32_t>(y1) - static_cast<uint32_t>(y0)) *
                       (static_cast<uint32_t>(x) - static_cast<uint32_t>(x0));
    const uint32_t b = (static_cast<uint32_t>(x1) - static_cast<uint32_t>(x0)) *
                       (static_cast<uint32_t>(y) - static_cast<uint32_t>(y0));
    // Positive when the point is to the right of the direction from the first to the second line
    // point, with y upwards; zero on the line. This is the opposite sign to cross(): line
    // (0,0)-(0,10) and point (5,0) give 50.
    return static_cast<int32_t>(a - b);
}

int imath_segmentCrossesHEdge(int32_t left, int32_t y, int32_t right, int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    return segmentMeetsEdge(x0, y0, x1, y1, left, y, right, y) ? 1 : 0;
}

int imath_segmentCrossesVEdge(int32_t x, int32_t bottom, int32_t top, int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    return segmentMeetsEdge(x0, y0, x1, y1, x, bottom, x, top) ? 1 : 0;
}

int imath_segmentInRect(int32_t left, int32_t bottom, int32_t right, int32_t top, int32_t x0, int32_t y0, int32_t x1,
                        int32_t y1)
{
    // Bits 1 and 2 stand for the bottom and top bounds, 4 and 8 for left and right; they select
    // which edges are tested below.
    const int yCode = axisCode(y0, y1, bottom, top, 1, 2);
    if (yCode < 0) return 0;
    const int xCode = axisCode(x0, x1, left, right, 4, 8);
    if (xCode < 0) return 0;
    // The result 2 means wholly inside, borders included; 1 means partly inside or touching.
    if (xCode == 0 && yCode == 0) return 2;
    // The other axis stays in range for the whole segment, so wherever this axis is in range the
    // point is inside.
    if (xCode == 0 || yCode == 0) return 1; // only one axis crosses
    // Both axes change here, so the segment is parallel to no edge. Only bounds it passes are
    // tried. With a rectangle of 0..10 each way, (-5,8)-(8,20) has the left and top bits set, yet
    // meets neither edge and ends at 0.
    if ((yCode & 2) && imath_segmentCrossesHEdge(left, top, right, x0, y0, x1, y1)) return 1;
    if ((yCode & 1) && imath_segmentCrossesHEdge(left, bottom, right, x0, y0, x1, y1)) return 1;
    if ((xCode & 4) && imath_segmentCrossesVEdge(left, bottom, top, x0, y0, x1, y1)) return 1;
    if ((xCode & 8) && imath_segmentCrossesVEdge(right, bottom, top, x0, y0, x1, y1)) return 1;
    return 0; // passes a corner outside
}

int32_t imath_projectOnSegment(int32_t *outX, int32_t *outY, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t px,
                               int32_t py)
{
    // 128-bit: the dot product and squared length of 32-bit coordinates need up to 66 bits.
    const __int128 dx = static_cast<__int128>(x1) - x0, dy = static_cast<__int128>(y1) - y0;
    const __int128 length2 = dx * dx + dy * dy;
    int64_t t = 0;
    // A segment of zero length keeps t at 0, so its start point is returned.
    if (length2 != 0) {
        const __int128 d = (static_cast<__int128>(px) - x0) * dx + (static_cast<__int128>(py) - y0) * dy;
        const __int128 q = (d * 1024) / length2;
        // Clamped while still 128 bits wide, because a point far from a short segment can give a
        // quotient too large for int64_t.
        t = q < 0 ? -1 : (q > 1024 ? 1024 : static_cast<int64_t>(q));
    }
    if (t <= 0) {
        *outX = x0;
        *outY = y0;
        return 0;
    }
    if (t >= 1024) {
        *outX = x1;
        *outY = y1;
        return 256;
    }
    // Position in 1/1024 of the segment internally, 1/256 in the result.
    *outX = static_cast<int32_t>((static_cast<int64_t>(x0) * (1024 - t) + static_cast<int64_t>(x1) * t) >> 10);
    *outY = static_cast<int32_t>((static_cast<int64_t>(y0) * (1024 - t) + static_cast<int64_t>(y1) * t) >> 10);
    // For (0,0)-(1000,0) and point (300,50), t is 307, the point is (299,0) and the result 76. A
    // result of 0 can still come with a point slightly past the start, as t of 1 to 3 shifts to 0.
    return static_cast<int32_t>(t >> 2);
}

void imath_lineIntersection(int32_t *outX, int32_t *outY, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x2,
                            int32_t y2, int32_t x3, int32_t y3)
{
    // The cross product of the two directions, zero when the lines are parallel or either has no
    // length.
    const int64_t den = (static_cast<int64_t>(x3) - x2) * (static_cast<int64_t>(y1) - y0) -
                        (static_cast<int64_t>(y3) - y2) * (static_cast<int64_t>(x1) - x0);
    // With no single crossing point, the midpoint between the two start points is returned
    // instead, and the caller gets no sign of it.
    if (den == 0) {
        *outX = static_cast<int32_t>((static_cast<int64_t>(x0) + x2) >> 1);
        *outY = static_cast<int32_t>((static_cast<int64_t>(y0) + y2) >> 1);
        return;
    }
    const int64_t c = (static_cast<int64_t>(x1) - x0) * (static_cast<int64_t>(y2) - y0) +
                      (static_cast<int64_t>(x0) - x2) * (static_cast<int64_t>(y1) - y0);
    // Not clamped, so the lines count as infinite and the point may lie beyond either pair of
    // ends. For (0,0)-(10,0) and (4,-4)-(4,4), c is -40, den is -80 and s is 128, giving (4,0).
    // Steps are 1/256 of the second line, so a long one gives a coarser point.
    const int64_t s = (c * 256) / den; // position along the second line in 1/256
    *outX = static_cast<int32_t>(x2 + (((static_cast<int64_t>(x3) - x2) * s) >> 8));
    *outY = static_cast<int32_t>(y2 + (((static_cast<int64_t>(y3) - y2) * s) >> 8));
}

int32_t imath_exp(int32_t x)
{
    // The clamp keeps the table index within 0..200.
    if (x < -1600) x = -1600;
    if (x > 1600) x = 1600;
    // Input and result are both in 1/256, and the input is rounded down to a step of 16 without
    // interpolation: 100 reads entry 106, the value for 96, and gives 372.
    return kExp[(x + 1600) >> 4];
}

int32_t imath_roundDistance(int32_t metres, int type)
{
    int32_t unit;
    switch (type) {
    case IMATH_DIST_KM: unit = 1000; break;
    case IMATH_DIST_MILES: unit = 1609; break;
    case IMATH_DIST_NAUTICAL: unit = 1852; break;
    // An unknown type leaves the distance unrounded.
    default: ENLOG_ERROR_LIMIT(LOG_CH_ENGINE, 2, "Unknown distance type %d", type); return metres;
    }
    // Adding half a unit rounds a non-negative distance to the nearest whole unit. The result
    // stays in metres: 2500 in miles gives 2 units, so 3218.
    const int64_t units = (static_cast<int64_t>(metres) + unit / 2) / unit;
    return static_cast<int32_t>(units * unit);
}

// Each factor over its power of two approximates the ratio, here 103/64 = 1.609. Results round
// down, so converting there and back can lose one: 100 miles give 160 km, which give 99 miles.
int32_t imath_milesToKm(int32_t v) { return scaleBy(v, 103, 6); }
int32_t imath_kmToMiles(int32_t v) { return scaleBy(v, 159, 8); }
int32_t imath_knotsToKmh(int32_t v) { return scaleBy(v, 237, 7); }
int32_t imath_kmhToKnots(int32_t v) { return scaleBy(v, 69, 7); }
int32_t imath_knotsToMph(int32_t v) { return scaleBy(v, 295, 8); }
int32_t imath_mphToKnots(int32_t v) { return scaleBy(v, 111, 7); }
int32_t imath_knotsToMps(int32_t v) { return scaleBy(v, 33, 6); }
// The factor 3981 has the largest shift of the group and follows the ratio most closely, at
// 3981/2048 = 1.9438; 10 m/s gives 19 knots.
int32_t imath_mpsToKnots(int32_t v) { return scaleBy(v, 3981, 11); }
int32_t imath_knotsToFeetPerSec(int32_t v) { return scaleBy(v, 27, 4); }
// 105/32 = 3.281, so 100 m gives 328 feet, and the inverse below turns 328 feet into 99 m.
int32_t imath_metresToFeet(int32_t v) { return scaleBy(v, 105, 5); }
int32_t imath_feetToMetres(int32_t v) { return scaleBy(v, 39, 7); }
