// The calculated route over the map: its legs along the roads in the route colours, and the
// flags at the start, the waypoints and the destination.
#pragma once

#include "engine/display/diviewport.h"

struct GraphBitmap;

struct JourneyFlagStyle {
    int numberColour, shadowColour;
    const GraphBitmap *start, *waypoint, *final;
    ScreenPoint offsetA, offsetB;
};

int dijourney_init();
const JourneyFlagStyle *dijourney_getFlagStyle();
void dijourney_setStartFlag(const GraphBitmap *bitmap);
void dijourney_setWaypointFlag(const GraphBitmap *bitmap, int numberColour, int shadowColour, ScreenPoint a,
                               ScreenPoint b);
void dijourney_setFinalFlag(const GraphBitmap *bitmap);
void dijourney_drawRoute(Viewport *frame);
// One leg with the road style's current mode and pass; the viewport's pen comes back after.
void dijourney_drawLeg(int leg, Viewport *frame);
void dijourney_drawFlags(Viewport *frame);
int dijourney_getLegEnd(int leg, WorldPoint *out);
