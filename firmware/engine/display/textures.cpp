// The display's built-in 8 x 8 fill patterns (colour-keyed palette indices): park and
// forest in green dots and crosses, moor in a sparse diagonal.
#include "engine/display/textures.h"

namespace {

// Holds the pixel tables of three repeating fill patterns and the bitmap descriptors that other
// code uses to reach them. The descriptors start with null data, so textures_init has to run
// before a pattern is drawn.
constexpr uint8_t G = 33;  // green
constexpr uint8_t M = 185; // moor brown

const uint8_t kPark[64] = {
    0, 0, 0, 0, 0, 0, 0, 0, //
    0, G, 0, 0, 0, 0, 0, 0, //
    0, 0, 0, 0, 0, 0, 0, 0, //
    0, 0, 0, 0, 0, G, 0, 0, //
    0, 0, 0, 0, 0, 0, 0, 0, //
    0, 0, G, 0, 0, 0, 0, 0, //
    0, 0, 0, 0, 0, 0, 0, 0, //
    0, 0, 0, 0, 0, 0, G, 0, //
};
const uint8_t kForest[64] = {
    0, G, 0, 0, 0, 0, 0, 0, //
    G, G, G, 0, 0, 0, 0, 0, //
    0, G, 0, 0, 0, 0, 0, 0, //
    0, 0, 0, 0, 0, 0, 0, 0, //
    0, 0, 0, 0, 0, G, 0, 0, //
    0, 0, 0, 0, G, G, G, 0, //
    0, 0, 0, 0, 0, G, 0, 0, //
    0, 0, 0, 0, 0, 0, 0, 0, //
};
// Each dot is two right and two down from the last, so the one at (6, 6) leads on to (0, 0) of the
// next tile and the diagonal has no seam.
const uint8_t kMoor[64] = {
    M, 0, 0, 0, 0, 0, 0, 0, //
    0, 0, 0, 0, 0, 0, 0, 0, //
    0, 0, M, 0, 0, 0, 0, 0, //
    0, 0, 0, 0, 0, 0, 0, 0, //
    0, 0, 0, 0, M, 0, 0, 0, //
    0, 0, 0, 0, 0, 0, 0, 0, //
    0, 0, 0, 0, 0, 0, M, 0, //
    0, 0, 0, 0, 0, 0, 0, 0, //
};

} // namespace

GraphBitmap textures_parkPattern = {nullptr, nullptr, 8, 8, 8, "park-pattern", nullptr, 1, 0, 0};
GraphBitmap textures_forestPattern = {nullptr, nullptr, 8, 8, 8, "forest-pattern", nullptr, 1, 0, 0};
GraphBitmap textures_moorPattern = {nullptr, nullptr, 8, 8, 8, "moor-pattern", nullptr, 1, 0, 0};

// Only stores pointers to constant tables, so repeating the call is harmless and there is nothing
// to free.
int textures_init()
{
    textures_parkPattern.data = kPark;
    textures_forestPattern.data = kForest;
    textures_moorPattern.data = kMoor;
    return 1;
}
