// The Points of Interest settings pages. A box toggles its type at once (the map follows);
// Save writes the hidden types; leaving the first page without Save reads them back.
#include "apps/settingspoi.h"

#include "apps/guiex.h"
#include "apps/main.h"
#include "apps/poitypes.h"
#include "apps/settingspages.h"
#include "guicore/check.h"
#include "guicore/guiregion.h"
#include "guicore/guiwin.h"
#include "guicore/resource.h"
#include "guidef/resids.h"
#include "platform/fwreset.h"
#include "platform/platform.h"

namespace {

// Shows the POI type list on check boxes, one page at a time, and passes each switch back to that
// list and on to the map. The settings window procedure hands events to settings_poiNotify and
// settings_poiKey, which return 1 for those they take. All continuation steps reuse one window, so
// s.page decides which list entries its boxes stand for and must be set before
// settings_fillPoiPage runs. s.changed stays set from the first switch until settings_savePoiTypes
// writes the list or settings_endPoiPages reads the saved one back.
const int kFirstBoxes[SETTINGSPOI_FIRST] = {IDI_SETTINGS_POI_ENABLE_TYPE_1, IDI_SETTINGS_POI_ENABLE_TYPE_2,
                                            IDI_SETTINGS_POI_ENABLE_TYPE_3, IDI_SETTINGS_POI_ENABLE_TYPE_4,
                                            IDI_SETTINGS_POI_ENABLE_TYPE_5, IDI_SETTINGS_POI_ENABLE_TYPE_6,
                                            IDI_SETTINGS_POI_ENABLE_TYPE_7};
// The order counts: box j of a page stands for list entry first + j, when filling as well as when
// a box is switched.
const int kStepBoxes[SETTINGSPOI_STEP] = {IDI_SETTINGS_POI2_ENABLE_TYPE_8,  IDI_SETTINGS_POI2_ENABLE_TYPE_9,
                                          IDI_SETTINGS_POI2_ENABLE_TYPE_10, IDI_SETTINGS_POI2_ENABLE_TYPE_11,
                                          IDI_SETTINGS_POI2_ENABLE_TYPE_12, IDI_SETTINGS_POI2_ENABLE_TYPE_13,
                                          IDI_SETTINGS_POI2_ENABLE_TYPE_14, IDI_SETTINGS_POI2_ENABLE_TYPE_15,
                                          IDI_SETTINGS_POI2_ENABLE_TYPE_16};

struct State {
    int page;    // 1 first page, 2 and up the continuation steps, 0 closed
    // Used as a flag, not a count: a switch sets it to 1 even if it brings a type back to its
    // saved state.
    int changed; // types switched since the last save
};
State s;
void forget() { s = State{}; }

struct PageBoxes {
    const int *ids;
    int count;
    int next; // the page's Next button
};

PageBoxes boxesOf(int windowId)
{
    if (windowId == IDW_SETTINGS_POI) return {kFirstBoxes, SETTINGSPOI_FIRST, IDI_SETTINGS_POI_NEXT_BUTNEXTUP};
    return {kStepBoxes, SETTINGSPOI_STEP, IDI_SETTINGS_POI2_NEXT_BUTNEXTUP};
}

bool isPoiPage(int windowId) { return windowId == IDW_SETTINGS_POI || windowId == IDW_SETTINGS_POI2; }

// A page exists when its first entry lies inside the list: with 16 types page 2 starts at 7 and
// exists, page 3 would start at 16 and does not.
bool hasPage(int page) { return settings_poiFirstEntry(page) < poientry_getTypeCount(); }

void showStep(GuiWindow *window, int page)
{
    // Must come before the fill, which reads s.page to find the entries of a continuation step.
    s.page = page;
    settings_fillPoiPage(window, IDW_SETTINGS_POI2);
    gui_redrawRect(window, &window->outerRect);
}

void nextStep(GuiWindow *window, int windowId)
{
    if (!hasPage(s.page + 1)) return;
    // Only the first page opens a new modal window; later steps refill the continuation window in
    // place.
    if (windowId == IDW_SETTINGS_POI) {
        GuiWindow *child = settings_createPoi2Window();
        if (child != nullptr) guiex_doModal(window, child);
        return;
    }
    showStep(window, s.page + 1);
    guiex_setFocus(window, GET_ICON(kStepBoxes[0]));
}

void previousStep(GuiWindow *window)
{
    // Step 2 is the first one in the continuation window, so going back from it closes the window
    // and uncovers the first page.
    if (s.page <= 2) {
        guiex_endModal(window, GUI_IDOK);
        return;
    }
    showStep(window, s.page - 1);
    // The last box is in use here, since a step that has another one after it is full.
    guiex_setFocus(window, GET_ICON(kStepBoxes[SETTINGSPOI_STEP - 1]));
}

void switchAll(GuiWindow *window, int shown)
{
    // Goes through the whole list, so types on the continuation steps switch too, and the map is
    // updated once after the loop.
    for (int i = 0; i < poientry_getTypeCount(); i++)
        poientry_setTypeCheckedByName(poientry_getType(i)->displayName, shown);
    s.changed = 1;
    poientry_applyTypeVisibility();
    settings_fillPoiPage(window, IDW_SETTINGS_POI);
    gui_redrawRect(window, &window->outerRect);
}

} // namespace
FW_RESET(forget, FWRESET_APPS);

int settings_poiFirstEntry(int page)
{
    // Page 1 starts at 0, page 2 at 7 and page 3 at 7 + 9 = 16; numbers below 1 count as the first
    // page.
    if (page <= 1) return 0;
    return SETTINGSPOI_FIRST + (page - 2) * SETTINGSPOI_STEP;
}

int settings_poiPage() { return s.page; }

void settings_fillPoiPage(GuiWindow *window, int windowId)
{
    PageBoxes page = boxesOf(windowId);
    // The first page sets its own number; for the continuation window the caller must have set
    // s.page already.
    if (windowId == IDW_SETTINGS_POI) s.page = 1;
    int first = settings_poiFirstEntry(s.page);
    for (int j = 0; j < page.count; j++) {
        GuiIcon *icon = GET_ICON(page.ids[j]);
        if (icon == nullptr) continue;
        const PoiTypeSetting *type = poientry_getType(first + j);
        // Boxes past the end of the list get no type: they keep their old data and are hidden
        // below.
        if (type != nullptr) {
            auto *data = static_cast<CheckBoxData *>(icon->data);
            main_safeStrncpy(data->label, type->displayName, icon->def->maxLength);
            data->checked = type->shown;
        }
        gui_showIcon(window, icon, type != nullptr);
    }
    int next = windowId == IDW_SETTINGS_POI ? 2 : s.page + 1;
    // With 16 types step 2 shows entries 7 to 15 and hides its Next button, because page 3 would
    // be empty.
    gui_showIcon(window, GET_ICON(page.next), hasPage(next));
}

GuiWindow *settings_createPoiWindow()
{
    // The list has to be loaded before the fill, which takes labels, check marks and the Next
    // button's state from it.
    poientry_loadPoiTypes(0);
    s.page = 1;
    GuiWindow *window = guiex_createWindow(IDW_SETTINGS_POI, settingsWndProc);
    if (window == nullptr) return nullptr;
    settings_fillPoiPage(window, IDW_SETTINGS_POI);
    gui_showWindow(window, 1);
    guiex_setFocus(window, GET_ICON(IDI_SETTINGS_POI_SHOW_ICONS));
    return window;
}

GuiWindow *settings_createPoi2Window()
{
    // With seven types or fewer there is nothing to continue with; nextStep accepts the null and
    // stays on the first page.
    if (!hasPage(2)) return nullptr;
    s.page = 2;
    GuiWindow *window = guiex_createWindow(IDW_SETTINGS_POI2, settingsWndProc);
    if (window == nullptr) return nullptr;
    settings_fillPoiPage(window, IDW_SETTINGS_POI2);
    gui_showWindow(window, 1);
    guiex_setFocus(window, GET_ICON(kStepBoxes[0]));
    return window;
}

int settings_poiNotify(GuiWindow *window, int windowId, int icon)
{
    if (!isPoiPage(windowId)) return 0;
    switch (icon) {
    case IDI_SETTINGS_POI1_TURNON: switchAll(window, 1); return 1;
    case IDI_SETTINGS_POI1_TURNOFF: switchAll(window, 0); return 1;
    case IDI_SETTINGS_POI_NEXT_BUTNEXTUP:
    case IDI_SETTINGS_POI2_NEXT_BUTNEXTUP: nextStep(window, windowId); return 1;
    case IDI_SETTINGS_POI2_BACK_BUTBACKUP: previousStep(window); return 1;
    default: break;
    }
    PageBoxes page = boxesOf(windowId);
    int first = settings_poiFirstEntry(windowId == IDW_SETTINGS_POI ? 1 : s.page);
    for (int j = 0; j < page.count; j++) {
        if (page.ids[j] != icon) continue;
        const PoiTypeSetting *type = poientry_getType(first + j);
        GuiIcon *box = GET_ICON(icon);
        if (type == nullptr || box == nullptr || box->data == nullptr) return 1;
        // The box's own state is taken as the new one, so it must have toggled before this
        // notification arrives.
        poientry_setTypeCheckedByName(type->displayName, static_cast<CheckBoxData *>(box->data)->checked);
        s.changed = 1;
        poientry_applyTypeVisibility();
        return 1;
    }
    return 0;
}

int settings_poiKey(GuiWindow *window, int windowId, int key)
{
    if (!isPoiPage(windowId)) return 0;
    if (key == KEY_OPTIONS) {
        nextStep(window, windowId);
        return 1;
    }
    // Cancel on the first page is not taken here, so 0 goes back to the caller.
    if (windowId != IDW_SETTINGS_POI2) return 0;
    if (key == KEY_CANCEL) {
        previousStep(window);
        return 1;
    }
    GuiIcon *last = GET_ICON(kStepBoxes[SETTINGSPOI_STEP - 1]);
    // On the last box this key goes on to the next step, but only if there is one; otherwise it is
    // left to the caller.
    if (key == '2' && window->focusIcon == last && hasPage(s.page + 1)) {
        nextStep(window, windowId);
        return 1;
    }
    return 0;
}

void settings_savePoiTypes()
{
    if (!s.changed) return;
    // A failed write keeps the flag, so closing the pages still restores the saved types.
    if (poientry_writeHiddenTypes()) s.changed = 0;
}

void settings_endPoiPages()
{
    // Reading back comes before the map update below, which would otherwise apply the unsaved
    // choices.
    if (s.changed) poientry_readHiddenTypes();
    s.changed = 0;
    s.page = 0;
    poientry_applyTypeVisibility();
}
