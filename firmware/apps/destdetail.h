// The destination details screen: one destination and what can be done with it, as a map
// form (modes 1-3: Save and Go, Add to trip, Move and Delete) or a list form (mode 0, the six
// lines and the coordinates). Ends with 0 back, 9 menu, 3 Go, 2 show on map, 12 added to the
// trip, 10 start, 15 delete, 16 move, or the favourite editor's result.
#pragma once

#include "apps/destination.h"

#include <cstdint>

struct GuiWindow;

GuiWindow *destdetail_createWindow(int mode, const DestinationRecord *record);
// The map form's text: the non-empty lines joined with ", " (an intersection as "Intersection
// of A & B, ..."); the number of text lines it takes at the form's width.
int destdetail_formatText(char *out, int size, const DestinationRecord *record);

// For tests and scripts: the mode and the map preview's zoom step.
struct DestDetailView {
    int mode;
    int zoomIndex;
};
DestDetailView destdetail_view();

int destdetailMapWndProc(GuiWindow *window, int32_t message, int32_t param1, int32_t param2);
int destdetailWndProc(GuiWindow *window, int32_t message, int32_t param1, int32_t param2);
