// The multi-bitmap icon: one picture out of a set, and as a button image 0 plain, 1 focused and
// 2 pressed.
#include "guicore/multibitmap.h"

#include "engine/graphics/grbitmap.h"
#include "guicore/guidraw.h"

// Draws one bitmap of a set, aligned within the icon's rectangle; the button variant first stores
// the index for the current state in the icon's data, then takes the same path, which does the
// range and null checks.
void multibitmap_draw(GuiWindow *, GuiIcon *icon, const Rect *rect, const Rect *)
{
    const MultiBitmapData *d = static_cast<const MultiBitmapData *>(icon->data);
    if (d == nullptr || d->set == nullptr || d->index >= d->set->count) return;
    const GraphBitmap *bm = d->set->bitmaps[d->index];
    if (bm == nullptr) return;
    int x, y;
    gui_alignContent(&x, &y, icon, rect, bm->width, bm->height);
    graph_drawBitmap(bm, x, y, 0);
}

void multibitmap_drawButton(GuiWindow *window, GuiIcon *icon, const Rect *rect, const Rect *clip)
{
    MultiBitmapData *d = static_cast<MultiBitmapData *>(icon->data);
    if (icon->disabled || d == nullptr || d->set == nullptr) return;
    int count = d->set->count;
    // With two images, a pressed button falls through to 1 if focused, otherwise to 0.
    if (icon->pressed && count >= 3) d->index = 2;
    else if (gui_isIconFocused(window, icon) && count >= 2) d->index = 1;
    else d->index = 0;
    multibitmap_draw(window, icon, rect, clip);
}
