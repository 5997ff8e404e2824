/*
 * Supplies windows, icons and region records from fixed arrays, so creating and freeing them needs
 * no heap. An allocator takes a record from its pool and links it into the caller's list; the
 * matching free call unlinks it and gives it back. Windows own child windows, icon lists and
 * visible regions, and icons own child icons, so the free calls walk those trees from the leaves
 * up. A pool-wide reset recycles each slot at once without touching the lists that still point
 * into it, so their owners must drop them too.
 */
#include "guicore/guimem.h"

#include "guicore/colour.h"
#include "platform/fwreset.h"
#include "platform/platform.h"

namespace {

// A fixed pool: a free list first, then the slots never handed out, in order.
template <typename T, int N> struct Pool {
    T slots[N];
    GeDList freeList;
    int handedOut; // slots ever handed out
    int inUse;

    // The record keeps whatever its last user left in it. Returned records are reused oldest
    // first, because give() appends at the tail and this takes the head; nullptr means all N slots
    // are in use.
    T *take()
    {
        T *record = nullptr;
        if (freeList.head != nullptr) {
            record = static_cast<T *>(freeList.head);
            gedlist_unlink(&freeList, record);
        } else if (handedOut < N) {
            record = &slots[handedOut++];
        }
        if (record != nullptr) inUse++;
        return record;
    }

    void give(T *record)
    {
        gedlist_append(&freeList, record);
        inUse--;
    }

    void reset()
    {
        gedlist_init(&freeList);
        handedOut = 0;
        inUse = 0;
    }
};

Pool<GuiWindow, GUI_MAX_WINDOWS> s_windows;                  // "out of memory: gui_allocateWindow"
Pool<WindowRegion, GUI_MAX_WINDOW_REGIONS> s_windowRegions; // "out of memory: gui_allocateWindowRegion"
Pool<WorkRegion, GUI_MAX_WORK_REGIONS> s_workRegions;       // "out of memory: gui_allocateWorkRegion"
Pool<GuiIcon, GUI_MAX_ICONS> s_icons;                        // "out of memory: gui_allocateIcon"

// Set once a pool ran out: the exit path (a message box) must not recurse into it.
bool s_exhausted;

} // namespace

static void outOfMemory(const char *allocator, const char *file, int line);
static void freeIconList(GeDList *list);
static void emptyRegions(GuiWindow *window, bool giveBack);

GuiWindow *gui_allocateWindow(GuiWindow *parent)
{
    GuiWindow *window = s_windows.take();
    if (window == nullptr) {
        outOfMemory("gui_allocateWindow", __FILE__, __LINE__);
        return nullptr;
    }
    *window = GuiWindow{};
    if (parent != nullptr) {
        window->parent = parent;
        gedlist_insertAfter(&parent->children, nullptr, window);
    }
    return window;
}

// Each child unlinks itself from window->children, which is what ends the loop over them. For the
// background window only the contents go: its record and its definition's slot stay as they are.
void gui_freeWindow(GuiWindow *window)
{
    freeIconList(&window->icons);
    freeIconList(&window->frameIcons);
    freeIconList(&window->titleIcons);
    while (window->children.head != nullptr) gui_freeWindow(gui_first<GuiWindow>(window->children));
    if (window->parent == nullptr) return; // the background window stays
    gedlist_unlink(&window->parent->children, window);
    if (window->def != nullptr) *window->def->slot = nullptr;
    s_windows.give(window);
}

GuiIcon *gui_allocateIcon(GeDList *list, GuiIcon *parentIcon)
{
    GuiIcon *icon = s_icons.take();
    if (icon == nullptr) {
        outOfMemory("gui_allocateIcon", __FILE__, __LINE__);
        return nullptr;
    }
    *icon = GuiIcon{};
    // The value-initialisation above leaves visible at 0 and draw and handler null, so the icon is
    // neither painted nor reacts until the caller fills it in.
    icon->backColour = GUI_COLOUR_NONE;
    icon->foreColour = 7;
    icon->parent = parentIcon;
    gedlist_append(list, icon);
    return icon;
}

// Frees this one record and clears the definition's slot so that it does not dangle. Children are
// not followed; gui_freeIconTree removes them first.
void gui_freeIcon(GeDList *list, GuiIcon *icon)
{
    gedlist_unlink(list, icon);
    if (icon->def != nullptr) *icon->def->slot = nullptr;
    s_icons.give(icon);
}

void gui_freeIconTree(GeDList *list, GuiIcon *icon)
{
    freeIconList(&icon->children);
    gui_freeIcon(list, icon);
}

WindowRegion *gui_allocateWindowRegion(GuiWindow *window, const Rect *rect, int kind)
{
    WindowRegion *region = s_windowRegions.take();
    if (region == nullptr) {
        outOfMemory("gui_allocateWindowRegion", __FILE__, __LINE__);
        return nullptr;
    }
    // Unlike windows and icons, region records are not cleared on allocation, so each field apart
    // from the list links has to be set here.
    region->rect = *rect;
    region->kind = static_cast<uint8_t>(kind);
    gedlist_append(&window->regions, region);
    return region;
}

void gui_freeWindowRegion(GuiWindow *window, WindowRegion *region)
{
    gedlist_unlink(&window->regions, region);
    s_windowRegions.give(region);
}

void gui_resetWindowRegions(GuiWindow *window)
{
    // From the background window every region is dropped at once: the whole pool is free.
    if (window->parent == nullptr) s_windowRegions.reset();
    // After a pool reset the old records already count as unused. Giving them back as well would
    // put them on the free list while the slot counter hands them out again, so for the background
    // window the lists are only emptied.
    emptyRegions(window, window->parent != nullptr);
}

WorkRegion *gui_allocateWorkRegion(GeDList *list, const Rect *rect, int kind, GuiWindow *window)
{
    WorkRegion *region = s_workRegions.take();
    if (region == nullptr) {
        outOfMemory("gui_allocateWorkRegion", __FILE__, __LINE__);
        return nullptr;
    }
    region->rect = *rect;
    region->kind = static_cast<uint8_t>(kind);
    region->window = window;
    gedlist_append(list, region);
    return region;
}

void gui_freeWorkRegion(GeDList *list, WorkRegion *region)
{
    gedlist_unlink(list, region);
    s_workRegions.give(region);
}

void gui_resetWorkRegions() { s_workRegions.reset(); }

void gui_resetIconPool() { s_icons.reset(); }

void gui_resetPools()
{
    s_windows.reset();
    s_windowRegions.reset();
    s_workRegions.reset();
    s_icons.reset();
    s_exhausted = false;
}
FW_RESET(gui_resetPools, FWRESET_GUICORE);

int gui_windowsInUse() { return s_windows.inUse; }
int gui_iconsInUse() { return s_icons.inUse; }
int gui_windowRegionsInUse() { return s_windowRegions.inUse; }

static void outOfMemory(const char *allocator, const char *file, int line)
{
    if (s_exhausted) {
        os_debugPrintf("out of memory again in the exit path: %s\n", allocator);
        return;
    }
    // Set before AppExit, so that an allocation failing inside the exit path takes the branch
    // above and returns instead of exiting again.
    s_exhausted = true;
    os_debugPrintf("out of memory: %s\n", allocator);
    AppExit(file, line, 1);
}

static void freeIconList(GeDList *list)
{
    while (list->head != nullptr) gui_freeIconTree(list, gui_first<GuiIcon>(*list));
}

static void emptyRegions(GuiWindow *window, bool giveBack)
{
    if (giveBack)
        while (window->regions.head != nullptr)
            gui_freeWindowRegion(window, gui_first<WindowRegion>(window->regions));
    gedlist_init(&window->regions);
    for (GuiWindow *c = gui_first<GuiWindow>(window->children); c != nullptr; c = gui_next(c))
        emptyRegions(c, giveBack);
}
