// Tests of the GUI pools: exhausting each is fatal with its message, the exit path gets none
// instead of recursing, freed windows come back zero-filled, and new windows go on top.
#include "guitest.h"

#include <string>

namespace {

// Takes records from the GUI pools until they run out and checks how the program stops, then
// checks what becomes of records that are freed. kPoolCases describes a pool by its message, its
// capacity, its usage count and a function that takes one record, so that one parameterised body
// serves them all. Calls that must end the program run inside expectStop(), which gives control
// back to the test so that it can look at the debug output.
class GuiPools : public GuiFixture {};

// Searches again one character past each hit, so overlapping hits would count too.
size_t occurrences(const std::string &text, const std::string &what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
    return n;
}

GuiWindow *g_hookWindow;
int g_hookCalls;

// What the root window's restart box would do: it needs a window of its own.
int windowHungryHook(int, const char *)
{
    g_hookCalls++;
    Rect r = {10, -50, 100, -10};
    g_hookWindow = gui_createPlainWindow(&r, gui_backgroundWindow);
    return 1;
}

// take tells whether a record was handed out. scratch is the list for those allocators that are
// given one by the caller; the other entries ignore it.
struct PoolCase {
    const char *message;
    int capacity;
    int (*inUse)(); // records taken at start-up
    bool (*take)(GeDList *scratch);
};

// Stands in as the usage count for work regions: the test resets their pool first, so none are in
// use when it starts to take them.
int none() { return 0; }

const PoolCase kPoolCases[] = {
    {"out of memory: gui_allocateWindow\r\n", GUI_MAX_WINDOWS, gui_windowsInUse,
     [](GeDList *) { return gui_allocateWindow(gui_backgroundWindow) != nullptr; }},
    {"out of memory: gui_allocateIcon\r\n", GUI_MAX_ICONS, gui_iconsInUse,
     [](GeDList *scratch) { return gui_allocateIcon(scratch, nullptr) != nullptr; }},
    {"out of memory: gui_allocateWindowRegion\r\n", GUI_MAX_WINDOW_REGIONS, gui_windowRegionsInUse,
     [](GeDList *) { return gui_allocateWindowRegion(gui_backgroundWindow, &gui_screenRect, 4) != nullptr; }},
    {"out of memory: gui_allocateWorkRegion\r\n", GUI_MAX_WORK_REGIONS, none,
     [](GeDList *scratch) { return gui_allocateWorkRegion(scratch, &gui_screenRect, 4, nullptr) != nullptr; }},
};

class GuiPoolLimit : public GuiFixture, public ::testing::WithParamInterface<int> {};

// The last record fits, the next one ends the program with the pool's own line.
TEST_P(GuiPoolLimit, ExhaustingThePoolIsFatalWithItsMessage)
{
    const PoolCase &c = kPoolCases[GetParam()];
    startGui(16);
    gui_resetWorkRegions();
    GeDList scratch;
    gedlist_init(&scratch);
    host_clearDebugOutput();
    // Start-up has already used some records, the background window for one, so the room left is
    // the capacity less that count.
    int fits = c.capacity - c.inUse();
    EXPECT_GT(fits, 0);
    for (int i = 0; i < fits; i++) ASSERT_TRUE(c.take(&scratch)) << c.message << i;
    EXPECT_EQ(host_debugOutput().find("out of memory"), std::string::npos);
    expectStop([&] { c.take(&scratch); });
    EXPECT_EQ(occurrences(host_debugOutput(), c.message), 1u) << c.message;
}

// Range(0, 4) yields 0 to 3, the rows of kPoolCases; a new row needs a higher upper bound.
INSTANTIATE_TEST_SUITE_P(EveryPool, GuiPoolLimit, ::testing::Range(0, 4));

TEST_F(GuiPools, ExitPathThatNeedsTheExhaustedPoolGetsNoneInsteadOfRecursing)
{
    startGui(16);
    // Starts at 1 because the background window already holds one record.
    for (int i = 1; i < GUI_MAX_WINDOWS; i++) ASSERT_NE(gui_allocateWindow(gui_backgroundWindow), nullptr);
    g_hookCalls = 0;
    // Not null, so that the null found afterwards proves that the hook asked for a window and got
    // none.
    g_hookWindow = reinterpret_cast<GuiWindow *>(1);
    os_setExitHook(windowHungryHook);
    HostStop stop = expectStop([] { gui_allocateWindow(gui_backgroundWindow); });
    EXPECT_EQ(stop.kind, HostStop::Exit);
    EXPECT_EQ(g_hookCalls, 1);
    EXPECT_EQ(g_hookWindow, nullptr);
    // The failed request inside the hook adds no second message.
    EXPECT_EQ(occurrences(host_debugOutput(), "out of memory: gui_allocateWindow\r\n"), 1u);
}

TEST_F(GuiPools, FreedWindowIsReusedZeroFilledAndItsSlotCleared)
{
    startGui(16);
    static GuiWindow *slot;
    static char title[GUI_TITLE_SIZE] = "Title";
    WindowDef def = {};
    def.slot = &slot;
    def.rect = {20, -100, 120, -20};
    def.title = title;
    def.clientColour = 3;
    GuiWindow *first = gui_createWindowFromDef(&def);
    ASSERT_EQ(slot, first);
    // Without zeroing, this value would still be there when the record is taken again.
    first->scrollX = 77;
    gui_destroyWindow(first);
    EXPECT_EQ(slot, nullptr);
    // The background window remains.
    EXPECT_EQ(gui_windowsInUse(), 1);

    Rect r = {0, -10, 10, 0};
    GuiWindow *again = gui_createPlainWindow(&r, gui_backgroundWindow);
    EXPECT_EQ(again, first); // from the free list
    EXPECT_EQ(again->scrollX, 0);
    EXPECT_EQ(again->def, nullptr);
}

TEST_F(GuiPools, NewWindowIsTopmostChildAndFreeingIconsClearsSlots)
{
    startGui(16);
    Rect r = {0, -50, 50, 0};
    GuiWindow *older = gui_createPlainWindow(&r, gui_backgroundWindow);
    GuiWindow *newer = gui_createPlainWindow(&r, gui_backgroundWindow);
    EXPECT_EQ(gui_first<GuiWindow>(gui_backgroundWindow->children), newer);
    EXPECT_EQ(gui_next(newer), older);

    static GuiIcon *parentSlot, *childSlot;
    IconDef parentDef = {}, childDef = {};
    parentDef.slot = &parentSlot;
    childDef.slot = &childSlot;
    int before = gui_iconsInUse();
    GuiIcon *parent = gui_allocateIcon(&newer->icons, nullptr);
    // These icons are allocated bare, so the test links definition and slot by hand; freeing finds
    // the slot to clear through the definition.
    parent->def = &parentDef;
    parentSlot = parent;
    GuiIcon *child = gui_allocateIcon(&parent->children, parent);
    child->def = &childDef;
    childSlot = child;
    EXPECT_EQ(child->backColour, GUI_COLOUR_NONE);
    EXPECT_EQ(child->foreColour, 7u);
    // Freeing the parent frees the child with it, which the count below confirms.
    gui_freeIconTree(&newer->icons, parent);
    EXPECT_EQ(parentSlot, nullptr);
    EXPECT_EQ(childSlot, nullptr);
    EXPECT_EQ(gui_iconsInUse(), before);
}

} // namespace
