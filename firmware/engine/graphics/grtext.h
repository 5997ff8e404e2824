// Text metrics and drawing in the current context's font. Characters are Windows-1252 bytes;
// y of a string is the top row of its text cell.
#pragma once

#include "engine/general/gerect.h"

#include <cstdint>

uint16_t graph_getFontHeight();
uint16_t graph_getTextWidth(const char *text);
// Ink rectangle relative to the cell's top-left (y up); a string of spaces gives the
// inverted start rectangle {100, 100, -100, -100}.
void graph_getTextBounds(Rect *out, const char *text);
void graph_drawText(const char *text, int x, int y, int colour);
// Glyphs go through an 8-bit scratch, so on 16-bit surfaces the colour is the nearest palette
// colour; returns 0 when there is no surface or font.
int graph_drawTextRotated(const char *text, int x, int y, int colour, int angle);
