// Road styles: per-class colours and widths for the current scale, the colour mode
// (roads, route legs, highlights) and the pass (border, fill), and each segment's pen.
#pragma once

#include "engine/display/digeopen.h"
#include "engine/display/diviewport.h"

#include <cstdint>

constexpr int DIROADSTYLE_CLASSES = 8;
constexpr int DIROADSTYLE_NARROW = 8; // the ninth width: special segments

enum : uint8_t { DIROADSTYLE_BORDER_PASS = 0, DIROADSTYLE_FILL_PASS = 1 };
enum : uint8_t {
    DIROADSTYLE_ROADS = 0,
    DIROADSTYLE_ROUTE_AHEAD = 1,
    DIROADSTYLE_ROUTE_CURRENT = 2,
    DIROADSTYLE_HIGHLIGHT = 3,
};
// Special segment kinds, as bits.
enum : int {
    DIROADSTYLE_TOLL = 1,
    DIROADSTYLE_CLOSED = 2,
    DIROADSTYLE_MOTORWAY = 4,
    DIROADSTYLE_UNSEALED = 8,
    DIROADSTYLE_FERRY = 16,
};
// Which class colour array is in use.
enum : uint8_t {
    DIROADSTYLE_FILL,
    DIROADSTYLE_BORDERS,
    DIROADSTYLE_ROUTE,
    DIROADSTYLE_ROUTE_DIM,
    DIROADSTYLE_HIGHLIGHTS
};

struct RoadStyle {
    uint8_t pass;
    uint8_t colourMode;
    int16_t chevronPhase; // pixels to the next route chevron
    int fill[DIROADSTYLE_CLASSES];
    int border[DIROADSTYLE_CLASSES];
    int route[DIROADSTYLE_CLASSES];
    int routeDim[DIROADSTYLE_CLASSES];
    int highlight[DIROADSTYLE_CLASSES];
    int toll, motorway, unsealed, ferry, closed;
    uint8_t current; // one of the arrays above
    uint8_t width[DIROADSTYLE_CLASSES + 1];
};

void diroadstyle_reset(RoadStyle *rs);
void diroadstyle_setColourMode(RoadStyle *rs, int mode);
void diroadstyle_setPass(RoadStyle *rs, int pass);
void diroadstyle_computeWidths(RoadStyle *rs, int extra);
void diroadstyle_penForSegment(const RoadStyle *rs, uint32_t attributes, GeoPen *pen);
void diroadstyle_setClassColour(RoadStyle *rs, int roadClass, int colour);
void diroadstyle_setSpecialColour(RoadStyle *rs, int kinds, int colour);
int diroadstyle_getSpecialColour(const RoadStyle *rs, int kind);
int diroadstyle_getWidth(const RoadStyle *rs, int roadClass);
int diroadstyle_get3DWidth(const RoadStyle *rs, int roadClass);
// Class limit, highest network level and super-sector set of the pass; 0 when no roads
// are drawn at the frame's scale.
int diroadstyle_getLevels(const RoadStyle *rs, const Viewport *frame, int *classLimit, int *networkLevels,
                          int *superSectorSet);
// The fill pass's road level of the last 2D frame (read by the geocoder and the bans).
int diroadstyle_getDisplayedLevel();
