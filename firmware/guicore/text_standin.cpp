// Stand-in for the graphics library's text drawing until it lands: fixed 6 x 12 cells and
// no ink. Weak, so the real text module replaces it.
#include "guicore/text_standin.h"

#include <cstring>

__attribute__((weak)) uint16_t graph_getFontHeight()
{
    return 12;
}

__attribute__((weak)) uint16_t graph_getTextWidth(const char *text)
{
    return static_cast<uint16_t>(6 * std::strlen(text));
}
