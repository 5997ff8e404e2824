// The GUI's records: read-only definitions (WindowDef, IconDef) that the window catalogue
// is generated into, the live windows and icons built from them, the visible-region
// records, and the fixed pools they come from. Running out of a pool is fatal.
#pragma once

#include "engine/general/gedlist.h"
#include "engine/general/gerect.h"

#include <cstdint>

struct GraphFont;
struct GuiWindow;
struct GuiIcon;
struct WindowDef;
struct IconDef;

// Result bits of an icon handler.
enum {
    ICON_RESULT_HANDLED = 1, // consumed
    ICON_RESULT_REDRAW = 2,  // repaint the focus window's visible area
    ICON_RESULT_NOTIFY = 4,  // send the focus window GUI_CB_NOTIFY
};

enum { TS_TOUCH_DOWN = 1, TS_TOUCH_HOLD = 2, TS_TOUCH_MOVE = 3, TS_TOUCH_UP = 4 };

// Window notices.
enum {
    GUI_CB_SHOWN = 0,
    GUI_CB_HIDDEN = 1,
    GUI_CB_FOCUS = 2,
    GUI_CB_UNFOCUS = 3,
    GUI_CB_CANCEL = 4,
    GUI_CB_NOTIFY = 5,
};

// iconRect is the icon in screen coordinates; the graphics clip is already clipRect.
using IconDrawFunction = void (*)(GuiWindow *window, GuiIcon *icon, const Rect *iconRect, const Rect *clipRect);
// key with touchType 0, or key 0 with a TS_TOUCH_ type; returns ICON_RESULT_ bits.
using IconEventHandler = int (*)(GuiWindow *window, GuiIcon *icon, int key, int touchType);
using GuiWindowCallback = void (*)(GuiWindow *window, int code);

struct WindowDef {
    GuiWindow **slot; // the live window built from this definition, or NULL
    const WindowDef *prev;
    const WindowDef *next;   // catalogue chain; child definitions chain through it too
    const WindowDef *parent; // NULL: the background window is the parent
    const WindowDef *firstChild;
    const IconDef *firstIcon;
    uint8_t alwaysRepaintClient; // never moved by copying
    uint8_t hasTitleBar;         // 20 rows above the client area
    uint32_t clientColour;
    uint32_t frameColour; // GUI_COLOUR_NONE: no frame painted
    uint32_t titleTextColour;
    uint32_t titleBackColour;
    Rect rect; // client rectangle, screen coordinates
    uint8_t fillParent;
    char *title; // 96-byte string resource buffer
    uint8_t clientFrameStyle;
    uint8_t outerFrameStyle;
    uint8_t showAtCreation; // honoured only with a parent definition
    GuiWindowCallback callback;
    GraphFont *font; // title bar
};

struct IconDef {
    GuiIcon **slot;
    const IconDef *prev;
    const IconDef *next;     // siblings
    const WindowDef *window; // NULL: never built into a window
    const IconDef *parent;
    const IconDef *firstChild;
    Rect rect;           // relative to the parent icon's left and top, or to the window origin
    uint32_t backColour; // GUI_COLOUR_NONE: the parent's background shows
    uint32_t highlightColour;
    uint32_t foreColour;
    IconDrawFunction draw;
    IconEventHandler handler;
    uint8_t frameStyle;
    void *data;
    uint16_t maxLength; // of the text buffer in data, with its terminator
    uint8_t alignment;  // bits 0-1 horizontal (1 left, 2 right), bits 2-3 vertical (4 top, 8 bottom)
    uint8_t visible;
    uint8_t aux;
    int16_t focusOrder; // above 0: can take the focus and be touched
    uint8_t disabled;
    GraphFont *font; // NULL keeps the current font
};

constexpr int GUI_TITLE_SIZE = 96;

// The list links come first (GeDListNode), as in every pooled record.
struct GuiWindow : GeDListNode {
    GuiWindow *parent; // NULL only for the background window
    GeDList children;  // topmost first
    GeDList icons;     // drawing order: later icons lie on top
    uint8_t alwaysRepaintClient;
    uint8_t hasTitleBar;
    uint32_t clientColour;
    uint32_t frameColour;
    uint32_t titleTextColour;
    uint32_t titleBackColour;
    GuiWindowCallback callback;
    int32_t scrollX; // never below 0
    int32_t scrollY; // never above 0
    Rect clientRect;
    uint8_t fillParent;
    char title[GUI_TITLE_SIZE];
    uint8_t clientFrameStyle;
    uint8_t outerFrameStyle;
    uint8_t shown; // the window itself; effectively shown needs every ancestor shown too
    GuiIcon *focusIcon;
    GeDList frameIcons;
    GeDList titleIcons;
    GeDList regions;
    uint8_t hasVisibleArea;
    int32_t originX; // clientRect.left - scrollX
    int32_t originY; // clientRect.top - scrollY
    Rect visibleRect;
    Rect outerRect;
    Rect frameStrips[4]; // outerRect minus clientRect: above, below, left, right
    int32_t topInset;
    int32_t sideInset;
    int32_t originShiftX; // of the last reconfiguration
    int32_t originShiftY;
    int32_t moveShiftX;
    int32_t moveShiftY;
    uint8_t repaintKind[5]; // per region kind: repaint instead of copy
    GraphFont *font;
    const WindowDef *def;
};

struct GuiIcon : GeDListNode {
    GuiIcon *parent;
    GeDList children;
    Rect rect;
    uint32_t backColour;
    uint32_t highlightColour;
    uint32_t foreColour;
    IconDrawFunction draw;
    IconEventHandler handler;
    uint8_t frameStyle;
    void *data;
    uint8_t alignment;
    uint8_t visible;
    uint8_t pressed;
    uint8_t aux;
    int16_t focusOrder;
    uint8_t disabled;
    GraphFont *font;
    const IconDef *def;
};

// Region kinds: 0..3 the frame strips, 4 the client area; 255 an uncovered area.
enum {
    GUI_REGION_ABOVE = 0,
    GUI_REGION_BELOW = 1,
    GUI_REGION_LEFT = 2,
    GUI_REGION_RIGHT = 3,
    GUI_REGION_CLIENT = 4,
    GUI_REGION_EXPOSED = 255,
};

struct WindowRegion : GeDListNode {
    Rect rect;
    uint8_t kind;
};

struct WorkRegion : GeDListNode {
    Rect rect;
    uint8_t kind;
    GuiWindow *window; // NULL for GUI_REGION_EXPOSED
};

// Pool sizes.
constexpr int GUI_MAX_WINDOWS = 15;
constexpr int GUI_MAX_WINDOW_REGIONS = 480;
constexpr int GUI_MAX_WORK_REGIONS = 120;
constexpr int GUI_MAX_ICONS = 240;

// The typed neighbours of pooled records.
template <typename T> T *gui_next(const T *record) { return static_cast<T *>(record->next); }
template <typename T> T *gui_prev(const T *record) { return static_cast<T *>(record->prev); }
template <typename T> T *gui_first(const GeDList &list) { return static_cast<T *>(list.head); }
template <typename T> T *gui_last(const GeDList &list) { return static_cast<T *>(list.tail); }

// Each allocator ends the program when its pool is exhausted. Should the exit path need
// the same pool again, it gets NULL instead of a second fatal exit.
GuiWindow *gui_allocateWindow(GuiWindow *parent);
void gui_freeWindow(GuiWindow *window);
GuiIcon *gui_allocateIcon(GeDList *list, GuiIcon *parentIcon);
void gui_freeIcon(GeDList *list, GuiIcon *icon);
void gui_freeIconTree(GeDList *list, GuiIcon *icon);
WindowRegion *gui_allocateWindowRegion(GuiWindow *window, const Rect *rect, int kind);
void gui_freeWindowRegion(GuiWindow *window, WindowRegion *region);
void gui_resetWindowRegions(GuiWindow *window);
WorkRegion *gui_allocateWorkRegion(GeDList *list, const Rect *rect, int kind, GuiWindow *window);
void gui_freeWorkRegion(GeDList *list, WorkRegion *region);
void gui_resetWorkRegions();
void gui_resetIconPool();
void gui_resetPools();

// Records in use, for tests and benchmarks.
int gui_windowsInUse();
int gui_iconsInUse();
int gui_windowRegionsInUse();
