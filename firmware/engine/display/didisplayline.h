// A screen line of the road layer: growing, centre, usability of its corners for labels, and
// the route's direction chevrons along it.
#pragma once

#include "engine/display/diviewport.h"

#include <cstdint>

struct DisplayLine {
    int16_t x0, y0, x1, y1;
};

void didisplayline_init(DisplayLine *line, int x0, int y0, int x1, int y1);
// Both ends d pixels outward in x and in y.
void didisplayline_grow(DisplayLine *line, int d);
void didisplayline_centre(const DisplayLine *line, ScreenPoint *p);
int didisplayline_isOnScreen(const DisplayLine *line);
int didisplayline_isOffScreen(const DisplayLine *line);
// Inside the screen and above the bottom 20 rows.
int didisplayline_isScreenPointUsable(ScreenPoint p);
// Chevrons of size w every spacing + 6w pixels, the phase carried from piece to piece.
void didisplayline_drawChevrons(const DisplayLine *line, int w, int spacing, int16_t *phase);
