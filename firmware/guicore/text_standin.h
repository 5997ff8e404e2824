// Text drawing of the graphics library, on the current context's font.
#pragma once

#include <cstdint>

uint16_t graph_getFontHeight();
uint16_t graph_getTextWidth(const char *text);
void graph_drawText(const char *text, int x, int y, int colour);
