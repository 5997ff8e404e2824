// Storage of the RGB565 image of the fixed 8-bit BBGGRRLL palette; the palette channels are
// constant tables in the header, and this image stays zero until it is built at start-up.
#include "engine/graphics/grlookup.h"

uint16_t lookup_palette565[256];
