// Routing trace calls: compiled empty; the call sites stay as documentation of the search.
#pragma once

void sdebug_printf(int channel, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
void sdebug_puts(int channel, const char *text);
