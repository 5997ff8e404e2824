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
// Segment drawing flags handed down by the road layer.
enum : int {
    DIROADSTYLE_BANS = 0x01,        // fill pass: ban textures apply
    DIROADSTYLE_LABELS = 0x02,      // border pass: label lines and names
    DIROADSTYLE_ONE_WAYS = 0x04,    // one-way arrows are collected
    DIROADSTYLE_FILL_MARK = 0x08,   // read by no drawer
    DIROADSTYLE_BY_DISTANCE = 0x10, // 3D: class limit by distance
    DIROADSTYLE_STRAIGHT = 0x20,    // straight lines between the end nodes
    DIROADSTYLE_FULL_SHAPE = 0x40,
    DIROADSTYLE_SKIP_EMPTY = 0x80, // 3D: skip sectors the border pass found empty
};

struct RoadSegment;
// 1 when any piece was drawn.
int diroadstyle_drawSegment(RoadStyle *rs, RoadSegment *segment, Viewport *frame, int flags);
int diroadstyle_isSimplified(const RoadStyle *rs, const RoadSegment *segment, const Viewport *frame);
int diroadstyle_drawPiece(RoadStyle *rs, Viewport *frame, WorldPoint from, WorldPoint to, const RoadSegment *segment,
                          int flags);
// The road length that shows a one-way arrow: 35 pixels' worth of metres.
uint32_t diroadstyle_oneWayMinLength(const Viewport *frame);

// The fill pass's road level of the last 2D frame (read by the geocoder and the bans).
int diroadstyle_getDisplayedLevel();
