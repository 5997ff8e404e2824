#include "engine/general/sdebug.h"

void sdebug_printf(int, const char *, ...) {}

void sdebug_puts(int, const char *) {}
