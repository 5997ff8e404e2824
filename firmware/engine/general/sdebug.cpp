// The routing trace calls: discarded unless a sink is installed, so the call sites stay in the
// route search as documentation of what it does.
#include "engine/general/sdebug.h"

#include <cstdarg>
#include <cstdio>

static SdebugSink s_sink;

void sdebug_setSink(SdebugSink sink) { s_sink = sink; }

void sdebug_printf(int, const char *fmt, ...)
{
    if (s_sink == nullptr) return;
    char line[256];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(line, sizeof line, fmt, args);
    va_end(args);
    s_sink(line);
}

void sdebug_puts(int, const char *text)
{
    if (s_sink) s_sink(text);
}
