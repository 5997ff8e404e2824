// The routing trace calls, compiled empty: the call sites stay in the route search as
// documentation of what it does.
#include "engine/general/sdebug.h"

void sdebug_printf(int, const char *, ...) {}

void sdebug_puts(int, const char *) {}
