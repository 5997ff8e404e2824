// Arithmetic on 8-bit headings (0 north, 64 east, 128 south, 192 west; modulo 256) and the
// turn between two headings that guidance describes.
#pragma once

#include <cstdint>

struct TurnAngle {
    uint32_t magnitude; // 0..255
    uint8_t clockwise;  // always 1 when the magnitude is 0
};

int mtangle_heading(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
int mtangle_reverse(int a);
int mtangle_add(int a, int b);
int mtangle_sub(int a, int b);
int mtangle_diff(int a, int b);      // the smaller angle between the headings, 0..128
int mtangle_clockwise(int a, int b); // clockwise from a to b, 0..255
TurnAngle mtangle_makeTurn(uint32_t magnitude, int clockwise);
int mtangle_turnToClockwise(TurnAngle t);
uint32_t mtangle_turnMagnitude(TurnAngle t);
int mtangle_isClockwiseTurn(TurnAngle t);
int mtangle_isNotClockwiseTurn(TurnAngle t);
int mtangle_turnIsClockwise(TurnAngle t);
int mtangle_turnIsAnticlockwise(TurnAngle t);
// The turn from c to b, both measured clockwise from the reference r.
TurnAngle mtangle_turnBetween(int r, int b, int c);
