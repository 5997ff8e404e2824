// The cycle list: a spin list of table strings and run-time items, stepped with "4" and "6"
// while in edit mode, which enter toggles; drawn with arrows on either side of the current text.
#include "guicore/cycle.h"

#include "engine/graphics/grbitmap.h"
#include "engine/graphics/grfont.h"
#include "engine/graphics/grsimple.h"
#include "guicore/colour.h"
#include "guicore/resource.h"
#include "guicore/guidraw.h"
#include "guicore/guiwin.h"
#include "engine/graphics/grtext.h"
#include "platform/fwreset.h"
#include "platform/platform.h"

#include <cstring>

// Shows one text out of a combined list and lets keys and touches step through it. The index
// counts through the table's strings first and then through the run-time items in the order they
// were added. Drawing looks the text up and hands it to the common text drawer, while the event
// handler changes the index and the edit state and answers with result bits for the focus code.
// Run-time items come from a shared pool, and a list that holds some is registered so that a
// restart can empty it.
int cycle_count(const CycleData *data)
{
    int n = data->table != nullptr ? data->table->count : 0;
    for (GeDListNode *i = data->extraItems.head; i != nullptr; i = i->next) n++;
    return n;
}

// With a table of 3 strings, index 4 gives k = 1 and so the second run-time item. An index past
// both parts gives null, which cycle_draw shows as an empty field.
const char *cycle_currentText(const CycleData *data)
{
    int tableCount = data->table != nullptr ? data->table->count : 0;
    if (data->index < tableCount) return data->table->items[data->index];
    int k = data->index - tableCount;
    for (GeDListNode *i = data->extraItems.head; i != nullptr; i = i->next, k--)
        if (k == 0) return static_cast<CycleItem *>(i)->text;
    return nullptr;
}

void cycle_draw(GuiWindow *window, GuiIcon *icon, const Rect *, const Rect *clip)
{
    CycleData *data = static_cast<CycleData *>(icon->data);
    Rect s;
    if (!gui_getIconRect(window, icon, &s)) return;
    Rect t = {s.left + CYCLE_ARROW_WIDTH - 1, s.bottom, s.right - CYCLE_ARROW_WIDTH + 1, s.top};
    const char *text = data != nullptr ? cycle_currentText(data) : nullptr;
    if (text != nullptr) {
        GraphFont *saved = graph_getFont(nullptr);
        if (icon->font != nullptr && graph_isFont(icon->font)) graph_setFont(nullptr, icon->font);
        // Alignment 1 is left and 0 is centred, so a text too wide for the field starts at its
        // left edge. The icon's font has to be current for this measurement.
        icon->alignment = graph_getTextWidth(text) > t.right - t.left ? 1 : 0;
        graph_setFont(nullptr, saved);
        void *own = icon->data;
        // gui_drawText takes its text from icon->data, so the pointer is swapped for the call and
        // must be put back, or the next event would read the text as a CycleData.
        icon->data = const_cast<char *>(text);
        gui_drawText(window, icon, &t, clip);
        icon->data = own;
    } else {
        graph_fillRect(&t, colour_getDisplayColour(icon->backColour));
    }
    bool focused = gui_isIconFocused(window, icon);
    const GraphBitmap *left = resource_findBitmap(focused ? "leftarrup" : "leftarr");
    const GraphBitmap *right = resource_findBitmap(focused ? "rightarrup" : "rightarr");
    // Y grows upward: a field from 100 down to 70 gives 100 + (20 - 30) / 2 = 95, which centres a
    // picture 20 high.
    int y = s.top + (20 - (s.top - s.bottom)) / 2;
    if (left != nullptr) graph_drawBitmap(left, s.left, y, 0);
    if (right != nullptr) graph_drawBitmap(right, s.right - CYCLE_ARROW_WIDTH + 1, y, 0);
}

void cycle_step(GuiWindow *, GuiIcon *icon, int key)
{
    CycleData *data = static_cast<CycleData *>(icon->data);
    if (data == nullptr) return;
    int count = cycle_count(data);
    if (count == 0) return;
    // The index wraps at both ends: with 4 entries, "4" at index 0 goes to 3 and "6" at index 3
    // goes to 0.
    if (key == '4') data->index = static_cast<uint8_t>(data->index == 0 ? count - 1 : data->index - 1);
    else if (key == '6') data->index = static_cast<uint8_t>(data->index + 1 < count ? data->index + 1 : 0);
}

static void enterEdit(CycleData *data)
{
    data->editing = 1;
    data->savedIndex = data->index;
}

int cycle_handleEvent(GuiWindow *window, GuiIcon *icon, int key, int touchType)
{
    CycleData *data = static_cast<CycleData *>(icon->data);
    if (data == nullptr) return 0;
    constexpr int kStepped = ICON_RESULT_HANDLED | ICON_RESULT_REDRAW | ICON_RESULT_NOTIFY;
    if (touchType != 0) {
        int x = 0, y = 0;
        os_getTouchPosition(&x, &y);
        if (touchType == TS_TOUCH_UP && gui_rectContains(&icon->rect, x, y)) {
            data->editing = 1;
            if (x <= icon->rect.left + CYCLE_ARROW_WIDTH) {
                cycle_step(window, icon, '4');
                return kStepped;
            }
            if (x >= icon->rect.right - CYCLE_ARROW_WIDTH) {
                cycle_step(window, icon, '6');
                return kStepped;
            }
        }
        // A release between the arrows has only turned editing on; with key 0 it falls through to
        // the last return, handled but without a step.
        key = 0;
    }
    if (key == 13) {
        if (data->editing == 1) data->editing = 0;
        else enterEdit(data);
        return ICON_RESULT_HANDLED | ICON_RESULT_REDRAW;
    }
    if (key == 69) {
        if (data->editing) {
            data->editing = 0;
            data->savedIndex = 0;
        }
        return 0;
    }
    if (!data->editing) {
        if (key == '4' || key == '6') {
            enterEdit(data);
            cycle_step(window, icon, key);
            return kStepped;
        }
        return 0;
    }
    // Returning 0 lets gui_handleKey go on to move the focus with the same key.
    if (key == '8' || key == '2') {
        data->editing = 0;
        data->savedIndex = 0;
        return 0;
    }
    if (key == '4' || key == '6') {
        cycle_step(window, icon, key);
        return kStepped;
    }
    if (key == 68 || key == 73) return 0;
    return ICON_RESULT_HANDLED;
}

// The lists holding pool items. They mostly live in the catalogue's static data, which a restart
// keeps, while the same restart empties the pool: a list left filled (its window open) would
// hand the pool's free items back again, and the pool's free list would run in a circle.
constexpr int kMaxFilledLists = 16;
// Borrowed pointers: a registered CycleData must stay alive until cycle_freeItems takes it out,
// because cycle_reset writes through them.
static CycleData *s_filled[kMaxFilledLists];

static void rememberFilled(CycleData *data)
{
    CycleData **free = nullptr;
    for (CycleData *&slot : s_filled) {
        if (slot == data) return;
        if (slot == nullptr && free == nullptr) free = &slot;
    }
    if (free == nullptr) {
        os_debugPrintf("too many filled cycle lists\n");
        os_exitFatal(__FILE__, __LINE__);
    }
    *free = data;
}

static void cycle_reset()
{
    // The items are not handed back one by one, since after its own reset the pool relinks its
    // whole array on next use.
    for (CycleData *&slot : s_filled) {
        if (slot != nullptr) slot->extraItems = GeDList{};
        slot = nullptr;
    }
}
FW_RESET(cycle_reset, FWRESET_GUICORE);

CycleItem *cycle_allocateItem(CycleData *data)
{
    CycleItem *item = cyclemem_allocate();
    if (item != nullptr) {
        rememberFilled(data);
        gedlist_append(&data->extraItems, item);
    }
    return item;
}

CycleItem *cycle_addItem(CycleData *data, const char *text)
{
    CycleItem *item = cycle_allocateItem(data);
    if (item != nullptr) {
        std::strncpy(item->text, text, CYCLE_ITEM_TEXT - 1);
        item->text[CYCLE_ITEM_TEXT - 1] = '\0';
    }
    return item;
}

void cycle_freeItems(CycleData *data)
{
    while (data->extraItems.head != nullptr) {
        CycleItem *item = static_cast<CycleItem *>(data->extraItems.head);
        // An item has a single set of links, shared by this list and the pool's free list, so it
        // must leave the one before it joins the other.
        gedlist_unlink(&data->extraItems, item);
        cyclemem_free(item);
    }
    for (CycleData *&slot : s_filled)
        if (slot == data) slot = nullptr;
}
