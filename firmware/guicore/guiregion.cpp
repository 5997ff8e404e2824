// Visible regions and immediate redraw: each shown window keeps disjoint rectangles, repaints
// clip to them, and a reconfiguration moves what it can on screen and repaints only the rest.
#include "guicore/guiregion.h"

#include "engine/graphics/grmain.h"
#include "engine/graphics/grsimple.h"
#include "engine/graphics/grbitmap.h"
#include "guicore/colour.h"
#include "guicore/guifocus.h"
#include "guicore/guiwin.h"
#include "platform/platform.h"

#include <initializer_list>

// Any level other than 0 holds back the display update; drawing itself goes on.
static int s_freezeLevel;
// Whether gui_redrawRect flushes by itself. It is off while frozen and also while a
// reconfiguration repaints exposed areas.
static bool s_flush = true;
// A window notice sent during a reconfiguration may reconfigure another window.
static int s_reconfigureDepth;

// Where the toolkit paints: icons without their own background show this one.
constexpr uint32_t kDefaultIconBackground = 22;
constexpr uint32_t kFrameLight = 16, kFrameDark = 17, kFocusRing = 23, kRing = 0;

// The lists of one reconfiguration, all from the work-region pool.
struct Reconfiguration {
    GeDList old;     // regions of the reconfigured tree before the change
    GeDList exposed; // areas the tree gave up
    GeDList fresh;   // regions after the change still to be repainted
    GeDList copy;    // areas whose pixels are moved
};

static void addRegions(GuiWindow *window);
static void cutRegions(GuiWindow *window);
static void cutOut(GuiWindow *window, const Rect *r);
static void cutSubtree(GuiWindow *window, const Rect *r);
static void applyChange(Reconfiguration *rc, GuiWindow *x, const Rect *clientRect, int clientFrameStyle,
                        int outerFrameStyle, int scrollX, int scrollY, int hasTitleBar, int shown, bool parentWasShown);
static void collectNew(Reconfiguration *rc, GuiWindow *window);
static void splitNew(Reconfiguration *rc);
static void orderCopies(Reconfiguration *rc);
static void shiftOf(const WorkRegion *r, int *dx, int *dy);
static void notify(GuiWindow *window, int code);
static bool isFocused(const GuiWindow *window, const GuiIcon *icon);

// Repaints the part of rect that this window and its descendants show. Each region is clipped
// separately, so nothing is painted over a window lying on top. Every level of the recursion that
// has a visible area flushes when s_flush is set, so a caller with many rectangles turns it off
// first.
void gui_redrawRect(GuiWindow *window, const Rect *rect)
{
    if (!window->hasVisibleArea) return;
    if (gerect_overlaps(rect, &window->visibleRect)) {
        for (GuiWindow *c = gui_first<GuiWindow>(window->children); c != nullptr; c = gui_next(c))
            gui_redrawRect(c, rect);
        for (WindowRegion *g = gui_first<WindowRegion>(window->regions); g != nullptr; g = gui_next(g)) {
            Rect p;
            if (!gerect_intersect(&p, &g->rect, rect)) continue;
            graph_setClipRect(&p);
            gui_drawRegion(window, g->kind, &p);
        }
    }
    if (s_flush) os_updateDisplay();
}

// Rebuilds all regions from scratch: addRegions gives each window its rectangles clipped to its
// parent, then cutRegions removes what other windows cover. It reads visibleRect and
// hasVisibleArea, so geometry must be up to date before the call.
void gui_recomputeRegions()
{
    if (gui_backgroundWindow == nullptr) return;
    gui_resetWindowRegions(gui_backgroundWindow);
    addRegions(gui_backgroundWindow);
    cutRegions(gui_backgroundWindow);
}

void gui_drawRegion(GuiWindow *window, int kind, const Rect *rect)
{
    graph_setClipRect(rect);
    if (kind == GUI_REGION_CLIENT) {
        int background = colour_getDisplayColour(kDefaultIconBackground);
        if (window->clientColour != GUI_COLOUR_NONE) {
            background = colour_getDisplayColour(window->clientColour);
            // The whole client rectangle is filled, and the clip set above keeps the fill within
            // the region. Without a client colour nothing is filled, and the icons are painted
            // over what is there.
            graph_fillRect(&window->clientRect, background);
        }
        for (GuiIcon *i = gui_first<GuiIcon>(window->icons); i != nullptr; i = gui_next(i))
            gui_drawIconTree(window, i, window->originX, window->originY, background, rect);
        return;
    }
    // A window without frame colour shows nothing at all in its frame strips.
    if (window->frameColour == GUI_COLOUR_NONE) return;
    int frame = colour_getDisplayColour(window->frameColour);
    const Rect &strip = window->frameStrips[kind];
    if (gui_rectIsValid(&strip)) graph_fillRect(&strip, frame);
    if (kind == GUI_REGION_ABOVE) {
        // Title icons are placed relative to the strip above the client area, while the frame
        // icons below are placed relative to the outer rectangle and are offered to every strip,
        // where the clip picks the part that shows.
        for (GuiIcon *t = gui_first<GuiIcon>(window->titleIcons); t != nullptr; t = gui_next(t))
            gui_drawIconTree(window, t, strip.left, strip.top, frame, rect);
    }
    const Rect &outer = window->outerRect;
    for (GuiIcon *f = gui_first<GuiIcon>(window->frameIcons); f != nullptr; f = gui_next(f))
        gui_drawIconTree(window, f, outer.left, outer.top, frame, rect);
}

// Coordinates add up along the tree: with originX 90, an icon at left 10 lands at 100 and its
// child at left 5 lands at 105. The child gets the parent's clipped rectangle as its clip, so it
// cannot paint outside the parent, and an invisible icon hides its whole subtree.
void gui_drawIconTree(GuiWindow *window, GuiIcon *icon, int originX, int originY, int defaultColour, const Rect *clip)
{
    if (!icon->visible) return;
    int background = icon->backColour != GUI_COLOUR_NONE ? colour_getDisplayColour(icon->backColour) : defaultColour;
    Rect s, c;
    gui_offsetRectTo(&s, &icon->rect, originX, originY);
    if (!gerect_intersect(&c, &s, clip)) return;
    graph_setClipRect(&c);
    if (icon->draw != nullptr) icon->draw(window, icon, &s, &c);
    for (GuiIcon *child = gui_first<GuiIcon>(icon->children); child != nullptr; child = gui_next(child))
        gui_drawIconTree(window, child, s.left, s.top, background, &c);
    // The children have narrowed the clip to their own areas. It is set back so that the frame is
    // drawn whole, and last, on top of them.
    graph_setClipRect(&c);
    if (icon->frameStyle != 0) gui_drawFrame(window, icon, &s, background);
}

void gui_drawFrame(GuiWindow *window, GuiIcon *icon, const Rect *iconRect, int)
{
    Rect s = *iconRect, inner = *iconRect;
    gui_inflateRect(&inner, -1);
    switch (icon->frameStyle) {
    case 1:
        if (icon->foreColour != GUI_COLOUR_NONE) gui_drawBox(&s, icon->foreColour, icon->foreColour);
        break;
    case 2:
    case 8:
    // Passing the dark colour as the light one makes the top and left edges dark, which looks
    // sunken. Style 3 passes them the other way round and looks raised; styles 4 and 5 nest one of
    // each.
    case 9: gui_drawBox(&s, kFrameDark, kFrameLight); break;
    case 3: gui_drawBox(&s, kFrameLight, kFrameDark); break;
    case 4:
        gui_drawBox(&s, kFrameDark, kFrameLight);
        gui_drawBox(&inner, kFrameLight, kFrameDark);
        break;
    case 5:
        gui_drawBox(&s, kFrameLight, kFrameDark);
        gui_drawBox(&inner, kFrameDark, kFrameLight);
        break;
    case 6: {
        // A ring without its four corner pixels.
        int ring = colour_getDisplayColour(isFocused(window, icon) ? kFocusRing : kRing);
        // With left 10, right 20, bottom 5 and top 15, the vertical lines run from 6 to 14 and the
        // horizontal ones from 11 to 19, so the corners stay untouched.
        graph_drawVLine(s.left, s.bottom + 1, s.top - 1, ring);
        graph_drawVLine(s.right, s.bottom + 1, s.top - 1, ring);
        graph_drawHLine(s.left + 1, s.right - 1, s.top, ring);
        graph_drawHLine(s.left + 1, s.right - 1, s.bottom, ring);
        if (icon->pressed) gui_drawBox(&inner, kFrameDark, kFrameLight);
        else gui_drawBox(&inner, kFrameLight, kFrameDark);
        break;
    }
    case 7:
        // Nothing is drawn when the icon is neither pressed nor focused, so a box from an earlier
        // state disappears only when the area under it is repainted.
        if (icon->pressed) gui_drawBox(&s, kFrameDark, kFrameLight);
        else if (isFocused(window, icon)) gui_drawBox(&s, kFrameLight, kFrameDark);
        break;
    default: break;
    }
}

// The dark lines come last, so the top right and bottom left corners, which both colours share,
// end up dark.
void gui_drawBox(const Rect *rect, uint32_t lightColour, uint32_t darkColour)
{
    int light = colour_getDisplayColour(lightColour);
    int dark = colour_getDisplayColour(darkColour);
    graph_drawHLine(rect->left, rect->right, rect->top, light);
    graph_drawVLine(rect->left, rect->bottom, rect->top, light);
    graph_drawVLine(rect->right, rect->bottom, rect->top, dark);
    graph_drawHLine(rect->left, rect->right, rect->bottom, dark);
}

// Sets the level outright, so calls do not nest. Going back to 0 does not update the display by
// itself; the next flush does.
void gui_freezeDisplay(int level)
{
    s_freezeLevel = level;
    s_flush = level == 0;
}

int gui_isFlushOn() { return s_flush; }

void gui_reconfigureWindow(GuiWindow *w, const Rect *clientRect, int clientFrameStyle, int outerFrameStyle, int scrollX,
                           int scrollY, int hasTitleBar, int shown)
{
    // An invalid rectangle drops the whole request, including any change of scroll position, style
    // or visibility.
    if (!gui_rectIsValid(clientRect)) return;
    if (scrollY > 0) scrollY = 0;
    if (scrollX < 0) scrollX = 0;

    // Taken now because applyChange overwrites both fields, and the exposed area is the difference
    // between the old and the new visible rectangle.
    bool hadVisibleArea = w->hasVisibleArea;
    Rect oldVisible = w->visibleRect;
    // Work regions never outlive a reconfiguration; a nested one leaves the outer one's alone.
    if (s_reconfigureDepth == 0) gui_resetWorkRegions();
    s_reconfigureDepth++;
    Reconfiguration rc;
    gedlist_init(&rc.old);
    gedlist_init(&rc.exposed);
    gedlist_init(&rc.fresh);
    gedlist_init(&rc.copy);

    // The last argument is evaluated before the call, while w still has its old state. For w
    // itself it stands in for the parent's earlier visibility; deeper levels receive that of their
    // real parent.
    applyChange(&rc, w, clientRect, clientFrameStyle, outerFrameStyle, scrollX, scrollY, hasTitleBar, shown,
                gui_isWindowShown(w));

    if (hadVisibleArea) {
        Rect kept;
        if (w->hasVisibleArea && gerect_intersect(&kept, &oldVisible, &w->visibleRect)) {
            Rect pieces[4];
            // If the window covered columns 0 to 99 and now covers 30 to 129, kept is 30 to 99 and
            // columns 0 to 29 are given up. Each piece is then intersected with the old regions,
            // because parts that lay under other windows were not showing this tree and need no
            // repaint.
            gerect_subtract(&oldVisible, &kept, pieces);
            for (const Rect &piece : pieces) {
                if (!gui_rectIsValid(&piece)) continue;
                for (WorkRegion *o = gui_first<WorkRegion>(rc.old); o != nullptr; o = gui_next(o)) {
                    Rect part;
                    if (gerect_intersect(&part, &piece, &o->rect))
                        gui_allocateWorkRegion(&rc.exposed, &part, GUI_REGION_EXPOSED, nullptr);
                }
            }
        } else {
            // The window is now hidden or has moved clear of its old place, so everything it
            // showed is given up.
            for (WorkRegion *o = gui_first<WorkRegion>(rc.old); o != nullptr; o = gui_next(o))
                gui_allocateWorkRegion(&rc.exposed, &o->rect, GUI_REGION_EXPOSED, nullptr);
        }
    }

    // This discards the window regions from before the change. The old list keeps its own copies
    // of them, which splitNew still needs.
    gui_recomputeRegions();
    collectNew(&rc, w);
    splitNew(&rc);
    orderCopies(&rc);

    // Earlier drawing may have left a small clip that would cut off the moves. The moves come
    // before any painting, since painting first could overwrite pixels still to be copied.
    graph_setClipRect(&gui_screenRect);
    for (WorkRegion *c = gui_first<WorkRegion>(rc.copy); c != nullptr; c = gui_next(c)) {
        int dx, dy;
        shiftOf(c, &dx, &dy);
        graph_copyRect(&c->rect, dx, dy);
    }
    for (WorkRegion *n = gui_first<WorkRegion>(rc.fresh); n != nullptr; n = gui_next(n)) {
        graph_setClipRect(&n->rect);
        gui_drawRegion(n->window, n->kind, &n->rect);
    }

    // What the tree gave up is repainted from whatever shows there now, flushed once below.
    s_flush = false;
    for (WorkRegion *e = gui_first<WorkRegion>(rc.exposed); e != nullptr; e = gui_next(e))
        gui_redrawRect(gui_backgroundWindow, &e->rect);
    // Restored from the freeze level, not simply set to true, so that a frozen display stays
    // frozen.
    s_flush = s_freezeLevel == 0;
    if (w != gui_backgroundWindow && s_freezeLevel == 0) os_updateDisplay();

    // Returned one by one, not by a pool reset, because an outer reconfiguration may still hold
    // records from the same pool.
    for (GeDList *list : {&rc.old, &rc.exposed, &rc.fresh, &rc.copy})
        while (list->head != nullptr) gui_freeWorkRegion(list, gui_first<WorkRegion>(*list));
    s_reconfigureDepth--;
}

// Gives a window at most five regions, its client area and four frame strips. They are clipped to
// the visible part of the parent's client area, so a child never covers its parent's frame: a
// client area from 0 to 100 in a parent whose client area starts at 20 keeps 20 to 100.
static void addRegions(GuiWindow *w)
{
    if (!w->hasVisibleArea) return;
    Rect clip = gui_screenRect;
    bool open = true;
    if (w->parent != nullptr) open = gerect_intersect(&clip, &w->parent->visibleRect, &w->parent->clientRect) != 0;
    if (open) {
        Rect piece;
        if (gerect_intersect(&piece, &w->clientRect, &clip)) gui_allocateWindowRegion(w, &piece, GUI_REGION_CLIENT);
        for (int kind = GUI_REGION_ABOVE; kind <= GUI_REGION_RIGHT; kind++)
            if (gui_rectIsValid(&w->frameStrips[kind]) && gerect_intersect(&piece, &w->frameStrips[kind], &clip))
                gui_allocateWindowRegion(w, &piece, kind);
    }
    for (GuiWindow *c = gui_first<GuiWindow>(w->children); c != nullptr; c = gui_next(c)) addRegions(c);
}

// A window hides its later (lower) siblings with their subtrees, and its parent.
static void cutRegions(GuiWindow *w)
{
    if (!w->hasVisibleArea) return;
    for (GuiWindow *c = gui_first<GuiWindow>(w->children); c != nullptr; c = gui_next(c)) cutRegions(c);
    // Siblings are linked topmost first, so those after w lie below it. Their descendants have
    // regions of their own and must be cut as well.
    for (GuiWindow *s = gui_next(w); s != nullptr; s = gui_next(s)) cutSubtree(s, &w->visibleRect);
    if (w->parent != nullptr) cutOut(w->parent, &w->visibleRect);
}

static void cutSubtree(GuiWindow *w, const Rect *r)
{
    cutOut(w, r);
    for (GuiWindow *c = gui_first<GuiWindow>(w->children); c != nullptr; c = gui_next(c)) cutSubtree(c, r);
}

// Only the regions present when the cut began are cut; their pieces go to the tail.
static void cutOut(GuiWindow *w, const Rect *r)
{
    if (!w->hasVisibleArea) return;
    WindowRegion *last = gui_last<WindowRegion>(w->regions);
    WindowRegion *g = gui_first<WindowRegion>(w->regions);
    while (g != nullptr) {
        // Noted before g is freed. The pieces added below lie outside r, so looking at them again
        // would find nothing to cut.
        bool wasLast = g == last;
        Rect hit;
        if (gerect_intersect(&hit, &g->rect, r)) {
            Rect pieces[4];
            // A hole in the middle of a region leaves four pieces, one at an edge fewer, and full
            // cover none, in which case the region just disappears.
            gerect_subtract(&g->rect, &hit, pieces);
            for (const Rect &piece : pieces)
                if (gui_rectIsValid(&piece)) gui_allocateWindowRegion(w, &piece, g->kind);
            // Read before the free, which puts the record on the pool's free list and so reuses
            // its links.
            WindowRegion *next = gui_next(g);
            gui_freeWindowRegion(w, g);
            g = next;
        } else {
            g = gui_next(g);
        }
        if (wasLast) break;
    }
}

static void applyChange(Reconfiguration *rc, GuiWindow *x, const Rect *clientRect, int clientFrameStyle,
                        int outerFrameStyle, int scrollX, int scrollY, int hasTitleBar, int shown, bool parentWasShown)
{
    // Copied first, because the notices below can run callbacks that reconfigure windows and so
    // rebuild all regions.
    for (WindowRegion *g = gui_first<WindowRegion>(x->regions); g != nullptr; g = gui_next(g))
        gui_allocateWorkRegion(&rc->old, &g->rect, g->kind, x);

    int oldOriginX = x->originX, oldOriginY = x->originY;
    int oldScrollX = x->scrollX, oldScrollY = x->scrollY;
    Rect oldClient = x->clientRect;
    bool titleChanged = (x->hasTitleBar != 0) != (hasTitleBar != 0);
    bool shownChanged = (x->shown != 0) != (shown != 0);
    bool styleChanged = x->clientFrameStyle != clientFrameStyle || x->outerFrameStyle != outerFrameStyle;
    bool wasShown = x->shown && parentWasShown;

    x->clientRect = *clientRect;
    x->scrollX = scrollX;
    x->scrollY = scrollY;
    x->clientFrameStyle = static_cast<uint8_t>(clientFrameStyle);
    x->outerFrameStyle = static_cast<uint8_t>(outerFrameStyle);
    x->hasTitleBar = hasTitleBar != 0;
    x->shown = shown != 0;

    // The new flags are already stored, so this gives the visibility after the change. Callbacks
    // see the new rectangle and scroll position, but origin and visible area still hold their
    // earlier values until gui_computeGeometry runs. A child whose own flag is set gets its notice
    // through the recursion when an ancestor is shown or hidden.
    bool nowShown = gui_isWindowShown(x);
    if (nowShown && !wasShown) {
        gui_focusShownWindow(x);
        notify(x, GUI_CB_SHOWN);
    } else if (!nowShown && wasShown) {
        gui_deactivateWindow(x);
        notify(x, GUI_CB_HIDDEN);
    }

    gui_computeGeometry(x);
    const Rect &c = x->clientRect;
    x->moveShiftX = c.left - oldClient.left;
    x->moveShiftY = c.top - oldClient.top;
    // A changed width forces a repaint of the strips above and below, and a changed height of
    // those left and right. Scrolling alone affects only the strip below (horizontal) or on the
    // right (vertical).
    bool h = shownChanged || styleChanged || (c.right - c.left) != (oldClient.right - oldClient.left);
    bool v = shownChanged || styleChanged || (c.top - c.bottom) != (oldClient.top - oldClient.bottom);
    x->repaintKind[GUI_REGION_ABOVE] = h || titleChanged;
    x->repaintKind[GUI_REGION_BELOW] = h || x->scrollX != oldScrollX;
    x->repaintKind[GUI_REGION_LEFT] = v;
    x->repaintKind[GUI_REGION_RIGHT] = v || x->scrollY != oldScrollY;
    // A new size alone does not force a client repaint: what is still on screen is moved and only
    // the remainder is painted.
    x->repaintKind[GUI_REGION_CLIENT] = shownChanged || x->alwaysRepaintClient;
    // The origin shift includes scrolling and the move shift does not. If left goes from 100 to
    // 110 and scrollX from 0 to 4, the origin goes from 100 to 106: the contents move by 6, the
    // frame by 10.
    x->originShiftX = x->originX - oldOriginX;
    x->originShiftY = x->originY - oldOriginY;

    for (GuiWindow *child = gui_first<GuiWindow>(x->children); child != nullptr; child = gui_next(child)) {
        Rect moved;
        // Child rectangles are in screen coordinates, so they have to follow the parent's origin,
        // whether the parent moved or scrolled.
        gui_offsetRectTo(&moved, &child->clientRect, x->originShiftX, x->originShiftY);
        applyChange(rc, child, &moved, child->clientFrameStyle, child->outerFrameStyle, child->scrollX, child->scrollY,
                    child->hasTitleBar, child->shown, wasShown);
    }
}

// At first every new region of the tree counts as needing a repaint; splitNew then takes out what
// can be moved.
static void collectNew(Reconfiguration *rc, GuiWindow *w)
{
    for (WindowRegion *g = gui_first<WindowRegion>(w->regions); g != nullptr; g = gui_next(g))
        gui_allocateWorkRegion(&rc->fresh, &g->rect, g->kind, w);
    for (GuiWindow *c = gui_first<GuiWindow>(w->children); c != nullptr; c = gui_next(c)) collectNew(rc, c);
}

// A new region whose old pixels are still on screen is moved there; the rest is repainted.
static void splitNew(Reconfiguration *rc)
{
    WorkRegion *n = gui_first<WorkRegion>(rc->fresh);
    while (n != nullptr) {
        GuiWindow *x = n->window;
        if (x->repaintKind[n->kind]) {
            n = gui_next(n);
            continue;
        }
        int dx, dy;
        shiftOf(n, &dx, &dy);
        WorkRegion *source = nullptr;
        Rect hit;
        for (WorkRegion *o = gui_first<WorkRegion>(rc->old); o != nullptr; o = gui_next(o)) {
            if (o->window != x || o->kind != n->kind) continue;
            Rect moved;
            gui_offsetRectTo(&moved, &o->rect, dx, dy);
            // With a shift of 10, an old region from 0 to 49 lands on 10 to 59. For a new region
            // from 10 to 79, the source 0 to 49 is copied and 60 to 79 is left over.
            if (gerect_intersect(&hit, &moved, &n->rect)) {
                source = o;
                break;
            }
        }
        if (source == nullptr) {
            n = gui_next(n);
            continue;
        }
        Rect from;
        gui_offsetRectTo(&from, &hit, -dx, -dy);
        gui_allocateWorkRegion(&rc->copy, &from, n->kind, x);
        Rect pieces[4];
        gerect_subtract(&n->rect, &hit, pieces);
        // The leftovers go to the tail of the list being walked, so they are visited later and may
        // match another old region. Those that match none stay in the list and are painted.
        for (const Rect &piece : pieces)
            if (gui_rectIsValid(&piece)) gui_allocateWorkRegion(&rc->fresh, &piece, n->kind, x);
        // Read after the pieces are appended, so that the walk carries on into them even when n
        // was the last entry.
        WorkRegion *next = gui_next(n);
        gui_freeWorkRegion(&rc->fresh, n);
        n = next;
    }
}

// No move may overwrite pixels that a later move still has to read.
static void orderCopies(Reconfiguration *rc)
{
    GeDList ordered;
    gedlist_init(&ordered);
    while (rc->copy.head != nullptr) {
        WorkRegion *pick = nullptr;
        for (WorkRegion *e = gui_first<WorkRegion>(rc->copy); e != nullptr && pick == nullptr; e = gui_next(e)) {
            int dx, dy;
            shiftOf(e, &dx, &dy);
            Rect dest;
            gui_offsetRectTo(&dest, &e->rect, dx, dy);
            bool conflict = false;
            for (WorkRegion *f = gui_first<WorkRegion>(rc->copy); f != nullptr && !conflict; f = gui_next(f))
                conflict = f != e && gerect_overlaps(&dest, &f->rect);
            if (!conflict) pick = e;
        }
        // When every destination touches another source, the first entry is taken, so each round
        // removes one and the loop ends.
        if (pick == nullptr) pick = gui_first<WorkRegion>(rc->copy);
        gedlist_unlink(&rc->copy, pick);
        gedlist_append(&ordered, pick);
    }
    rc->copy = ordered;
}

static void shiftOf(const WorkRegion *r, int *dx, int *dy)
{
    // Client pixels follow the origin and so scroll; frame strips follow only the client
    // rectangle's left and top.
    if (r->kind == GUI_REGION_CLIENT) {
        *dx = r->window->originShiftX;
        *dy = r->window->originShiftY;
    } else {
        *dx = r->window->moveShiftX;
        *dy = r->window->moveShiftY;
    }
}

static void notify(GuiWindow *window, int code)
{
    if (window->callback != nullptr) window->callback(window, code);
}

static bool isFocused(const GuiWindow *window, const GuiIcon *icon)
{
    // Each window remembers a focus icon, but it is drawn as focused only while its window holds
    // the focus.
    return window == gui_focusWindow && icon == window->focusIcon;
}
