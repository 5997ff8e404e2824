// The built-in fill patterns of the patterned area classes.
#pragma once

#include "engine/graphics/grbitmap.h"

extern GraphBitmap textures_parkPattern;
extern GraphBitmap textures_forestPattern;
extern GraphBitmap textures_moorPattern;

// Points the patterns at their pixel data; run once at display start-up.
int textures_init();
