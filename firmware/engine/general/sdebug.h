// Routing trace calls: discarded unless a tool installs a sink (the route tool's --trace); the
// call sites stay as documentation of the search.
#pragma once

void sdebug_printf(int channel, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
void sdebug_puts(int channel, const char *text);
// Receives every trace line; null discards them again.
using SdebugSink = void (*)(const char *line);
void sdebug_setSink(SdebugSink sink);
