// The GUI event layer: message numbers, the queue of posted messages, the registry of
// window instances with their procedures, the root callback that sees every message first,
// modal windows with their results, and the timers.
#pragma once

#include "apps/eventfifo.h"
#include "engine/general/gedlist.h"

#include <cstdint>

struct GuiWindow;
struct GuiIcon;

enum {
    WM_GUI_SHOW = 1,
    WM_GUI_HIDE = 2,
    WM_GUI_SETFOCUS = 3,
    WM_GUI_KILLFOCUS = 4,
    WM_GUI_KEY = 5, // param2 = key code
    WM_GUI_CREATE = 6,
    WM_GUI_DESTROY = 7,
    WM_GUI_UPDATE = 8,
    WM_GUI_MODAL = 9,  // param1 = the child's resource id, param2 = its result
    WM_GUI_TIMER = 10, // param1 = timer id
    WM_GUI_CANCEL = 11,
    WM_GUI_NOTIFY = 13,     // param1 = the icon's resource id
    WM_GUI_TOUCH_DOWN = 14, // param1 = x << 16 | (y & 0xFFFF)
    WM_GUI_TOUCH_HOLD = 15,
    WM_GUI_TOUCH_MOVE = 16,
    WM_GUI_TOUCH_UP = 17,
    WM_GUI_CHAR = 18, // param2 = a character typed on a PC keyboard (Windows-1252)
    WM_LOAD_STEP = 1001, // param1 = phase
};

// Modal results.
enum {
    GUI_IDCANCEL = 0,
    GUI_IDOK = 1,
    GUI_IDBUTTON1 = 6,
    GUI_IDBUTTON2 = 7,
    GUI_IDTIMEOUT = 8,
    GUI_IDMENU = 9, // close the whole modal chain back to the menu
};

// Non-zero: handled (a root callback's non-zero result consumes the message).
using WndProc = int (*)(GuiWindow *window, int32_t message, int32_t param1, int32_t param2);
using RootCallback = WndProc;
// Called as fn(NULL, WM_GUI_TIMER, id, 0).
using TimerCallback = WndProc;

constexpr int MAX_WINDOWS = 20;
constexpr int MAX_TIMERS = 30;

struct GuiexWindowEntry : GeDListNode {
    GuiWindow *window;
    WndProc proc;
    uint8_t modal;
    GuiWindow *parent; // set when made modal
    uint32_t serial;   // tells a reused entry from the one it was
};

struct GuiexTimer : GeDListNode {
    GuiWindow *window;      // window timer, else NULL
    TimerCallback callback; // callback timer, else NULL
    uint32_t period;        // ms
    int32_t id;
    int32_t remaining; // ms
    uint32_t serial;   // tells a reused entry from the one it was
};

void guiex_init();
// Everything back to power-on, for tests.
void guiex_reset();

void guiex_postEvent(GuiWindow *window, int32_t message, int32_t param1, int32_t param2);
// 1 when the message reached the root callback or a registered window.
int guiex_sendEvent(GuiWindow *window, int32_t message, int32_t param1, int32_t param2);
// Runs the timers, then dispatches at most count messages; 1 while messages remain.
int guiex_processEvents(int count);

GuiWindow *guiex_createWindow(int resourceId, WndProc proc);
GuiWindow *guiex_createRootWindow(int resourceId, RootCallback callback);
int guiex_destroyWindow(GuiWindow *window);
int guiex_doModal(GuiWindow *parent, GuiWindow *window);
void guiex_endModal(GuiWindow *window, int result);
GuiWindow *guiex_getModalWindow();
GuiWindow *guiex_getModalParent(GuiWindow *window);
GuiWindow *guiex_getRootWindow();
void guiex_setFocus(GuiWindow *window, GuiIcon *icon);
GuiexWindowEntry *guiex_findWindow(const GuiWindow *window);
int guiex_defaultWndProc(GuiWindow *window, int32_t message, int32_t param1, int32_t param2);
// The notification function of every window definition, and the default icon handler.
void guiex_handleWindowEvent(GuiWindow *window, int notice);
int guiex_handleIconEvent(GuiWindow *window, GuiIcon *icon, int key, int touchType);

void guiex_setTimer(GuiWindow *window, uint32_t periodMs, int32_t id, TimerCallback callback);
int guiex_isTimerSet(GuiWindow *window, int32_t id, TimerCallback callback);
void guiex_killTimer(GuiWindow *window, int32_t id, TimerCallback callback);
void guiex_runTimers();
int guiex_triggerTimer(int32_t id);
