// Progress bar: a filled part and the rest, with an optional percentage that reads
// inverted over the fill.
#pragma once

#include "guicore/guimem.h"

struct ProgressData {
    int16_t value, minimum, maximum;
    uint8_t showPercent;
    uint32_t borderColour;
};

void progress_draw(GuiWindow *window, GuiIcon *icon, const Rect *rect, const Rect *clip);
int progress_percent(const ProgressData *data);
