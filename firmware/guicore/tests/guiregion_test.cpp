// Tests of visible regions: random trees cover each visible pixel once, immediate redraw equals a
// full repaint, and moves, resizes, hides and freezes repaint and flush only what they must.
#include "guitest.h"

#include <random>
#include <vector>

namespace {

// Checks window regions and redraws against two references. The first is a model: paintModel()
// fills an OwnerMap with the window and the strip that should own each pixel, and countRegions()
// holds the real region lists against it. The second is differingPixels(), which compares the
// screen with a full repaint. GuiRegions builds random window trees and changes them step by step,
// while the later tests use fixed layouts and pixels marked by hand to tell copying from
// repainting.
struct Owner {
    const GuiWindow *window;
    int kind;
};

using OwnerMap = std::vector<Owner>; // 320 x 240, row 0 first

// y runs from 0 down to -239, so it is negated to get the row: (10, -2) is at index 2 * 320 + 10 =
// 650. Nothing is range-checked here, so the point must lie on the screen.
Owner &at(OwnerMap &map, int x, int y) { return map[static_cast<size_t>(-y * 320 + x)]; }

// Above and below are tested first, so a corner of the frame belongs to the strip above or below.
// Those two span the full width, and left and right cover the client rows alone.
int kindAt(const GuiWindow *w, int x, int y)
{
    const Rect &c = w->clientRect;
    if (y > c.top) return GUI_REGION_ABOVE;
    if (y < c.bottom) return GUI_REGION_BELOW;
    if (x < c.left) return GUI_REGION_LEFT;
    if (x > c.right) return GUI_REGION_RIGHT;
    return GUI_REGION_CLIENT;
}

// Painter's order: a window over its parent, later siblings under earlier ones, each
// clipped to the client areas of its ancestors.
void paintModel(const GuiWindow *w, const Rect &clip, OwnerMap &map)
{
    // Returning here leaves out the children too, so nothing inside a hidden window is painted.
    if (!w->shown) return;
    Rect area, inner;
    if (!gerect_intersect(&area, &w->outerRect, &clip)) return;
    // Later calls overwrite earlier ones, so the last window painted on a pixel owns it.
    for (int y = area.top; y >= area.bottom; y--)
        for (int x = area.left; x <= area.right; x++) at(map, x, y) = {w, kindAt(w, x, y)};
    if (!gerect_intersect(&inner, &area, &w->clientRect)) return;
    // The first child is the topmost, so the walk goes from last to first and paints that one
    // last.
    for (GuiWindow *c = gui_last<GuiWindow>(w->children); c != nullptr; c = gui_prev(c)) paintModel(c, inner, map);
}

// Adds one to hits for each pixel of each region in the tree and counts the pixels whose window or
// kind differs from the model. Hidden windows are walked as well, so a region still held by one
// would show up as an error.
void countRegions(const GuiWindow *w, std::vector<int> &hits, OwnerMap &model, int *wrongOwner)
{
    for (WindowRegion *g = gui_first<WindowRegion>(w->regions); g != nullptr; g = gui_next(g))
        for (int y = g->rect.top; y >= g->rect.bottom; y--)
            for (int x = g->rect.left; x <= g->rect.right; x++) {
                hits[static_cast<size_t>(-y * 320 + x)]++;
                const Owner &o = at(model, x, y);
                *wrongOwner += o.window != w || o.kind != g->kind;
            }
    for (GuiWindow *c = gui_first<GuiWindow>(w->children); c != nullptr; c = gui_next(c))
        countRegions(c, hits, model, wrongOwner);
}

class GuiRegions : public GuiFixture {
  protected:
    // Regions are disjoint and each pixel belongs to the window the painter's model shows.
    void expectRegionsMatchModel(const char *what)
    {
        // Pixels start without an owner, so a region where the model painted nothing counts as
        // wrong.
        OwnerMap model(320 * 240, Owner{nullptr, -1});
        paintModel(gui_backgroundWindow, gui_screenRect, model);
        std::vector<int> hits(320 * 240, 0);
        int wrongOwner = 0;
        countRegions(gui_backgroundWindow, hits, model, &wrongOwner);
        int notOnce = 0;
        // Counts gaps, where h is 0, as well as overlaps, where it is 2 or more.
        for (int h : hits) notOnce += h != 1;
        EXPECT_EQ(notOnce, 0) << what;
        EXPECT_EQ(wrongOwner, 0) << what;
    }

    // randomChange() picks from this list, so a window destroyed between two changes has to leave
    // it.
    std::vector<GuiWindow *> windows;

    // A top-level window gets w from 30 to 229 and h from 20 to 169 and may hang over the screen
    // edges. A child gets half of that and starts between 20 pixels left and 59 right of its
    // parent's client edge, so it may stick out and has to be clipped.
    GuiWindow *randomWindow(std::mt19937 &rng, GuiWindow *parent)
    {
        int w = 30 + static_cast<int>(rng() % 200), h = 20 + static_cast<int>(rng() % 150);
        int x = static_cast<int>(rng() % 300) - 40, y = -static_cast<int>(rng() % 220) + 20;
        if (parent != nullptr) {
            x = parent->clientRect.left + static_cast<int>(rng() % 80) - 20;
            y = parent->clientRect.top - static_cast<int>(rng() % 60) + 10;
            w /= 2;
            h /= 2;
        }
        GuiWindow *win =
            plainWindow({x, y - h, x + w, y}, parent, static_cast<uint32_t>(rng() % 12), static_cast<int>(rng() % 8),
                        static_cast<int>(rng() % 8), static_cast<int>(rng() % 2));
        win->alwaysRepaintClient = rng() % 5 == 0;
        // Adds up to two icons. Left is at most 39 and right at least 45, bottom is at most -12
        // and top at least -9, so the rectangle is never inverted.
        for (int i = static_cast<int>(rng() % 3); i > 0; i--)
            probeIcon(win,
                      {static_cast<int>(rng() % 40), -static_cast<int>(rng() % 30) - 12,
                       static_cast<int>(rng() % 40) + 45, -static_cast<int>(rng() % 10)},
                      static_cast<uint32_t>(rng() % 12), static_cast<uint32_t>(rng() % 12));
        return win;
    }

    void buildRandomTree(std::mt19937 &rng, int count)
    {
        windows.clear();
        for (int i = 0; i < count; i++) {
            // The first window is top-level. After that about one in three gets a parent drawn
            // from the whole list, so trees can nest several levels deep.
            GuiWindow *parent = !windows.empty() && rng() % 3 == 0 ? windows[rng() % windows.size()] : nullptr;
            windows.push_back(randomWindow(rng, parent));
        }
    }

    // Forgets a window and its descendants. It follows the child links, so it has to run before
    // gui_destroyWindow().
    void dropSubtree(GuiWindow *w)
    {
        for (GuiWindow *c = gui_first<GuiWindow>(w->children); c != nullptr; c = gui_next(c)) dropSubtree(c);
        std::erase(windows, w);
    }

    // One random change that touches the screen; returns its name.
    const char *randomChange(std::mt19937 &rng)
    {
        // The list must not be empty, because its size is the divisor. Restacking keeps to this by
        // adding a window after it drops some.
        GuiWindow *w = windows[rng() % windows.size()];
        // Both lie between -30 and 30.
        int a = static_cast<int>(rng() % 61) - 30, b = static_cast<int>(rng() % 61) - 30;
        switch (rng() % 9) {
        case 0: gui_showWindow(w, !w->shown); return "show/hide";
        case 1: gui_moveWindow(w, a, b); return "move";
        case 2:
            gui_resizeWindow(w, 20 + static_cast<int>(rng() % 150), 20 + static_cast<int>(rng() % 120));
            return "resize";
        // Scroll x is kept at 0 or above and y at 0 or below, in line with y falling down the
        // screen.
        case 3: gui_setWindowScroll(w, std::abs(a), -std::abs(b)); return "scroll";
        case 4:
            gui_setWindowStyle(w, static_cast<uint32_t>(rng() % 12), 21, 20, static_cast<uint32_t>(rng() % 12),
                               static_cast<int>(rng() % 8), static_cast<int>(rng() % 8));
            return "restyle";
        case 5: gui_setTitleBar(w, !w->hasTitleBar); return "title bar";
        case 6: {
            // Restack: a window comes to the front only by being made again.
            GuiWindow *parent = w->parent == gui_backgroundWindow ? nullptr : w->parent;
            // The parent is read before this point, as w cannot be used once it is destroyed. Its
            // descendants go too, so the tree may end up with fewer windows.
            dropSubtree(w);
            gui_destroyWindow(w);
            windows.push_back(randomWindow(rng, parent));
            return "restack";
        }
        case 7: {
            GuiIcon *icon = gui_first<GuiIcon>(w->icons);
            // A window without icons is left as it is, and the step still counts.
            if (icon != nullptr) gui_showIcon(w, icon, !icon->visible);
            return "icon";
        }
        default: {
            Rect r = w->clientRect;
            // Shifts by up to 90 pixels each way, three times as far as the plain move.
            gui_offsetRect(&r, a * 3, b * 3);
            gui_setWindowRect(w, &r);
            return "set rect";
        }
        }
    }
};

TEST_F(GuiRegions, RandomTreesCoverEachVisiblePixelOnce)
{
    startGui(16);
    // The fixed seed makes a failing step repeatable.
    std::mt19937 rng(2024);
    for (int tree = 0; tree < 20; tree++) {
        // Gives 2 to 8 windows, by the tree's number.
        buildRandomTree(rng, 2 + tree % 7);
        expectRegionsMatchModel("built");
        for (int step = 0; step < 8; step++) {
            const char *what = randomChange(rng);
            expectRegionsMatchModel(what);
        }
        // The first child is read anew each round, because the previous one has just been
        // destroyed.
        for (GuiWindow *w = gui_first<GuiWindow>(gui_backgroundWindow->children); w != nullptr;
             w = gui_first<GuiWindow>(gui_backgroundWindow->children))
            gui_destroyWindow(w);
        // The background window alone may be left; a higher count means that a destroyed tree did
        // not give back its records.
        ASSERT_EQ(gui_windowsInUse(), 1);
    }
}

// After every change the screen equals a repaint of the whole tree.
TEST_F(GuiRegions, ImmediateRedrawEqualsFullRepaintAtBothDepths)
{
    for (int depth : {8, 16}) {
        startGui(depth);
        // The depth is the seed, so the two depths run through different trees.
        std::mt19937 rng(static_cast<unsigned>(depth));
        for (int tree = 0; tree < 30; tree++) {
            buildRandomTree(rng, 2 + tree % 7);
            ASSERT_EQ(differingPixels(), 0) << "depth " << depth << " built tree " << tree;
            for (int step = 0; step < 15; step++) {
                const char *what = randomChange(rng);
                // Stops at the first difference, so that the message names the change that caused
                // it.
                ASSERT_EQ(differingPixels(), 0) << "depth " << depth << " tree " << tree << " " << what;
            }
            for (GuiWindow *w = gui_first<GuiWindow>(gui_backgroundWindow->children); w != nullptr;
                 w = gui_first<GuiWindow>(gui_backgroundWindow->children))
                gui_destroyWindow(w);
        }
    }
}

GuiWindow *g_companion;
// Runs from inside a change to another window, so the change it makes to the companion is nested
// in the outer one.
void showCompanion(GuiWindow *, int code)
{
    if (code == GUI_CB_SHOWN) gui_showWindow(g_companion, 1);
    if (code == GUI_CB_HIDDEN) gui_moveWindow(g_companion, 30, -20);
}

// A window notice that reconfigures another window in the middle of a reconfiguration.
TEST_F(GuiRegions, NoticeThatReconfiguresAnotherWindowDuringAChange)
{
    startGui(16);
    g_companion = plainWindow({150, -200, 300, -80}, nullptr, 3, 3, 4, 1);
    gui_showWindow(g_companion, 0);
    GuiWindow *w = plainWindow({20, -150, 200, -20}, nullptr, 5, 5, 0, 1);
    probeIcon(w, {10, -60, 90, -10}, 9, 1);
    gui_showWindow(w, 0);
    // Attached after the window is hidden, so that this first hiding does not move the companion.
    w->callback = showCompanion;
    gui_showWindow(w, 1);
    EXPECT_EQ(g_companion->shown, 1);
    EXPECT_EQ(differingPixels(), 0);
    expectRegionsMatchModel("nested show");
    gui_showWindow(w, 0);
    EXPECT_EQ(differingPixels(), 0);
    expectRegionsMatchModel("nested move");
    // Detached so that later notices, such as any during tear-down, leave the companion alone.
    w->callback = nullptr;
}

TEST_F(GuiRegions, LaterSiblingLiesOnTop)
{
    startGui(16);
    GuiWindow *low = plainWindow({20, -120, 140, -20}, nullptr, 2, 0, 0);
    GuiWindow *high = plainWindow({100, -160, 220, -60}, nullptr, 4, 0, 0);
    // (120, -80) lies in both windows, (60, -60) in the lower one alone.
    EXPECT_EQ(pixel(120, -80), colour(4));
    EXPECT_EQ(pixel(60, -60), colour(2));
    for (WindowRegion *g = gui_first<WindowRegion>(low->regions); g != nullptr; g = gui_next(g))
        EXPECT_FALSE(gerect_overlaps(&g->rect, &high->visibleRect));
}

TEST_F(GuiRegions, MovingCopiesTheClientAndRepaintsOnlyTheUncovered)
{
    startGui(16);
    GuiWindow *w = plainWindow({40, -140, 160, -40}, nullptr, 6, 0, 0);
    probeIcon(w, {10, -50, 80, -10}, 3, 0);
    // Mark a pixel inside the client that no repaint would produce: a copy carries it along.
    *graph_address16(70, -70) = 0x1234;
    // A copy takes the mark from x 70 to 80.
    gui_moveWindow(w, 10, 0);
    EXPECT_EQ(pixel(80, -70), 0x1234);
    // The ten columns given up show the background again.
    for (int x = 40; x < 50; x++) EXPECT_EQ(pixel(x, -90), colour(18)) << x;

    // A window that always repaints its client loses the mark instead.
    w->alwaysRepaintClient = 1;
    // Had it been copied again, the mark would now be at x 90.
    gui_moveWindow(w, 10, 0);
    EXPECT_NE(pixel(90, -70), 0x1234);
    EXPECT_EQ(differingPixels(), 0);
}

TEST_F(GuiRegions, MovingIntoViewRepaintsWhatWasHidden)
{
    startGui(8);
    GuiWindow *w = plainWindow({-60, -100, 60, -20}, nullptr, 6, 3, 0);
    GuiWindow *cover = plainWindow({100, -100, 180, -20}, nullptr, 2, 0, 0);
    (void)cover;
    // Before the move, columns -60 to -1 are off the screen and have no pixels to copy. Afterwards
    // the window spans 20 to 140, and its right part slides under the cover, which starts at 100.
    gui_moveWindow(w, 80, 0);
    EXPECT_EQ(differingPixels(), 0);
}

TEST_F(GuiRegions, ResizingWidthRepaintsStripsButCopiesClient)
{
    startGui(16);
    GuiWindow *w = plainWindow({40, -140, 160, -40}, nullptr, 6, 3, 4, 1);
    *graph_address16(60, -60) = 0x4321;
    // Rows -140 to -40 make 101, so the height stays the same and the width alone changes.
    gui_resizeWindow(w, 100, 101);
    // The strips above and below span the width and are drawn anew when it changes, while the
    // client pixels that remain can stay where they are.
    EXPECT_EQ(w->repaintKind[GUI_REGION_CLIENT], 0);
    EXPECT_EQ(w->repaintKind[GUI_REGION_ABOVE], 1);
    EXPECT_EQ(w->repaintKind[GUI_REGION_BELOW], 1);
    EXPECT_EQ(pixel(60, -60), 0x4321); // client pixels were left in place
    *graph_address16(60, -60) = static_cast<uint16_t>(colour(6));
    // The mark has just been painted over with the client colour, as it would otherwise count as a
    // difference itself.
    EXPECT_EQ(differingPixels(), 0);
}

TEST_F(GuiRegions, HidingRepaintsOnlyTheOldAreaAndFlushesOnce)
{
    startGui(16);
    GuiWindow *under = plainWindow({0, -200, 300, 0}, nullptr, 2, 0, 0);
    GuiWindow *w = plainWindow({50, -150, 150, -50}, nullptr, 4, 3, 0);
    // A mark outside the hidden window survives: only its old area is repainted.
    *graph_address16(200, -100) = 0x0F0F;
    uint32_t flushes = host_flushCount();
    gui_showWindow(w, 0);
    // One flush covers the whole change, though the pixels uncovered belong to another window.
    EXPECT_EQ(host_flushCount(), flushes + 1);
    EXPECT_EQ(pixel(100, -100), colour(2));
    EXPECT_EQ(pixel(200, -100), 0x0F0F);
    (void)under;
}

TEST_F(GuiRegions, FreezeSuppressesFlushesUntilThawed)
{
    startGui(16);
    GuiWindow *w = plainWindow({50, -150, 150, -50}, nullptr, 4, 3, 0);
    gui_freezeDisplay(1);
    uint32_t flushes = host_flushCount();
    gui_moveWindow(w, 5, 5);
    gui_redrawRect(w, &w->visibleRect);
    gui_showWindow(w, 0);
    EXPECT_EQ(host_flushCount(), flushes);
    gui_freezeDisplay(0);
    // Thawing does not flush by itself; the next redraw does.
    EXPECT_EQ(host_flushCount(), flushes);
    gui_redrawRect(gui_backgroundWindow, &gui_screenRect);
    EXPECT_GT(host_flushCount(), flushes);
}

TEST_F(GuiRegions, RedrawFlushesOncePerWindowWithVisibleArea)
{
    startGui(16);
    GuiWindow *a = plainWindow({10, -100, 100, -10}, nullptr, 4, 0, 0);
    plainWindow({20, -60, 60, -20}, a, 3, 0, 0);
    GuiWindow *hidden = plainWindow({30, -50, 40, -40}, a, 3, 0, 0);
    gui_showWindow(hidden, 0);
    uint32_t flushes = host_flushCount();
    gui_redrawRect(a, &a->visibleRect);
    // One flush for a and one for its visible child; the hidden child adds none.
    EXPECT_EQ(host_flushCount(), flushes + 2);
}

TEST_F(GuiRegions, FrameStyleSixRingLeavesOutCorners)
{
    startGui(16);
    GuiWindow *w = plainWindow({40, -140, 160, -40}, nullptr, 6, 0, 0);
    Rect place = {10, -30, 50, -10};
    GuiIcon *icon = gui_createBareIcon(&place, w, nullptr);
    icon->frameStyle = 6;
    icon->focusOrder = 1;
    gui_showIcon(w, icon, 1);
    gui_setFocus(w, icon);
    Rect r;
    // The icon was placed relative to its window, while pixel() needs screen coordinates.
    gui_getIconRect(w, icon, &r);
    // Sampled five pixels away from the corner, first on the left edge and then on the top edge,
    // where the focus ring is drawn.
    EXPECT_EQ(pixel(r.left, r.top - 5), colour(23));
    EXPECT_EQ(pixel(r.left + 5, r.top), colour(23));
    EXPECT_EQ(pixel(r.left, r.top), colour(6)); // corner left out
    EXPECT_EQ(pixel(r.right, r.bottom), colour(6));
    EXPECT_EQ(pixel(r.left + 1, r.top - 5), colour(16)); // raised inner box, light edge
    // Clearing the focus redraws the icon at once, with no redraw call from the test: the edge
    // pixel goes from colour 23 to 0.
    gui_setFocus(nullptr, nullptr);
    EXPECT_EQ(pixel(r.left, r.top - 5), colour(0));
}

} // namespace
