// The ten font slots of the map's texts: road names and shields (0, 1), settlement names
// (2-6), the 3D label source (7), flag numbers (8) and the diagnostic overlays (9).
#pragma once

struct GraphFont;

constexpr int DIFONTS_SLOTS = 10;

int difonts_init();
void difonts_setFont(int n, GraphFont *font);
GraphFont *difonts_getFont(int n);
void difonts_select(int n);
