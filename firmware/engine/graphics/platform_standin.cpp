// Temporary: the display calls of the platform layer until it lands.
#include "platform/platform.h"

void *os_getFrameBuffer() { return nullptr; }
void os_getScreenSize(int *width, int *height)
{
    *width = 320;
    *height = 240;
}
int os_getScreenDepth() { return 16; }
