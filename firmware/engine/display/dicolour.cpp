// Colour state of the map display: the scheme entries held as 8-bit indices, the area
// class fills and the altitude ramp with its one-entry cache.
#include "engine/display/dicolour.h"

#include "engine/display/textures.h"
#include "engine/general/enlog.h"
#include "engine/graphics/grmain.h"
#include "platform/fwreset.h"

#include <cstring>

namespace {

// Holds the map's colours in one state block that dicolour_init fills and the setters change.
// Scheme entries are stored as 8-bit indices and turned into pixels when read, while class fills
// are stored as ready pixel values. Terrain heights become colours by interpolating between
// neighbouring ramp points, and the last result is cached. Setting a ramp also rewrites class 14,
// so a colour given to that class before is lost.
const uint8_t kDefaultScheme[DICOLOUR_SCHEME_SIZE] = {
    50,  92,  0,   0,  255, 0,   136, 221, 12,  29,  109, 191, 0,  86,  242, 32,  224, 33,  62, 95, 95, 255,
    255, 253, 192, 16, 0,   12,  12,  169, 169, 169, 0,   249, 0,  169, 0,   128, 0,   169, 0,  0,  0,  0,
    0,   0,   0,   0,  205, 161, 91,  169, 64,  0,   0,   0,   12, 81,  6,   169, 64,  0,   0,  0,  47};

// A class fill as plain RGB; dicolour_init turns it into a pixel value through graph_rgbToPixel,
// so the table itself does not depend on the pixel format.
struct DefaultClass {
    uint8_t kind, red, green, blue;
    GraphBitmap *texture;
};
const DefaultClass kDefaultClasses[DICOLOUR_CLASSES] = {{0, 200, 200, 200, nullptr},
                                                        {1, 150, 240, 40, &textures_parkPattern},
                                                        {0, 51, 119, 255, nullptr},
                                                        {0, 20, 20, 20, nullptr},
                                                        {0, 255, 255, 187, nullptr},
                                                        {0, 140, 140, 140, nullptr},
                                                        {0, 170, 238, 170, nullptr},
                                                        {0, 32, 255, 128, nullptr},
                                                        {0, 255, 128, 255, nullptr},
                                                        {0, 0, 128, 128, nullptr},
                                                        {0, 128, 64, 64, nullptr},
                                                        {0, 255, 242, 130, nullptr},
                                                        {1, 143, 232, 143, &textures_moorPattern},
                                                        {1, 40, 150, 40, &textures_forestPattern},
                                                        {0, 0, 0, 0, nullptr} /* from the ramp */,
                                                        {0, 170, 170, 170, nullptr},
                                                        {0, 255, 223, 168, nullptr}};
// Class 14 takes the ramp's colour and is set with it.
const uint8_t kDefaultClassOrder[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 12, 15, 16};

// Heights must ascend, because the lookup stops at the first point that is not below the height
// asked for.
const AltitudePoint kDefaultRamp[] = {
    {0, 230, 230, 230}, {200, 130, 190, 130}, {1000, 240, 230, 130}, {2200, 150, 150, 150}, {3000, 255, 255, 255}};

// Written as the cached height when the ramp changes, so that the old ramp's pixel is not reused.
constexpr int32_t kNoHeight = -9999;

struct ColourState {
    uint8_t fillPatterns;
    int32_t cachedHeight;
    int cachedPixel;
    int rampCount;
    AltitudePoint ramp[DICOLOUR_RAMP_POINTS];
    PolyClassColour classes[DICOLOUR_CLASSES];
    uint8_t scheme[DICOLOUR_SCHEME_SIZE];
};
ColourState g_colour;
FW_RESET([] { g_colour = {}; }, FWRESET_GUIDANCE);

// Moves from c0 to c1 by t 1024ths. From 230 to 130 with t = 512 the step is -51200 >> 10 = -50,
// giving 180.
int channel(int c0, int c1, int64_t t) { return (c0 + static_cast<int>((t * (c1 - c0)) >> 10)) & 0xFF; }

} // namespace

int dicolour_init()
{
    g_colour.fillPatterns = 0;
    std::memset(g_colour.classes, 0, sizeof g_colour.classes);
    for (uint8_t n : kDefaultClassOrder) {
        const DefaultClass &d = kDefaultClasses[n];
        PolyClassColour c = {d.kind, graph_rgbToPixel(d.red, d.green, d.blue), d.texture};
        dicolour_setPolyClassColour(n, &c);
    }
    // Also fills class 14, which the loop above left zeroed.
    dicolour_setAltitudeRamp(kDefaultRamp, 5);
    std::memcpy(g_colour.scheme, kDefaultScheme, sizeof g_colour.scheme);
    return 1;
}

int dicolour_getSchemeColour(int n)
{
    if (n < 0 || n >= DICOLOUR_SCHEME_SIZE) return 0;
    return graph_indexToPixel(g_colour.scheme[n]);
}

void dicolour_setSchemeColour(int n, int pixel)
{
    // The pixel is reduced to an index here, so a later read returns the pixel of that index.
    if (n >= 0 && n < DICOLOUR_SCHEME_SIZE) g_colour.scheme[n] = static_cast<uint8_t>(graph_pixelToIndex(pixel));
}

void dicolour_setPolyClassColour(int n, const PolyClassColour *colour)
{
    if (n < 0 || n >= DICOLOUR_CLASSES) return;
    // An unsupported kind is logged and the class keeps its former colour.
    if (colour->kind != 0 && colour->kind != 1 && colour->kind != 3 && colour->kind != 4) {
        ENLOG_WARN(LOG_CH_DISPLAY, "poly kind (%d) not supported", colour->kind);
        return;
    }
    // The struct is copied but the texture is held by pointer, so it must stay alive while the
    // class uses it.
    g_colour.classes[n] = *colour;
}

const PolyClassColour *dicolour_getPolyClassColour(int n)
{
    // An index out of range yields class 0, so the result is not null. It points into the live
    // state and shows later changes.
    return &g_colour.classes[n < 0 || n >= DICOLOUR_CLASSES ? 0 : n];
}

void dicolour_setFillPatterns(int on) { g_colour.fillPatterns = static_cast<uint8_t>(on ? 1 : 0); }

int dicolour_getFillPatterns() { return g_colour.fillPatterns; }

void dicolour_setAltitudeRamp(const AltitudePoint *points, int n)
{
    if (n > DICOLOUR_RAMP_POINTS) {
        ENLOG_WARN(LOG_CH_DISPLAY, "altitude ramp of %d points, keeping %d", n, DICOLOUR_RAMP_POINTS);
        n = DICOLOUR_RAMP_POINTS;
    }
    if (n < 0) n = 0;
    // With no points the old ramp[0] stays in place and colours all heights.
    if (n > 0) std::memcpy(g_colour.ramp, points, sizeof(AltitudePoint) * static_cast<size_t>(n));
    g_colour.rampCount = n;
    g_colour.cachedHeight = kNoHeight;
    // Runs after the count and the cache marker are set, because it already looks up height 0 in
    // the new ramp.
    PolyClassColour ground = {0, dicolour_getAltitudeColour(0), nullptr};
    dicolour_setPolyClassColour(14, &ground);
}

int dicolour_getAltitudeColour(int32_t h)
{
    if (h == g_colour.cachedHeight) return g_colour.cachedPixel;
    const AltitudePoint *ramp = g_colour.ramp;
    int count = g_colour.rampCount, i = 0;
    while (i < count && ramp[i].height < h) i++;
    int r, g, b;
    // At or below the first point its colour is used unchanged; above the last point the last
    // colour is.
    if (i == 0 || count == 0) {
        r = ramp[0].red, g = ramp[0].green, b = ramp[0].blue;
    } else if (i == count) {
        r = ramp[count - 1].red, g = ramp[count - 1].green, b = ramp[count - 1].blue;
    } else {
        const AltitudePoint &p0 = ramp[i - 1], &p1 = ramp[i];
        // The search leaves p0.height < h <= p1.height, so the divisor is positive and t lies
        // within 0 to 1024. With the default ramp, height 100 lies between 0 and 200, so t = 512
        // and the colour is 180, 210, 180.
        int64_t t = ((int64_t(h) - p0.height) << 10) / (int64_t(p1.height) - p0.height);
        r = channel(p0.red, p1.red, t);
        g = channel(p0.green, p1.green, t);
        b = channel(p0.blue, p1.blue, t);
    }
    g_colour.cachedHeight = h;
    g_colour.cachedPixel = graph_rgbToPixel(r, g, b);
    return g_colour.cachedPixel;
}
