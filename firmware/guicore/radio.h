// Radio button: data is its label; the parent icon's data is the group's chosen label.
#pragma once

#include "guicore/guimem.h"

void radio_draw(GuiWindow *window, GuiIcon *icon, const Rect *rect, const Rect *clip);
int radio_handleEvent(GuiWindow *window, GuiIcon *icon, int key, int touchType);
