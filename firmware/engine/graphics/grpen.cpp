// The default line style of a graphics context: a thin, solid, opaque red pen in the pixel
// format of the current depth, without texture or anti-aliasing.
#include "engine/graphics/grpen.h"

#include "engine/graphics/grmain.h"

void graph_initPen(GraphPen *pen)
{
    pen->width = 0;
    pen->colour = static_cast<int16_t>(graph_rgbToPixel(255, 0, 0));
    pen->dashPattern = -1;
    pen->texture = nullptr;
    pen->transparency = 0;
    pen->antialias = 0;
}
