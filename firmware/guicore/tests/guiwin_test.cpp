// Tests of the window tree: geometry of frames, title bar and fill-parent, children following
// moves and scrolls, creation from definitions, hidden icons, setter refusals and rect helpers.
#include "guitest.h"

namespace {

// Exercises the window layer on the simulated screen: tests build windows and icons, change them
// through the gui_ calls, then compare rectangles, pixels, notices and flush counts with fixed
// expectations. Rectangles list left, bottom, right, top with the edges included, and y falls from
// 0 at the top of the screen. startGui has to run before a window is made, since it creates the
// background window that plainWindow takes as default parent. Where drawing matters,
// differingPixels compares what the partial updates left on the screen with a full repaint.
class GuiTree : public GuiFixture {};

bool same(const Rect &a, const Rect &b)
{
    return a.left == b.left && a.bottom == b.bottom && a.right == b.right && a.top == b.top;
}

int g_notices[8];
void countNotice(GuiWindow *, int code) { g_notices[code]++; }

TEST_F(GuiTree, GeometryOfFramesTitleAndFillParent)
{
    startGui(16);
    // The client rectangle goes in and the outer one is derived. With both frames, left 50 becomes
    // 50 - 2 (client frame) - 1 (gap) - 1 (outer frame) = 46. With a title bar the top becomes -50
    // + 2 + 20 + 1 = -27.
    struct Case {
        int outer, inner, title, fill;
        Rect client, wantClient, wantOuter;
    } cases[] = {
        // A 2-pixel client frame, filling the parent's client {10, -100, 109, -10}.
        {0, 4, 0, 1, {150, -230, 200, -200}, {12, -98, 107, -12}, {10, -100, 109, -10}},
        // Title bar alone: 20 rows above.
        {0, 0, 1, 0, {50, -150, 150, -50}, {50, -150, 150, -50}, {50, -150, 150, -30}},
        // Two frames: one gap row between them, which the title replaces.
        {3, 4, 0, 0, {50, -150, 150, -50}, {50, -150, 150, -50}, {46, -154, 154, -46}},
        {3, 4, 1, 0, {50, -150, 150, -50}, {50, -150, 150, -50}, {46, -154, 154, -27}},
    };
    GuiWindow *parent = plainWindow({10, -100, 109, -10}, nullptr, 2, 0, 0);
    for (const Case &c : cases) {
        GuiWindow *w = gui_createPlainWindow(&c.client, parent);
        w->outerFrameStyle = static_cast<uint8_t>(c.outer);
        w->clientFrameStyle = static_cast<uint8_t>(c.inner);
        w->hasTitleBar = static_cast<uint8_t>(c.title);
        w->fillParent = static_cast<uint8_t>(c.fill);
        // The fields above were written directly, so the rectangles are out of date until this
        // call derives them. In the fill case it discards the client rectangle given at creation.
        gui_computeGeometry(w);
        EXPECT_TRUE(same(w->clientRect, c.wantClient)) << c.outer << c.inner << c.title << c.fill;
        EXPECT_TRUE(same(w->outerRect, c.wantOuter)) << c.outer << c.inner << c.title << c.fill;
        gui_destroyWindow(w);
    }
}

TEST_F(GuiTree, ChildWindowsFollowMovesAndScrolls)
{
    startGui(16);
    GuiWindow *parent = plainWindow({20, -200, 220, -20}, nullptr, 2, 3, 0);
    GuiWindow *child = plainWindow({40, -80, 100, -40}, parent, 4, 0, 0);
    // Child rectangles are kept in screen coordinates, so moving the parent must shift them as
    // well: 40 + 15 = 55 and -80 - 7 = -87.
    gui_moveWindow(parent, 15, -7);
    EXPECT_TRUE(same(child->clientRect, Rect{55, -87, 115, -47}));
    // Children move against the scroll: left 55 - 5 = 50, bottom -87 + 3 = -84.
    gui_setWindowScroll(parent, 5, -3);
    EXPECT_TRUE(same(child->clientRect, Rect{50, -84, 110, -44}));
    gui_setWindowScroll(parent, -9, 9); // clamped to no scroll
    EXPECT_EQ(parent->scrollX, 0);
    EXPECT_EQ(parent->scrollY, 0);
    EXPECT_EQ(differingPixels(), 0);
}

TEST_F(GuiTree, CreationFromDefinitionsBuildsChildrenIconsAndSlots)
{
    startGui(16);
    static GuiWindow *mainSlot, *childSlot;
    static GuiIcon *buttonSlot, *labelSlot;
    static char title[GUI_TITLE_SIZE] = "Main";
    // The empty braces zero what is not set below, so mainDef.showAtCreation stays 0 and the
    // window waits for gui_showWindow, unlike its child.
    WindowDef mainDef = {}, childDef = {};
    IconDef button = {}, label = {};
    mainDef.slot = &mainSlot;
    mainDef.rect = {20, -200, 300, -30};
    mainDef.title = title;
    mainDef.clientColour = 18;
    mainDef.frameColour = 19;
    mainDef.outerFrameStyle = 3;
    mainDef.hasTitleBar = 1;
    mainDef.callback = countNotice;
    mainDef.firstChild = &childDef;
    mainDef.firstIcon = &button;
    childDef.slot = &childSlot;
    childDef.parent = &mainDef;
    childDef.rect = {200, -180, 280, -120};
    childDef.clientColour = 3;
    childDef.frameColour = GUI_COLOUR_NONE;
    childDef.showAtCreation = 1;
    childDef.title = title;
    button.slot = &buttonSlot;
    button.window = &mainDef;
    button.rect = {10, -40, 90, -10};
    button.backColour = 4;
    button.foreColour = 7;
    button.draw = probeDraw;
    button.visible = 1;
    button.focusOrder = 1;
    button.firstChild = &label;
    label.slot = &labelSlot;
    label.window = &mainDef;
    label.parent = &button;
    label.rect = {45, -25, 75, -15};
    label.backColour = GUI_COLOUR_NONE;
    label.foreColour = 1;
    label.draw = probeDraw;
    label.visible = 1;

    GuiWindow *w = gui_createWindowFromDef(&mainDef);
    ASSERT_EQ(mainSlot, w);
    ASSERT_NE(childSlot, nullptr);
    EXPECT_EQ(childSlot->parent, w);
    EXPECT_EQ(childSlot->shown, 1);
    EXPECT_EQ(w->shown, 0); // catalogue windows are shown by the event layer
    ASSERT_NE(buttonSlot, nullptr);
    EXPECT_EQ(labelSlot->parent, buttonSlot);
    EXPECT_STREQ(w->title, "Main");

    // Cleared after creation, so the counts cover just the show calls and the later destruction.
    // The second show finds the window already shown and must not send another notice.
    std::fill(std::begin(g_notices), std::end(g_notices), 0);
    gui_showWindow(w, 1);
    gui_showWindow(w, 1);
    EXPECT_EQ(g_notices[GUI_CB_SHOWN], 1);
    EXPECT_EQ(gui_focusWindow, w); // a shown window takes the focus with its first icon
    EXPECT_EQ(w->focusIcon, buttonSlot);
    EXPECT_EQ(differingPixels(), 0);

    // The button's own colour shows behind the label, whose back colour is none.
    Rect r;
    gui_getIconRect(w, labelSlot, &r);
    // probeDraw starts the label's mark 2 pixels in from the left and top, so the label itself
    // leaves this pixel untouched.
    EXPECT_EQ(pixel(r.left + 1, r.top), colour(4));

    // Destroying the window takes its child and icons along and nulls their slots, so no slot
    // keeps pointing at a destroyed object. The one window still in use afterwards is the
    // background.
    gui_destroyWindow(w);
    EXPECT_EQ(mainSlot, nullptr);
    EXPECT_EQ(childSlot, nullptr);
    EXPECT_EQ(buttonSlot, nullptr);
    EXPECT_EQ(labelSlot, nullptr);
    EXPECT_EQ(gui_focusWindow, nullptr);
    EXPECT_EQ(g_notices[GUI_CB_HIDDEN], 1);
    EXPECT_EQ(gui_windowsInUse(), 1);
    EXPECT_EQ(differingPixels(), 0);
}

TEST_F(GuiTree, HidingAnIconShowsItsParentsBackground)
{
    startGui(8);
    GuiWindow *w = plainWindow({20, -200, 220, -20}, nullptr, 2, 0, 0);
    // Equal back and fore colours make probeDraw fill an icon evenly, so one sampled pixel tells
    // which layer is on top: 3 for the dot, 5 for the panel, 2 for the window.
    GuiIcon *panel = probeIcon(w, {10, -90, 150, -10}, 5, 5);
    GuiIcon *dot = probeIcon(w, {20, -40, 60, -20}, 3, 3, panel);
    Rect r;
    gui_getIconRect(w, dot, &r);
    EXPECT_EQ(pixel(r.left + 3, r.top - 1), colour(3));
    gui_showIcon(w, dot, 0);
    EXPECT_EQ(pixel(r.left + 3, r.top - 1), colour(5));
    EXPECT_EQ(gui_first<GuiIcon>(panel->children), dot); // still in its list
    gui_showIcon(w, panel, 0);
    EXPECT_EQ(pixel(r.left + 3, r.top - 1), colour(2));
    EXPECT_EQ(differingPixels(), 0);
}

TEST_F(GuiTree, SettersRefuseInvalidRectanglesAndIgnoreUnchangedState)
{
    startGui(16);
    GuiWindow *w = plainWindow({20, -200, 220, -20}, nullptr, 2, 3, 4, 1);
    Rect bad = {50, -10, 40, 0};
    // The window is already shown with a title bar, so neither the refused rectangle nor the two
    // repeated settings may cause a flush.
    uint32_t flushes = host_flushCount();
    EXPECT_EQ(gui_setWindowRect(w, &bad), 0);
    gui_showWindow(w, 1);
    gui_setTitleBar(w, 1);
    EXPECT_EQ(host_flushCount(), flushes);
    EXPECT_EQ(gui_createPlainWindow(&bad, w), nullptr);
    gui_setWindowTitle(w, "A title longer than anything the bar would show, a title longer "
                          "than anything the bar would show, and more");
    EXPECT_EQ(std::strlen(w->title), static_cast<size_t>(GUI_TITLE_SIZE - 1));
    EXPECT_EQ(differingPixels(), 0);
}

TEST_F(GuiTree, RectHelpers)
{
    // One pixel, as the edges are included. Shrinking it by 1 gives {6, 6, 4, 4}, where left has
    // passed right.
    Rect r = {5, 5, 5, 5};
    gui_inflateRect(&r, -1);
    EXPECT_FALSE(gui_rectIsValid(&r));
    r = {0, -9, 9, 0};
    EXPECT_TRUE(gui_rectContains(&r, 9, -9));
    EXPECT_FALSE(gui_rectContains(&r, 10, 0));
    Rect moved;
    gui_offsetRectTo(&moved, &r, 3, -2);
    EXPECT_TRUE(same(moved, Rect{3, -11, 12, -2}));
    gui_inflateRect(&moved, 2);
    EXPECT_TRUE(same(moved, Rect{1, -13, 14, 0}));
}

} // namespace
