// The facades: a wall colour with a little fixed grain, two window columns and two window rows
// per tile (period 16 both ways, so the tile repeats without seams), each window dark glass
// with a lighter sill under it.
#include "facades.h"

namespace {

struct Rgb {
    int r, g, b;
};

uint16_t rgb565(Rgb c)
{
    auto clamp = [](int v) { return v < 0 ? 0 : v > 255 ? 255 : v; };
    return static_cast<uint16_t>(((clamp(c.r) >> 3) << 11) | ((clamp(c.g) >> 2) << 5) | (clamp(c.b) >> 3));
}

// A small repeatable grain in -6..6, periodic in 32.
int grain(int x, int y)
{
    unsigned h = static_cast<unsigned>(x) * 73856093u ^ static_cast<unsigned>(y) * 19349663u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    return static_cast<int>((h >> 24) % 13) - 6;
}

} // namespace

void facade_draw(int index, uint16_t *texels)
{
    const Rgb wall = index == 0 ? Rgb{178, 178, 174} : Rgb{168, 146, 122};
    const Rgb glass = index == 0 ? Rgb{52, 62, 80} : Rgb{58, 56, 66};
    const Rgb sill = index == 0 ? Rgb{214, 214, 210} : Rgb{200, 184, 160};
    for (int y = 0; y < FACADE_SIZE; y++)
        for (int x = 0; x < FACADE_SIZE; x++) {
            int cx = x % 16, cy = y % 16, g = grain(x, y);
            Rgb c = {wall.r + g, wall.g + g, wall.b + g};
            if (cx >= 4 && cx <= 11 && cy >= 3 && cy <= 11) {
                // Glass, a touch lighter in its upper left corner (reflection).
                int shine = (cx <= 6 && cy <= 5) ? 22 : 0;
                c = {glass.r + shine, glass.g + shine, glass.b + shine};
            } else if (cx >= 3 && cx <= 12 && cy == 12) {
                c = sill;
            }
            texels[y * FACADE_SIZE + x] = rgb565(c);
        }
}
