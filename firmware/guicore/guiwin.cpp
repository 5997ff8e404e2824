/*
 * Builds the tree of windows and icons from definition structs and keeps its geometry. Definitions
 * refer to each other through slots: a builder stores the new object in its definition's slot
 * before it builds the children, which look up their window or parent icon there. Window layout
 * changes go through gui_reconfigureWindow, while setters for an icon's look store fields and
 * redraw its rectangle at once. Rectangles include all four edges and y grows upward, so top is
 * the larger value. A parent's geometry must be current before its child's, because
 * gui_computeGeometry clips against the parent's visible rectangle.
 */
#include "guicore/guiwin.h"

#include "guicore/colour.h"
#include "guicore/guifocus.h"
#include "guicore/guiregion.h"
#include "platform/platform.h"

#include <cstring>

GuiWindow *gui_backgroundWindow;
Rect gui_screenRect;

static IconDrawFunction s_titleDraw;

static const uint8_t kFrameWidth[10] = {0, 1, 1, 1, 2, 2, 2, 1, 1, 1};

static GuiIcon *buildIcon(GuiWindow *window, const IconDef *def, bool keepDef);
static void buildIconChain(const IconDef *first);
static void reconfigure(GuiWindow *window, const Rect *clientRect);
static void repaintIcon(GuiWindow *window, GuiIcon *icon);
static void forgetSubtree(GuiWindow *window);
static bool iconInTree(const GuiIcon *root, const GuiIcon *icon);

// A style outside the table's 0 to 9 counts as width 0 instead of reading past its end.
int gui_frameWidth(int style) { return style >= 0 && style < 10 ? kFrameWidth[style] : 0; }

// Title icons copy this pointer when gui_computeGeometry builds them, so a window built earlier
// keeps the old function until its geometry is computed again.
void gui_setTitleDrawFunction(IconDrawFunction draw) { s_titleDraw = draw; }

// Starts the GUI afresh: the pools are reset before the first window is taken from them.
GuiWindow *gui_createBackgroundWindow()
{
    gui_resetPools();
    gui_resetFocus();
    gui_freezeDisplay(0);
    int width = 0, height = 0;
    os_getScreenSize(&width, &height);
    // The origin is the top left pixel and rows run downward as negative numbers: a 320 by 240
    // screen gives {0, -239, 319, 0}.
    gui_screenRect = {0, 1 - height, width - 1, 0};
    // Cleared so that gui_createPlainWindow installs the new window as the background; an old
    // pointer would refer to a window from before the pool reset.
    gui_backgroundWindow = nullptr;
    // The client area is the whole screen, so the frames and title bar of a plain window fall
    // outside it and are clipped away.
    GuiWindow *background = gui_createPlainWindow(&gui_screenRect, nullptr);
    if (background == nullptr) {
        os_debugPrintf("unable to create background window\n");
        os_exitFatal(__FILE__, __LINE__);
    }
    background->clientColour = 18;
    gui_recomputeRegions();
    gui_showWindow(background, 1);
    return background;
}

// Builds the window, then its child windows, then its icons. Returns null for an invalid rectangle
// or when no window can be allocated; a child that fails is skipped and the rest are still built.
GuiWindow *gui_createWindowFromDef(const WindowDef *def)
{
    if (!gui_rectIsValid(&def->rect)) return nullptr;
    // A parent named by the definition must already have been built, since it is read from its
    // slot. Without one the window hangs under the background window.
    GuiWindow *parent = def->parent != nullptr ? *def->parent->slot : gui_backgroundWindow;
    GuiWindow *window = gui_allocateWindow(parent);
    if (window == nullptr) return nullptr;

    window->font = def->font;
    window->frameColour = def->frameColour;
    window->clientColour = def->clientColour;
    window->titleTextColour = def->titleTextColour;
    window->titleBackColour = def->titleBackColour;
    window->fillParent = def->fillParent;
    window->alwaysRepaintClient = def->alwaysRepaintClient;
    window->outerFrameStyle = def->outerFrameStyle;
    window->clientFrameStyle = def->clientFrameStyle;
    window->hasTitleBar = def->hasTitleBar;
    window->clientRect = def->rect;
    if (def->title != nullptr) {
        std::strncpy(window->title, def->title, GUI_TITLE_SIZE - 1);
        // strncpy writes no terminator when the title fills the space, so it is set by hand.
        window->title[GUI_TITLE_SIZE - 1] = '\0';
    }
    gui_computeGeometry(window);
    window->def = def;
    window->callback = def->callback;

    // The first window ever built becomes the background, the parent of later windows that name
    // none.
    if (gui_backgroundWindow == nullptr) gui_backgroundWindow = window;
    gui_recomputeRegions();
    *def->slot = window;

    // The slot is filled by now, which children and icons need to find this window.
    for (const WindowDef *child = def->firstChild; child != nullptr; child = child->next)
        gui_createWindowFromDef(child);
    buildIconChain(def->firstIcon);

    // showAtCreation counts only for a window whose definition names a parent. Others stay hidden
    // until gui_showWindow, so their children, already marked shown, appear together with them.
    if (def->parent != nullptr && def->showAtCreation) gui_showWindow(window, 1);
    return window;
}

// Needs the definition's window to exist already: a definition without a window, or with an empty
// slot, yields null.
GuiIcon *gui_createIcon(const IconDef *def)
{
    if (def->window == nullptr || *def->window->slot == nullptr) return nullptr;
    return buildIcon(*def->window->slot, def, true);
}

// Places the icon in the given window and leaves its def field unset by buildIcon.
GuiIcon *gui_createIconIn(GuiWindow *window, const IconDef *def)
{
    // Child icons are built by gui_createIcon, which finds the window through this slot. Pointing
    // it here puts children that name the same window definition into this window; the slot keeps
    // that value afterwards.
    if (def->window != nullptr) *def->window->slot = window;
    return buildIcon(window, def, false);
}

// A null parent is passed on as it is, not replaced by the background window as in
// gui_createWindowFromDef. The window is not shown here.
GuiWindow *gui_createPlainWindow(const Rect *rect, GuiWindow *parent)
{
    if (!gui_rectIsValid(rect)) return nullptr;
    GuiWindow *window = gui_allocateWindow(parent);
    if (window == nullptr) return nullptr;
    if (gui_backgroundWindow == nullptr) gui_backgroundWindow = window;
    window->clientColour = 0;
    window->frameColour = 19;
    window->titleTextColour = 20;
    window->titleBackColour = 21;
    window->clientFrameStyle = 4;
    window->outerFrameStyle = 3;
    window->hasTitleBar = 1;
    window->clientRect = *rect;
    gui_computeGeometry(window);
    gui_recomputeRegions();
    return window;
}

// Hiding comes first, while the window still has its geometry, so that what lay behind is
// repainted. The subtree is forgotten before the free because that walk follows the child links.
void gui_destroyWindow(GuiWindow *window)
{
    if (window->shown) gui_showWindow(window, 0);
    forgetSubtree(window);
    gui_freeWindow(window);
}

void gui_showWindow(GuiWindow *window, int shown)
{
    // Compared as truth values, so any nonzero argument equals any nonzero flag and no needless
    // reconfiguration runs.
    if ((window->shown != 0) == (shown != 0)) return;
    gui_reconfigureWindow(window, &window->clientRect, window->clientFrameStyle,
                          window->outerFrameStyle, window->scrollX, window->scrollY,
                          window->hasTitleBar, shown != 0);
}

// Returns 0 and changes nothing when the rectangle is empty or inverted, otherwise 1.
int gui_setWindowRect(GuiWindow *window, const Rect *rect)
{
    if (!gui_rectIsValid(rect)) return 0;
    reconfigure(window, rect);
    return 1;
}

// Positive dy moves the window up the screen.
int gui_moveWindow(GuiWindow *window, int dx, int dy)
{
    Rect moved;
    gui_offsetRectTo(&moved, &window->clientRect, dx, dy);
    return gui_setWindowRect(window, &moved);
}

int gui_resizeWindow(GuiWindow *window, int width, int height)
{
    const Rect &c = window->clientRect;
    // The top left corner stays put. With left 10 and top -20, a size of 100 by 50 gives {10, -69,
    // 109, -20}. A width or height of 0 puts right below left or bottom above top, which
    // gui_setWindowRect rejects.
    Rect sized = {c.left, c.top - height + 1, c.left + width - 1, c.top};
    return gui_setWindowRect(window, &sized);
}

// The scroll is subtracted from the client's top left corner to get the icon origin: scrollX 10
// shifts icons 10 pixels left, scrollY -30 shifts them 30 up.
void gui_setWindowScroll(GuiWindow *window, int scrollX, int scrollY)
{
    gui_reconfigureWindow(window, &window->clientRect, window->clientFrameStyle,
                          window->outerFrameStyle, scrollX, scrollY, window->hasTitleBar,
                          window->shown);
}

void gui_setWindowTitle(GuiWindow *window, const char *text)
{
    std::strncpy(window->title, text, GUI_TITLE_SIZE - 1);
    window->title[GUI_TITLE_SIZE - 1] = '\0';
    // The title icon's data points at window->title, so the new text needs only a repaint of the
    // strip above the client area.
    if (gui_rectIsValid(&window->frameStrips[GUI_REGION_ABOVE]))
        gui_redrawRect(window, &window->frameStrips[GUI_REGION_ABOVE]);
}

// The client rectangle is passed on unchanged, so the bar is added or removed above it. With frame
// styles 4 and 3 the top inset goes from 4 to 23.
void gui_setTitleBar(GuiWindow *window, int on)
{
    if ((window->hasTitleBar != 0) == (on != 0)) return;
    gui_reconfigureWindow(window, &window->clientRect, window->clientFrameStyle,
                          window->outerFrameStyle, window->scrollX, window->scrollY, on != 0,
                          window->shown);
}

void gui_setWindowStyle(GuiWindow *window, uint32_t frameColour, uint32_t titleBackColour,
                        uint32_t titleTextColour, uint32_t clientColour, int outerFrameStyle,
                        int clientFrameStyle)
{
    window->frameColour = frameColour;
    window->titleBackColour = titleBackColour;
    window->titleTextColour = titleTextColour;
    window->clientColour = clientColour;
    // Title icons hold copies of the colours. They must be updated here because the path without a
    // change of frame style does not rebuild them.
    for (GuiIcon *t = gui_first<GuiIcon>(window->titleIcons); t != nullptr; t = gui_next(t)) {
        t->backColour = titleBackColour;
        t->foreColour = titleTextColour;
    }
    if (outerFrameStyle == window->outerFrameStyle && clientFrameStyle == window->clientFrameStyle) {
        gui_redrawRect(window, &window->outerRect);
        return;
    }
    gui_reconfigureWindow(window, &window->clientRect, clientFrameStyle, outerFrameStyle,
                          window->scrollX, window->scrollY, window->hasTitleBar, window->shown);
    // A reconfiguration may keep client pixels already on screen, which would still show the old
    // client colour.
    gui_redrawRect(window, &window->clientRect);
}

// The current rectangle is only a starting point: gui_computeGeometry replaces its size and
// position. The flag stays set, so later moves and resizes are overridden too.
void gui_setFillParent(GuiWindow *window)
{
    window->fillParent = 1;
    reconfigure(window, &window->clientRect);
}

// Derives everything from clientRect, the styles and the parent. Title and frame icons are freed
// and made anew on each call, so pointers to them must not be kept across it.
void gui_computeGeometry(GuiWindow *w)
{
    int a = gui_frameWidth(w->clientFrameStyle);
    int b = gui_frameWidth(w->outerFrameStyle);
    // One pixel separates the two frames when both exist; at the top the title bar takes its
    // place. Styles 4 and 3 have widths 2 and 1, giving a side inset of 4 and a top inset of 23
    // with a title bar.
    int both = w->clientFrameStyle != 0 && w->outerFrameStyle != 0 ? 1 : 0;
    w->sideInset = a + b + both;
    w->topInset = a + b + (w->hasTitleBar ? GUI_TITLE_BAR_HEIGHT : both);

    Rect &c = w->clientRect;
    // The parent's client area less this window's own insets. A parent of {0, -239, 319, 0} with
    // insets 4 and 23 leaves {4, -235, 315, -23}, and clientRect itself is overwritten to match.
    if (w->fillParent) {
        Rect area = w->parent != nullptr ? w->parent->clientRect : gui_screenRect;
        area.left += w->sideInset;
        area.right -= w->sideInset;
        area.bottom += w->sideInset;
        area.top -= w->topInset;
        // If the parent is too small for the insets, the window keeps its size and is only
        // shifted.
        if (gui_rectIsValid(&area)) {
            c.right = c.left + (area.right - area.left);
            c.bottom = c.top - (area.top - area.bottom);
        }
        // Left and top are corrected last, so they win when the window is larger than the area.
        if (c.right > area.right) gui_offsetRect(&c, area.right - c.right, 0);
        if (c.bottom < area.bottom) gui_offsetRect(&c, 0, area.bottom - c.bottom);
        if (c.left < area.left) gui_offsetRect(&c, area.left - c.left, 0);
        if (c.top > area.top) gui_offsetRect(&c, 0, area.top - c.top);
    }

    w->outerRect = {c.left - w->sideInset, c.bottom - w->sideInset, c.right + w->sideInset,
                    c.top + w->topInset};
    w->originX = c.left - w->scrollX;
    w->originY = c.top - w->scrollY;

    // Visible only if the whole parent chain is shown and the parent has a visible area itself.
    // Otherwise visibleRect and frameStrips are left with their earlier values.
    w->hasVisibleArea = 0;
    if (gui_isWindowShown(w) && (w->parent == nullptr || w->parent->hasVisibleArea)) {
        Rect clip = gui_screenRect;
        bool open = true;
        if (w->parent != nullptr)
            open = gerect_intersect(&clip, &w->parent->visibleRect, &w->parent->clientRect) != 0;
        if (open && gerect_intersect(&w->visibleRect, &w->outerRect, &clip)) {
            w->hasVisibleArea = 1;
            gerect_subtract(&w->outerRect, &c, w->frameStrips);
        }
    }

    // Emptied before rebuilding, or each pass would add another set of icons.
    while (w->titleIcons.head != nullptr)
        gui_freeIconTree(&w->titleIcons, gui_first<GuiIcon>(w->titleIcons));
    while (w->frameIcons.head != nullptr)
        gui_freeIconTree(&w->frameIcons, gui_first<GuiIcon>(w->frameIcons));

    const Rect &o = w->outerRect;
    if (w->hasTitleBar) {
        GuiIcon *title = gui_allocateIcon(&w->titleIcons, nullptr);
        if (title != nullptr) {
            int stripWidth = o.right - o.left + 1;
            // Title and frame icons are placed from the outer rectangle's top left corner, not
            // from the scrolled origin, so scrolling does not move them. With an outer frame 1
            // wide, the bar covers rows -1 to -20.
            title->rect = {b, -b - (GUI_TITLE_BAR_HEIGHT - 1), stripWidth - b, -b};
            title->foreColour = w->titleTextColour;
            title->backColour = w->titleBackColour;
            title->data = w->title;
            title->draw = s_titleDraw;
            title->visible = 1;
            title->font = w->font;
        }
    }
    if (w->clientFrameStyle != 0) {
        GuiIcon *frame = gui_allocateIcon(&w->frameIcons, nullptr);
        if (frame != nullptr) {
            frame->rect = {c.left - a - o.left, c.bottom - a - o.top, c.right + a - o.left,
                           c.top + a - o.top};
            frame->frameStyle = w->clientFrameStyle;
            frame->visible = 1;
        }
    }
    if (w->outerFrameStyle != 0) {
        GuiIcon *frame = gui_allocateIcon(&w->frameIcons, nullptr);
        if (frame != nullptr) {
            frame->rect = {0, o.bottom - o.top, o.right - o.left, 0};
            frame->frameStyle = w->outerFrameStyle;
            frame->visible = 1;
        }
    }
}

void gui_showIcon(GuiWindow *window, GuiIcon *icon, int visible)
{
    if ((icon->visible != 0) == (visible != 0)) return;
    icon->visible = visible != 0;
    // Repainted either way: hiding shows what lies behind.
    Rect r;
    // The returned flag is ignored, unlike in repaintIcon, which would skip an icon just hidden.
    gui_getIconRect(window, icon, &r);
    gui_redrawRect(window, &r);
}

void gui_setIconDisabled(GuiWindow *window, GuiIcon *icon, int disabled)
{
    if ((icon->disabled != 0) == (disabled != 0)) return;
    icon->disabled = disabled != 0;
    repaintIcon(window, icon);
}

void gui_setIconPressed(GuiWindow *window, GuiIcon *icon, int pressed)
{
    if ((icon->pressed != 0) == (pressed != 0)) return;
    icon->pressed = pressed != 0;
    repaintIcon(window, icon);
}

void gui_setIconFont(GuiWindow *window, GuiIcon *icon, GraphFont *font)
{
    icon->font = font;
    repaintIcon(window, icon);
}

void gui_setIconDrawFunction(GuiWindow *window, GuiIcon *icon, IconDrawFunction draw, void *data)
{
    icon->draw = draw;
    icon->data = data;
    repaintIcon(window, icon);
}

void gui_setIconStyle(GuiWindow *window, GuiIcon *icon, uint32_t foreColour, uint32_t backColour,
                      uint32_t highlightColour, int frameStyle, int alignment)
{
    icon->foreColour = foreColour;
    icon->backColour = backColour;
    icon->highlightColour = highlightColour;
    icon->frameStyle = static_cast<uint8_t>(frameStyle);
    icon->alignment = static_cast<uint8_t>(alignment);
    repaintIcon(window, icon);
}

// Stored as 16 bits; nothing is repainted, since the order does not show.
void gui_setIconFocusOrder(GuiWindow *, GuiIcon *icon, int order)
{
    icon->focusOrder = static_cast<int16_t>(order);
}

void gui_setIconHandler(GuiWindow *, GuiIcon *icon, IconEventHandler handler)
{
    icon->handler = handler;
}

// Adds up offsets along the parent chain: a top-level icon starts at the window's scrolled origin,
// a child at its parent's top left. With origin (10, -20), a parent at (5, -5) lies at (15, -25)
// and its child at (2, -3) lands at (17, -28). Title and frame icons use another base, so this
// does not give their place.
int gui_getIconRect(const GuiWindow *window, const GuiIcon *icon, Rect *out)
{
    int dx = window->originX, dy = window->originY;
    if (icon->parent != nullptr) {
        Rect parent;
        gui_getIconRect(window, icon->parent, &parent);
        dx = parent.left;
        dy = parent.top;
    }
    gui_offsetRectTo(out, &icon->rect, dx, dy);
    return icon->visible;
}

GuiIcon *gui_createBareIcon(const Rect *rect, GuiWindow *window, GuiIcon *parentIcon)
{
    GuiIcon *icon = gui_allocateIcon(parentIcon != nullptr ? &parentIcon->children : &window->icons,
                                     parentIcon);
    if (icon != nullptr) icon->rect = *rect;
    return icon;
}

// Hides the icon first, while its rectangle can still be worked out. Focus on the icon or a
// descendant is cleared before the free, or focusIcon would point at a freed icon.
void gui_destroyIcon(GuiWindow *window, GuiIcon *icon)
{
    if (icon->visible) gui_showIcon(window, icon, 0);
    if (window->focusIcon != nullptr && iconInTree(icon, window->focusIcon))
        window->focusIcon = nullptr;
    gui_forgetIcon(window, icon);
    gui_freeIconTree(icon->parent != nullptr ? &icon->parent->children : &window->icons, icon);
}

int gui_isWindowShown(const GuiWindow *window)
{
    for (; window != nullptr; window = window->parent)
        if (!window->shown) return 0;
    return 1;
}

// Checks only the icon and its parent icons; whether the window is shown is gui_isWindowShown's
// question.
int gui_iconChainVisible(const GuiWindow *, const GuiIcon *icon)
{
    for (; icon != nullptr; icon = icon->parent)
        if (!icon->visible) return 0;
    return 1;
}

int gui_iconChainDisabled(const GuiWindow *, const GuiIcon *icon)
{
    // Only the value 1 counts as disabled; gui_setIconDisabled stores 0 or 1.
    for (; icon != nullptr; icon = icon->parent)
        if (icon->disabled == 1) return 1;
    return 0;
}

// Edges are inclusive, so left equal to right is a valid rectangle one pixel wide.
int gui_rectIsValid(const Rect *r) { return r->left <= r->right && r->bottom <= r->top; }

int gui_rectContains(const Rect *r, int x, int y)
{
    return r->left <= x && x <= r->right && r->bottom <= y && y <= r->top;
}

void gui_offsetRect(Rect *r, int dx, int dy)
{
    r->left += dx;
    r->right += dx;
    r->bottom += dy;
    r->top += dy;
}

void gui_offsetRectTo(Rect *out, const Rect *r, int dx, int dy)
{
    *out = *r;
    // Works on the copy, so out and r may be the same rectangle.
    gui_offsetRect(out, dx, dy);
}

// A negative n shrinks the rectangle and can leave it invalid: columns 0 to 3 with n of -2 become
// 2 to 1.
void gui_inflateRect(Rect *r, int n)
{
    r->left -= n;
    r->right += n;
    r->top += n;
    r->bottom -= n;
}

void gui_rectCopy(Rect *out, const Rect *r) { *out = *r; }

// The icon and its children, which find it through its definition's slot.
static GuiIcon *buildIcon(GuiWindow *window, const IconDef *def, bool keepDef)
{
    // The parent icon must be built first; with an empty slot the icon joins the window's
    // top-level list.
    GuiIcon *parentIcon = def->parent != nullptr ? *def->parent->slot : nullptr;
    GuiIcon *icon = gui_allocateIcon(parentIcon != nullptr ? &parentIcon->children : &window->icons,
                                     parentIcon);
    if (icon == nullptr) return nullptr;
    icon->font = def->font;
    icon->aux = def->aux;
    icon->rect = def->rect;
    icon->backColour = def->backColour;
    icon->highlightColour = def->highlightColour;
    icon->foreColour = def->foreColour;
    icon->frameStyle = def->frameStyle;
    icon->alignment = def->alignment;
    icon->draw = def->draw;
    icon->data = def->data;
    icon->handler = def->handler;
    icon->focusOrder = def->focusOrder;
    icon->disabled = def->disabled;
    if (keepDef) icon->def = def;
    *def->slot = icon;
    buildIconChain(def->firstChild);
    // Done last, so the repaint finds the children in place. The flag is not copied with the other
    // fields, because gui_showIcon returns without painting when it already matches.
    if (def->visible) gui_showIcon(window, icon, 1);
    return icon;
}

static void buildIconChain(const IconDef *first)
{
    // Each definition finds its own window and parent through slots; one that fails does not stop
    // its siblings.
    for (const IconDef *def = first; def != nullptr; def = def->next) gui_createIcon(def);
}

static void reconfigure(GuiWindow *window, const Rect *clientRect)
{
    gui_reconfigureWindow(window, clientRect, window->clientFrameStyle, window->outerFrameStyle,
                          window->scrollX, window->scrollY, window->hasTitleBar, window->shown);
}

static void repaintIcon(GuiWindow *window, GuiIcon *icon)
{
    Rect r;
    // A hidden icon is not repainted; its new settings show once it is made visible.
    if (gui_getIconRect(window, icon, &r)) gui_redrawRect(window, &r);
}

static void forgetSubtree(GuiWindow *window)
{
    // Children are forgotten before their parent, down the whole subtree.
    for (GuiWindow *c = gui_first<GuiWindow>(window->children); c != nullptr; c = gui_next(c))
        forgetSubtree(c);
    gui_forgetWindow(window);
}

// Climbs from the icon towards its top-level ancestor, so the root itself counts as part of its
// tree.
static bool iconInTree(const GuiIcon *root, const GuiIcon *icon)
{
    for (; icon != nullptr; icon = icon->parent)
        if (icon == root) return true;
    return false;
}
