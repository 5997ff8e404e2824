// The rotated bitmap icon: compass needles and junction pictures turned about a pivot by an
// 8-bit angle.
#include "guicore/rotobitmap.h"

#include "engine/graphics/grbitmap.h"

void rotobitmap_draw(GuiWindow *, GuiIcon *icon, const Rect *rect, const Rect *)
{
    const RotoBitmapData *d = static_cast<const RotoBitmapData *>(icon->data);
    if (d == nullptr || d->bitmap == nullptr) return;
    graph_drawBitmapRotated(d->bitmap, d->pivotX, d->pivotY, rect->left + d->offsetX, rect->bottom + d->offsetY,
                            d->angle, 1);
}
