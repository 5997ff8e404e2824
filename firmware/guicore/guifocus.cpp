// Focus and input routing: the focus window and icon, the activation stack, key handling with
// spatial and tab-order focus moves, and touches routed to the owning window with capture.
#include "guicore/guifocus.h"

#include "engine/general/gemath.h"
#include "guicore/guiregion.h"
#include "guicore/guiwin.h"
#include "platform/fwreset.h"
#include "platform/platform.h"

#include <cstdlib>

// Decides which icon gets each key and touch, and moves the focus between icons and windows. A key
// goes first to the focus icon's handler; if it is not handled, a digit may become a focus move. A
// touch is traced to the window and icon under it, and the icon that takes it also receives the
// moves and the release that follow. Each window remembers its own focus icon, and the activation
// stack tells which window regains the focus when the top one goes. These are plain pointers, so
// windows and icons must be forgotten here before they are destroyed.
GuiWindow *gui_focusWindow;

static GuiWindow *s_activation[GUI_ACTIVATION_DEPTH]; // most recently focused last
static uint8_t s_activationCount;
// The icon that took the last touch down, and its window; the two are set and cleared together.
static GuiWindow *s_captureWindow;
static GuiIcon *s_captureIcon;

// Candidates of one focus move.
struct FocusSearch {
    // All but found follow tab order: the lowest and highest positive focusOrder, and the nearest
    // below and above order. found is the best icon in the wanted direction.
    GuiIcon *first, *last, *previous, *next, *found;
    int order; // |focusOrder| of the focus icon
    GuiIcon *from;
    // Start and far end of the line along which a directional move searches.
    int refX, refY, farX, farY;
    uint32_t bestScore;
    // When false, only the tab order fields are filled.
    bool spatial;
};

enum Direction {
    DIR_UP_LEFT = 1,
    DIR_UP = 2,
    DIR_UP_RIGHT = 3,
    DIR_LEFT = 4,
    DIR_RIGHT = 5,
    DIR_DOWN_LEFT = 6,
    DIR_DOWN = 7,
    DIR_DOWN_RIGHT = 8,
};

constexpr int kFarDistance = 1024;

static void notify(GuiWindow *window, int code);
static void repaintIcon(GuiWindow *window, GuiIcon *icon);
static void visitTopmostFirst(GeDList *list, GuiWindow *window, FocusSearch *search);
static void considerIcon(GuiWindow *window, GuiIcon *icon, FocusSearch *search);
static void flashIcon(GuiWindow *window, GuiIcon *icon);
static GuiIcon *firstInTabOrder(GuiWindow *window);
static GuiIcon *lastDescendant(GuiIcon *icon);
static GuiWindow *lastDescendantWindow(GuiWindow *window);

// A null w takes the focus away altogether, yet the old window keeps its focusIcon, so it can be
// given back later. A null icon clears the window's own and does not put the window on the
// activation stack.
void gui_setFocus(GuiWindow *w, GuiIcon *icon)
{
    GuiWindow *old = gui_focusWindow;
    GuiIcon *oldIcon = old != nullptr ? old->focusIcon : nullptr;
    if (w == old && icon == oldIcon) return;
    if (w != old) {
        // Both callbacks run while gui_focusWindow still names the old window.
        if (old != nullptr) notify(old, GUI_CB_UNFOCUS);
        if (w != nullptr) notify(w, GUI_CB_FOCUS);
    }
    gui_focusWindow = w;
    if (w != nullptr) {
        w->focusIcon = icon;
        if (icon != nullptr) gui_activateWindow(w);
    }
    // The old icon loses its focus look, the new one gains it.
    if (old != nullptr && oldIcon != nullptr && gui_isWindowShown(old) && oldIcon->visible) repaintIcon(old, oldIcon);
    if (w != nullptr && icon != nullptr && gui_isWindowShown(w) && icon->visible) repaintIcon(w, icon);
}

// The result tells the caller whether the key was used up. A direction key counts as used even if
// the focus stays where it is, while enter only flashes the icon and is still reported as unused.
int gui_handleKey(int key)
{
    GuiWindow *w = gui_focusWindow;
    if (w == nullptr || w->focusIcon == nullptr) return 0;
    GuiIcon *icon = w->focusIcon;
    int bits = icon->handler != nullptr ? icon->handler(w, icon, key, 0) : 0;
    // The handler may have moved or cleared the focus, so the window is read again here and not
    // taken from w.
    if ((bits & ICON_RESULT_NOTIFY) && gui_focusWindow != nullptr) notify(gui_focusWindow, GUI_CB_NOTIFY);

    int consumed = bits & ICON_RESULT_HANDLED;
    if (!consumed) {
        int direction = gui_keyToDirection(key);
        if (direction != 0) {
            gui_moveFocus(direction);
            consumed = 1;
        } else if (key == KEY_ENTER) {
            flashIcon(w, icon);
        } else if (key == KEY_CANCEL && gui_focusWindow != nullptr && gui_focusWindow->callback != nullptr) {
            notify(gui_focusWindow, GUI_CB_CANCEL);
            consumed = 1;
        }
    }
    // Redrawn after the callback, so changes made there show up as well.
    if ((bits & ICON_RESULT_REDRAW) && gui_focusWindow != nullptr)
        gui_redrawRect(gui_focusWindow, &gui_focusWindow->visibleRect);
    return consumed;
}

int gui_handleTouch(int touchType, int x, int y)
{
    int bits = 0;
    if (touchType == TS_TOUCH_DOWN || touchType == TS_TOUCH_HOLD) {
        // A new touch drops any earlier capture, so a move or release cannot reach the icon of the
        // previous touch.
        s_captureWindow = nullptr;
        s_captureIcon = nullptr;
        bits = gui_processMouse(touchType, x, y);
    } else if ((touchType == TS_TOUCH_MOVE || touchType == TS_TOUCH_UP) && s_captureIcon != nullptr) {
        GuiWindow *w = s_captureWindow;
        GuiIcon *icon = s_captureIcon;
        // The capture ends before the handler runs, so nothing is left pointing at the icon if the
        // handler removes it.
        if (touchType == TS_TOUCH_UP) {
            s_captureWindow = nullptr;
            s_captureIcon = nullptr;
        }
        // The control may have lost its handler since it took the touch.
        if (icon->handler != nullptr) bits = icon->handler(w, icon, 0, touchType);
    }
    GuiWindow *f = gui_focusWindow;
    if (f != nullptr && f->focusIcon != nullptr) {
        if (bits & ICON_RESULT_NOTIFY) notify(f, GUI_CB_NOTIFY);
        if (bits & ICON_RESULT_REDRAW) gui_redrawRect(f, &f->visibleRect);
    }
    return bits & ICON_RESULT_HANDLED;
}

// From the bottom of the stack upward, so only the window that owns the pixel matches.
int gui_processMouse(int touchType, int x, int y)
{
    if (gui_backgroundWindow == nullptr) return 0;
    GuiWindow *w = lastDescendantWindow(gui_backgroundWindow);
    while (w != nullptr) {
        if (gui_rectContains(&w->visibleRect, x, y) && gui_isWindowShown(w)) {
            // A window's visible rectangle may contain the point while another window covers it
            // there; only the regions tell who owns it.
            for (WindowRegion *g = gui_first<WindowRegion>(w->regions); g != nullptr; g = gui_next(g)) {
                if (!gui_rectContains(&g->rect, x, y)) continue;
                if (w == gui_focusWindow) return gui_findClickIcon(touchType, w, x, y);
                os_debugPrintf("gui_processMouse(0x%x, %d, %d): Window is not focus window\n", touchType, x, y);
                // Leaves only the region loop; the walk goes on to the remaining windows.
                break;
            }
        }
        GuiWindow *previous = gui_prev(w);
        // Steps backwards through the tree: for a parent A with children B and C the order is C,
        // B, A.
        w = previous != nullptr ? lastDescendantWindow(previous) : w->parent;
    }
    return 0;
}

// Tries the icons in the same backward order as the windows, so the one drawn last wins. Hidden
// and disabled icons and those without a positive focusOrder are passed over, and an icon beneath
// can still take the touch. The first one that qualifies ends the search, even if it has no
// handler.
int gui_findClickIcon(int touchType, GuiWindow *window, int x, int y)
{
    GuiIcon *icon = window->icons.tail != nullptr ? lastDescendant(gui_last<GuiIcon>(window->icons)) : nullptr;
    while (icon != nullptr) {
        Rect r;
        if (gui_getIconRect(window, icon, &r) && gui_rectContains(&r, x, y) && gui_iconChainVisible(window, icon) &&
            !icon->disabled) {
            if (icon->focusOrder <= 0) {
                os_debugPrintf("gui_findClickIcon(): Clicked icon is not tabbable (%d)\n", icon->focusOrder);
            } else {
                if (icon->frameStyle == 6 || icon->frameStyle == 7) {
                    gui_setFocus(window, icon);
                    flashIcon(window, icon);
                }
                if (icon->handler == nullptr || touchType < TS_TOUCH_DOWN || touchType > TS_TOUCH_UP) return 0;
                gui_setFocus(window, icon);
                // Captured before the handler is called, so a gui_forgetIcon made inside the
                // handler still clears it.
                if (touchType == TS_TOUCH_DOWN || touchType == TS_TOUCH_HOLD) {
                    s_captureWindow = window;
                    s_captureIcon = icon;
                }
                return icon->handler(window, icon, 0, touchType);
            }
        }
        GuiIcon *previous = gui_prev(icon);
        icon = previous != nullptr ? lastDescendant(previous) : icon->parent;
    }
    return 0;
}

// Looks for the nearest icon in the given direction first and falls back on tab order when there
// is none. Direction 0, or a hidden focus icon, uses tab order alone. If no icon qualifies at all,
// the target is null and the window loses its focus icon.
void gui_moveFocus(int direction)
{
    GuiWindow *w = gui_focusWindow;
    if (w == nullptr) return;
    GuiIcon *from = w->focusIcon;
    FocusSearch search = {};
    search.from = from;
    search.order = from != nullptr ? std::abs(from->focusOrder) : 0;
    if (direction != 0 && from != nullptr && from->visible) {
        Rect r;
        gui_getIconRect(w, from, &r);
        bool left = direction == DIR_UP_LEFT || direction == DIR_LEFT || direction == DIR_DOWN_LEFT;
        bool right = direction == DIR_UP_RIGHT || direction == DIR_RIGHT || direction == DIR_DOWN_RIGHT;
        bool up = direction == DIR_UP_LEFT || direction == DIR_UP || direction == DIR_UP_RIGHT;
        bool down = direction == DIR_DOWN_LEFT || direction == DIR_DOWN || direction == DIR_DOWN_RIGHT;
        // The line starts at the edge or corner facing the direction: for an icon spanning x 10 to
        // 50 and y 20 to 40, moving right starts at (50, 30) and ends at (1074, 30).
        search.refX = left ? r.left : right ? r.right : (r.left + r.right) >> 1;
        search.refY = up ? r.top : down ? r.bottom : (r.bottom + r.top) >> 1;
        search.farX = search.refX + (left ? -kFarDistance : right ? kFarDistance : 0);
        search.farY = search.refY + (up ? kFarDistance : down ? -kFarDistance : 0);
        search.bestScore = 0xFFFFFFFFu;
        search.spatial = true;
    }
    visitTopmostFirst(&w->icons, w, &search);

    // Wraps round: after the last icon comes the first, and before the first comes the last.
    if (search.next == nullptr) search.next = search.first;
    if (search.previous == nullptr) search.previous = search.last;
    GuiIcon *target = search.found;
    if (target == nullptr) {
        switch (direction) {
        case DIR_UP:
        case DIR_LEFT: target = from != nullptr ? search.previous : search.last; break;
        case DIR_DOWN:
        case DIR_RIGHT: target = from != nullptr ? search.next : search.first; break;
        default:
            if (from == nullptr) return;
            target = search.first;
        }
    }
    gui_setFocus(w, target);
}

// Digits are laid out as on a numeric keypad, with 7, 8, 9 as the upper row; "5" gives no
// direction.
int gui_keyToDirection(int key)
{
    switch (key) {
    case '7': return DIR_UP_LEFT;
    case '8': return DIR_UP;
    case '9': return DIR_UP_RIGHT;
    case '4': return DIR_LEFT;
    case '6': return DIR_RIGHT;
    case '1': return DIR_DOWN_LEFT;
    case '2': return DIR_DOWN;
    case '3': return DIR_DOWN_RIGHT;
    default: return 0;
    }
}

// Moves the window to the top without a duplicate: A, B, C becomes B, C, A when A is activated. If
// the stack is already full of other windows, this one is not recorded.
void gui_activateWindow(GuiWindow *window)
{
    int n = 0;
    for (int i = 0; i < s_activationCount; i++)
        if (s_activation[i] != window) s_activation[n++] = s_activation[i];
    if (n < GUI_ACTIVATION_DEPTH) s_activation[n++] = window;
    s_activationCount = static_cast<uint8_t>(n);
}

// Passes the focus on only if the window was on top; one further down is just taken out.
// gui_setFocus may still call back into the window that loses the focus, so it must be alive here.
void gui_deactivateWindow(GuiWindow *window)
{
    int at = -1;
    for (int i = 0; i < s_activationCount; i++)
        if (s_activation[i] == window) at = i;
    // Has to be worked out before the removal changes the count. An empty stack counts as top, so
    // the focus is then cleared.
    bool wasTop = s_activationCount == 0 || at == s_activationCount - 1;
    if (at >= 0) {
        for (int i = at; i + 1 < s_activationCount; i++) s_activation[i] = s_activation[i + 1];
        s_activationCount--;
    }
    if (!wasTop) return;
    while (s_activationCount > 0 && s_activation[s_activationCount - 1]->focusIcon == nullptr) s_activationCount--;
    if (s_activationCount > 0) {
        GuiWindow *top = s_activation[s_activationCount - 1];
        gui_setFocus(top, top->focusIcon);
    } else {
        gui_setFocus(nullptr, nullptr);
    }
}

// A window with no icon that can take the focus leaves the focus where it was.
void gui_focusShownWindow(GuiWindow *window)
{
    GuiIcon *icon = window->focusIcon != nullptr ? window->focusIcon : firstInTabOrder(window);
    if (icon != nullptr) gui_setFocus(window, icon);
}

// Unlike gui_deactivateWindow it makes no callback and passes the focus to no other window.
void gui_forgetWindow(GuiWindow *window)
{
    int n = 0;
    for (int i = 0; i < s_activationCount; i++)
        if (s_activation[i] != window) s_activation[n++] = s_activation[i];
    s_activationCount = static_cast<uint8_t>(n);
    if (gui_focusWindow == window) gui_focusWindow = nullptr;
    if (s_captureWindow == window) {
        s_captureWindow = nullptr;
        s_captureIcon = nullptr;
    }
}

void gui_forgetIcon(GuiWindow *window, GuiIcon *icon)
{
    // Walks up from the captured icon, so removing any of its ancestors ends the capture too. The
    // parent links must still be intact.
    for (GuiIcon *i = s_captureIcon; i != nullptr; i = i->parent)
        if (i == icon && s_captureWindow == window) {
            s_captureWindow = nullptr;
            s_captureIcon = nullptr;
            return;
        }
}

void gui_resetFocus()
{
    gui_focusWindow = nullptr;
    s_activationCount = 0;
    s_captureWindow = nullptr;
    s_captureIcon = nullptr;
}
FW_RESET(gui_resetFocus, FWRESET_GUICORE);

static void notify(GuiWindow *window, int code)
{
    if (window->callback != nullptr) window->callback(window, code);
}

static void repaintIcon(GuiWindow *window, GuiIcon *icon)
{
    Rect r;
    gui_getIconRect(window, icon, &r);
    gui_redrawRect(window, &r);
}

// Reverse drawing order: the last icon's subtree first, children before their icon.
static void visitTopmostFirst(GeDList *list, GuiWindow *window, FocusSearch *search)
{
    for (GuiIcon *icon = gui_last<GuiIcon>(*list); icon != nullptr; icon = gui_prev(icon)) {
        visitTopmostFirst(&icon->children, window, search);
        if (icon->visible && !icon->disabled) considerIcon(window, icon, search);
    }
}

// Strict comparisons keep the first (topmost) of equal candidates.
static void considerIcon(GuiWindow *window, GuiIcon *icon, FocusSearch *s)
{
    int o = icon->focusOrder;
    // With tab orders 1, 3, 5 and 7 and the focus on 3, previous becomes 1, next 5, first 1 and
    // last 7.
    if (o > 0 && o < s->order && (s->previous == nullptr || o > s->previous->focusOrder)) s->previous = icon;
    if (o > s->order && o > 0 && (s->next == nullptr || o < s->next->focusOrder)) s->next = icon;
    if (o > 0 && (s->first == nullptr || o < s->first->focusOrder)) s->first = icon;
    if (o > 0 && (s->last == nullptr || o > s->last->focusOrder)) s->last = icon;

    if (!s->spatial || icon == s->from || o <= 0) return;
    Rect r;
    if (!gui_getIconRect(window, icon, &r)) return;
    int cx = (r.left + r.right) >> 1, cy = (r.bottom + r.top) >> 1;
    int32_t px, py;
    int t = imath_projectOnSegment(&px, &py, s->refX, s->refY, s->farX, s->farY, cx, cy);
    // Drops icons whose centre projects onto either end of the line, which keeps the move to icons
    // lying ahead.
    if (t == 0 || t == 256 || (px == s->refX && py == s->refY)) return;
    // Unsigned arithmetic wraps, so the square of a negative difference still comes out right: -3
    // squared gives 9.
    uint32_t dx = static_cast<uint32_t>(cx - s->refX), dy = static_cast<uint32_t>(cy - s->refY);
    uint32_t ex = static_cast<uint32_t>(cx - px), ey = static_cast<uint32_t>(cy - py);
    // Squared distance plus twice the squared offset from the line. Moving right from (50, 30), a
    // centre at (90, 30) scores 1600, while (70, 54) is nearer but scores 976 + 2 * 576 = 2128, so
    // the icon straight ahead wins.
    uint32_t score = dx * dx + dy * dy + 2 * (ex * ex + ey * ey);
    if (score < s->bestScore) {
        s->bestScore = score;
        s->found = icon;
    }
}

static void flashIcon(GuiWindow *window, GuiIcon *icon)
{
    gui_setIconPressed(window, icon, 1);
    gui_setIconPressed(window, icon, 0);
}

// The visible, enabled icon with the lowest positive tab order.
static GuiIcon *firstInTabOrder(GuiWindow *window)
{
    // Zeroed, the search has order 0 and is not spatial, so one walk yields the tab order fields;
    // first stays null if no icon qualifies.
    FocusSearch search = {};
    visitTopmostFirst(&window->icons, window, &search);
    return search.first;
}

static GuiIcon *lastDescendant(GuiIcon *icon)
{
    while (icon->children.tail != nullptr) icon = gui_last<GuiIcon>(icon->children);
    return icon;
}

static GuiWindow *lastDescendantWindow(GuiWindow *window)
{
    while (window->children.tail != nullptr) window = gui_last<GuiWindow>(window->children);
    return window;
}
