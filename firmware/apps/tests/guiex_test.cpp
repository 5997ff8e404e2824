// Tests of the GUI event layer: the 100th message is dropped and logged, broadcasts survive
// self-destruction, modal chains and filters hold, and timers fire, reload and die safely.
#include "apps/guiex.h"

#include "guicore/resource.h"
#include "guicore/tests/guitest.h"

#include <string>
#include <vector>

namespace {

// Drives the event layer through its public calls and compares what the window procedures and the
// root callback were given. Each delivery is logged with its window and arguments, so tests can
// check both the order and the absence of messages. Sent messages arrive during the call, while
// posted ones wait until the queue is processed. Timer tests move the host clock by hand and run
// the timers at chosen moments. The logs and switches are globals because the callbacks are plain
// functions, and the fixture resets them before each test.
struct Delivery {
    GuiWindow *window;
    int32_t message, p1, p2;
    bool operator==(const Delivery &) const = default;
};

// Creating a window already logs WM_GUI_CREATE, so tests clear this log just before the step they
// examine.
std::vector<Delivery> g_log;     // what window procedures received
std::vector<Delivery> g_rootLog; // what the root callback saw
int g_consumeAtRoot;             // message number the root callback consumes
GuiWindow *g_selfDestroyOn;      // this window destroys itself on WM_GUI_UPDATE

// Returning 1 marks the message as handled, which keeps the default procedure from acting on it.
// The destruction happens while the window's own message is still being delivered, the hard case
// for a broadcast.
int recordingProc(GuiWindow *w, int32_t message, int32_t p1, int32_t p2)
{
    g_log.push_back({w, message, p1, p2});
    if (message == WM_GUI_UPDATE && w == g_selfDestroyOn) guiex_destroyWindow(w);
    return 1;
}

// Lets the default procedure act after recording.
int defaultingProc(GuiWindow *w, int32_t message, int32_t p1, int32_t p2)
{
    g_log.push_back({w, message, p1, p2});
    return 0;
}

// SetUp sets g_consumeAtRoot to -1, which matches none of the messages used here, so by default
// the callback watches without stopping anything.
int rootCallback(GuiWindow *w, int32_t message, int32_t p1, int32_t p2)
{
    g_rootLog.push_back({w, message, p1, p2});
    return message == g_consumeAtRoot;
}

// The window ids 1 to 5 double as indexes into the slots, definitions, titles and resource table.
// The button entries follow at 6 and 7, so a new window id also means moving these two.
enum { IDW_ROOT = 1, IDW_A, IDW_B, IDW_C, IDW_D, kWindows = 5, IDI_A_BUTTON = 6, IDI_A_BUTTON_OVER = 7 };

GuiWindow *g_slots[kWindows + 1];
char g_titles[kWindows + 1][GUI_TITLE_SIZE];
WindowDef g_defs[kWindows + 1];
GuiIcon *g_buttonSlot;
IconDef g_button;
// Nine entries: a blank one at 0, five windows, two for the button and a blank one at the end,
// index kWindows + 3 = 8.
ResourceEntry g_table[kWindows + 4];

class Guiex : public GuiFixture {
  protected:
    void SetUp() override
    {
        GuiFixture::SetUp();
        startGui(16);
        // The event layer keeps its registry, queue and timers outside the fixture, so whatever a
        // previous test left must be dropped before the logs are cleared.
        guiex_reset();
        g_log.clear();
        g_rootLog.clear();
        g_consumeAtRoot = -1;
        g_selfDestroyOn = nullptr;
        g_table[0] = {"", 0, nullptr, nullptr, 0};
        for (int id = 1; id <= kWindows; id++) {
            WindowDef &d = g_defs[id];
            d = WindowDef{};
            d.slot = &g_slots[id];
            // Each window is shifted by 10, so they overlap without coinciding: id 2 spans x 20 to
            // 170 and y -120 to -20.
            d.rect = {10 * id, -100 - 10 * id, 150 + 10 * id, -10 * id};
            d.clientColour = static_cast<uint32_t>(id);
            d.frameColour = GUI_COLOUR_NONE;
            d.title = g_titles[id];
            d.callback = guiex_handleWindowEvent;
            // The slot holds the pointer of the open window. One left over from an earlier test
            // would make creating that id fatal.
            g_slots[id] = nullptr;
            g_table[id] = {"IDW_TEST", id, &d, g_titles[id], GUI_TITLE_SIZE};
        }
        // Window A has a button, whose definition also has a secondary entry (a second image).
        g_button = IconDef{};
        g_button.slot = &g_buttonSlot;
        g_button.window = &g_defs[IDW_A];
        g_button.rect = {5, -30, 60, -5};
        g_button.backColour = 9;
        g_button.handler = guiex_handleIconEvent;
        g_button.visible = 1;
        g_button.focusOrder = 1;
        g_buttonSlot = nullptr;
        g_defs[IDW_A].firstIcon = &g_button;
        g_table[IDI_A_BUTTON] = {"IDI_A_BUTTON_UP", IDI_A_BUTTON, &g_button, nullptr, -1};
        // This second entry repeats the id IDI_A_BUTTON (6), not 7, and points to the same
        // definition, so the button has one id whichever entry is found.
        g_table[IDI_A_BUTTON_OVER] = {"IDI_A_BUTTON_OVER", IDI_A_BUTTON, &g_button, nullptr, -1};
        g_table[kWindows + 3] = {"", 0, nullptr, nullptr, 0};
        resource_setTable(g_table);
    }

    std::vector<int32_t> messagesTo(GuiWindow *w) const
    {
        std::vector<int32_t> out;
        for (const Delivery &d : g_log)
            if (d.window == w) out.push_back(d.message);
        return out;
    }

    // Windows are compared by address. A destroyed window's record can be reused, so an old
    // pointer may also match its successor's messages.
    bool received(GuiWindow *w, int32_t message) const
    {
        for (const Delivery &d : g_log)
            if (d.window == w && d.message == message) return true;
        return false;
    }

    // Runs until a pass reports nothing done, so messages posted by handlers on the way are
    // delivered too. A handler that posts again each time would keep this from ending.
    void dispatchAll()
    {
        while (guiex_processEvents(10)) {}
    }
};

TEST_F(Guiex, HundredthPostedMessageIsDroppedWithItsLogLine)
{
    GuiWindow *a = guiex_createWindow(IDW_A, recordingProc);
    host_clearDebugOutput();
    // The numbers 0 to 98 fill the queue. The next message, 99, is the one lost, so the last
    // delivered p1 is 98: the newest is dropped and the waiting ones stay.
    for (int i = 0; i < 99; i++) guiex_postEvent(a, WM_GUI_NOTIFY, i, 0);
    EXPECT_EQ(host_debugOutput().find("Message buffer full"), std::string::npos);
    guiex_postEvent(a, WM_GUI_NOTIFY, 99, 0);
    EXPECT_NE(host_debugOutput().find("Message buffer full, dropping event message.\r\n"), std::string::npos);
    // Removes the WM_GUI_CREATE entry, which would otherwise make the count 100.
    g_log.clear();
    dispatchAll();
    ASSERT_EQ(g_log.size(), 99u);
    EXPECT_EQ(g_log.back().p1, 98);
}

TEST_F(Guiex, CreateSendsCreateAndBroadcastFollowsRegistrationOrder)
{
    GuiWindow *root = guiex_createRootWindow(IDW_ROOT, rootCallback);
    // B is created before A on purpose: the order expected below is that of creation, not of the
    // ids.
    GuiWindow *b = guiex_createWindow(IDW_B, recordingProc);
    GuiWindow *a = guiex_createWindow(IDW_A, recordingProc);
    GuiWindow *c = guiex_createWindow(IDW_C, recordingProc);
    EXPECT_EQ(g_rootLog.front(), (Delivery{root, WM_GUI_CREATE, 0, 0}));
    EXPECT_TRUE(received(a, WM_GUI_CREATE));
    // A second root window is refused with a null pointer while the first exists; this is not a
    // fatal stop.
    EXPECT_EQ(guiex_createRootWindow(IDW_D, rootCallback), nullptr);

    g_log.clear();
    g_rootLog.clear();
    // A null window means a broadcast to all registered windows.
    guiex_postEvent(nullptr, WM_GUI_UPDATE, 0, 0);
    dispatchAll();
    EXPECT_EQ(g_log,
              (std::vector<Delivery>{{b, WM_GUI_UPDATE, 0, 0}, {a, WM_GUI_UPDATE, 0, 0}, {c, WM_GUI_UPDATE, 0, 0}}));
    // The root callback sees a broadcast once, not once for each window it goes to.
    EXPECT_EQ(g_rootLog.size(), 1u);

    // A root callback that consumes keys keeps them from every window.
    g_consumeAtRoot = WM_GUI_KEY;
    g_log.clear();
    guiex_sendEvent(a, WM_GUI_KEY, 0, '6');
    EXPECT_TRUE(g_log.empty());
}

TEST_F(Guiex, WindowDestroyingItselfDuringABroadcastDoesNotStopIt)
{
    GuiWindow *a = guiex_createWindow(IDW_A, recordingProc);
    GuiWindow *b = guiex_createWindow(IDW_B, recordingProc);
    GuiWindow *c = guiex_createWindow(IDW_C, recordingProc);
    // B sits between A and C, so removing its entry during the walk could make the walk skip C.
    g_selfDestroyOn = b;
    g_log.clear();
    guiex_sendEvent(nullptr, WM_GUI_UPDATE, 0, 0);
    EXPECT_TRUE(received(a, WM_GUI_UPDATE));
    EXPECT_TRUE(received(c, WM_GUI_UPDATE));
    EXPECT_EQ(guiex_findWindow(b), nullptr);
    EXPECT_EQ(g_slots[IDW_B], nullptr);

    // Created during a broadcast: logged, and the new window is served too.
    g_log.clear();
    g_selfDestroyOn = nullptr;
    host_clearDebugOutput();
    struct Adder {
        static int proc(GuiWindow *w, int32_t message, int32_t p1, int32_t p2)
        {
            recordingProc(w, message, p1, p2);
            // The check on the slot makes this happen once; creating IDW_D a second time would be
            // fatal.
            if (message == WM_GUI_UPDATE && g_slots[IDW_D] == nullptr) guiex_createWindow(IDW_D, recordingProc);
            return 1;
        }
    };
    // C is destroyed first because the adder is created under the same id, which must be free.
    guiex_destroyWindow(c);
    GuiWindow *adder = guiex_createWindow(IDW_C, Adder::proc);
    g_log.clear();
    guiex_sendEvent(nullptr, WM_GUI_UPDATE, 0, 0);
    EXPECT_TRUE(received(adder, WM_GUI_UPDATE));
    EXPECT_TRUE(received(g_slots[IDW_D], WM_GUI_UPDATE));
    EXPECT_NE(host_debugOutput().find("Window added by event handler"), std::string::npos);
}

TEST_F(Guiex, QueuedMessagesOfADestroyedWindowDoNotReachItsSuccessor)
{
    GuiWindow *a = guiex_createWindow(IDW_A, recordingProc);
    guiex_postEvent(a, WM_GUI_NOTIFY, 7, 0);
    guiex_destroyWindow(a);
    GuiWindow *b = guiex_createWindow(IDW_B, recordingProc);
    // The test proves something only if the new window gets the old record. With another address
    // the message could not reach it anyway.
    ASSERT_EQ(b, a); // the same record, from the free list
    g_log.clear();
    dispatchAll();
    EXPECT_FALSE(received(b, WM_GUI_NOTIFY));
}

TEST_F(Guiex, ModalFilterDropsKeysUpdatesAndTimersButNotNotifications)
{
    GuiWindow *root = guiex_createRootWindow(IDW_ROOT, rootCallback);
    GuiWindow *a = guiex_createWindow(IDW_A, recordingProc);
    GuiWindow *m = guiex_createWindow(IDW_B, recordingProc);
    ASSERT_EQ(guiex_doModal(a, m), 1);
    EXPECT_EQ(guiex_getModalWindow(), m);
    EXPECT_EQ(guiex_getModalParent(m), a);
    g_log.clear();
    g_rootLog.clear();
    host_clearDebugOutput();
    for (int32_t message : {WM_GUI_KEY, WM_GUI_UPDATE, WM_GUI_TIMER}) guiex_sendEvent(a, message, 1, 2);
    EXPECT_NE(host_debugOutput().find("Not modal window"), std::string::npos);
    guiex_sendEvent(a, WM_GUI_NOTIFY, 3, 0);
    // The broadcast is not refused as a whole: it reaches the modal window m and passes over a.
    guiex_sendEvent(nullptr, WM_GUI_UPDATE, 0, 0);
    EXPECT_EQ(messagesTo(a), (std::vector<int32_t>{WM_GUI_NOTIFY}));
    EXPECT_EQ(messagesTo(m), (std::vector<int32_t>{WM_GUI_UPDATE}));
    // Three filtered messages, one notification and one broadcast make five; the filtered ones are
    // counted because the root callback runs before the modal filter.
    EXPECT_EQ(g_rootLog.size(), 5u); // the root callback sees everything first
    (void)root;
}

TEST_F(Guiex, ModalChainResultArrivesAfterDispatchAndParentIsModalAgain)
{
    GuiWindow *a = guiex_createWindow(IDW_A, recordingProc);
    GuiWindow *b = guiex_createWindow(IDW_B, recordingProc);
    guiex_doModal(a, b);
    GuiWindow *c = guiex_createWindow(IDW_C, recordingProc);
    guiex_doModal(b, c);
    g_log.clear();
    // Closing c makes b modal and empties c's slot at once, but the result is posted, so b hears
    // of it at the next dispatch.
    guiex_endModal(c, GUI_IDOK);
    EXPECT_EQ(guiex_getModalWindow(), b);
    EXPECT_FALSE(received(b, WM_GUI_MODAL));
    EXPECT_EQ(g_slots[IDW_C], nullptr);
    dispatchAll();
    ASSERT_TRUE(received(b, WM_GUI_MODAL));
    for (const Delivery &d : g_log) {
        // The result message carries the id of the closed window in p1 and the result code in p2.
        if (d.message == WM_GUI_MODAL) { EXPECT_EQ(d, (Delivery{b, WM_GUI_MODAL, IDW_C, GUI_IDOK})); }
    }
}

TEST_F(Guiex, EndingAWindowBelowTheTopKeepsTheTopModal)
{
    GuiWindow *root = guiex_createRootWindow(IDW_ROOT, rootCallback);
    GuiWindow *a = guiex_createWindow(IDW_A, recordingProc);
    GuiWindow *b = guiex_createWindow(IDW_B, recordingProc);
    guiex_doModal(root, a);
    guiex_doModal(a, b);
    host_clearDebugOutput();
    // Here a is closed while b is still open above it. The call goes through with a log line, and
    // b has to stay modal.
    guiex_endModal(a, GUI_IDCANCEL);
    EXPECT_NE(host_debugOutput().find("Closing other window"), std::string::npos);
    EXPECT_EQ(guiex_getModalWindow(), b);
    g_log.clear();
    GuiWindow *other = guiex_createWindow(IDW_C, recordingProc);
    // A key sent to an unrelated window shows that b still filters input, not merely that it is
    // still reported as modal.
    guiex_sendEvent(other, WM_GUI_KEY, 0, '1');
    EXPECT_FALSE(received(other, WM_GUI_KEY));
    // b's parent is gone (its record now holds `other`): ending b clears the modal state and
    // tells the root window.
    guiex_endModal(b, GUI_IDOK);
    EXPECT_EQ(guiex_getModalWindow(), nullptr);
    // Cleared between ending and dispatching, so the entry found below can only come from the
    // queue.
    g_rootLog.clear();
    dispatchAll();
    EXPECT_TRUE(std::find(g_rootLog.begin(), g_rootLog.end(), Delivery{root, WM_GUI_MODAL, IDW_B, GUI_IDOK}) !=
                g_rootLog.end());
}

TEST_F(Guiex, CancelKeyEndsModalOrDestroysPlainWindows)
{
    // This procedure returns 0, so the default handling gets the cancel key. A window that is not
    // modal is simply destroyed and no result is posted.
    GuiWindow *a = guiex_createWindow(IDW_A, defaultingProc);
    guiex_sendEvent(a, WM_GUI_KEY, 0, KEY_CANCEL);
    EXPECT_EQ(guiex_findWindow(a), nullptr);
    dispatchAll();
    for (const Delivery &d : g_log) EXPECT_NE(d.message, WM_GUI_MODAL);

    GuiWindow *parent = guiex_createWindow(IDW_B, recordingProc);
    GuiWindow *m = guiex_createWindow(IDW_C, defaultingProc);
    guiex_doModal(parent, m);
    g_log.clear();
    // The same key on a modal window ends it, and the parent receives GUI_IDCANCEL.
    guiex_sendEvent(m, WM_GUI_KEY, 0, KEY_CANCEL);
    dispatchAll();
    EXPECT_TRUE(std::find(g_log.begin(), g_log.end(), Delivery{parent, WM_GUI_MODAL, IDW_C, GUI_IDCANCEL}) !=
                g_log.end());
}

// Enter on a button with the default icon handler notifies its window with the button's id.
TEST_F(Guiex, EnterOnAButtonPostsItsNotification)
{
    GuiWindow *a = guiex_createWindow(IDW_A, defaultingProc);
    gui_showWindow(a, 1);
    // Showing the window gave the focus to its button; without that the enter key below would have
    // no icon to act on.
    ASSERT_EQ(a->focusIcon, g_buttonSlot);
    EXPECT_EQ(resource_getIconId(g_buttonSlot), IDI_A_BUTTON);
    EXPECT_EQ(resource_getWindowId(a), IDW_A);
    EXPECT_EQ(resource_getWindowId(gui_backgroundWindow), 0);
    g_log.clear();
    guiex_sendEvent(a, WM_GUI_KEY, 0, KEY_ENTER);
    EXPECT_FALSE(received(a, WM_GUI_NOTIFY)); // posted, not sent
    dispatchAll();
    EXPECT_TRUE(std::find(g_log.begin(), g_log.end(), Delivery{a, WM_GUI_NOTIFY, IDI_A_BUTTON, 0}) != g_log.end());
    EXPECT_EQ(guiex_findWindow(a) != nullptr, true); // enter is not cancel
}

TEST_F(Guiex, SetFocusOnlyOnTheTopmostWindow)
{
    GuiWindow *a = guiex_createWindow(IDW_C, recordingProc);
    GuiWindow *b = guiex_createWindow(IDW_B, recordingProc);
    gui_showWindow(a, 1);
    // b is shown last and so lies on top of a.
    gui_showWindow(b, 1);
    host_clearDebugOutput();
    guiex_setFocus(a, nullptr);
    EXPECT_NE(host_debugOutput().find("guiex_setFocus(): Not topmost window"), std::string::npos);
    EXPECT_NE(gui_focusWindow, a);
    guiex_setFocus(b, nullptr);
    EXPECT_EQ(gui_focusWindow, b);
    EXPECT_TRUE(received(b, WM_GUI_SETFOCUS)); // the window notice became a message
}

TEST_F(Guiex, TwentyFirstRegisteredWindowIsFatal)
{
    // Windows freed behind the event layer's back keep their registry entries.
    for (int i = 0; i < MAX_WINDOWS; i++) gui_destroyWindow(guiex_createWindow(IDW_A, recordingProc));
    // The registry is now full although no window is open, so the stop comes from the count of
    // entries and not from a lack of window records.
    expectStop([] { guiex_createWindow(IDW_A, recordingProc); });
    EXPECT_NE(host_debugOutput().find("windowMax < MAX_WINDOWS"), std::string::npos);
    EXPECT_NE(host_debugOutput().find("Problem registering GUI event. Too many open windows"), std::string::npos);
}

TEST_F(Guiex, CreatingAWindowTwiceIsFatal)
{
    guiex_createWindow(IDW_A, recordingProc);
    expectStop([] { guiex_createWindow(IDW_A, recordingProc); });
    EXPECT_NE(host_debugOutput().find("Cannot create window 2, instance already exists"), std::string::npos);
}

// Timers.

std::vector<uint32_t> g_fired;
// -1 switches both off. Zero would not do, as it is a usable timer id and a valid period.
int g_selfKillId = -1, g_selfResetPeriod = -1;

int timerCallback(GuiWindow *, int32_t message, int32_t id, int32_t)
{
    EXPECT_EQ(message, WM_GUI_TIMER);
    // Packs time and id into one number: timer 4 firing at 310 ms is stored as 31004. Dividing by
    // 100 gives the time back, which needs ids below 100.
    g_fired.push_back(osTime() * 100 + static_cast<uint32_t>(id));
    if (id == g_selfKillId) guiex_killTimer(nullptr, id, timerCallback);
    // Limited to timer 1, so other timers keep their periods while this switch is on.
    if (g_selfResetPeriod >= 0 && id == 1)
        guiex_setTimer(nullptr, static_cast<uint32_t>(g_selfResetPeriod), 1, timerCallback);
    return 1;
}

class GuiexTimers : public Guiex {
  protected:
    void SetUp() override
    {
        Guiex::SetUp();
        g_fired.clear();
        g_selfKillId = -1;
        g_selfResetPeriod = -1;
    }

    // Timers advance when they are run, not when the clock moves, so both happen together. The
    // times passed in must not decrease.
    void runAt(uint32_t ms)
    {
        host_setMs(ms);
        guiex_runTimers();
    }
};

TEST_F(GuiexTimers, OvershootIsDroppedAtEveryFiring)
{
    struct Case {
        uint32_t period;
        std::vector<uint32_t> runs, fires;
    } cases[] = {
        {1000, {300, 600, 900, 1200, 1500, 1800, 2100, 2400, 2700, 3000, 3300, 3600}, {1200, 2400, 3600}},
        {300, {250, 310, 700, 701, 1000, 1450, 1460, 1800}, {310, 700, 1000, 1450, 1800}},
    };
    for (const Case &c : cases) {
        uint32_t base = osTime(); // the clock never goes back
        // A run at the base time uses up the time passed so far; otherwise it would be counted
        // against the new timer.
        runAt(base);
        g_fired.clear();
        guiex_setTimer(nullptr, c.period, 4, timerCallback);
        // With period 300 the timer fires at 310 and the 10 ms overshoot are forgotten. The next
        // firing is due from 610 and happens at the run at 700, not at 600.
        for (uint32_t t : c.runs) runAt(base + t);
        std::vector<uint32_t> fires;
        for (uint32_t f : g_fired) fires.push_back(f / 100 - base);
        EXPECT_EQ(fires, c.fires) << c.period;
        guiex_killTimer(nullptr, 4, timerCallback);
    }
}

TEST_F(GuiexTimers, WindowTimerPostsAndReSettingFiresAtTheNextRun)
{
    GuiWindow *a = guiex_createWindow(IDW_A, recordingProc);
    runAt(0);
    guiex_setTimer(a, 5000, 9, nullptr);
    EXPECT_EQ(guiex_isTimerSet(a, 9, nullptr), 1);
    // A timer is known by its window, id and callback together, so the same id with other values
    // is another timer.
    EXPECT_EQ(guiex_isTimerSet(nullptr, 9, timerCallback), 0);
    runAt(1000);
    // Setting a timer that is already running makes it due at once: it fires at 1001 and not at
    // 6000.
    guiex_setTimer(a, 5000, 9, nullptr);
    g_log.clear();
    runAt(1001);
    // A window timer without a callback posts its message, so the queue must be processed before
    // the log shows it.
    guiex_processEvents(10);
    EXPECT_EQ(g_log, (std::vector<Delivery>{{a, WM_GUI_TIMER, 9, 0}}));
    // Destroying the window stops its timers.
    guiex_destroyWindow(a);
    EXPECT_EQ(guiex_isTimerSet(a, 9, nullptr), 0);
}

TEST_F(GuiexTimers, CallbackKillingItselfLeavesTheWalkIntact)
{
    runAt(0);
    guiex_setTimer(nullptr, 100, 1, timerCallback);
    guiex_setTimer(nullptr, 100, 2, timerCallback);
    guiex_setTimer(nullptr, 100, 3, timerCallback);
    g_selfKillId = 2;
    runAt(100);
    // Timer 3 still fires after timer 2 has removed itself in the same walk. The next run adds
    // timers 1 and 3, giving five in all.
    EXPECT_EQ(g_fired, (std::vector<uint32_t>{100 * 100 + 1, 100 * 100 + 2, 100 * 100 + 3}));
    EXPECT_EQ(guiex_isTimerSet(nullptr, 2, timerCallback), 0);
    runAt(200);
    EXPECT_EQ(g_fired.size(), 5u);
}

TEST_F(GuiexTimers, TimerReSetByItsOwnCallbackKeepsItsNewPeriod)
{
    runAt(0);
    guiex_setTimer(nullptr, 100, 1, timerCallback);
    g_selfResetPeriod = 500;
    // The first firing at 100 sets the period to 500, so the next comes at 600 and the one after
    // at 1100, past the end. Unlike setting it again from outside, this does not make the timer
    // due at the next run.
    for (uint32_t t = 50; t <= 1000; t += 50) runAt(t);
    std::vector<uint32_t> fires;
    for (uint32_t f : g_fired) fires.push_back(f / 100);
    EXPECT_EQ(fires, (std::vector<uint32_t>{100, 600}));
}

TEST_F(GuiexTimers, PeriodZeroFiresOnEveryAdvancingRun)
{
    runAt(0);
    guiex_setTimer(nullptr, 0, 5, timerCallback);
    runAt(1);
    runAt(1); // no time passed
    runAt(2);
    EXPECT_EQ(g_fired.size(), 2u);
    // Triggering calls the callback at once without moving the clock, and returns 0 for an id that
    // is not set.
    EXPECT_EQ(guiex_triggerTimer(5), 1);
    EXPECT_EQ(g_fired.size(), 3u);
    EXPECT_EQ(guiex_triggerTimer(6), 0);
}

// The last run time starts at 0: a timer set 400 ms into start-up fires 400 ms early.
TEST_F(GuiexTimers, FirstRunCountsFromStartUp)
{
    // The clock is set without running the timers, so the last run time stays at 0. The run at
    // 1000 then counts a full 1000 ms, although the timer is 600 ms old.
    host_setMs(400);
    guiex_setTimer(nullptr, 1000, 1, timerCallback);
    runAt(999);
    EXPECT_TRUE(g_fired.empty());
    runAt(1000);
    EXPECT_EQ(g_fired, (std::vector<uint32_t>{1000 * 100 + 1}));
}

TEST_F(GuiexTimers, WindowTimerUnderAModalWindowKeepsReloadingButIsFiltered)
{
    GuiWindow *a = guiex_createWindow(IDW_A, recordingProc);
    GuiWindow *m = guiex_createWindow(IDW_B, recordingProc);
    runAt(0);
    guiex_setTimer(a, 100, 3, nullptr);
    guiex_doModal(a, m);
    g_log.clear();
    for (uint32_t t = 100; t <= 300; t += 100) {
        runAt(t);
        // The queue is emptied while m is still modal, so these timer messages meet the filter.
        // Left waiting, they could be delivered after m closes and spoil the check.
        guiex_processEvents(10);
    }
    EXPECT_FALSE(received(a, WM_GUI_TIMER));
    guiex_endModal(m, GUI_IDOK);
    // The timer kept its period under the modal window, so it fires again without being set anew.
    runAt(400);
    dispatchAll();
    EXPECT_TRUE(received(a, WM_GUI_TIMER));
}

TEST_F(GuiexTimers, ThirtyFirstTimerIsFatal)
{
    for (int i = 0; i < MAX_TIMERS; i++) guiex_setTimer(nullptr, 100, i, timerCallback);
    // Freeing one entry and setting a timer again leaves the table exactly full, so the stop below
    // also shows that the freed entry was reused.
    guiex_killTimer(nullptr, 0, timerCallback);
    guiex_setTimer(nullptr, 100, 0, timerCallback); // a freed entry is reused
    expectStop([] { guiex_setTimer(nullptr, 100, 99, timerCallback); });
    EXPECT_NE(host_debugOutput().find("timerMax < MAX_TIMERS"), std::string::npos);
    EXPECT_NE(host_debugOutput().find("Error setting timer. No more timers available."), std::string::npos);
}

} // namespace
