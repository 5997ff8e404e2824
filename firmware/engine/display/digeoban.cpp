// Avoid areas: each area's rectangle cut to the view and filled with the diagonal pattern.
#include "engine/display/digeoban.h"

#include "engine/display/diartwork.h"
#include "engine/display/dineighbours.h"
#include "engine/display/direct.h"
#include "engine/graphics/grpoly.h"
#include "platform/fwreset.h"

namespace {
// digeoban_draw does not read this: it fills with the pattern its caller passes, and
// digeoban_getPattern hands this one out.
const GraphBitmap *g_pattern = &diartwork_geobanPattern;
FW_RESET([] { g_pattern = &diartwork_geobanPattern; }, FWRESET_GUIDANCE);
} // namespace

int digeoban_init()
{
    g_pattern = &diartwork_geobanPattern;
    return 1;
}

void digeoban_setPattern(const GraphBitmap *pattern) { g_pattern = pattern; }

const GraphBitmap *digeoban_getPattern() { return g_pattern; }

void digeoban_draw(const GraphBitmap *pattern, Viewport *frame)
{
    if (pattern == nullptr) return;
    DiNeighbours *n = dineighbours_get();
    Rect area;
    // The area list gives no count, so the loop runs until getBanArea returns 0 for an index.
    for (int i = 0; n->getBanArea(i, &area); i++) {
        Rect part;
        // The area is cut to the visible rectangle before projection, so only the part in view is
        // projected and filled.
        if (!gerect_intersect(&part, &area, diviewport_getVisibleRect(frame))) continue;
        PolyVertex poly[8];
        int count = direct_projectWorldRect(&part, frame, poly);
        // Fewer than three corners enclose no surface, so there is nothing to fill.
        if (count < 3) continue;
        graph_fillConvexPolygonPattern(count, poly, pattern);
    }
}
