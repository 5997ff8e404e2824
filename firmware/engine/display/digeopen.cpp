// Start-up of road pens from a template or the library default.
// The pens are plain records, so a template is copied whole.
#include "engine/display/digeopen.h"

void digeopen_init(GeoPen *pen, const GraphPen *templatePen, uint8_t width3D)
{
    if (templatePen) pen->pen = *templatePen;
    else graph_initPen(&pen->pen);
    pen->width3D = width3D;
}
