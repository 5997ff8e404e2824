// Guidance arrows along the route: one arrow per manoeuvre (or per group of manoeuvres close
// together), reaching back and forward along the leg's roads, coloured by whether the
// manoeuvre is ahead, next or passed.
#pragma once

#include "engine/display/diviewport.h"
#include "engine/mapdata/enroad.h"

struct GuideArrowSettings {
    int32_t width;  // 1..15, the height of the 3D solid
    int32_t length; // world units before and after each manoeuvre; also the merge distance
};

enum : uint8_t { DIGUIDE_LATER = 0, DIGUIDE_NEXT = 1, DIGUIDE_PASSED = 2 };

struct GuideArrowSpan {
    int32_t startSegment; // index in the leg's segment list: the route reaches the first junction
    int32_t endSegment;   // ... and leaves the last one
    int32_t leg;
    uint8_t state;
};

int diguide_getWidth();
int diguide_setWidth(int width); // 0 (unchanged) outside 1..15
const GuideArrowSettings *diguide_getSettings();
void diguide_draw(Viewport *frame);
void diguide_drawArrow(const GuideArrowSpan *span, Viewport *frame);
int diguide_getLegSegmentCount(int leg);
// The index of the segment in the leg's list at or after `from`; -1 when it is not there.
int diguide_findLegSegment(int leg, uint32_t segment, int from);
// The shape of one of the leg's segments in a shared 17-point buffer; with a viewport, a
// segment that needs no detail at its scale gives its end points only.
const WorldPoint *diguide_getLegSegmentShape(int leg, int index, int *count, RoadSegment *record,
                                             const Viewport *frame);
