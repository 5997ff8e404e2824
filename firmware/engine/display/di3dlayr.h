// The 3D view's own layers (sky, ground one-way arrows) and the installation of the 3D
// engine's frame steps into the display's neighbour table.
#pragma once

#include "engine/display/diviewport.h"

struct DiNeighbours;
struct GraphBitmap;

// Tiled along the horizon; NULL draws the sky gradient (the map screen sets it).
void di3Dlayr_setHorizonBitmap(const GraphBitmap *bitmap);
const GraphBitmap *di3Dlayr_getHorizonBitmap();
void di3Dlayr_drawSky();
// The screen row of the far edge of the drawn ground.
int di3Dlayr_getHorizonRow();
void di3Dlayr_drawArrow(int direction, WorldPoint position, Viewport *frame);
void di3Dlayr_install(DiNeighbours *table);
