// The 3D view's buildings: footprints raised into 20-unit blocks whose walls facing the camera
// and roofs go into the 3D polygon store, shaded by their angle to the camera or textured.
#pragma once

#include "engine/display/dipoly.h"

#include <cstdint>

constexpr int DIBUILDING_TEXTURES = 2;
constexpr int32_t DIBUILDING_HEIGHT = 20;

// 0 off, 1 walls without culling, 2 shaded, 3 (not implemented: becomes 0), 4 textured.
enum : int { DIBUILDING_OFF = 0, DIBUILDING_UNCULLED = 1, DIBUILDING_SHADED = 2, DIBUILDING_TEXTURED = 4 };

extern const uint16_t dibuilding_facadeTexels[DIBUILDING_TEXTURES][32 * 32];

int dibuilding_init();
void dibuilding_setRenderMode(int mode);
int dibuilding_getRenderMode();
// Raises one footprint: shell points (sector units around the centre, << shift to world
// units); holes are ignored. 3D frames only.
void dibuilding_drawShell(const AreaPoint *shell, int count, int holes, int32_t centreX, int32_t centreY, int shift);
// The shade of a wall from its cross value, edge length and distance (for tests).
int dibuilding_shade(int64_t cross, int64_t length, int64_t distance);
