// The car-position icon: rotated by the car's heading in 2D, upright over its shadow and
// scaled by distance in 3D. The map screen sets the bitmap and the position.
#pragma once

#include "engine/display/diviewport.h"

#include <cstdint>

struct GraphBitmap;

struct CarIcon {
    const GraphBitmap *bitmap; // 8-bit, at most 64 x 64, or NULL
    int32_t x, y;              // world
    uint8_t heading;           // 8-bit angle
};

constexpr int DICARICON_MAX_SIZE = 64;

// 1 when taken (NULL, no pixels or not 8 bits: no icon); 0 when too big (no icon either).
int dicaricon_checkBitmap(CarIcon *icon, const GraphBitmap *bitmap);
int dicaricon_setBitmap(const GraphBitmap *bitmap);
void dicaricon_setPosition(int32_t x, int32_t y, uint8_t heading);
void dicaricon_setIconPosition(CarIcon *icon, int32_t x, int32_t y);
void dicaricon_setIconHeading(CarIcon *icon, uint8_t heading);
CarIcon *dicaricon_get();
void dicaricon_draw(const CarIcon *icon, const Viewport *frame);
// The screen box the icon may cover in a frame (turned any way, or raised and scaled in 3D);
// 0 when it is not drawn.
int dicaricon_getScreenBox(const CarIcon *icon, const Viewport *frame, Rect *out);
// The frame's car step.
void dicaricon_drawStep(Viewport *frame);
