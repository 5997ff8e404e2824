// The GUI event layer: the posted-message queue, the registry of windows and their procedures,
// modal windows, focus and timers. Walks keep their next entry so removals during a call are safe.
#include "apps/guiex.h"

#include "apps/errors.h"
#include "apps/main.h"
#include "guicore/guifocus.h"
#include "guicore/guiregion.h"
#include "guicore/guiwin.h"
#include "guicore/resource.h"
#include "platform/fwreset.h"
#include "platform/platform.h"

#include <cstdio>

namespace {

// Carries messages from their senders to window procedures. Posted messages wait in a queue that
// guiex_processEvents empties after running the timers; sent ones go out at once through
// guiex_sendEvent, which asks the root callback first, then applies the modal filter, then calls
// one window's procedure or broadcasts. The default procedure handles what a window's own
// procedure leaves unhandled. Windows and timers live in fixed arrays whose used entries move
// between an active and a free list, so serial numbers tell a reused entry from its predecessor.
// Ending a modal window destroys it and posts its result to the parent or the root.
struct GuiexState {
    uint8_t initialised;
    GuiWindow *modalWindow;
    uint32_t lastTimerRun; // ms
    GuiWindow *rootWindow;
    RootCallback rootCallback;
    GeDList registry; // registration order
    GeDList freeEntries;
    GeDList timers; // creation order
    GeDList freeTimers;
    EventFifo fifo;
    int windowMax; // registry entries ever handed out
    int timerMax;  // timer entries ever handed out
};

GuiexState s;
// Entries are taken from the free list first; windowMax moves up only when that list is empty, so
// it is also the index of the first entry not yet used. The timers work the same way with
// timerMax.
GuiexWindowEntry s_entries[MAX_WINDOWS];
GuiexTimer s_timers[MAX_TIMERS];
// Both serials stay outside GuiexState, so guiex_reset does not restart them and a number from
// before a reset is not handed out again soon after it.
uint32_t s_timerSerial;
uint32_t s_entrySerial;

// Walks that call out (broadcasts, timer runs) keep their next entry here, so that a window
// or timer removed meanwhile moves the walk on instead of leaving it in the free list.
constexpr int kMaxWalks = 8;
// Holds the addresses of the local `next` variables of the broadcasts now running, the innermost
// last, so that guiex_destroyWindow can correct them.
GuiexWindowEntry **s_entryWalks[kMaxWalks];
int s_entryWalkDepth;
GuiexTimer *s_timerWalkNext;

} // namespace

static void deliver(GuiexWindowEntry *entry, int32_t message, int32_t p1, int32_t p2);
static void broadcast(int32_t message, int32_t p1, int32_t p2);
static bool timerMatches(const GuiexTimer *t, const GuiWindow *window, int32_t id, TimerCallback callback);
static void fireTimer(GuiexTimer *t);
static void removeTimer(GuiexTimer *t);
static bool isRegisteredOrRoot(const GuiWindow *window);
static unsigned hexOf(const void *p);

// Does its work only once, so the entry points can call it freely and no caller depends on a
// start-up order.
void guiex_init()
{
    if (s.initialised) return;
    s = GuiexState{};
    s.initialised = 1;
    eventfifo_init(&s.fifo);
}

void guiex_reset()
{
    // Clearing the state also clears `initialised`, which lets guiex_init below set up the queue
    // again. The lists are merely forgotten: no window is destroyed and no WM_GUI_DESTROY is sent.
    s = GuiexState{};
    s_entryWalkDepth = 0;
    s_timerWalkNext = nullptr;
    guiex_init();
}
FW_RESET(guiex_reset, FWRESET_APPS);

void guiex_postEvent(GuiWindow *window, int32_t message, int32_t param1, int32_t param2)
{
    guiex_init();
    EventMessage m = {window, message, param1, param2};
    // With a full queue the new message is lost and the caller is not told; the messages already
    // waiting stay.
    if (!eventfifo_put(&s.fifo, &m)) os_debugPrintf("Message buffer full, dropping event message.\n");
}

int guiex_sendEvent(GuiWindow *window, int32_t message, int32_t p1, int32_t p2)
{
    // The root callback is stored together with the root window, so testing the window also guards
    // the call. A message it consumes reaches neither the filter nor a procedure.
    if (s.rootWindow != nullptr && s.rootCallback(window, message, p1, p2) != 0) return 1;
    // Only keys, updates and timer messages are held back from windows under a modal one. Others,
    // such as WM_GUI_DESTROY or WM_GUI_MODAL, still arrive, since a covered window must learn that
    // it is closing or that its child has ended.
    if (s.modalWindow != nullptr && window != nullptr && window != s.modalWindow &&
        (message == WM_GUI_KEY || message == WM_GUI_UPDATE || message == WM_GUI_TIMER)) {
        os_debugPrintf("dropping event %d for window %p,(%d,%d). Not modal window\n", message,
                       static_cast<void *>(window), p1, p2);
        return 0;
    }
    // A null window means a broadcast, which counts as delivered even if no window is registered.
    if (window == nullptr) {
        broadcast(message, p1, p2);
        return 1;
    }
    GuiexWindowEntry *entry = guiex_findWindow(window);
    if (entry == nullptr) return 0;
    deliver(entry, message, p1, p2);
    return 1;
}

int guiex_processEvents(int count)
{
    guiex_init();
    // Timers run before the queue is read, so a window timer that is due now can have its message
    // dispatched in this same call.
    guiex_runTimers();
    EventMessage m;
    // The count is tested before a message is taken out, so none is lost at the limit. Messages
    // posted by the handlers count too, which keeps handlers that go on posting from holding the
    // caller here.
    for (int i = 0; i < count && eventfifo_get(&s.fifo, &m); i++)
        guiex_sendEvent(m.window, m.message, m.param1, m.param2);
    return !eventfifo_isEmpty(&s.fifo);
}

GuiWindow *guiex_createWindow(int resourceId, WndProc proc)
{
    guiex_init();
    // A definition can have one living instance, because windows are looked up by resource id.
    if (GET_WINDOW(resourceId) != nullptr) {
        char message[64];
        std::snprintf(message, sizeof message, "Cannot create window %d, instance already exists", resourceId);
        errors_assertFailedMsg(__FILE__, __LINE__, "GET_WINDOW(res) == NULL", message);
    }
    const WindowDef *def = resource_getWindowDef(resourceId);
    if (def == nullptr) {
        os_debugPrintf("guiex_createWindow(): No window definition %d\n", resourceId);
        return nullptr;
    }
    GuiWindow *window = gui_createWindowFromDef(def);
    if (window == nullptr) return nullptr;

    // Reuses the entry that has been free the longest: freed entries are appended at the tail and
    // taken from the head.
    GuiexWindowEntry *entry = static_cast<GuiexWindowEntry *>(s.freeEntries.head);
    if (entry != nullptr) {
        gedlist_unlink(&s.freeEntries, entry);
    } else {
        int windowMax = s.windowMax;
        FW_ASSERT_MSG(windowMax < MAX_WINDOWS, "Problem registering GUI event. Too many open windows");
        entry = &s_entries[s.windowMax++];
    }
    *entry = GuiexWindowEntry{};
    entry->window = window;
    entry->proc = proc;
    entry->serial = ++s_entrySerial;
    // The registry's tail counts as the topmost window, for guiex_setFocus and guiex_endModal. The
    // entry must be in the list before WM_GUI_CREATE is sent, or guiex_findWindow would not find
    // the procedure.
    gedlist_append(&s.registry, entry);
    guiex_sendEvent(window, WM_GUI_CREATE, 0, 0);
    return window;
}

GuiWindow *guiex_createRootWindow(int resourceId, RootCallback callback)
{
    guiex_init();
    if (s.rootWindow != nullptr) {
        os_debugPrintf("GUIEx error Root Window already created.\n");
        return nullptr;
    }
    GuiWindow *w = gui_createWindowFromDef(resource_getWindowDef(resourceId));
    FW_ASSERT_MSG(w != NULL, "Error creating root GUI window. Not enough memory.\n");
    // Set before WM_GUI_CREATE so that the callback receives that message. The root gets no
    // registry entry: what its callback leaves unhandled goes to no procedure.
    s.rootWindow = w;
    s.rootCallback = callback;
    guiex_sendEvent(w, WM_GUI_CREATE, 0, 0);
    return w;
}

// Returns 0 for a window that is not registered, which includes the root and a window already
// destroyed.
int guiex_destroyWindow(GuiWindow *window)
{
    guiex_init();
    GuiexWindowEntry *entry = guiex_findWindow(window);
    if (entry == nullptr) return 0;
    // Hiding and WM_GUI_DESTROY come first, while the entry, the timers and the window itself
    // still exist for the procedure to use.
    gui_showWindow(window, 0);
    guiex_sendEvent(window, WM_GUI_DESTROY, 0, 0);
    for (GuiexTimer *t = static_cast<GuiexTimer *>(s.timers.head); t != nullptr;) {
        // The successor is read before removeTimer, which moves t to the free list and so changes
        // its link.
        GuiexTimer *next = static_cast<GuiexTimer *>(t->next);
        if (t->window == window) removeTimer(t);
        t = next;
    }
    // Queued messages would otherwise reach whichever window reuses this record.
    eventfifo_removeWindow(&s.fifo, window);
    if (s.modalWindow == window) s.modalWindow = nullptr;
    gui_destroyWindow(window);

    // Must come before the unlinking below, while entry->next still leads on in the registry. A
    // broadcast about to visit this entry then continues with the one behind it.
    for (int i = 0; i < s_entryWalkDepth; i++)
        if (*s_entryWalks[i] == entry) *s_entryWalks[i] = static_cast<GuiexWindowEntry *>(entry->next);
    // Modal children forget the parent: its record may soon hold another window.
    for (GeDListNode *n = s.registry.head; n != nullptr; n = n->next) {
        GuiexWindowEntry *other = static_cast<GuiexWindowEntry *>(n);
        if (other->parent == window) other->parent = nullptr;
    }
    gedlist_unlink(&s.registry, entry);
    // A null window marks the entry as gone; a broadcast that was calling this window compares it
    // on return.
    entry->window = nullptr;
    gedlist_append(&s.freeEntries, entry);
    return 1;
}

// Returns at once and does not wait for the window to close. The result comes later as
// WM_GUI_MODAL, posted by guiex_endModal.
int guiex_doModal(GuiWindow *parent, GuiWindow *window)
{
    if (window == nullptr) {
        os_debugPrintf("guiex_doModal(...): Error during GUI modal call. Invalid window pointer.\n");
        return 0;
    }
    GuiexWindowEntry *entry = guiex_findWindow(window);
    if (entry == nullptr) {
        os_debugPrintf("guiex_doModal(...): Error during GUI modal call. Window not found.\n");
        return 0;
    }
    entry->modal = 1;
    entry->parent = parent;
    // Set before the window is shown, so the filter already favours it while the messages of
    // showing go out.
    s.modalWindow = window;
    gui_showWindow(window, 1);
    return 1;
}

void guiex_endModal(GuiWindow *window, int result)
{
    if (result == GUI_IDMENU) gui_freezeDisplay(1);
    if (window != s.modalWindow) {
        os_debugPrintf("guiex_endModal(): Closing other window (modalWindow = 0x%x, w = 0x%x)\n", hexOf(s.modalWindow),
                       hexOf(window));
        // If no modal window is recorded, the one ending is treated as the top one and takes the
        // full path below.
        if (s.modalWindow == nullptr) s.modalWindow = window;
    }
    // Worked out now because guiex_destroyWindow clears s.modalWindow when it destroys that
    // window.
    bool wasTop = window == s.modalWindow;
    GuiexWindowEntry *modalO = guiex_findWindow(window);
    FW_ASSERT_MSG(modalO != NULL, "Error during GUI modal call. Window not found.\n");
    // Parent and resource id are copied first: after the destruction the entry is in the free list
    // and the window is gone.
    GuiWindow *parent = modalO->parent;
    int resourceId = resource_getWindowId(window);
    guiex_destroyWindow(window);

    // Looked up only after the destruction, since the handlers run there may have closed the
    // parent as well. The root and the background window are not found here either.
    GuiexWindowEntry *parentEntry = parent != nullptr ? guiex_findWindow(parent) : nullptr;
    if (!wasTop) {
        // A window below the top one ended: the top window keeps its modal filter.
        if (parentEntry != nullptr) guiex_postEvent(parent, WM_GUI_MODAL, resourceId, result);
        return;
    }
    if (parentEntry != nullptr) {
        // Modal windows can be stacked: if modal A opened B, ending B makes A the filter's window
        // again. A parent that is not modal lifts the filter.
        s.modalWindow = parentEntry->modal ? parent : nullptr;
        // A box over a window that took no focus back (the map's pop-up under the power-off hint)
        // left nobody holding the keys until that window ended.
        if (gui_focusWindow == nullptr && gui_isWindowShown(parent)) gui_setFocus(parent, parent->focusIcon);
        // Posted, not sent, so the parent handles the result from the queue after this call has
        // returned.
        guiex_postEvent(parent, WM_GUI_MODAL, resourceId, result);
    } else {
        // The start-up windows and the main menu end into the root or the background window,
        // which are not registered: no error.
        if (parent != s.rootWindow && parent != gui_backgroundWindow)
            os_debugPrintf("GUIEx error.. Last modal window destroyed.\n");
        s.modalWindow = nullptr;
        if (s.rootWindow != nullptr) guiex_postEvent(s.rootWindow, WM_GUI_MODAL, resourceId, result);
        // A box opened over a screen without a focusable control (the map) ends into the
        // background; nobody would hold the keys again, so the topmost shown window takes them.
        auto *top = static_cast<GuiexWindowEntry *>(s.registry.tail);
        if (gui_focusWindow == nullptr && top != nullptr && gui_isWindowShown(top->window))
            gui_setFocus(top->window, top->window->focusIcon);
    }
}

GuiWindow *guiex_getModalWindow() { return s.modalWindow; }

// The window must be registered. One that was not made modal gives null, as does a modal one whose
// parent has been destroyed.
GuiWindow *guiex_getModalParent(GuiWindow *window)
{
    GuiexWindowEntry *modalO = guiex_findWindow(window);
    FW_ASSERT_MSG(modalO != NULL, "Error during GUI parent modal call. Window not found.\n");
    return modalO->modal ? modalO->parent : nullptr;
}

GuiWindow *guiex_getRootWindow() { return s.rootWindow; }

void guiex_setFocus(GuiWindow *window, GuiIcon *icon)
{
    if (window == nullptr) {
        gui_setFocus(nullptr, icon);
        return;
    }
    GuiexWindowEntry *o = guiex_findWindow(window);
    FW_ASSERT(o != NULL);
    // Only the newest registered window may take the focus; a request for one below it is logged
    // and ignored.
    if (o != static_cast<GuiexWindowEntry *>(s.registry.tail)) {
        os_debugPrintf("guiex_setFocus(): Not topmost window\n");
        return;
    }
    gui_setFocus(window, icon);
}

GuiexWindowEntry *guiex_findWindow(const GuiWindow *window)
{
    for (GeDListNode *n = s.registry.head; n != nullptr; n = n->next) {
        GuiexWindowEntry *entry = static_cast<GuiexWindowEntry *>(n);
        if (entry->window == window) return entry;
    }
    return nullptr;
}

// Runs when a window's procedure returned 0, so a procedure that returns non-zero for a message
// suppresses the behaviour here.
int guiex_defaultWndProc(GuiWindow *window, int32_t message, int32_t p1, int32_t p2)
{
    switch (message) {
    case WM_GUI_SETFOCUS:
        // Key repeat goes back to the standard timing with each focus change, so a window that
        // wants its own timing must set it and return non-zero.
        main_setKeyRepeatDelay(500);
        main_setKeyRepeatInterval(300);
        break;
    case WM_GUI_KEY: {
        int key = p2 & 0xFF;
        // The focused controls get the key first. Only a cancel key they leave unused closes the
        // window, through guiex_endModal if it is modal so that the parent gets a result.
        if (gui_handleKey(key) || key != KEY_CANCEL) break;
        GuiexWindowEntry *entry = guiex_findWindow(window);
        if (entry == nullptr) break;
        if (entry->modal) guiex_endModal(window, GUI_IDCANCEL);
        else guiex_destroyWindow(window);
        break;
    }
    case WM_GUI_CANCEL: {
        GuiexWindowEntry *entry = guiex_findWindow(window);
        // Unlike the cancel key, this message leaves a window that is not modal open.
        if (entry != nullptr && entry->modal) guiex_endModal(window, GUI_IDCANCEL);
        break;
    }
    case WM_GUI_TOUCH_DOWN:
    case WM_GUI_TOUCH_HOLD:
    case WM_GUI_TOUCH_MOVE:
    case WM_GUI_TOUCH_UP:
        // The touch messages are numbered in sequence, so the difference selects the touch type:
        // WM_GUI_TOUCH_MOVE is 16 - 14 = 2 past TS_TOUCH_DOWN. The cast restores the sign of y:
        // 0x0064FFFE gives x 100 and y -2.
        gui_handleTouch(message - WM_GUI_TOUCH_DOWN + TS_TOUCH_DOWN, p1 >> 16, static_cast<int16_t>(p1 & 0xFFFF));
        break;
    default: break;
    }
    return 0;
}

void guiex_handleWindowEvent(GuiWindow *window, int notice)
{
    guiex_init();
    if (!isRegisteredOrRoot(window)) return;
    // Indexed directly by the notice, so the order must match the GUI_CB_ values from GUI_CB_SHOWN
    // to GUI_CB_CANCEL, starting at 0.
    static const int32_t kMessages[] = {WM_GUI_SHOW, WM_GUI_HIDE, WM_GUI_SETFOCUS, WM_GUI_KILLFOCUS, WM_GUI_CANCEL};
    if (notice >= GUI_CB_SHOWN && notice <= GUI_CB_CANCEL) {
        guiex_sendEvent(window, kMessages[notice], 0, 0);
    } else if (notice == GUI_CB_NOTIFY && window->focusIcon != nullptr) {
        guiex_sendEvent(window, WM_GUI_NOTIFY, resource_getIconId(window->focusIcon), 0);
    }
}

int guiex_handleIconEvent(GuiWindow *window, GuiIcon *icon, int key, int touchType)
{
    guiex_init();
    // A touch counts on release, not on contact. The notice is posted, so the window handles it
    // after the icon's own processing has finished.
    if (isRegisteredOrRoot(window) && (key == KEY_ENTER || touchType == TS_TOUCH_UP))
        guiex_postEvent(window, WM_GUI_NOTIFY, resource_getIconId(icon), 0);
    return 0;
}

void guiex_setTimer(GuiWindow *window, uint32_t periodMs, int32_t id, TimerCallback callback)
{
    guiex_init();
    // A timer needs a window or a callback to fire at; with neither, the request is ignored.
    if (window == nullptr && callback == nullptr) return;
    for (GeDListNode *n = s.timers.head; n != nullptr; n = n->next) {
        GuiexTimer *t = static_cast<GuiexTimer *>(n);
        if (!timerMatches(t, window, id, callback)) continue;
        // A re-set timer fires at the next run, then runs with the new period.
        t->period = periodMs;
        // Any elapsed time then brings it to zero or below. A new timer, in contrast, first waits
        // its full period.
        t->remaining = 0;
        return;
    }
    GuiexTimer *t = static_cast<GuiexTimer *>(s.freeTimers.head);
    if (t != nullptr) {
        gedlist_unlink(&s.freeTimers, t);
    } else {
        int timerMax = s.timerMax;
        FW_ASSERT_MSG(timerMax < MAX_TIMERS, "Error setting timer. No more timers available.\n");
        t = &s_timers[s.timerMax++];
    }
    *t = GuiexTimer{};
    t->window = window;
    // With a window given, the callback is dropped: the timer fires as a message to that window.
    t->callback = window == nullptr ? callback : nullptr;
    t->period = periodMs;
    t->id = id;
    t->remaining = static_cast<int32_t>(periodMs);
    t->serial = ++s_timerSerial;
    gedlist_append(&s.timers, t);
}

int guiex_isTimerSet(GuiWindow *window, int32_t id, TimerCallback callback)
{
    guiex_init();
    for (GeDListNode *n = s.timers.head; n != nullptr; n = n->next)
        if (timerMatches(static_cast<GuiexTimer *>(n), window, id, callback)) return 1;
    return 0;
}

// Only stops future firings: a WM_GUI_TIMER already posted stays in the queue and is still
// dispatched.
void guiex_killTimer(GuiWindow *window, int32_t id, TimerCallback callback)
{
    guiex_init();
    for (GuiexTimer *t = static_cast<GuiexTimer *>(s.timers.head); t != nullptr;) {
        GuiexTimer *next = static_cast<GuiexTimer *>(t->next);
        if (timerMatches(t, window, id, callback)) removeTimer(t);
        t = next;
    }
}

void guiex_runTimers()
{
    guiex_init();
    uint32_t now = osTime();
    // If no time has passed, or the clock has gone back, nothing fires and counting starts again
    // from the present value.
    if (now <= s.lastTimerRun) {
        s.lastTimerRun = now;
        return;
    }
    int32_t elapsed = static_cast<int32_t>(now - s.lastTimerRun);
    s.lastTimerRun = now;

    GuiexTimer *saved = s_timerWalkNext; // a run started from inside a callback
    GuiexTimer *t = static_cast<GuiexTimer *>(s.timers.head);
    while (t != nullptr) {
        s_timerWalkNext = static_cast<GuiexTimer *>(t->next);
        // With 300 ms remaining and 450 elapsed, the timer reaches -150, fires once and is
        // reloaded with its full period. The overshoot is not carried over, and periods missed
        // during a long pause are not made up.
        t->remaining -= elapsed;
        if (t->remaining > 0) {
            t = s_timerWalkNext;
            continue;
        }
        uint32_t serial = t->serial;
        fireTimer(t);
        // The callback may have removed this timer. Its entry then either lies in the free list
        // with both targets null or already serves a new timer under another serial; in both cases
        // its link no longer belongs to this walk.
        bool removed = t->serial != serial || (t->window == nullptr && t->callback == nullptr);
        if (removed) {
            t = s_timerWalkNext;
            continue;
        }
        // Reloaded after the callback, so a timer that re-sets itself keeps its new period.
        t->remaining = static_cast<int32_t>(t->period);
        // Read again, because the callback may have appended a timer behind this one since the
        // walk's next entry was saved.
        t = static_cast<GuiexTimer *>(t->next);
    }
    s_timerWalkNext = saved;
}

int guiex_triggerTimer(int32_t id)
{
    guiex_init();
    for (GeDListNode *n = s.timers.head; n != nullptr; n = n->next) {
        GuiexTimer *t = static_cast<GuiexTimer *>(n);
        if (t->id != id) continue;
        // The first timer with this id fires, whichever window or callback it belongs to. Its
        // remaining time is untouched, so the regular firing still follows.
        fireTimer(t);
        return 1;
    }
    os_debugPrintf("guiex_triggerTimer(): No timer with id %d\n", id);
    return 0;
}

static void deliver(GuiexWindowEntry *entry, int32_t message, int32_t p1, int32_t p2)
{
    // Copied first, because the procedure may destroy the window, which clears entry->window.
    GuiWindow *window = entry->window;
    if (entry->proc(window, message, p1, p2) == 0) guiex_defaultWndProc(window, message, p1, p2);
}

static void broadcast(int32_t message, int32_t p1, int32_t p2)
{
    if (s_entryWalkDepth >= kMaxWalks) {
        os_debugPrintf("guiex_sendEvent(): Broadcasts nested too deep, dropping event %d\n", message);
        return;
    }
    GuiexWindowEntry *next = nullptr;
    s_entryWalks[s_entryWalkDepth++] = &next;
    GuiexWindowEntry *o = static_cast<GuiexWindowEntry *>(s.registry.head);
    while (o != nullptr) {
        next = static_cast<GuiexWindowEntry *>(o->next);
        GuiWindow *window = o->window;
        uint32_t serial = o->serial;
        // Tested anew for each entry, so a modal window opened or closed by a handler changes who
        // receives the rest of the broadcast.
        if (s.modalWindow == nullptr || window == s.modalWindow) {
            deliver(o, message, p1, p2);
            if (o->window != window || o->serial != serial) {
                // The window went away during the call; `next` was moved on if it went too.
                o = next;
                continue;
            }
            if (o->next != next) {
                os_debugPrintf("guiex_sendEvent(): Window added by event handler (next == 0x%x, "
                               "o->next == 0x%x, ev == %d)\n",
                               hexOf(next), hexOf(o->next), message);
                // If o was last, `next` was null; a window created by the handler now follows it
                // and receives the message too.
                next = static_cast<GuiexWindowEntry *>(o->next);
            }
        }
        o = next;
    }
    // Nested broadcasts finish before the outer one goes on, so the last slot is the one this call
    // took.
    s_entryWalkDepth--;
}

// Window timers match by window and id, callback timers by callback and id.
static bool timerMatches(const GuiexTimer *t, const GuiWindow *window, int32_t id, TimerCallback callback)
{
    if (window != nullptr) return t->window == window && t->id == id;
    return callback != nullptr && t->callback == callback && t->id == id;
}

static void fireTimer(GuiexTimer *t)
{
    // A window timer passes through the queue and meets the modal filter on dispatch; a callback
    // timer runs here directly, whether a modal window is open or not.
    if (t->window != nullptr) guiex_postEvent(t->window, WM_GUI_TIMER, t->id, 0);
    else if (t->callback != nullptr) t->callback(nullptr, WM_GUI_TIMER, t->id, 0);
}

static void removeTimer(GuiexTimer *t)
{
    // Must precede the unlinking, while t->next still points into the active list.
    if (t == s_timerWalkNext) s_timerWalkNext = static_cast<GuiexTimer *>(t->next);
    t->window = nullptr;
    t->callback = nullptr;
    gedlist_unlink(&s.timers, t);
    gedlist_append(&s.freeTimers, t);
}

static bool isRegisteredOrRoot(const GuiWindow *window)
{
    // The root window has no registry entry, so it needs its own test.
    return window != nullptr && (window == s.rootWindow || guiex_findWindow(window) != nullptr);
}

// Keeps only the low 32 bits where pointers are wider, to suit the %x in the log texts.
static unsigned hexOf(const void *p) { return static_cast<unsigned>(reinterpret_cast<uintptr_t>(p)); }
