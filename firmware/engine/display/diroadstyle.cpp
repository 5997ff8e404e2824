// Road colours and widths by class, mode and pass, and the pen each segment is drawn with,
// decided from its attribute bits alone.
#include "engine/display/diroadstyle.h"

#include "engine/display/dicolour.h"
#include "engine/display/dilod.h"
#include "engine/display/display.h"
#include "engine/graphics/grmain.h"
#include "engine/mapdata/enroad.h"
#include "platform/fwreset.h"

namespace {

// Decides how a road segment looks from its attribute bits, the colour mode, the pass and the
// scale. diroadstyle_reset fills the class colour arrays from the scheme; then
// diroadstyle_setColourMode and diroadstyle_setPass, in that order, choose the current array, the
// special colours and the widths. diroadstyle_penForSegment reads only that prepared record, so a
// change of scale shows after widths are computed again. diroadstyle_getLevels tells the road walk
// which classes and networks to visit and remembers the level of the last flat view.
const uint8_t kWidthMetres[DIROADSTYLE_CLASSES + 1] = {16, 14, 14, 12, 10, 7, 4, 4, 3};
const uint8_t kHalfWidth3D[DIROADSTYLE_CLASSES] = {6, 5, 5, 4, 4, 3, 2, 2};
const uint8_t kBorder3D[DIROADSTYLE_CLASSES] = {3, 3, 2, 2, 2, 1, 1, 1};
// Runs of four set and four clear bits.
constexpr int32_t kFerryDash = 0x0F0F0F0F;
// Limits the flat view alone; 3D returns from diroadstyle_getLevels before the check.
constexpr uint32_t kMaxRoadScale = 600000;

// Scheme entries of the special kinds: fill pass, then border pass.
struct SpecialEntries {
    int toll, motorway, unsealed, closed, ferry;
};
constexpr SpecialEntries kFillEntries = {48, 49, 50, 51, 52};
constexpr SpecialEntries kBorderEntries = {56, 57, 58, 59, 60};

// Before the first picture no level has been shown: every class counts.
constexpr int kNoPictureLevel = 7;
int g_displayedLevel = kNoPictureLevel;
FW_RESET([] { g_displayedLevel = kNoPictureLevel; }, FWRESET_GUIDANCE);

// Works on const and writable records alike.
template <class Style> auto currentArray(Style *rs) -> decltype(&rs->fill[0])
{
    switch (rs->current) {
    case DIROADSTYLE_BORDERS: return rs->border;
    case DIROADSTYLE_ROUTE: return rs->route;
    case DIROADSTYLE_ROUTE_DIM: return rs->routeDim;
    case DIROADSTYLE_HIGHLIGHTS: return rs->highlight;
    default: return rs->fill;
    }
}

int halved(int pixel)
{
    uint8_t r, g, b;
    graph_pixelToRgb(&r, &g, &b, pixel);
    // Each channel is halved by itself, since halving the packed pixel would push bits from one
    // channel into the next.
    return graph_rgbToPixel(r / 2, g / 2, b / 2);
}

void setSpecials(RoadStyle *rs, const SpecialEntries &e)
{
    rs->toll = dicolour_getSchemeColour(e.toll);
    rs->motorway = dicolour_getSchemeColour(e.motorway);
    rs->unsealed = dicolour_getSchemeColour(e.unsealed);
    rs->closed = dicolour_getSchemeColour(e.closed);
    rs->ferry = dicolour_getSchemeColour(e.ferry);
}

// The class is in bits 10 to 12: 0x1400 gives 5.
int roadClassOf(uint32_t attributes) { return (attributes >> 10) & 7; }

} // namespace

// Classes 0 to 7 take scheme entries 16 to 23 for the fill and 24 to 31 for the border. The
// special colours and the current array are left alone, so a mode and pass must still be set.
void diroadstyle_reset(RoadStyle *rs)
{
    int route = dicolour_getSchemeColour(0), dim = halved(route), highlight = dicolour_getSchemeColour(14);
    for (int c = 0; c < DIROADSTYLE_CLASSES; c++) {
        rs->fill[c] = dicolour_getSchemeColour(16 + c);
        rs->border[c] = dicolour_getSchemeColour(24 + c);
        rs->route[c] = route;
        rs->routeDim[c] = dim;
        rs->highlight[c] = highlight;
    }
}

void diroadstyle_setColourMode(RoadStyle *rs, int mode)
{
    rs->colourMode = static_cast<uint8_t>(mode);
    static const uint8_t kArrays[] = {0, DIROADSTYLE_ROUTE_DIM, DIROADSTYLE_ROUTE, DIROADSTYLE_HIGHLIGHTS};
    // Plain road mode stops here because its array depends on the pass and is chosen in
    // diroadstyle_setPass.
    if (mode < DIROADSTYLE_ROUTE_AHEAD || mode > DIROADSTYLE_HIGHLIGHT) return;
    rs->current = kArrays[mode];
    // 31 is all five kind bits together, so tolls, ferries and the rest take the same colour as
    // the ordinary classes of a route or highlight.
    diroadstyle_setSpecialColour(rs, 31, currentArray(rs)[0]);
}

void diroadstyle_setPass(RoadStyle *rs, int pass)
{
    rs->pass = static_cast<uint8_t>(pass);
    rs->chevronPhase = 15;
    if (rs->colourMode == DIROADSTYLE_ROADS) {
        bool border = pass == DIROADSTYLE_BORDER_PASS;
        rs->current = border ? DIROADSTYLE_BORDERS : DIROADSTYLE_FILL;
        setSpecials(rs, border ? kBorderEntries : kFillEntries);
        // The border is 2 wider than the fill, so its edge stays visible once the fill is drawn
        // over it.
        diroadstyle_computeWidths(rs, border ? 2 : 0);
    } else {
        diroadstyle_computeWidths(rs, rs->colourMode == DIROADSTYLE_HIGHLIGHT ? 1 : 2);
    }
}

void diroadstyle_computeWidths(RoadStyle *rs, int extra)
{
    uint64_t viewMax = display_getViewSizeMax(), scale = display_getScale();
    if (scale == 0) scale = DISPLAY_MIN_SCALE;
    for (int i = 0; i <= DIROADSTYLE_CLASSES; i++) {
        // 16.16 fixed point. A view of 480 at scale 500 gives class 0 480 * 16 / 500 = 15.36;
        // whole part 15, less 1, halved is 7, so the fill gets 7 and the border 9.
        uint64_t q = viewMax * kWidthMetres[i] * 65536 / scale;
        if (q < 1000) {
            // At tiny sizes the minimum of 1 no longer applies: the fill falls to 0, while border
            // and route widths become 1.
            rs->width[i] = static_cast<uint8_t>(extra == 1 ? 1 : extra / 2);
            continue;
        }
        int64_t w = static_cast<int64_t>(q >> 16) - 1;
        w = (w < 0 ? 0 : w) >> 1;
        w = w < 1 ? 1 : (w > 20 ? 20 : w);
        rs->width[i] = static_cast<uint8_t>(w + extra);
    }
}

void diroadstyle_penForSegment(const RoadStyle *rs, uint32_t a, GeoPen *pen)
{
    int form = (a >> 8) & 3, roadClass = roadClassOf(a);
    bool bothOneWay = (a & 3) == 3, ferry = form == 3;
    int colour;
    // The first match wins: a ferry with the toll bit keeps the ferry colour, and a toll road
    // closed both ways shows as toll.
    if (ferry) colour = rs->ferry;
    else if (a & 0x10) colour = rs->toll;
    else if (bothOneWay) colour = rs->closed;
    else if (form == 1) colour = rs->unsealed;
    else if (form == 2) colour = rs->motorway;
    else colour = currentArray(rs)[roadClass];
    pen->pen.colour = static_cast<int16_t>(colour);
    pen->pen.antialias = 1;
    pen->width3D = static_cast<uint8_t>(diroadstyle_get3DWidth(rs, roadClass));
    // Ferries are dashed in plain road mode; on a route or highlight they fall through to a solid
    // narrow line.
    if (ferry && rs->colourMode == DIROADSTYLE_ROADS) {
        pen->pen.dashPattern = kFerryDash;
        pen->pen.width = 0;
        return;
    }
    pen->pen.dashPattern = -1;
    bool narrow = ferry || form == 1 || bothOneWay;
    pen->pen.width = rs->width[narrow ? DIROADSTYLE_NARROW : roadClass];
}

void diroadstyle_setClassColour(RoadStyle *rs, int roadClass, int colour)
{
    if (roadClass < 0 || roadClass >= DIROADSTYLE_CLASSES) return;
    // Changes the array in use at the moment, so the mode and pass must be set first.
    currentArray(rs)[roadClass] = colour;
}

void diroadstyle_setSpecialColour(RoadStyle *rs, int kinds, int colour)
{
    if (kinds & DIROADSTYLE_TOLL) rs->toll = colour;
    if (kinds & DIROADSTYLE_CLOSED) rs->closed = colour;
    if (kinds & DIROADSTYLE_MOTORWAY) rs->motorway = colour;
    if (kinds & DIROADSTYLE_UNSEALED) rs->unsealed = colour;
    if (kinds & DIROADSTYLE_FERRY) rs->ferry = colour;
}

int diroadstyle_getSpecialColour(const RoadStyle *rs, int kind)
{
    // Takes one kind at a time; a combination of bits matches no case and gives 0.
    switch (kind) {
    case DIROADSTYLE_TOLL: return rs->toll;
    case DIROADSTYLE_CLOSED: return rs->closed;
    case DIROADSTYLE_MOTORWAY: return rs->motorway;
    case DIROADSTYLE_UNSEALED: return rs->unsealed;
    case DIROADSTYLE_FERRY: return rs->ferry;
    default: return 0;
    }
}

int diroadstyle_getWidth(const RoadStyle *rs, int roadClass)
{
    return roadClass >= 0 && roadClass <= DIROADSTYLE_CLASSES ? rs->width[roadClass] : 0;
}

int diroadstyle_get3DWidth(const RoadStyle *rs, int roadClass)
{
    if (roadClass < 0 || roadClass >= DIROADSTYLE_CLASSES) return 0;
    // Class 0 is 6 in the fill pass and 6 + 3 = 9 in the border pass.
    return kHalfWidth3D[roadClass] + (rs->pass == DIROADSTYLE_BORDER_PASS ? kBorder3D[roadClass] : 0);
}

int diroadstyle_getLevels(const RoadStyle *rs, const Viewport *frame, int *classLimit, int *networkLevels,
                          int *superSectorSet)
{
    // In 3D both limits are left open: class limit 8 is settled for each sector by distance, set 4
    // for each map. The displayed level keeps its last flat value.
    if (frame->is3D) {
        *classLimit = 8;
        *networkLevels = 2;
        *superSectorSet = 4;
        return 1;
    }
    const LevelOfDetail *lod = dilod_get();
    int l0 = dilod_levelForScale(lod, 500, frame->scale), l1 = dilod_levelForScale(lod, 800, frame->scale);
    // Both passes store the fill level l1, even when the scale turns out too large for roads.
    g_displayedLevel = l1;
    int n1 = road_getNetworkLevel(l1);
    bool border = rs->pass == DIROADSTYLE_BORDER_PASS;
    *classLimit = border ? l0 : l1;
    *networkLevels = border ? road_getNetworkLevel(l0) : n1;
    *superSectorSet = n1 == 0 && frame->scale > 2000 ? 1 : 0;
    return frame->scale <= kMaxRoadScale ? 1 : 0;
}

int diroadstyle_getDisplayedLevel() { return g_displayedLevel; }
