#include "engine/graphics/grlookup.h"

uint16_t lookup_palette565[256];
