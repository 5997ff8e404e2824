// Tests of focus handling: the table of key moves, keys to directions, handler result bits with
// enter flash and cancel, touch routing and capture, and focus returning when a window hides.
#include "guitest.h"

#include <string>
#include <vector>

namespace {

// Drives keys and touches into a window of probe icons and checks which icon ends up with the
// focus, what the handler saw and what the call returned. layout() builds the window and records
// its icons in the order given, and focusIndex() turns the window's focus icon back into an index
// of that list, or -1. The handler and the window callback report through globals, so a test
// clears the counters before it starts to count.
class GuiFocus : public GuiFixture {
  protected:
    GuiWindow *window = nullptr;
    std::vector<GuiIcon *> icons;

    void layout(const std::vector<std::pair<Rect, int>> &buttons)
    {
        window = plainWindow({0, -239, 319, 0}, nullptr, 2, 0, 0);
        icons.clear();
        for (auto &[rect, order] : buttons) {
            GuiIcon *icon = probeIcon(window, rect, 4, 7);
            icon->focusOrder = static_cast<int16_t>(order);
            icons.push_back(icon);
        }
    }

    int focusIndex() const
    {
        for (size_t i = 0; i < icons.size(); i++)
            if (window->focusIcon == icons[i]) return static_cast<int>(i);
        return -1;
    }
};

// A Rect runs left, bottom, right, top, and y falls from 0 at the top of the screen. Cells are 40
// wide and 30 high on a grid of 60 by 50: cell(1, 0) is {70, -40, 110, -10} and cell(0, 1) is {10,
// -90, 50, -60}.
Rect cell(int column, int row) { return {10 + column * 60, -40 - row * 50, 50 + column * 60, -10 - row * 50}; }

TEST_F(GuiFocus, KeyMovesTable)
{
    using Layout = std::vector<std::pair<Rect, int>>;
    const Layout row = {{cell(0, 0), 1}, {cell(1, 0), 2}, {cell(2, 0), 3}};
    const Layout column = {{cell(0, 0), 2}, {cell(0, 1), 3}, {cell(0, 2), 1}};
    const Layout columnInOrder = {{cell(0, 0), 1}, {cell(0, 1), 2}, {cell(0, 2), 3}};
    // Tab order runs against the geometry, so the spatial pick is told from the order pick.
    const Layout scrambled = {{cell(0, 0), 3}, {cell(1, 0), 1}, {cell(2, 0), 2}, {cell(1, 1), 4}};
    // start and expected are positions in the layout, not focus orders. In scrambled, down from 1
    // must land on 3, which lies straight below with order 4, while the next higher order would
    // give 2.
    struct Case {
        const char *what;
        const Layout *layout;
        int start;
        char key;
        int expected;
        int consumed;
    } cases[] = {
        {"right along a row", &row, 0, '6', 1, 1},
        {"right at the end wraps to the lowest order", &row, 2, '6', 0, 1},
        {"left at the start wraps to the highest order", &row, 0, '4', 2, 1},
        {"up from the top goes to the next lower order", &column, 0, '8', 2, 1},
        {"up from the top wraps to the highest order", &columnInOrder, 0, '8', 2, 1},
        {"up by position", &column, 2, '8', 1, 1},
        {"down by position, not by order", &scrambled, 1, '2', 3, 1},
        {"right by position", &scrambled, 0, '6', 1, 1},
        {"down-right diagonal finds the icon below", &scrambled, 0, '3', 3, 1},
        {"diagonal with nothing there goes to the first in order", &scrambled, 3, '3', 1, 1},
        {"up-left diagonal with nothing there", &scrambled, 0, '7', 1, 1},
        {"five is not a direction", &row, 1, '5', 1, 0},
    };
    startGui(16);
    for (const Case &c : cases) {
        layout(*c.layout);
        gui_setFocus(window, icons[static_cast<size_t>(c.start)]);
        EXPECT_EQ(gui_handleKey(c.key), c.consumed) << c.what;
        EXPECT_EQ(focusIndex(), c.expected) << c.what;
        // layout() overwrites the window pointer without destroying the old window, so each case
        // has to destroy its own.
        gui_destroyWindow(window);
    }
}

TEST_F(GuiFocus, KeyToDirection)
{
    // Directions count from 1 to 8 in reading order over the keypad: 7 8 9, then 4 6, then 1 2 3.
    // The 5 and the letter give 0, no direction.
    const char keys[] = "789461235A";
    const int directions[] = {1, 2, 3, 4, 5, 6, 7, 8, 0, 0};
    for (int i = 0; i < 10; i++) EXPECT_EQ(gui_keyToDirection(keys[i]), directions[i]) << keys[i];
}

int g_lastKey, g_handlerResult, g_touchTypes[5];
// Returns whatever result the test has set. Touch types outside 1 to 4 are not counted, which also
// keeps the index inside the array of five.
int recordingHandler(GuiWindow *, GuiIcon *, int key, int touchType)
{
    g_lastKey = key;
    if (touchType >= 1 && touchType <= 4) g_touchTypes[touchType]++;
    return g_handlerResult;
}

int g_notices[6];
// The code is used as an index without a check, so a notice code above 5 would need a longer
// array.
void countNotice(GuiWindow *, int code) { g_notices[code]++; }

TEST_F(GuiFocus, HandlerBitsEnterFlashAndCancel)
{
    startGui(16);
    layout({{cell(0, 0), 1}, {cell(1, 0), 2}});
    window->callback = countNotice;
    icons[0]->handler = recordingHandler;
    gui_setFocus(window, icons[0]);
    // Cleared after the focus is set, so that notices sent during set-up are not counted.
    std::fill(std::begin(g_notices), std::end(g_notices), 0);

    g_handlerResult = ICON_RESULT_HANDLED | ICON_RESULT_NOTIFY;
    EXPECT_EQ(gui_handleKey('6'), 1);
    EXPECT_EQ(g_lastKey, '6');
    EXPECT_EQ(focusIndex(), 0); // the handler took the key
    EXPECT_EQ(g_notices[GUI_CB_NOTIFY], 1);

    // With no result bits the enter key is reported as unhandled, yet the icon is still drawn
    // pressed and then released, hence at least two flushes.
    g_handlerResult = 0;
    uint32_t flushes = host_flushCount();
    EXPECT_EQ(gui_handleKey(KEY_ENTER), 0);
    EXPECT_EQ(icons[0]->pressed, 0);
    EXPECT_GE(host_flushCount(), flushes + 2); // pressed, then released

    EXPECT_EQ(gui_handleKey(KEY_CANCEL), 1);
    EXPECT_EQ(g_notices[GUI_CB_CANCEL], 1);
    // Cancel counts as handled through the window callback; without one the same key returns 0.
    window->callback = nullptr;
    EXPECT_EQ(gui_handleKey(KEY_CANCEL), 0);
}

TEST_F(GuiFocus, TouchRoutingAndCapture)
{
    startGui(16);
    layout({{cell(0, 0), 1}, {cell(1, 0), 0}});
    // A label that cannot take the focus lies over the button.
    icons[1]->rect = {15, -30, 45, -20};
    icons[0]->handler = recordingHandler;
    // Starting with no focus shows that the touch itself gives it to the button.
    gui_setFocus(window, nullptr);
    std::fill(std::begin(g_touchTypes), std::end(g_touchTypes), 0);
    g_handlerResult = ICON_RESULT_HANDLED;
    host_clearDebugOutput();

    EXPECT_EQ(gui_handleTouch(TS_TOUCH_DOWN, 20, -25), 1);
    EXPECT_NE(host_debugOutput().find("gui_findClickIcon(): Clicked icon is not tabbable (0)"), std::string::npos);
    EXPECT_EQ(window->focusIcon, icons[0]);
    EXPECT_EQ(g_touchTypes[TS_TOUCH_DOWN], 1);
    // Released far outside: the captured button still gets it, then the capture ends.
    EXPECT_EQ(gui_handleTouch(TS_TOUCH_UP, 300, -200), 1);
    EXPECT_EQ(g_touchTypes[TS_TOUCH_UP], 1);
    // The point lies on the button, but with the capture over, an up without a down reaches no
    // handler.
    EXPECT_EQ(gui_handleTouch(TS_TOUCH_UP, 20, -25), 0);
    EXPECT_EQ(g_touchTypes[TS_TOUCH_UP], 1);

    // A touch inside a window that is not the focus window is logged and ignored.
    GuiWindow *other = plainWindow({200, -200, 300, -100}, nullptr, 3, 0, 0);
    // The new window lies on top at (250, -150). Putting the focus on the first one makes the
    // touch below hit a window that does not have it.
    gui_setFocus(window, icons[0]);
    EXPECT_EQ(gui_handleTouch(TS_TOUCH_DOWN, 250, -150), 0);
    EXPECT_NE(host_debugOutput().find("Window is not focus window"), std::string::npos);
    EXPECT_EQ(g_touchTypes[TS_TOUCH_DOWN], 1);
    (void)other;

    // The captured button loses its handler before the touch moves on: nothing is called.
    EXPECT_EQ(gui_handleTouch(TS_TOUCH_DOWN, 20, -25), 1);
    icons[0]->handler = nullptr;
    EXPECT_EQ(gui_handleTouch(TS_TOUCH_MOVE, 22, -25), 0);
    EXPECT_EQ(gui_handleTouch(TS_TOUCH_UP, 22, -25), 0);
}

TEST_F(GuiFocus, HiddenWindowReturnsFocusToTheOneBelow)
{
    startGui(16);
    layout({{cell(0, 0), 1}, {cell(1, 0), 2}});
    gui_setFocus(window, icons[1]);
    Rect popupRect = {60, -150, 250, -60}, place = {10, -30, 60, -10};
    GuiWindow *popup = gui_createPlainWindow(&popupRect, gui_backgroundWindow);
    GuiIcon *ok = gui_createBareIcon(&place, popup, nullptr);
    // Focus order and visibility are set before the window is shown, because showing it picks the
    // focus icon.
    ok->focusOrder = 1;
    ok->visible = 1;
    gui_showWindow(popup, 1);
    EXPECT_EQ(gui_focusWindow, popup);
    EXPECT_EQ(popup->focusIcon, ok);
    // Each window keeps its own focus icon, so hiding the popup brings back the second button, not
    // the first in order.
    gui_showWindow(popup, 0);
    EXPECT_EQ(gui_focusWindow, window);
    EXPECT_EQ(window->focusIcon, icons[1]);
    gui_destroyWindow(popup);
    // The popup is destroyed by now, so a trace of it left on the screen would count as a
    // difference.
    EXPECT_EQ(differingPixels(), 0);
}

} // namespace
