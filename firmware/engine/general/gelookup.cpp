// Tables of the ground length of a longitude unit by latitude band, in metres per unit and units
// per metre at scale 4096, so distance maths needs no floating point.
#include "engine/general/gelookup.h"

#include "engine/general/gemath.h"

namespace {

// Band i spans latitudes from i × 0.65536 degree.
// cos[i] = floor(4559 cos(i × 0.65536°)): 4559/4096 m is 1e-5 degree of longitude at the equator.
// sec[i] = floor(3680 / cos(i × 0.65536°)).
const int32_t kCosLatitude[138] = {
    4559, 4558, 4557, 4556, 4554, 4551, 4548, 4544, 4539, 4534, 4529, 4522, 4516, 4508, 4500, 4492, 4482, 4473,
    4462, 4451, 4440, 4428, 4415, 4402, 4388, 4373, 4358, 4343, 4327, 4310, 4293, 4275, 4257, 4238, 4218, 4198,
    4177, 4156, 4135, 4112, 4090, 4066, 4042, 4018, 3993, 3968, 3942, 3915, 3888, 3861, 3833, 3805, 3776, 3746,
    3716, 3686, 3655, 3623, 3592, 3559, 3526, 3493, 3459, 3425, 3391, 3355, 3320, 3284, 3248, 3211, 3174, 3136,
    3098, 3059, 3021, 2981, 2942, 2902, 2861, 2820, 2779, 2738, 2696, 2654, 2611, 2568, 2525, 2481, 2438, 2393,
    2349, 2304, 2259, 2213, 2168, 2122, 2075, 2029, 1982, 1935, 1887, 1840, 1792, 1744, 1696, 1647, 1598, 1550,
    1500, 1451, 1402, 1352, 1302, 1252, 1202, 1151, 1101, 1050, 999,  948,  897,  846,  795,  743,  692,  640,
    589,  537,  485,  433,  381,  329,  277,  225,  173,  121,  69,   17,
};
const int32_t kSecLatitude[138] = {
    3680,  3680,  3680,  3682,  3683,  3686,  3688,  3691,   3695,   3699,   3704,  3709,  3714,  3721,  3727,  3734,
    3742,  3750,  3759,  3768,  3778,  3788,  3799,  3811,   3823,   3835,   3848,  3862,  3877,  3892,  3907,  3924,
    3941,  3958,  3976,  3995,  4015,  4036,  4057,  4079,   4101,   4125,   4149,  4174,  4200,  4227,  4255,  4284,
    4314,  4344,  4376,  4409,  4443,  4477,  4514,  4551,   4589,   4629,   4670,  4713,  4756,  4802,  4849,  4897,
    4947,  4999,  5052,  5107,  5165,  5224,  5285,  5349,   5414,   5482,   5553,  5626,  5702,  5780,  5862,  5947,
    6035,  6126,  6221,  6320,  6423,  6531,  6643,  6759,   6881,   7008,   7141,  7280,  7425,  7578,  7738,  7905,
    8082,  8267,  8463,  8668,  8886,  9116,  9359,  9617,   9890,   10182,  10492, 10823, 11178, 11558, 11966, 12406,
    12881, 13396, 13955, 14566, 15234, 15969, 16781, 17682,  18687,  19817,  21096, 22553, 24231, 26181, 28478, 31220,
    34552, 38685, 43948, 50877, 60409, 74348, 96664, 138150, 242074, 977600,
};

} // namespace

int32_t gelookup_cosLatitude(int band) { return kCosLatitude[band]; }
int32_t gelookup_secLatitude(int band) { return kSecLatitude[band]; }

void gelookup_deltaToMetres(int32_t latitude, int32_t dx, int32_t dy, int32_t *mx, int32_t *my)
{
    // Interpolated between the band's edges: a whole band is 0.66 degree, up to 3 % of the
    // cosine in the far north. 64-bit products: a world delta times 1/4096 metre per unit.
    uint32_t magnitude = latitude < 0 ? 0u - static_cast<uint32_t>(latitude) : static_cast<uint32_t>(latitude);
    int band = gelookup_latitudeBand(latitude);
    int64_t cosine = gelookup_cosLatitude(band);
    if (band + 1 < GELOOKUP_BANDS) cosine += ((gelookup_cosLatitude(band + 1) - cosine) * (magnitude & 0xFFFF)) >> 16;
    *mx = static_cast<int32_t>((int64_t(dx) * cosine) >> 12);
    *my = static_cast<int32_t>((int64_t(dy) * gelookup_cosLatitude(0)) >> 12);
}

int32_t gelookup_groundMetres(int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    int32_t mx, my;
    gelookup_deltaToMetres(y0, x1 - x0, y1 - y0, &mx, &my);
    uint64_t d2 = uint64_t(int64_t(mx) * mx) + uint64_t(int64_t(my) * my);
    return static_cast<int32_t>(imath_sqrt64(static_cast<uint32_t>(d2), static_cast<uint32_t>(d2 >> 32)));
}
