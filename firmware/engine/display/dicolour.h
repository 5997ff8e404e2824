// The map display's colours: the 65-entry colour scheme, the area class colours and the
// altitude colour ramp of the terrain.
#pragma once

#include <cstdint>

struct GraphBitmap;

constexpr int DICOLOUR_SCHEME_SIZE = 65;
constexpr int DICOLOUR_CLASSES = 17;
constexpr int DICOLOUR_RAMP_POINTS = 8;

// Fill kinds: 0 plain, 1 textured; 3 and 4 as the area drawer defines them.
struct PolyClassColour {
    uint8_t kind;
    int colour; // pixel value
    GraphBitmap *texture;
};

struct AltitudePoint {
    int32_t height; // metres, ascending
    uint8_t red, green, blue;
};

int dicolour_init();
int dicolour_getSchemeColour(int n);
void dicolour_setSchemeColour(int n, int pixel);
void dicolour_setPolyClassColour(int n, const PolyClassColour *colour);
const PolyClassColour *dicolour_getPolyClassColour(int n);
void dicolour_setFillPatterns(int on);
int dicolour_getFillPatterns();
// More than eight points keep the lowest eight (logged).
void dicolour_setAltitudeRamp(const AltitudePoint *points, int n);
int dicolour_getAltitudeColour(int32_t height);
