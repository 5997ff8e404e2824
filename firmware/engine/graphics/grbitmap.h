// Glyph blitters (1-bit, 6-bit coverage and their subpixel forms) and the on-surface
// rectangle copy. The glyph's place is a Rect whose top-left receives its first row and
// column; colours are {background, foreground} pixel values of the current depth.
#pragma once

#include "engine/general/gerect.h"

#include <cstdint>

void graph_drawMonoBitmap(const Rect *r, const uint8_t *bits, int bytesPerRow, int transparent,
                          const int colours[2]);
// Coverage byte 0x40 is full (63); otherwise the low 6 bits.
void graph_drawCoverageBitmap(const Rect *r, const uint8_t *cover, int bytesPerRow,
                              int transparent, const int colours[2]);
// r.left and r.right in thirds of a pixel; 8-bit surfaces only and not clipped.
void graph_drawMonoBitmapSubpixel(const Rect *r, const uint8_t *bits, int bytesPerRow,
                                  int transparent, const int colours[2]);
void graph_drawCoverageBitmapSubpixel(const Rect *r, const uint8_t *cover, int bytesPerRow,
                                      int transparent, const int colours[2]);
// Moves the pixels of r by (dx, dy), clipped at both ends, without smearing.
void graph_copyRect(const Rect *r, int dx, int dy);
