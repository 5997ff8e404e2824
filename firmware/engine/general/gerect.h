// The firmware's rectangle: inclusive bounds, y grows upward (screen rows 0 down to -239).
#pragma once

#include <cstdint>

struct Rect {
    int32_t left;
    int32_t bottom;
    int32_t right;
    int32_t top;
};

// Leaves out unchanged and returns 0 when a and b share no pixel.
int gerect_intersect(Rect *out, const Rect *a, const Rect *b);
int gerect_overlaps(const Rect *a, const Rect *b);
void gerect_extend(Rect *r, int32_t x, int32_t y);

enum { GERECT_ABOVE, GERECT_BELOW, GERECT_LEFT, GERECT_RIGHT };
// The four strips of outer around inner; strips where inner touches an edge are empty.
void gerect_subtract(const Rect *outer, const Rect *inner, Rect out[4]);
