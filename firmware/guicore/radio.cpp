// The radio button: its data is its label, chosen when it equals the group's label held by the
// parent icon; enter or a touch makes it the chosen one.
#include "guicore/radio.h"

#include "guicore/check.h"
#include "guicore/resource.h"

#include <cstring>

static bool isChosen(const GuiIcon *icon)
{
    const char *label = static_cast<const char *>(icon->data);
    const char *group = icon->parent != nullptr ? static_cast<const char *>(icon->parent->data) : nullptr;
    return label != nullptr && group != nullptr && std::strcmp(label, group) == 0;
}

void radio_draw(GuiWindow *window, GuiIcon *icon, const Rect *rect, const Rect *)
{
    bool chosen = isChosen(icon);
    const GraphBitmap *box = resource_findBitmap(chosen ? "radio1Trans" : "radio0Trans");
    check_drawLabelled(window, icon, rect, static_cast<const char *>(icon->data), box, 14, 14, false, chosen);
}

int radio_handleEvent(GuiWindow *, GuiIcon *icon, int key, int touchType)
{
    if (key != 13 && touchType != TS_TOUCH_UP) return 0;
    if (icon->parent == nullptr) return 0;
    icon->parent->data = icon->data;
    return ICON_RESULT_HANDLED | ICON_RESULT_REDRAW | ICON_RESULT_NOTIFY;
}
