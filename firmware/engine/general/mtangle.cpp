// Arithmetic on 8-bit headings (0 north, 64 east, modulo 256): heading of a vector, differences,
// and the turn angle between two headings with its direction, as guidance describes turns.
#include "engine/general/mtangle.h"

#include "engine/general/gemath.h"

int mtangle_heading(int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    // Heading 0 lies along +y, so y is the angle-0 component.
    return imath_atan2(y1 - y0, x1 - x0);
}

int mtangle_reverse(int a) { return (a + 128) & 0xFF; }
int mtangle_add(int a, int b) { return (a + b) & 0xFF; }
int mtangle_sub(int a, int b) { return (a - b) & 0xFF; }

int mtangle_diff(int a, int b)
{
    const int d = (a - b) & 0xFF;
    return d > 128 ? 256 - d : d;
}

int mtangle_clockwise(int a, int b) { return (b - a) & 0xFF; }

TurnAngle mtangle_makeTurn(uint32_t magnitude, int clockwise)
{
    return TurnAngle{magnitude, static_cast<uint8_t>(magnitude == 0 || clockwise ? 1 : 0)};
}

int mtangle_turnToClockwise(TurnAngle t)
{
    return t.clockwise ? static_cast<int>(t.magnitude) : 256 - static_cast<int>(t.magnitude);
}

uint32_t mtangle_turnMagnitude(TurnAngle t) { return t.magnitude; }
int mtangle_isClockwiseTurn(TurnAngle t) { return t.magnitude != 0 && t.clockwise ? 1 : 0; }
int mtangle_isNotClockwiseTurn(TurnAngle t) { return !mtangle_isClockwiseTurn(t); }
int mtangle_turnIsClockwise(TurnAngle t) { return t.clockwise; }
int mtangle_turnIsAnticlockwise(TurnAngle t) { return t.clockwise == 0 ? 1 : 0; }

TurnAngle mtangle_turnBetween(int r, int b, int c)
{
    const int cb = mtangle_clockwise(r, b);
    const int cc = mtangle_clockwise(r, c);
    if (cb >= cc) return mtangle_makeTurn(static_cast<uint32_t>(cb - cc), 1);
    return mtangle_makeTurn(static_cast<uint32_t>(cc - cb), 0);
}
