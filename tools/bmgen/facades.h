// The two wall textures of the 3D buildings: 32 x 32 RGB565 facades (grey, grey-brown) with
// rows of dark windows, tiling both ways.
#pragma once

#include <cstdint>

constexpr int FACADE_SIZE = 32;
constexpr int FACADE_COUNT = 2;

// Fills size x size texels, rows top to bottom.
void facade_draw(int index, uint16_t *texels);
